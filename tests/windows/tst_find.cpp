#include "ErrorHandler.h"
#include "MainFormFixture.h"

namespace {
struct Person
{
    const char* last;
    const char* first;
    const char* memberNumber;
    const char* certificate;
    const char* town;
    const char* company;
    bool cards;
};

// Every searched column holds something only one or two members share; the SQL and pattern
// characters stand in columns of their own.
const Person People[] = {
    {"Álvarez", "Maria", "M-100", "7", "Springfield", "Engine", false},
    {"Alvarez", "Juan", "200", "4501", "Shelbyville", "Hose", true},
    {"Baker", "Ann", "30%", "99", "Ögden", "Ladder_2", false},
    {"Ñúñez", "José", "12'34", "1234", "Capital City", "Rescue\\1", false},
    {"Zielinski", "Ed", "500", "5012", "Ashford", "Bay", false},
    {"smith", "Carl", "600", "77", "Ashford", "Échelle", true},
};

struct Register
{
    QMap<QString, int> ids; // by last name
};

Register addPeople(const TestRegister& reg)
{
    Register added;
    for (const Person& p : People)
        added.ids.insert(QString::fromUtf8(p.last),
                         reg.addMember(QString::fromUtf8(p.last), QString::fromUtf8(p.first),
                                       {{"MemberNumber", QString::fromUtf8(p.memberNumber)},
                                        {"Certificate", QString::fromUtf8(p.certificate)},
                                        {"Town", QString::fromUtf8(p.town)},
                                        {"Company", QString::fromUtf8(p.company)},
                                        {"Cards", p.cards ? 1 : 0}}));
    return added;
}

QStringList lastNamesListed(const MainFormFixture& f)
{
    QStringList names;
    for (const QString& line : f.lines())
        names << line.section(QLatin1Char(' '), line.startsWith(QLatin1String("True - ")) ? 3 : 1,
                              line.startsWith(QLatin1String("True - ")) ? 3 : 1);
    return names;
}

QString selectedLine(const MainFormFixture& f)
{
    const QList<QListWidgetItem*> selected = f.list()->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

const QStringList NameOrder = {"Alvarez", "Álvarez", "Baker", "Ñúñez", "smith", "Zielinski"};
const QList<bool> Idle = {false, false, false, true, false, false};
const QList<bool> Shown = {true, true, true, false, true, true};
} // namespace

class FindTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesListInNaturalOrder();
    void companyOrderPutsAccentsWithTheirLetter();
    void findNarrowsTheList_data();
    void findNarrowsTheList();
    void clearingKeepsTheChosenMember();
    void shortcutsFocusAndClear();
    void reloadKeepsTheFindText();
};

void FindTest::namesListInNaturalOrder()
{
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    QCOMPARE(lastNamesListed(f), NameOrder);
    QCOMPARE(f.edit("sEdtFind")->placeholderText(), QStringLiteral("Find"));
}

void FindTest::companyOrderPutsAccentsWithTheirLetter()
{
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    auto* group = f.get<RadioGroup>("RG");
    for (int item = 0; item < 5; ++item)
        if (TfrmMainForm::orderClause(item).contains(QLatin1String("company")))
            group->item(item)->click();
    // Bay, Échelle, Engine, Hose, Ladder_2, Rescue\1
    QCOMPARE(lastNamesListed(f),
             QStringList({"Zielinski", "smith", "Álvarez", "Alvarez", "Baker", "Ñúñez"}));
}

void FindTest::findNarrowsTheList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("nothing typed") << "" << NameOrder;
    QTest::newRow("plain letters find the accented name too")
        << "alv" << QStringList{"Alvarez", "Álvarez"};
    QTest::newRow("accented capitals") << "ÁLV" << QStringList{"Alvarez", "Álvarez"};
    QTest::newRow("plain letters for tildes") << "nunez" << QStringList{"Ñúñez"};
    QTest::newRow("tildes typed") << "ÑÚÑ" << QStringList{"Ñúñez"};
    QTest::newRow("first name") << "jose" << QStringList{"Ñúñez"};
    QTest::newRow("member number") << "m-100" << QStringList{"Álvarez"};
    QTest::newRow("certificate number") << "501" << QStringList{"Alvarez", "Zielinski"};
    QTest::newRow("town with an accent") << "ogden" << QStringList{"Baker"};
    QTest::newRow("town shared") << "ASHF" << QStringList{"smith", "Zielinski"};
    QTest::newRow("company") << "ladder" << QStringList{"Baker"};
    QTest::newRow("accented company") << "eche" << QStringList{"smith"};
    QTest::newRow("no match") << "xyz" << QStringList{};
    QTest::newRow("percent is a character") << "%" << QStringList{"Baker"};
    QTest::newRow("underscore is a character") << "_" << QStringList{"Baker"};
    QTest::newRow("quote is a character") << "'" << QStringList{"Ñúñez"};
    QTest::newRow("backslash is a character") << "\\" << QStringList{"Ñúñez"};
    QTest::newRow("no match runs across two columns") << "ednoble" << QStringList{};
}

void FindTest::findNarrowsTheList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    const QStringList all = f.lines();
    f.find(text);
    QCOMPARE(lastNamesListed(f), listed);
    // The lines themselves are those of the whole list.
    for (const QString& line : f.lines())
        QVERIFY2(all.contains(line), qPrintable(line));
    // Narrowing loads no one and counts every marked member still.
    QCOMPARE(f.window->currentMemberID(), 0);
    QVERIFY(f.list()->selectedItems().isEmpty());
    QCOMPARE(f.recordButtons(), Idle);
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));
}

void FindTest::clearingKeepsTheChosenMember()
{
    MainFormFixture f;
    const Register added = addPeople(f.reg);
    f.open();
    const int baker = added.ids.value(QStringLiteral("Baker"));
    f.select(baker);
    QCOMPARE(f.window->currentMemberID(), baker);
    const QString bakerLine = selectedLine(f);
    // An edit not yet saved shows that no narrowing loads the member again.
    f.edit("sEdtTown")->setText(QStringLiteral("typed, not saved"));

    f.find(QStringLiteral("a"));
    QVERIFY(f.lines().contains(bakerLine));
    QCOMPARE(selectedLine(f), bakerLine);
    f.find(QStringLiteral("zz"));
    QVERIFY(f.lines().isEmpty());
    QCOMPARE(f.window->currentMemberID(), baker);
    f.edit("sEdtFind")->clear();
    QCOMPARE(lastNamesListed(f), NameOrder);
    QCOMPARE(selectedLine(f), bakerLine);
    QCOMPARE(f.window->currentMemberID(), baker);
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("typed, not saved"));
    QCOMPARE(f.recordButtons(), Shown);

    // A member chosen in the narrowed list is the one kept.
    f.find(QStringLiteral("zie"));
    f.select(added.ids.value(QStringLiteral("Zielinski")));
    QCOMPARE(f.window->currentMemberID(), added.ids.value(QStringLiteral("Zielinski")));
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Zielinski"));
    f.edit("sEdtFind")->clear();
    QCOMPARE(f.list()->count(), int(std::size(People)));
    QCOMPARE(listLineId(selectedLine(f)), added.ids.value(QStringLiteral("Zielinski")));
}

void FindTest::shortcutsFocusAndClear()
{
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    QLineEdit* box = f.edit("sEdtFind");
    f.list()->setFocus();
    QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("smi"));
    QCOMPARE(lastNamesListed(f), QStringList{"smith"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(lastNamesListed(f), NameOrder);
}

void FindTest::reloadKeepsTheFindText()
{
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    f.find(QStringLiteral("ashford"));
    QCOMPARE(lastNamesListed(f), QStringList({"smith", "Zielinski"}));

    // A re-sort: the same members, in the new order.
    auto* group = f.get<RadioGroup>("RG");
    for (int item = 0; item < 5; ++item)
        if (TfrmMainForm::orderClause(item).contains(QLatin1String("company")))
            group->item(item)->click();
    QCOMPARE(lastNamesListed(f), QStringList({"Zielinski", "smith"}));

    // A save: a new member of the town joins the narrowed list; the count takes in everyone.
    f.click("BtnAdd");
    f.edit("sedtLastName")->setText(QStringLiteral("Ashby"));
    f.edit("sEdtTown")->setText(QStringLiteral("Ashford"));
    f.click("BtnSave");
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join(QLatin1Char('|'))));
    QCOMPARE(lastNamesListed(f), QStringList({"Ashby", "smith", "Zielinski"}));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));

    // Marking every name reloads too: still narrowed, and every member counted.
    f.click("BtnAllNames");
    QCOMPARE(f.lines().size(), 3);
    QCOMPARE(f.edit("edtCardCount")->text(), QString::number(int(std::size(People)) + 1));
}

int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    FindTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_find.moc"
