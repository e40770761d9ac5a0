/*
 * Qt Test cases for the non-members window: listing, showing a row, and adding, changing and
 * deleting with their prompts. They also cover refusals from the register, printing, handing a row
 * over to become a member, and the history each write leaves. Every test starts a Fixture over an
 * empty register, seeds rows with addNonMember, then drives the window by selecting, typing and
 * clicking while the fixture's dialogs answer prompts from queued answers. Results are read back
 * through stored, count and history from the register, and through the list lines, boxes, record
 * buttons, recorded dialogs and reports from the window.
 */
#include "ErrorHandler.h"
#include "PageText.h"
#include "RecordingPresenter.h"
#include "RegisterFixture.h"
#include "RegisterLock.h"
#include "uNonMembers.h"

using Fixture = RegisterFixture<TfrmNonMembers>;

namespace {
// The non-members' history, oldest first, as "action record column: before > after".
QStringList history(const TestRegister& reg)
{
    // Each row becomes "action id column: before > after", for example "change 5 Town: Millbrook >
    // Hopewell"; HistoryID order is the order of the writes.
    QStringList lines;
    for (const QVariantMap& row : reg.rows(QStringLiteral(
             "select * from History where TableName = 'NonMembers' order by HistoryID")))
        lines << QStringLiteral("%1 %2 %3: %4 > %5")
                     .arg(row.value(QStringLiteral("Action")).toString(),
                          row.value(QStringLiteral("RecordID")).toString(),
                          row.value(QStringLiteral("ColumnName")).toString(),
                          row.value(QStringLiteral("Before")).toString(),
                          row.value(QStringLiteral("After")).toString());
    return lines;
}

// The NonMembers columns in the same order as the fixture's seven boxes, so one value list fits
// both.
const QStringList Columns = {"Last", "First", "Address", "Town", "State", "Zip", "Company"};
// Test rows in box order; Walter's last name sorts before Mary's.
const QStringList Mary = {"Brown", "Mary", "2 Elm St", "Dunvey", "NY", "11990", "Hose Co"};
const QStringList Walter = {"Adams", "Walter", "9 Oak Rd", "Millbrook", "NY", "12545", "Ladder"};

int addNonMember(const TestRegister& reg, const QStringList& values)
{
    // values must hold one entry per column, and the i-th value goes to the i-th column.
    QVariantMap columns;
    for (int i = 0; i < Columns.size(); ++i)
        columns.insert(Columns.at(i), values.at(i));
    return reg.insert(QStringLiteral("NonMembers"), columns);
}

QStringList stored(const TestRegister& reg, int id)
{
    const QList<QVariantMap> rows =
        reg.rows(QStringLiteral("select * from NonMembers where ID = %1").arg(id));
    // With no row for that ID, after a delete for example, the result is an empty list.
    if (rows.isEmpty())
        return {};
    QStringList values;
    for (const QString& column : Columns)
        values << rows.first().value(column).toString();
    return values;
}

int count(const TestRegister& reg)
{
    return reg.scalar(QStringLiteral("select count(*) from NonMembers")).toInt();
}

// Add, Save and Delete enabled, in that order.
QList<bool> recordButtons(const Fixture& f)
{
    return {f.button("BtnAdd")->isEnabled(), f.button("BtnSave")->isEnabled(),
            f.button("BtnDelete")->isEnabled()};
}
// Idle has only Add enabled, as after a save or delete; Record has Save and Delete enabled but not
// Add, as while a row is shown or being added.
const QList<bool> Idle = {true, false, false};
const QList<bool> Record = {false, true, true};
} // namespace

class NonMembersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithListAndEmptyBoxes();
    void selectingShowsRow();
    void leavingTypedChangesAsks_data();
    void leavingTypedChangesAsks();
    void addAfterTypingAtStartAsks();
    void keysAddSaveAndStartInLastName();
    void addAndSaveInsertsAsTyped();
    void saveRightAfterOpeningInsertsWhatBoxesHold();
    void changeAndSaveUpdatesRow();
    void refusedSaveKeepsWhatWasTyped_data();
    void refusedSaveKeepsWhatWasTyped();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteWithoutRowWarns_data();
    void deleteWithoutRowWarns();
    void refusedDeleteKeepsRow();
    void missingTableIsShownAndWindowGoesOn();
    void printAfterAddingShowsNewRow();
    void makeMemberHandsTheStoredRowOver_data();
    void makeMemberHandsTheStoredRowOver();
    void writesRecordTheirHistory();
    void writeOfRowChangedElsewhereIsRefused_data();
    void writeOfRowChangedElsewhereIsRefused();
};

void NonMembersTest::opensWithListAndEmptyBoxes()
{
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    const int walter = addNonMember(f.reg, Walter);
    // A row of empty strings lists as its identifier and two spaces, ahead of every name, and
    // Mary's twin follows her by identifier.
    const int nameless = addNonMember(f.reg, {"", "", "", "", "", "", ""});
    const int twin = addNonMember(f.reg, Mary);
    f.open();
    QCOMPARE(f.window->windowTitle(),
             QStringLiteral("Olvarin Software Dunvey FC Kivaro Non Members"));
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1  ").arg(nameless),
                                     QStringLiteral("%1 Adams Walter").arg(walter),
                                     QStringLiteral("%1 Brown Mary").arg(mary),
                                     QStringLiteral("%1 Brown Mary").arg(twin)}));
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QCOMPARE(f.window->currentNonMemberID(), 0);
    // At opening all three record buttons are enabled while no row is chosen (ID 0).
    QCOMPARE(recordButtons(f), QList<bool>({true, true, true}));
    QVERIFY(f.button("BtnPrint")->isEnabled());
    QVERIFY(f.button("BtnClose")->isEnabled());
    QVERIFY(f.dialogs->shown.isEmpty());
}

void NonMembersTest::selectingShowsRow()
{
    Fixture f;
    addNonMember(f.reg, Walter);
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    QCOMPARE(f.window->currentNonMemberID(), mary);
    QCOMPARE(f.boxes(), Mary);
    QCOMPARE(recordButtons(f), Record);
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
}

void NonMembersTest::leavingTypedChangesAsks_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<Dialogs::Answer>("answer");
    // Three ways of leaving, each with Yes, No and Cancel, give nine rows.
    for (const char* way : {"another row", "Close", "Esc"}) {
        QTest::addRow("%s, Yes", way) << way << Dialogs::Answer::Yes;
        QTest::addRow("%s, No", way) << way << Dialogs::Answer::No;
        QTest::addRow("%s, Cancel", way) << way << Dialogs::Answer::Cancel;
    }
}

// Typed changes are never left behind unasked: Yes saves them, No lets them go, Cancel stays on
// the row with what was typed.
void NonMembersTest::leavingTypedChangesAsks()
{
    QFETCH(QString, way);
    QFETCH(Dialogs::Answer, answer);
    Fixture f;
    const int walter = addNonMember(f.reg, Walter);
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    // Only the town differs from what is stored: the first four boxes are retyped and the rest
    // keep Mary's values.
    f.type({"Brown", "Mary", "2 Elm St", "Elsewhere"});
    // The three-way prompt takes its answer from this queue.
    f.dialogs->threeWayAnswers = {answer};
    if (way == QLatin1String("another row"))
        f.select(walter);
    else if (way == QLatin1String("Close"))
        f.click("BtnClose");
    else
        QTest::keyClick(f.edit("sEdtTown"), Qt::Key_Escape);
    // Whichever way is taken, exactly one prompt appears, naming the row first name then last
    // name.
    QCOMPARE(f.dialogs->texts(), QStringList({QStringLiteral("Save the changes to Mary Brown?")}));
    QStringList typed = Mary;
    typed[3] = QStringLiteral("Elsewhere");
    // Yes stores the typed town; No and Cancel leave the stored row as it was.
    QCOMPARE(stored(f.reg, mary), answer == Dialogs::Answer::Yes ? typed : Mary);
    const bool stays = answer == Dialogs::Answer::Cancel;
    if (way != QLatin1String("another row")) {
        // Close and Esc hide the window unless the answer is Cancel.
        QCOMPARE(f.window->isVisible(), stays);
        return;
    }
    // Moving to another row: Cancel stays on Mary with the typed boxes and her line selected,
    // while Yes or No move to Walter and show his stored values.
    QCOMPARE(f.window->currentNonMemberID(), stays ? mary : walter);
    QCOMPARE(f.boxes(), stays ? typed : Walter);
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(stays ? mary : walter));
}

// The boxes are open for a new row at start: what was typed there is asked about too.
void NonMembersTest::addAfterTypingAtStartAsks()
{
    Fixture f;
    f.open();
    f.type({"Brown", "Mary"});
    // The first Add is cancelled, which keeps the typed names and stores nothing; the second is
    // answered Yes, which saves them as a new row and clears the boxes.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::Cancel, Dialogs::Answer::Yes};
    f.click("BtnAdd");
    QCOMPARE(f.boxes().mid(0, 2), QStringList({"Brown", "Mary"}));
    QCOMPARE(count(f.reg), 0);
    f.click("BtnAdd");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")).size(), 2);
    QCOMPARE(count(f.reg), 1);
    QCOMPARE(f.boxes(), QStringList(7, QString()));
}

void NonMembersTest::keysAddSaveAndStartInLastName()
{
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    f.type({"Browne"});
    // A button's shortcut presses it visibly: the click follows a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S goes to whichever box has focus, and QTRY waits for the click that follows.
    QTRY_COMPARE(stored(f.reg, mary).first(), QStringLiteral("Browne"));
    QTRY_COMPARE(recordButtons(f), Idle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(recordButtons(f), Record);
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void NonMembersTest::addAndSaveInsertsAsTyped()
{
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.type({"Typed before Add"});
    // Answering No drops what was typed before Add, so only the second set of boxes is stored.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
    f.click("BtnAdd");
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QCOMPARE(f.window->currentNonMemberID(), 0);
    QCOMPARE(recordButtons(f), Record);
    // Stored exactly as typed: no trimming, no checks.
    const QStringList typed = {" Carter ", "Ann", "", "Dunvey", "", "1199", "x"};
    // Saved with its spaces, " Carter " appears in the list line set off by single spaces, which
    // gives the double spaces below.
    f.type(typed);
    f.click("BtnSave");
    // The only prompt is the one Add raised; saving the new row asks nothing.
    QCOMPARE(f.dialogs->texts(),
             QStringList({QStringLiteral("Save the changes to Typed before Add?")}));
    // The highest ID belongs to the row just added.
    const int added = f.reg.scalar(QStringLiteral("select max(ID) from NonMembers")).toInt();
    QCOMPARE(stored(f.reg, added), typed);
    QCOMPARE(stored(f.reg, mary), Mary);
    // The leading space makes " Carter " sort before Brown.
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1  Carter  Ann").arg(added),
                                     QStringLiteral("%1 Brown Mary").arg(mary)}));
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QCOMPARE(f.window->currentNonMemberID(), 0);
    QCOMPARE(recordButtons(f), Idle);
}

void NonMembersTest::saveRightAfterOpeningInsertsWhatBoxesHold()
{
    Fixture f;
    f.open();
    // At opening the boxes already stand for a new row, so Save inserts one whose columns are all
    // empty strings, not NULL, and asks nothing.
    f.click("BtnSave");
    QVERIFY(f.dialogs->shown.isEmpty());
    QCOMPARE(count(f.reg), 1);
    const int added = f.reg.scalar(QStringLiteral("select ID from NonMembers")).toInt();
    QCOMPARE(stored(f.reg, added), QStringList(7, QString()));
    QVERIFY(!f.reg.scalar(QStringLiteral("select Last from NonMembers")).isNull());
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1  ").arg(added)});
    QCOMPARE(recordButtons(f), Idle);
}

void NonMembersTest::changeAndSaveUpdatesRow()
{
    Fixture f;
    const int walter = addNonMember(f.reg, Walter);
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    f.type({"Zimmer"});
    // setText rather than keystrokes still counts as a change that Save writes.
    f.edit("sEdtTown")->setText(QStringLiteral("Hopewell"));
    f.click("BtnSave");
    QVERIFY(f.dialogs->shown.isEmpty());
    QStringList changed = Mary;
    changed[0] = QStringLiteral("Zimmer");
    changed[3] = QStringLiteral("Hopewell");
    QCOMPARE(stored(f.reg, mary), changed);
    QCOMPARE(stored(f.reg, walter), Walter);
    QCOMPARE(count(f.reg), 2);
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams Walter").arg(walter),
                                     QStringLiteral("%1 Zimmer Mary").arg(mary)}));
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    // Saving a change clears the boxes, sets the current ID to 0 and leaves only Add enabled.
    QCOMPARE(f.window->currentNonMemberID(), 0);
    QCOMPARE(recordButtons(f), Idle);
}

void NonMembersTest::refusedSaveKeepsWhatWasTyped_data()
{
    // Each row fills one box with a text of the given length, for a new row or a change, and names
    // the column the refusal must mention.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("length");
    QTest::newRow("new row, last name of 26") << false << 0 << "Last" << 26;
    QTest::newRow("new row, state of 11") << false << 4 << "State" << 11;
    QTest::newRow("change, company of 16") << true << 6 << "Company" << 16;
}

void NonMembersTest::refusedSaveKeepsWhatWasTyped()
{
    QFETCH(bool, existing);
    QFETCH(int, box);
    QFETCH(QString, column);
    QFETCH(int, length);
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    if (existing)
        f.select(mary);
    else
        f.click("BtnAdd");
    QStringList typed = Walter;
    // The first row, for example, makes the last-name box 26 W's while the other boxes hold
    // Walter's values.
    typed[box] = QString(length, QLatin1Char('W'));
    f.type(typed);
    f.click("BtnSave");

    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("SYSTEM Error: ")) &&
                 messages.first().contains(column),
             qPrintable(messages.first()));
    // A refused save keeps every typed box, the current ID and the Record buttons, and writes
    // nothing.
    QCOMPARE(f.boxes(), typed);
    QCOMPARE(f.window->currentNonMemberID(), existing ? mary : 0);
    QCOMPARE(recordButtons(f), Record);
    QCOMPARE(count(f.reg), 1);
    QCOMPARE(stored(f.reg, mary), Mary);

    // Corrected, the same Save goes through and clears the window.
    f.type(Walter);
    f.click("BtnSave");
    // The corrected save brings no further message: a change updates Mary's row, so the count
    // stays 1, and a new row makes 2.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(count(f.reg), existing ? 1 : 2);
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QCOMPARE(recordButtons(f), Idle);
}

void NonMembersTest::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << true;
    QTest::newRow("Cancel") << false;
}

void NonMembersTest::deleteAsksFirst()
{
    QFETCH(bool, answer);
    Fixture f;
    const int walter = addNonMember(f.reg, Walter);
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    // The confirmation takes its answer from this queue, and false stands for Cancel.
    f.dialogs->answers = {answer};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->texts(),
             QStringList{QStringLiteral("Do you want to DELETE the current NONMEMBER ?")});
    // Deleting asks a confirm dialog, not the three-way prompt.
    QCOMPARE(f.dialogs->shown.first().kind, QStringLiteral("confirm"));
    QCOMPARE(stored(f.reg, walter), Walter);
    // Yes removes only Mary and returns the window to Idle; Cancel keeps her row, her boxes and
    // the Record buttons.
    if (answer) {
        QCOMPARE(stored(f.reg, mary), QStringList());
        QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Adams Walter").arg(walter)});
        QCOMPARE(f.boxes(), QStringList(7, QString()));
        QCOMPARE(f.window->currentNonMemberID(), 0);
        QCOMPARE(recordButtons(f), Idle);
    } else {
        QCOMPARE(stored(f.reg, mary), Mary);
        QCOMPARE(f.lines().size(), 2);
        QCOMPARE(f.boxes(), Mary);
        QCOMPARE(f.window->currentNonMemberID(), mary);
        QCOMPARE(recordButtons(f), Record);
    }
}

void NonMembersTest::deleteWithoutRowWarns_data()
{
    QTest::addColumn<bool>("afterAdd");
    QTest::newRow("right after opening") << false;
    QTest::newRow("after Add") << true;
}

void NonMembersTest::deleteWithoutRowWarns()
{
    QFETCH(bool, afterAdd);
    Fixture f;
    addNonMember(f.reg, Mary);
    f.open();
    if (afterAdd)
        f.click("BtnAdd");
    // The queued Yes is never used: with no chosen row only the warning appears, and focus then
    // returns to the last-name box.
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{
                 QStringLiteral("Warning: You must select a NONMEMBER prior to deleting them!")});
    QCOMPARE(f.dialogs->shown.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    QCOMPARE(count(f.reg), 1);
}

void NonMembersTest::refusedDeleteKeepsRow()
{
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    // Another program writing the register (sqlite3's BEGIN IMMEDIATE) refuses the removal.
    RegisterLock other(f.reg.databasePath(), QStringLiteral("BEGIN IMMEDIATE"));
    // The lock is held through a separate connection on the register file until release.
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    // It is released only after the click, so the refusal came while the lock was held.
    other.release();
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String(
                 "SYSTEM Error: Another program is writing the register; nothing was saved.")),
             qPrintable(messages.first()));
    QCOMPARE(stored(f.reg, mary), Mary);
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Brown Mary").arg(mary)});
    // Even refused, the delete clears the boxes and sets the buttons to Idle, while the row stays
    // listed.
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QCOMPARE(recordButtons(f), Idle);
    // The transaction was closed: the next write goes through.
    f.click("BtnAdd");
    // A second row can be added afterwards, showing the failed delete left no transaction open.
    f.type(Walter);
    f.click("BtnSave");
    QCOMPARE(count(f.reg), 2);
}

// Reading a row and printing reach the general error handler at the handler's edge, nothing
// unwinds into Qt (it would reach this test function and fail it); the list is read before it is
// replaced, so a failed refill keeps it and says so.
void NonMembersTest::missingTableIsShownAndWindowGoesOn()
{
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    const QStringList listed = f.lines();
    // The table is dropped after the list was read, so the lines on screen are still the ones read
    // before.
    f.reg.exec(QStringLiteral("DROP TABLE NonMembers"));
    f.select(mary);
    f.click("BtnPrint");
    const QStringList errors = f.dialogs->textsOf(QStringLiteral("error"));
    // Two error dialogs: one for showing the row and one for printing.
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors)
        QVERIFY2(error.contains(TestRegister::missingTableText(QStringLiteral("nonmembers")),
                                Qt::CaseInsensitive),
                 qPrintable(error));
    f.type(Walter);
    f.click("BtnSave"); // refused: what was typed stays
    QCOMPARE(f.boxes(), Walter);
    f.dialogs->answers = {true};
    f.click("BtnDelete"); // refused, then the list cannot be read again
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    // Three inform messages in all: one for the save and two for the delete.
    QCOMPARE(messages.size(), 3);
    for (const QString& message : messages)
        QVERIFY2(message.startsWith(QLatin1String("SYSTEM Error: ")) &&
                     message.contains(TestRegister::missingTableText(QStringLiteral("nonmembers")),
                                      Qt::CaseInsensitive),
                 qPrintable(message));
    // The window still shows the lines read before the table was dropped.
    QCOMPARE(f.lines(), listed);
    QVERIFY(f.window->isVisible());

    f.dialogs->clear();
    f.open(); // a fresh window over the damaged register
    // A fresh window over the damaged register reports once, stays open and lists nothing.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")).size(), 1);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.list()->count(), 0);
}

void NonMembersTest::printAfterAddingShowsNewRow()
{
    Fixture f;
    RecordingPresenter* printed = RecordingPresenter::install();
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    // The first print comes before Walter is added, so it holds only Brown.
    f.click("BtnPrint");
    f.click("BtnAdd");
    f.type(Walter);
    f.click("BtnSave");
    f.select(mary);
    f.click("BtnPrint");

    QCOMPARE(printed->presented.size(), size_t(2));
    QVERIFY(printed->problems.empty());
    QCOMPARE(pagetext::textsOf(printed->presented.front(), QStringLiteral("last name")),
             QStringList{QStringLiteral("Brown")});
    const report::PreparedReport& latest = printed->presented.back();
    QCOMPARE(latest.name, QStringLiteral("frxNonMembers"));
    // The second report lists by last name, Adams then Brown, with each row's town in the same
    // order.
    QCOMPARE(pagetext::textsOf(latest, QStringLiteral("last name")),
             QStringList({QStringLiteral("Adams"), QStringLiteral("Brown")}));
    QCOMPARE(pagetext::textsOf(latest, QStringLiteral("town")),
             QStringList({QStringLiteral("Millbrook"), QStringLiteral("Dunvey")}));
    // Printing leaves the window as it was.
    QCOMPARE(f.boxes(), Mary);
    QCOMPARE(f.window->currentNonMemberID(), mary);
    QCOMPARE(recordButtons(f), Record);
    QCOMPARE(f.lines().size(), 2);
    QVERIFY(f.dialogs->shown.isEmpty());
}

void NonMembersTest::makeMemberHandsTheStoredRowOver_data()
{
    // Each row gives the town to type (the stored town itself, so nothing changes, or a new one),
    // the three-way answers queued and the town expected to be handed over. An empty handed value
    // means Make Member must not go through.
    QTest::addColumn<QString>("town");
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<QString>("handed");
    QTest::newRow("nothing typed") << "Dunvey" << QList<Dialogs::Answer>() << "Dunvey";
    QTest::newRow("typed, No") << "Elsewhere" << QList<Dialogs::Answer>{Dialogs::Answer::No}
                               << "Dunvey";
    QTest::newRow("typed, Yes") << "Elsewhere" << QList<Dialogs::Answer>{Dialogs::Answer::Yes}
                                << "Elsewhere";
    QTest::newRow("typed, Cancel")
        << "Elsewhere" << QList<Dialogs::Answer>{Dialogs::Answer::Cancel} << "";
}

// Make Member writes nothing itself: the main window completes the member, and the row as stored
// (after typed changes were settled) is what it is handed.
void NonMembersTest::makeMemberHandsTheStoredRowOver()
{
    QFETCH(QString, town);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(QString, handed);
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    f.type({"Brown", "Mary", "2 Elm St", town});
    f.dialogs->threeWayAnswers = answers;
    f.click("BtnMakeMember");
    // A prompt appears only when the town was changed, one for each queued answer.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")).size(), answers.size());
    QCOMPARE(count(f.reg), 1);
    // Make Member writes no KivMaster row and leaves the non-member row in place.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 0);
    // Cancel: the window stays open, hands nothing over and keeps the typed town.
    if (handed.isEmpty()) {
        QVERIFY(f.window->isVisible());
        QVERIFY(!f.window->joining());
        QCOMPARE(f.boxes().at(3), town);
        return;
    }
    QVERIFY(!f.window->isVisible());
    // Going through accepts the window as a dialog and hides it. joining holds the stored row,
    // with the town as it stands after the answer: the old one for No and the typed one for Yes.
    QCOMPARE(f.window->result(), int(QDialog::Accepted));
    const std::optional<QVariantMap> joining = f.window->joining();
    QVERIFY(joining);
    QCOMPARE(joining->value(QStringLiteral("ID")).toInt(), mary);
    QCOMPARE(joining->value(QStringLiteral("Town")).toString(), handed);
    QCOMPARE(joining->value(QStringLiteral("Company")).toString(), QStringLiteral("Hose Co"));
}

void NonMembersTest::writesRecordTheirHistory()
{
    Fixture f;
    f.open();
    f.click("BtnAdd");
    f.type({"Brown", "Mary", "", "Dunvey"});
    f.click("BtnSave");
    const int id = f.reg.scalar(QStringLiteral("select ID from NonMembers")).toInt();
    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Hopewell"));
    f.click("BtnSave");
    f.select(id);
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    QCOMPARE(count(f.reg), 0);
    const QString n = QString::number(id);
    // Only non-empty values are recorded. Adding with an empty address writes ID, Last, First and
    // Town; the change writes only Town; the removal writes those same four columns with empty
    // after-values.
    QCOMPARE(
        history(f.reg),
        QStringList({"add " + n + " ID:  > " + n, "add " + n + " Last:  > Brown",
                     "add " + n + " First:  > Mary", "add " + n + " Town:  > Dunvey",
                     "change " + n + " Town: Dunvey > Hopewell",
                     "remove " + n + " ID: " + n + " > ", "remove " + n + " Last: Brown > ",
                     "remove " + n + " First: Mary > ", "remove " + n + " Town: Hopewell > "}));
    // No dialog text contains "Error", so every write went through.
    QVERIFY(f.dialogs->texts().filter(QStringLiteral("Error")).isEmpty());
}

void NonMembersTest::writeOfRowChangedElsewhereIsRefused_data()
{
    // Save and Delete are each checked against a row that another copy changed.
    QTest::addColumn<QString>("button");
    QTest::newRow("Save") << "BtnSave";
    QTest::newRow("Delete") << "BtnDelete";
}

void NonMembersTest::writeOfRowChangedElsewhereIsRefused()
{
    QFETCH(QString, button);
    Fixture f;
    const int mary = addNonMember(f.reg, Mary);
    f.open();
    f.select(mary);
    f.type({"Zimmer"});
    // Another copy of the program changes the town meanwhile, and records it.
    f.reg.exec(QStringLiteral("update NonMembers set Town = 'Hopewell' where ID = %1").arg(mary));
    // The direct update and this history row stand for another copy's write; the history row
    // records who made it.
    f.reg.insert(QStringLiteral("History"), {{QStringLiteral("ChangedAt"), "2025-03-07T21:00:00"},
                                             {QStringLiteral("ChangedBy"), "clerk-b"},
                                             {QStringLiteral("TableName"), "NonMembers"},
                                             {QStringLiteral("RecordID"), mary},
                                             {QStringLiteral("Action"), "change"},
                                             {QStringLiteral("ColumnName"), "Town"},
                                             {QStringLiteral("Before"), "Dunvey"},
                                             {QStringLiteral("After"), "Hopewell"}});
    f.dialogs->answers = {true};
    f.click(qPrintable(button));
    const QStringList said = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(said.size(), 1);
    // The refusal names who changed the row. The stored row keeps the other copy's town, and the
    // history stays at the one external row, so the refused write recorded nothing.
    QVERIFY2(said.first().startsWith(QStringLiteral("SYSTEM Error: ")) &&
                 said.first().contains(QStringLiteral("clerk-b")),
             qPrintable(said.first()));
    QStringList elsewhere = Mary;
    elsewhere[3] = QStringLiteral("Hopewell");
    QCOMPARE(stored(f.reg, mary), elsewhere);
    QCOMPARE(history(f.reg).size(), 1);
    // A refused delete leaves nothing further to check; the row stays as the other copy left it.
    if (button == QLatin1String("BtnDelete"))
        return;
    QStringList typed = Mary;
    typed[0] = QStringLiteral("Zimmer");
    // A refused save keeps the typed boxes and the current row.
    QCOMPARE(f.boxes(), typed);
    QCOMPARE(f.window->currentNonMemberID(), mary);
    // Shown again, the row saves.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
    // Showing the row again prompts about the typed changes; answering No drops them, so the row
    // is loaded with the town written elsewhere.
    f.list()->clearSelection();
    f.select(mary);
    f.type({"Zimmer"});
    f.click("BtnSave");
    elsewhere[0] = QStringLiteral("Zimmer");
    // The second save combines the typed last name with the town written elsewhere.
    QCOMPARE(stored(f.reg, mary), elsewhere);
}

int main(int argc, char** argv)
{
    // The application object is made before the test object and the widgets its tests create.
    KivaroApplication app(argc, argv);
    NonMembersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nonmembers.moc"
