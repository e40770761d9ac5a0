/*
 * Checks the non-members register window's list, its printout and its find box against four rows
 * put straight into the register. Each test builds a fresh fixture, adds the rows, opens the
 * window and then acts on it. The list and the printout must both follow NameOrder. A find text
 * narrows the list word by word, over name, town and company, ignoring case and accents. Clearing
 * the box, pressing Escape or pressing Enter must keep the chosen row, the unsaved edits and the
 * open window as the tests state.
 */
#include "ErrorHandler.h"
#include "PageText.h"
#include "RecordingPresenter.h"
#include "RegisterFixture.h"
#include "uNonMembers.h"

using Fixture = RegisterFixture<TfrmNonMembers>;

namespace {
// One non-member as plain UTF-8 text, so accented names such as "Ébert" reach the register
// unchanged.
struct Row
{
    const char* last;
    const char* first;
    const char* town;
    const char* company;
    const char* address;
};

// The address is not searched: "elm" is found only through the town that holds it.
const Row Rows[] = {
    {"Zahn", "Otto", "Elmira", "Hose", "1 Main St"},
    {"Ébert", "Lise", "Dunvey", "Ladder", "2 Elm St"},
    {"Eaton", "Ruth", "Millbrook", "Engine_1", "3 Oak Rd"},
    {"ebert", "Al", "Dunvey", "Rescue", "4 Elm St"},
};

// Inserts every row of Rows and maps each last name to the ID the register gave it; the last names
// are distinct, so no entry overwrites another.
QMap<QString, int> addRows(const TestRegister& reg)
{
    QMap<QString, int> ids;
    for (const Row& r : Rows)
        ids.insert(
            QString::fromUtf8(r.last),
            reg.insert(QStringLiteral("NonMembers"), {{"Last", QString::fromUtf8(r.last)},
                                                      {"First", QString::fromUtf8(r.first)},
                                                      {"Town", QString::fromUtf8(r.town)},
                                                      {"Company", QString::fromUtf8(r.company)},
                                                      {"Address", QString::fromUtf8(r.address)}}));
    return ids;
}

// Takes the second space-separated word of each list line, which is the last name, so "7 Ébert
// Lise" yields "Ébert".
QStringList lastNamesListed(const Fixture& f)
{
    QStringList names;
    for (const QString& line : f.lines())
        names << line.section(QLatin1Char(' '), 1, 1);
    return names;
}

// The full list when nothing narrows it: "ebert" and "Ébert" sit together between "Eaton" and
// "Zahn", with the lowercase one first.
const QStringList NameOrder = {"Eaton", "ebert", "Ébert", "Zahn"};
} // namespace

class NonMembersFindTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listAndPrintoutInNaturalOrder();
    void findNarrowsTheList_data();
    void findNarrowsTheList();
    void clearingKeepsTheChosenRow();
    void escapeEmptiesTheBoxAndLeavesTheWindowOpen();
    void enterChoosesTheFirstRowFound_data();
    void enterChoosesTheFirstRowFound();
};

void NonMembersFindTest::listAndPrintoutInNaturalOrder()
{
    Fixture f;
    RecordingPresenter* printed = RecordingPresenter::install();
    addRows(f.reg);
    f.open();
    QCOMPARE(lastNamesListed(f), NameOrder);
    f.click("BtnPrint");
    QCOMPARE(printed->presented.size(), size_t(1));
    QCOMPARE(pagetext::textsOf(printed->presented.front(), QStringLiteral("last name")), NameOrder);
}

void NonMembersFindTest::findNarrowsTheList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    // Each row's expected list follows NameOrder. "_" finds only "Engine_1" and "%" finds nothing,
    // so neither acts as a wildcard. Every word must match the same row: "lise rescue" matches two
    // different rows and so finds none. A comma splits words like a space, and "ottoelm" stays one
    // word.
    QTest::newRow("nothing typed") << "" << NameOrder;
    QTest::newRow("accent-free letters") << "EBE" << QStringList{"ebert", "Ébert"};
    QTest::newRow("accent typed") << "éb" << QStringList{"ebert", "Ébert"};
    QTest::newRow("first name") << "otto" << QStringList{"Zahn"};
    QTest::newRow("town") << "elm" << QStringList{"Zahn"};
    QTest::newRow("town shared") << "dunvey" << QStringList{"ebert", "Ébert"};
    QTest::newRow("company") << "ladd" << QStringList{"Ébert"};
    QTest::newRow("underscore is a character") << "_" << QStringList{"Eaton"};
    QTest::newRow("percent is a character") << "%" << QStringList{};
    QTest::newRow("no match") << "xyz" << QStringList{};
    QTest::newRow("first name, town") << "otto elmira" << QStringList{"Zahn"};
    QTest::newRow("town, comma, first name") << "Dunvey, lise" << QStringList{"Ébert"};
    QTest::newRow("each word someone's, both no one's") << "lise rescue" << QStringList{};
    QTest::newRow("the address's words are not searched") << "elm st" << QStringList{};
    QTest::newRow("first name into town") << "ottoelm" << QStringList{};
}

void NonMembersFindTest::findNarrowsTheList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    Fixture f;
    addRows(f.reg);
    f.open();
    // After narrowing, no row is chosen and nothing is selected, even when exactly one row is
    // left.
    f.find(text);
    QCOMPARE(lastNamesListed(f), listed);
    QCOMPARE(f.window->currentNonMemberID(), 0);
    QVERIFY(f.list()->selectedItems().isEmpty());
}

void NonMembersFindTest::clearingKeepsTheChosenRow()
{
    Fixture f;
    const QMap<QString, int> ids = addRows(f.reg);
    f.open();
    // "mill" leaves only Eaton (Millbrook), so Eaton can be selected from the narrowed list.
    f.find(QStringLiteral("mill"));
    f.select(ids.value(QStringLiteral("Eaton")));
    QCOMPARE(f.window->currentNonMemberID(), ids.value(QStringLiteral("Eaton")));
    f.edit("sEdtTown")->setText(QStringLiteral("typed, not saved"));
    // Clearing the box must bring back all four rows, keep Eaton selected and leave the unsaved
    // town text in its box.
    f.edit("sEdtFind")->clear();
    QCOMPARE(lastNamesListed(f), NameOrder);
    QCOMPARE(f.list()->selectedItems().size(), 1);
    QCOMPARE(listLineId(f.list()->selectedItems().first()->text()), ids.value("Eaton"));
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("typed, not saved"));
}

void NonMembersFindTest::escapeEmptiesTheBoxAndLeavesTheWindowOpen()
{
    Fixture f;
    addRows(f.reg);
    f.open();
    QLineEdit* box = f.edit("sEdtFind");
    // Ctrl+F must move focus to the find box, and typing there filters at once, without any
    // button.
    QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, QStringLiteral("zahn"));
    QCOMPARE(lastNamesListed(f), QStringList{"Zahn"});
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(lastNamesListed(f), NameOrder);
    QVERIFY(f.window->isVisible());
}

// An empty "chosen" makes ids.value return 0, the ID expected when nothing is chosen.
void NonMembersFindTest::enterChoosesTheFirstRowFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen"); // empty: nothing found, nothing happens
    QTest::newRow("two found") << "dunvey"
                               << "ebert";
    QTest::newRow("nothing found") << "xyz"
                                   << "";
}

// Enter goes to the list, never to a button of the window.
void NonMembersFindTest::enterChoosesTheFirstRowFound()
{
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    Fixture f;
    const QMap<QString, int> ids = addRows(f.reg);
    f.open();
    QLineEdit* box = f.edit("sEdtFind");
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // With "dunvey" the list holds ebert then Ébert, so Enter chooses ebert and focus moves to the
    // list. With no match, focus stays in the box, and no dialog may appear in either case.
    f.find(text);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(f.window->isVisible());
    QVERIFY(f.dialogs->shown.isEmpty());
    QCOMPARE(f.window->currentNonMemberID(), ids.value(chosen));
    QCOMPARE(QApplication::focusWidget(), chosen.isEmpty() ? static_cast<QWidget*>(box) : f.list());
}

int main(int argc, char** argv)
{
    // The application object must exist before qExec runs any test that builds widgets.
    KivaroApplication app(argc, argv);
    NonMembersFindTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nonmembersfind.moc"
