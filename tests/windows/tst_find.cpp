/*
 * Checks the main window's find box against a register of seven members whose searched fields each
 * hold a value that only one or two of them share. Each test fills the register through addPeople,
 * opens the window with MainFormFixture, types into sEdtFind and reads back the last names of the
 * lines still listed. The data functions pair typed text with the names expected, covering accent
 * and case folding, pattern and quote characters matched as themselves, words that must all be
 * found, and keys that move into the list. Other tests check that narrowing loads no member, keeps
 * the chosen one, and holds through re-sorting and saving.
 */
#include "ErrorHandler.h"
#include "MainFormFixture.h"

namespace {
// One member's fields as UTF-8 literals, each handed by addPeople to the register under the column
// it fills; an empty string leaves that field blank. cards is stored as 1 or 0 in Cards and is
// true for two entries, Alvarez and smith, which is why the card count expected throughout is 2.
struct Person
{
    const char* last;
    const char* first;
    const char* memberNumber;
    const char* certificate;
    const char* town;
    const char* company;
    const char* phone;
    const char* email;
    const char* beneficiaryLast;
    const char* beneficiaryFirst;
    bool cards;
};

// Every searched column holds something only one or two members share; the SQL and pattern
// characters stand in columns of their own. Patrick is Quinn's first name and the first name of
// smith's beneficiary; 555 is in two telephones.
const Person People[] = {
    {"Álvarez", "Maria", "M-100", "7", "Springfield", "Engine", "", "", "", "", false},
    {"Alvarez", "Juan", "200", "4501", "Shelbyville", "Hose", "", "", "", "", true},
    {"Baker", "Ann", "30%", "99", "Ögden", "Ladder_2", "555-0199", "", "", "", false},
    {"Ñúñez", "José", "12'34", "1234", "Capital City", "Rescue\\1", "", "", "Ñúñez", "Lucía",
     false},
    {"Zielinski", "Ed", "500", "5012", "Ashford", "Bay", "", "ed@zielinski.test", "", "", false},
    {"smith", "Carl", "600", "77", "Ashford", "Échelle", "", "", "Dolan", "Patrick", true},
    {"Quinn", "Patrick", "900", "31", "Dunvey", "Tanker", "(516) 555-0142", "pq@firehouse.test",
     "Quinn", "Nora", false},
};

// Ids returned by the register, keyed by last name; every last name in People differs, Alvarez and
// Álvarez included, so no insert replaces another.
struct Register
{
    QMap<QString, int> ids; // by last name
};

Register addPeople(const TestRegister& reg)
{
    Register added;
    // Members are added in array order, and each id is filed under the same UTF-8 last name the
    // tests later look up.
    for (const Person& p : People)
        added.ids.insert(QString::fromUtf8(p.last),
                         reg.addMember(QString::fromUtf8(p.last), QString::fromUtf8(p.first),
                                       {{"MemberNumber", QString::fromUtf8(p.memberNumber)},
                                        {"Certificate", QString::fromUtf8(p.certificate)},
                                        {"Town", QString::fromUtf8(p.town)},
                                        {"Company", QString::fromUtf8(p.company)},
                                        {"Phone", QString::fromUtf8(p.phone)},
                                        {"EmailAddress", QString::fromUtf8(p.email)},
                                        {"KivLast", QString::fromUtf8(p.beneficiaryLast)},
                                        {"KivFirst", QString::fromUtf8(p.beneficiaryFirst)},
                                        {"Cards", p.cards ? 1 : 0}}));
    return added;
}

// Picks the last name out of each list line by its space-separated field: field 1 on a plain line,
// field 3 on a line starting "True - ", whose two extra words push the name two places on. For
// "True - a Quinn b", fields 0 to 3 are "True", "-", "a" and "Quinn". A name holding a space would
// be cut at it; none in People does.
QStringList lastNamesListed(const MainFormFixture& f)
{
    QStringList names;
    for (const QString& line : f.lines())
        names << line.section(QLatin1Char(' '), line.startsWith(QLatin1String("True - ")) ? 3 : 1,
                              line.startsWith(QLatin1String("True - ")) ? 3 : 1);
    return names;
}

// The text of the first selected item, or a null QString when nothing is selected, so a comparison
// fails instead of reading from an empty list.
QString selectedLine(const MainFormFixture& f)
{
    const QList<QListWidgetItem*> selected = f.list()->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// The unnarrowed order: a plain name before the same name accented (Alvarez before Álvarez),
// accented letters among their base letter (Ñúñez after Baker), and case ignored (smith between
// Quinn and Zielinski).
const QStringList NameOrder = {"Alvarez", "Álvarez", "Baker",    "Ñúñez",
                               "Quinn",   "smith",   "Zielinski"};
// Six record-button flags as recordButtons() reports them: Idle with no member loaded, Shown with
// one. The two differ at every position.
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
    void everyWordMustBeFound_data();
    void everyWordMustBeFound();
    void typingOnAndBackFindsAsAnew_data();
    void typingOnAndBackFindsAsAnew();
    void keysMoveIntoTheListOnTheFirstFound_data();
    void keysMoveIntoTheListOnTheFirstFound();
    void clearingKeepsTheChosenMember();
    void shortcutsFocusAndClear();
    void reloadKeepsTheFindText();
};

// With nothing typed, every member is listed in NameOrder, and the empty box shows the placeholder
// "Find".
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
    // Which of the five order choices sorts by company is read from orderClause rather than fixed
    // by index; if several clauses mention company, each is clicked and the last one stays.
    for (int item = 0; item < 5; ++item)
        if (TfrmMainForm::orderClause(item).contains(QLatin1String("company")))
            group->item(item)->click();
    // Bay, Échelle, Engine, Hose, Ladder_2, Rescue\1, Tanker
    QCOMPARE(lastNamesListed(f),
             QStringList({"Zielinski", "smith", "Álvarez", "Alvarez", "Baker", "Ñúñez", "Quinn"}));
}

// Each row pairs typed text with the last names expected, in the list's own order.
void FindTest::findNarrowsTheList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("nothing typed") << "" << NameOrder;
    // "alv" lists both Alvarez and Álvarez, so names are compared with accents taken off; the next
    // rows show capitals and tildes fold the same way.
    QTest::newRow("plain letters find the accented name too")
        << "alv" << QStringList{"Alvarez", "Álvarez"};
    QTest::newRow("accented capitals") << "ÁLV" << QStringList{"Alvarez", "Álvarez"};
    QTest::newRow("plain letters for tildes") << "nunez" << QStringList{"Ñúñez"};
    QTest::newRow("tildes typed") << "ÑÚÑ" << QStringList{"Ñúñez"};
    QTest::newRow("first name") << "jose" << QStringList{"Ñúñez"};
    QTest::newRow("member number") << "m-100" << QStringList{"Álvarez"};
    // "501" sits inside Alvarez's certificate 4501 and Zielinski's 5012, so a word may match
    // anywhere within a field, not only at its start.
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
    // The full list is kept to show that narrowing only hides lines and rewrites none.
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
    // The count stays 2 even on a row such as "xyz" that hides both members with cards, so it must
    // take in members the list does not show.
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));
}

// Rows whose text holds several words parted by blanks or commas; a member is listed only when
// every word is found in one of its fields.
void FindTest::everyWordMustBeFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("first name, last name") << "Patrick Quinn" << QStringList{"Quinn"};
    QTest::newRow("last name, comma, first name") << "Quinn, Patrick" << QStringList{"Quinn"};
    QTest::newRow("a comma alone parts words") << "quinn,patrick" << QStringList{"Quinn"};
    QTest::newRow("blanks around and between") << "  patrick   quinn " << QStringList{"Quinn"};
    QTest::newRow("name and telephone") << "quinn 555" << QStringList{"Quinn"};
    QTest::newRow("telephone shared") << "555" << QStringList{"Baker", "Quinn"};
    QTest::newRow("telephone as written") << "(516)" << QStringList{"Quinn"};
    QTest::newRow("e-mail") << "firehouse" << QStringList{"Quinn"};
    QTest::newRow("e-mail and town") << "ed@zie ashford" << QStringList{"Zielinski"};
    // patrick is Quinn's first name and the first name of smith's beneficiary, so both members are
    // listed.
    QTest::newRow("beneficiary's first name too") << "patrick" << QStringList{"Quinn", "smith"};
    QTest::newRow("beneficiary's last name") << "dolan" << QStringList{"smith"};
    QTest::newRow("beneficiary's first name, no accent typed") << "lucia" << QStringList{"Ñúñez"};
    QTest::newRow("accents and capitals in two words") << "NÚÑEZ, JOSE" << QStringList{"Ñúñez"};
    QTest::newRow("town and company") << "ashford bay" << QStringList{"Zielinski"};
    // A second word found inside the first still has to be found, and Quinn holds both.
    QTest::newRow("a word within a word") << "quinn qui" << QStringList{"Quinn"};
    // Blanks and commas alone leave no word to find, so the whole list shows.
    QTest::newRow("separators only") << " , ," << NameOrder;
    // "maria" is only Álvarez's first name and "shelbyville" only Alvarez's town; the list must be
    // empty because no single member holds both.
    QTest::newRow("each word someone's, both no one's") << "maria shelbyville" << QStringList{};
    QTest::newRow("one word not found") << "quinn xyz" << QStringList{};
    // "nnpat" could be found only by running Quinn's last name on into Patrick, and "0142pq" only
    // by running the telephone on into the e-mail address, so each field is searched on its own.
    QTest::newRow("last name into first name") << "nnpat" << QStringList{};
    QTest::newRow("telephone into e-mail") << "quinn 0142pq" << QStringList{};
}

void FindTest::everyWordMustBeFound()
{
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    f.find(text);
    QCOMPARE(lastNamesListed(f), listed);
    QCOMPARE(f.window->currentMemberID(), 0);
}

// The box's text changes whole, as a paste or a deletion changes it: what is listed is what a
// fresh find of the last text lists, whatever was shown before.
void FindTest::typingOnAndBackFindsAsAnew_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("a word added is looked for")
        << QStringList{"patrick", "patrick 555"} << QStringList{"Quinn"};
    QTest::newRow("a word dropped widens")
        << QStringList{"patrick quinn", "patrick"} << QStringList{"Quinn", "smith"};
    // "ann 555" lists only Baker, but "an" also occurs in Quinn's company Tanker, and Quinn has a
    // 555 telephone, so the shortened text lists Baker and Quinn.
    QTest::newRow("a word shortened widens")
        << QStringList{"ann 555", "an 555"} << QStringList{"Baker", "Quinn"};
    QTest::newRow("words swapped for others")
        << QStringList{"alvarez juan", "alvarez maria"} << QStringList{"Álvarez"};
    // "ash" is held by every Ashford member, so adding it leaves the list as it was.
    QTest::newRow("a word within the first")
        << QStringList{"ashford", "ashford ash"} << QStringList{"smith", "Zielinski"};
}

void FindTest::typingOnAndBackFindsAsAnew()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, listed);
    MainFormFixture f;
    addPeople(f.reg);
    f.open();
    for (const QString& text : texts)
        f.edit("sEdtFind")->setText(text);
    QCOMPARE(lastNamesListed(f), listed);
}

void FindTest::keysMoveIntoTheListOnTheFirstFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chosen"); // empty: nothing found, nothing happens
    QTest::newRow("Enter") << "quinn" << int(Qt::Key_Return) << "Quinn";
    QTest::newRow("Enter on the keypad") << "quinn" << int(Qt::Key_Enter) << "Quinn";
    QTest::newRow("Down") << "quinn" << int(Qt::Key_Down) << "Quinn";
    // Ashford is the town of smith and Zielinski, and smith comes first in the list's order, so
    // smith is the member chosen.
    QTest::newRow("the first of two") << "ashford" << int(Qt::Key_Return) << "smith";
    QTest::newRow("Enter, nothing found") << "xyz" << int(Qt::Key_Return) << "";
    QTest::newRow("Down, nothing found") << "xyz" << int(Qt::Key_Down) << "";
}

void FindTest::keysMoveIntoTheListOnTheFirstFound()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, chosen);
    MainFormFixture f;
    const Register added = addPeople(f.reg);
    f.open();
    QLineEdit* box = f.edit("sEdtFind");
    // Focus must be on the box before the key, since the nothing-found rows check that it is still
    // there afterwards.
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    f.find(text);
    const QStringList listed = f.lines();
    QTest::keyClick(box, Qt::Key(key));
    // The key moves into the list but must not change what is listed.
    QCOMPARE(f.lines(), listed);
    if (chosen.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(f.list()->selectedItems().isEmpty());
        QCOMPARE(f.window->currentMemberID(), 0);
        QCOMPARE(f.recordButtons(), Idle);
        return;
    }
    // The id the register gave the expected member; QMap::value yields 0 for a name not filed.
    const int id = added.ids.value(chosen);
    QCOMPARE(QApplication::focusWidget(), f.list());
    // The first line is the one selected, checked by the id listLineId reads from it rather than
    // by its wording.
    QCOMPARE(f.list()->currentRow(), 0);
    QCOMPARE(listLineId(selectedLine(f)), id);
    // Loaded as a click loads it.
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.edit("sedtLastName")->text(), chosen);
    QCOMPARE(f.recordButtons(), Shown);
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

    // "a" is in Baker's last and first name, so Baker stays listed and stays selected.
    f.find(QStringLiteral("a"));
    QVERIFY(f.lines().contains(bakerLine));
    QCOMPARE(selectedLine(f), bakerLine);
    // "zz" matches no one; the emptied list still leaves Baker loaded.
    f.find(QStringLiteral("zz"));
    QVERIFY(f.lines().isEmpty());
    QCOMPARE(f.window->currentMemberID(), baker);
    f.edit("sEdtFind")->clear();
    QCOMPARE(lastNamesListed(f), NameOrder);
    QCOMPARE(selectedLine(f), bakerLine);
    QCOMPARE(f.window->currentMemberID(), baker);
    // The unsaved town is still there after clearing, which a reload of Baker would have replaced.
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("typed, not saved"));
    QCOMPARE(f.recordButtons(), Shown);

    // A member chosen in the narrowed list is the one kept; the typed town is let go.
    f.find(QStringLiteral("zie"));
    // The scripted No answers the three-way question raised by choosing another member over the
    // unsaved town, so the town is dropped and Zielinski loads.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
    f.select(added.ids.value(QStringLiteral("Zielinski")));
    QCOMPARE(f.window->currentMemberID(), added.ids.value(QStringLiteral("Zielinski")));
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Zielinski"));
    f.edit("sEdtFind")->clear();
    // Cleared again, all seven lines return, and the selection is now Zielinski's line, not
    // Baker's.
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
    // Ctrl+F is sent to the main window while the list has focus, and must move focus to the find
    // box.
    QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("smi"));
    QCOMPARE(lastNamesListed(f), QStringList{"smith"});
    // Escape in the box empties it, and the whole list returns in NameOrder.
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
    // The same lookup of the company order as in companyOrderPutsAccentsWithTheirLetter;
    // Zielinski's Bay now comes before smith's Échelle.
    for (int item = 0; item < 5; ++item)
        if (TfrmMainForm::orderClause(item).contains(QLatin1String("company")))
            group->item(item)->click();
    QCOMPARE(lastNamesListed(f), QStringList({"Zielinski", "smith"}));

    // A save: a new member of the town joins the narrowed list; the count takes in everyone.
    f.click("BtnAdd");
    // The new member gets only a last name and the town Ashford, which is enough to match the text
    // still in the box.
    f.edit("sedtLastName")->setText(QStringLiteral("Ashby"));
    f.edit("sEdtTown")->setText(QStringLiteral("Ashford"));
    f.click("BtnSave");
    // No dialog may appear on save; if one does, its text is printed with the failure.
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join(QLatin1Char('|'))));
    QCOMPARE(lastNamesListed(f), QStringList({"Ashby", "smith", "Zielinski"}));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));

    // Marking every name reloads too: still narrowed, and every member counted.
    f.click("BtnAllNames");
    // Only the three Ashford lines remain, while the count reaches eight: the seven members plus
    // Ashby.
    QCOMPARE(f.lines().size(), 3);
    QCOMPARE(f.edit("edtCardCount")->text(), QString::number(int(std::size(People)) + 1));
}

// The application object is built before the test object and lives through qExec, which runs each
// private slot in declaration order.
int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    FindTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_find.moc"
