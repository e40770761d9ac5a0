/*
 * Drives member editing in the main window: add and save, updating only edited columns, and
 * Cancel. It also covers refusals for a too-long name, a bad check number or a mistyped date, a
 * register locked by another program, and deleting into the Deletions archive. Card marks and the
 * 11990 zip count are checked too. Each test seeds members through TestRegister, opens
 * MainFormFixture, types into named boxes and clicks named buttons. It then compares stored rows,
 * boxes, recordButtons and recorded dialogs. Scripted answers must be set before the click that
 * asks. A refusal writes nothing and leaves what was typed on view.
 */
#include "ErrorHandler.h"
#include "MainFormFixture.h"
#include "RegisterLock.h"
#include "SqlFunctions.h"

#include <QGuiApplication>
#include <sqlite3.h>

namespace {
// The same six-button states as in the main-form tests: only the fourth is true while idle, and
// the reverse while a member is loaded.
const QList<bool> Idle = {false, false, false, true, false, false};
const QList<bool> Shown = {true, true, true, false, true, true};

// Adds a member with most columns filled, so a test can see which stored values a save or a delete
// keeps.
int addSmith(const TestRegister& reg)
{
    return reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                         {{QStringLiteral("Town"), QStringLiteral("Dunvey")},
                          {QStringLiteral("Address"), QStringLiteral("1 Main St")},
                          {QStringLiteral("Company"), QStringLiteral("Hose")},
                          {QStringLiteral("Joined"), QStringLiteral("1990-04-02T00:00:00")},
                          {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
                          {QStringLiteral("DOB"), QStringLiteral("1970-01-15T00:00:00")},
                          {QStringLiteral("Certificate"), 77},
                          {QStringLiteral("CheckNumber"), 1200},
                          {QStringLiteral("Cards"), 1},
                          {QStringLiteral("Relation"), QStringLiteral("Wife")}});
}

// Returns the first row of the query, or an empty map when there is none, so a removed row
// compares as empty.
QVariantMap rowOf(const TestRegister& reg, const QString& sql)
{
    const QList<QVariantMap> rows = reg.rows(sql);
    return rows.isEmpty() ? QVariantMap() : rows.first();
}
} // namespace

class MemberEditingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveRightAfterAddInsertsEmptyMember();
    void changeAndSaveUpdatesOnlyEditedColumns();
    void cancelDiscardsEdits();
    void refusedSaveKeepsWhatWasTyped_data();
    void refusedSaveKeepsWhatWasTyped();
    void checkNumberRule_data();
    void checkNumberRule();
    void emptiedDateSavesNoDate();
    void mistypedDateRefusesSaveAndRemoval_data();
    void mistypedDateRefusesSaveAndRemoval();
    void lockedRegisterKeepsListAndTyping();
    void reSortThenSaveUpdatesShownMember();
    void deleteWithoutMemberWarns();
    void deleteAnsweredCancelChangesNothing();
    void deleteWithoutReasonAsksForIt();
    void deleteArchivesWhatTheBoxesShow();
    void failedArchiveKeepsMember();
    void cardMarks();
    void failedCardMarkLeavesNothingMarked();
    void zipCount_data();
    void zipCount();
};

void MemberEditingTest::saveRightAfterAddInsertsEmptyMember()
{
    MainFormFixture f;
    f.open();
    f.click("BtnAdd");
    QCOMPARE(f.recordButtons(), Shown);
    QVERIFY(f.get("MemberPanel")->isEnabled());
    // Add fills the DJK box with 03/07/2025, the same day the archive records in
    // deleteArchivesWhatTheBoxesShow, and puts 0 in the check number.
    QCOMPARE(f.date("sedtDJK")->text(), QStringLiteral("03/07/2025"));
    QCOMPARE(f.edit("sEdtCheckNumber")->text(), QStringLiteral("0"));
    f.click("BtnSave");
    // Saving with nothing typed stores an empty but non-null LastName and GeneralNotes, that day
    // in all three date columns, 0 for CheckNumber and Cards, and no Certificate.
    const QVariantMap row = rowOf(f.reg, QStringLiteral("select * from KivMaster"));
    QCOMPARE(row.value(QStringLiteral("LastName")), QVariant(QString()));
    QVERIFY(!row.value(QStringLiteral("GeneralNotes")).isNull());
    for (const char* column : {"DOB", "Joined", "JoinKiv"})
        QCOMPARE(row.value(QLatin1String(column)).toString(),
                 QStringLiteral("2025-03-07T00:00:00"));
    QCOMPARE(row.value(QStringLiteral("CheckNumber")).toInt(), 0);
    QCOMPARE(row.value(QStringLiteral("Cards")).toInt(), 0);
    QVERIFY(row.value(QStringLiteral("Certificate")).isNull());
    // The line is the id, two empty names and the join year, hence the two blanks before 2025.
    QCOMPARE(f.lines(),
             QStringList{QStringLiteral("%1  2025").arg(row.value(QStringLiteral("ID")).toInt())});
    QCOMPARE(f.recordButtons(), Idle);
    QVERIFY(!f.get("MemberPanel")->isEnabled());
    QVERIFY(f.dialogs->shown.isEmpty());
}

void MemberEditingTest::changeAndSaveUpdatesOnlyEditedColumns()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    f.select(id);
    // Only two boxes are edited; every other stored value of Smith, including the numbers and
    // dates, must come back unchanged.
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    f.edit("sedtKivLastName")->setText(QStringLiteral("Smith"));
    f.click("BtnSave");
    const QVariantMap row =
        rowOf(f.reg, QStringLiteral("select * from KivMaster where ID = %1").arg(id));
    QCOMPARE(row.value(QStringLiteral("Town")).toString(), QStringLiteral("Elmira"));
    QCOMPARE(row.value(QStringLiteral("KivLast")).toString(), QStringLiteral("Smith"));
    QCOMPARE(row.value(QStringLiteral("Address")).toString(), QStringLiteral("1 Main St"));
    QCOMPARE(row.value(QStringLiteral("DOB")).toString(), QStringLiteral("1970-01-15T00:00:00"));
    QCOMPARE(row.value(QStringLiteral("CheckNumber")).toInt(), 1200);
    QCOMPARE(row.value(QStringLiteral("Certificate")).toInt(), 77);
    QCOMPARE(row.value(QStringLiteral("Cards")).toInt(), 1);
    // The save updates in place: the second member stays and no row is added.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 2);
    // After a successful save the window unloads the member and empties the boxes.
    QCOMPARE(f.window->currentMemberID(), 0);
    QCOMPARE(f.edit("sEdtTown")->text(), QString());
    QCOMPARE(f.recordButtons(), Idle);
}

void MemberEditingTest::cancelDiscardsEdits()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    // The reason and the deletion date are typed too. Cancel empties the reason but leaves the
    // typed deletion date as it was.
    f.edit("sDeleteReason")->setText(QStringLiteral("moved"));
    f.date("sDateDeleted")->setText(QStringLiteral("01/01/2020"));
    f.click("BtnCancel");
    QCOMPARE(f.reg.scalar(QStringLiteral("select Town from KivMaster")).toString(),
             QStringLiteral("Dunvey"));
    QCOMPARE(f.edit("sEdtTown")->text(), QString());
    QCOMPARE(f.edit("sDeleteReason")->text(), QString());
    QCOMPARE(f.date("sDateDeleted")->text(), QStringLiteral("01/01/2020"));
    QCOMPARE(f.recordButtons(), Idle);
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 0"));
    QVERIFY(!f.get("rDBDocumentGrid")->isEnabled());
    QVERIFY(f.dialogs->shown.isEmpty());
}

void MemberEditingTest::refusedSaveKeepsWhatWasTyped_data()
{
    QTest::addColumn<bool>("newMember");
    QTest::newRow("update") << false;
    QTest::newRow("insert") << true;
}

void MemberEditingTest::refusedSaveKeepsWhatWasTyped()
{
    QFETCH(bool, newMember);
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    if (newMember)
        f.click("BtnAdd");
    else
        f.select(id);
    const QString tooLong = QStringLiteral("Abcdefghijklmnopqrstuvwxyz"); // 26 characters
    f.edit("sedtLastName")->setText(tooLong);
    f.edit("sEdtNotes")->setText(QStringLiteral("keep me"));
    f.click("BtnSave");
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    // The limit is 25 characters, so the 26 are refused with the value quoted back.
    QCOMPARE(messages, QStringList({QStringLiteral(
                           "Kivaro Error: Last Name \"Abcdefghijklmnopqrstuvwxyz\" is longer "
                           "than the 25 characters it may hold; nothing was saved.")}));
    QCOMPARE(f.edit("sedtLastName")->text(), tooLong);
    QCOMPARE(f.edit("sEdtNotes")->text(), QStringLiteral("keep me"));
    QCOMPARE(f.window->currentMemberID(), newMember ? 0 : id);
    QCOMPARE(f.recordButtons(), Shown);
    // The only stored last name is still Smith; the expected rows come from a constant query so
    // that both maps have the same form.
    QCOMPARE(f.reg.rows(QStringLiteral("select LastName from KivMaster")),
             QList<QVariantMap>{f.reg.rows(QStringLiteral("select 'Smith' as LastName"))});

    // Shortening the name lets the same edit save, together with the notes typed before the
    // refusal; on the insert path this adds a second member.
    f.edit("sedtLastName")->setText(QStringLiteral("Smythe"));
    f.click("BtnSave");
    QCOMPARE(
        f.reg
            .scalar(QStringLiteral("select count(*) from KivMaster where LastName = 'Smythe' and "
                                   "GeneralNotes = 'keep me'"))
            .toInt(),
        1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(),
             newMember ? 2 : 1);
    QCOMPARE(f.recordButtons(), Idle);
}

void MemberEditingTest::checkNumberRule_data()
{
    // An empty box and "007" both save 0. 2147483647, the largest 32-bit int, saves, while the
    // next number and anything longer are refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("saved"); // invalid: refused, nothing written
    QTest::newRow("number") << "1500" << QVariant(1500);
    QTest::newRow("empty") << "" << QVariant(0);
    QTest::newRow("zero") << "0" << QVariant(0);
    QTest::newRow("leading zero") << "007" << QVariant(0);
    QTest::newRow("largest") << "2147483647" << QVariant(2147483647);
    QTest::newRow("too large") << "2147483648" << QVariant();
    QTest::newRow("far too large") << "99999999999999999999" << QVariant();
}

void MemberEditingTest::checkNumberRule()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, saved);
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    // The town is edited too, so a refused save can be shown to have written neither column.
    f.edit("sEdtCheckNumber")->setText(typed);
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    f.click("BtnSave");
    const QVariantMap row = rowOf(f.reg, QStringLiteral("select CheckNumber, Town from KivMaster"));
    // An accepted value must save without any dialog.
    if (saved.isValid()) {
        QCOMPARE(row.value(QStringLiteral("CheckNumber")).toLongLong(), saved.toLongLong());
        QVERIFY(f.dialogs->shown.isEmpty());
        return;
    }
    // A refusal informs once, quoting the typed text, and leaves both boxes as typed and the
    // member loaded.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")).size(), 1);
    QVERIFY(f.dialogs->textsOf(QStringLiteral("inform")).first().contains(typed));
    QCOMPARE(row.value(QStringLiteral("CheckNumber")).toInt(), 1200);
    QCOMPARE(row.value(QStringLiteral("Town")).toString(), QStringLiteral("Dunvey"));
    QCOMPARE(f.edit("sEdtCheckNumber")->text(), typed);
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elmira"));
    QCOMPARE(f.recordButtons(), Shown);
}

void MemberEditingTest::emptiedDateSavesNoDate()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    // Clearing the boxes stores NULL rather than a default date, and the untouched Joined keeps
    // its value.
    f.date("sedtDJK")->clear();
    f.date("sedtDOB")->clear();
    f.click("BtnSave");
    QVERIFY(f.dialogs->shown.isEmpty());
    const QVariantMap row =
        rowOf(f.reg, QStringLiteral("select DOB, JoinKiv, Joined from KivMaster"));
    QVERIFY(row.value(QStringLiteral("JoinKiv")).isNull());
    QVERIFY(row.value(QStringLiteral("DOB")).isNull());
    QCOMPARE(row.value(QStringLiteral("Joined")).toString(), QStringLiteral("1990-04-02T00:00:00"));
    // With JoinKiv gone the line loses its year, while the Cards mark stays.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("True - %1 Smith John").arg(id)});
    // Reloading shows the stored NULLs as empty boxes.
    f.select(id);
    QCOMPARE(f.date("sedtDJK")->text(), QString());
    QCOMPARE(f.date("sedtDOB")->text(), QString());
}

void MemberEditingTest::mistypedDateRefusesSaveAndRemoval_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("archived"); // the removal keeps this date in the archive
    // A bad date of birth does not stop the removal, but bad joined dates do, with the same
    // message the save gave.
    QTest::newRow("no such day") << "sedtDOB"
                                 << "02/30/2020"
                                 << "Kivaro Error: Date of Birth \"02/30/2020\" is not a date "
                                    "(MM/DD/YYYY)."
                                 << false;
    QTest::newRow("two-digit year") << "sEdtJoinedDFD"
                                    << "1/1/40"
                                    << "Kivaro Error: Date Joined Kivaro \"1/1/40\" is not a date "
                                       "(MM/DD/YYYY)."
                                    << true;
    // The DJK box keeps ten characters, so the eleven pasted lose the last 9 and the message
    // quotes " 12/31/199".
    QTest::newRow("paste cut to the box's length")
        << "sedtDJK"
        << " 12/31/1999"
        << "Kivaro Error: Joined DFD \" 12/31/199\" is not a date (MM/DD/YYYY)." << true;
}

void MemberEditingTest::mistypedDateRefusesSaveAndRemoval()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QFETCH(bool, archived);
    MainFormFixture f;
    const int id = addSmith(f.reg);
    const QVariantMap before = rowOf(f.reg, QStringLiteral("select * from KivMaster"));
    f.open();
    f.select(id);
    DateBox* date = f.date(box.toLatin1().constData());
    // Clearing and then inserting acts like a paste, so the box's own length limit applies; what
    // it kept is read back as the typed value.
    date->clear();
    date->insert(pasted);
    const QString typed = date->text();
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    f.click("BtnSave");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList{message});
    // The whole stored row must equal the one read before the window opened.
    QCOMPARE(rowOf(f.reg, QStringLiteral("select * from KivMaster")), before);
    QCOMPARE(date->text(), typed);
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elmira"));
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.recordButtons(), Shown);

    f.dialogs->clear();
    f.edit("sDeleteReason")->setText(QStringLiteral("Moved away"));
    // The confirmation is answered yes, so the removal goes as far as its own checks.
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             archived ? QStringList{message} : QStringList());
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(),
             archived ? 1 : 0);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(),
             archived ? 0 : 1);
    if (archived) {
        QCOMPARE(date->text(), typed);
        QCOMPARE(f.edit("sDeleteReason")->text(), QStringLiteral("Moved away"));
    }
}

// Another program holds the register (sqlite3's BEGIN EXCLUSIVE): nothing on view is lost, and
// the refusals say why.
void MemberEditingTest::lockedRegisterKeepsListAndTyping()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    const QStringList listed = f.lines();
    // Reads and clears the recorded informs; it returns true only when exactly one says the
    // register could not be read.
    const auto notReadMessage = [&] {
        const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
        f.dialogs->clear();
        return messages.size() == 1 &&
               messages.first().startsWith(
                   QLatin1String("Kivaro Error: Another program is writing the register; it "
                                 "could not be read just now."));
    };
    {
        f.edit("sDeleteReason")->setText(QStringLiteral("typed"));
        // The lock lasts until the end of this block. While it holds, Add cannot read and leaves
        // the list, the typed reason and the idle buttons as they were.
        RegisterLock other(f.reg.databasePath(), QStringLiteral("BEGIN EXCLUSIVE"));
        f.click("BtnAdd");
        QVERIFY(notReadMessage());
        QCOMPARE(f.lines(), listed);
        QCOMPARE(f.edit("sDeleteReason")->text(), QStringLiteral("typed"));
        QCOMPARE(f.recordButtons(), Idle);
    }

    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    RegisterLock other(f.reg.databasePath(), QStringLiteral("BEGIN EXCLUSIVE"));
    // A save under the lock is refused with a message of its own.
    f.click("BtnSave");
    const QStringList refused = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().startsWith(
                 QLatin1String("Kivaro Error: Another program is writing the register; nothing "
                               "was saved.")),
             qPrintable(refused.first()));
    f.dialogs->clear();
    // Cancel has to read the member again, so under the lock it is refused too, and the typed town
    // and the loaded member stay.
    f.click("BtnCancel");
    QVERIFY(notReadMessage());
    QCOMPARE(f.lines(), listed);
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elmira"));
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smith"));
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.recordButtons(), Shown);
    QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor went with the wait

    // Once the lock is released, the same typed town saves without a message.
    other.release();
    f.click("BtnSave");
    QVERIFY(f.dialogs->shown.isEmpty());
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select Town from KivMaster where ID = %1").arg(id)).toString(),
        QStringLiteral("Elmira"));
    QCOMPARE(f.recordButtons(), Idle);
}

void MemberEditingTest::reSortThenSaveUpdatesShownMember()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    f.select(id);
    // The sort changes after the member is loaded; the save must still update that member rather
    // than insert a new one.
    f.get<RadioGroup>("RG")->item(2)->click();
    f.edit("sEdtStatus")->setText(QStringLiteral("Retired"));
    f.click("BtnSave");
    QCOMPARE(f.reg.scalar(QStringLiteral("select Status from KivMaster where ID = %1").arg(id))
                 .toString(),
             QStringLiteral("Retired"));
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 2);
}

void MemberEditingTest::deleteWithoutMemberWarns()
{
    MainFormFixture f;
    addSmith(f.reg);
    f.open();
    f.click("BtnAdd");
    // After Add there is no stored member, so Delete warns and moves the focus to the last name.
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->texts(), QStringList{QStringLiteral(
                                     "Warning: You must select a MEMBER prior to deleting them!")});
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
}

void MemberEditingTest::deleteAnsweredCancelChangesNothing()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    f.edit("sDeleteReason")->setText(QStringLiteral("Moved away"));
    // The confirmation is answered no: the deletion date stays empty and nothing is archived or
    // removed.
    f.dialogs->answers = {false};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("confirm")),
             QStringList{QStringLiteral("Do you want to DELETE the current MEMBER ?")});
    QCOMPARE(f.date("sDateDeleted")->text(), QString());
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.recordButtons(), Shown);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 0);
}

void MemberEditingTest::deleteWithoutReasonAsksForIt()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    // With the confirmation accepted but no reason given, Delete fills the deletion date, then
    // refuses and focuses the reason box.
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro Error: Reason for Deletion must be filled!")});
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sDeleteReason"));
    QCOMPARE(f.date("sDateDeleted")->text(), QStringLiteral("03/07/2025"));
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 0);
}

void MemberEditingTest::deleteArchivesWhatTheBoxesShow()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    const int other = f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("Document_Name"), QStringLiteral("/docs/will.pdf")}});
    f.open();
    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Typed Town")); // not saved
    f.date("sEdtJoinedDFD")->clear();
    f.edit("sDeleteReason")->setText(QStringLiteral("  ")); // blanks count as a reason
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster where ID = %1").arg(id))
                 .toInt(),
             0);
    // The archive takes what the boxes show, not the stored row: the typed town, the emptied
    // Joined date as NULL, the blank reason, and a DateDeleted that includes the time.
    const QVariantMap archived = rowOf(f.reg, QStringLiteral("select * from Deletions"));
    QCOMPARE(archived.value(QStringLiteral("firstname")).toString(), QStringLiteral("John"));
    QCOMPARE(archived.value(QStringLiteral("Lastname")).toString(), QStringLiteral("Smith"));
    QCOMPARE(archived.value(QStringLiteral("LastTown")).toString(), QStringLiteral("Typed Town"));
    QCOMPARE(archived.value(QStringLiteral("lastaddress")).toString(), QStringLiteral("1 Main St"));
    QCOMPARE(archived.value(QStringLiteral("lastcomp")).toString(), QStringLiteral("Hose"));
    QVERIFY(archived.value(QStringLiteral("datejoin")).isNull());
    QCOMPARE(archived.value(QStringLiteral("joinkiv")).toString(),
             QStringLiteral("1998-03-01T00:00:00"));
    QCOMPARE(archived.value(QStringLiteral("Reason")).toString(), QStringLiteral("  "));
    QCOMPARE(archived.value(QStringLiteral("DateDeleted")).toString(),
             QStringLiteral("2025-03-07T21:05:02"));
    // The member's documents are left behind.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Documents where ID = %1").arg(id))
                 .toInt(),
             1);
    // Afterwards only Adams is listed, the boxes are empty, and the deletion date box keeps that
    // day.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Adams Zed").arg(other)});
    QCOMPARE(f.window->currentMemberID(), 0);
    QCOMPARE(f.edit("sedtLastName")->text(), QString());
    QCOMPARE(f.edit("sDeleteReason")->text(), QString());
    QCOMPARE(f.date("sDateDeleted")->text(), QStringLiteral("03/07/2025"));
    QCOMPARE(f.recordButtons(), Idle);
}

void MemberEditingTest::failedArchiveKeepsMember()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    f.edit("sDeleteReason")
        ->setText(QStringLiteral("Moved away to another state far off")); // 35 characters
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    // Deletions holds at most 30 characters of reason, so the archive insert fails; the failure is
    // reported and the member is neither removed nor unloaded.
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("Kivaro Error: ")) &&
                 messages.first().contains(QLatin1String("Reason longer than 30 characters")),
             qPrintable(messages.first()));
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 0);
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smith"));
    QCOMPARE(f.edit("sDeleteReason")->text(),
             QStringLiteral("Moved away to another state far off"));
    QCOMPARE(f.recordButtons(), Shown);
}

void MemberEditingTest::cardMarks()
{
    MainFormFixture f;
    const int regular = addSmith(f.reg);
    const int nonMember = f.reg.addMember(QStringLiteral("Nonmember"), QStringLiteral("Nora"),
                                          {{QStringLiteral("Relation"), QStringLiteral("****")}});
    const int emptyRelation = f.reg.addMember(QStringLiteral("Empty"), QStringLiteral("Ed"),
                                              {{QStringLiteral("Relation"), QStringLiteral("")}});
    const int nullRelation = f.reg.addMember(QStringLiteral("Null"), QStringLiteral("Nat"));
    // All marks are cleared first so the count starts at 0.
    f.reg.exec(QStringLiteral("update KivMaster set Cards = 0"));
    f.open();
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("0"));
    f.select(regular);
    // A member is loaded and the list is sorted by zip first, so the test can check that both
    // survive the marking.
    f.get<RadioGroup>("RG")->item(3)->click();

    // Check All Names marks every member except the one whose relation is "****"; an empty or NULL
    // relation still counts, which gives 3.
    f.click("BtnAllNames");
    QCOMPARE(f.lines(), QStringList({QStringLiteral("True - %1 Empty Ed").arg(emptyRelation),
                                     QStringLiteral("%1 Nonmember Nora").arg(nonMember),
                                     QStringLiteral("True - %1 Null Nat").arg(nullRelation),
                                     QStringLiteral("True - %1 Smith John1998").arg(regular)}));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("3"));
    QCOMPARE(f.window->currentMemberID(), regular);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smith"));
    QCOMPARE(f.get<RadioGroup>("RG")->itemIndex(), 3);
    QCOMPARE(f.recordButtons(), Shown);

    QVERIFY(f.dialogs->shown.isEmpty());
    f.dialogs->answers = {true};
    // Cancel All Names asks first, naming how many marks it clears.
    f.click("BtnCancelNames");
    QCOMPARE(f.dialogs->texts(),
             QStringList({QStringLiteral("This clears the card marks of 3 members. Go on?")}));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("0"));
    for (const QString& line : f.lines())
        QVERIFY(!line.startsWith(QLatin1String("True - ")));
    QCOMPARE(f.reg.scalar(QStringLiteral("select sum(Cards) from KivMaster")).toInt(), 0);
}

namespace {
void expectNothingMarked(MainFormFixture& f)
{
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    // This refusal starts with "KIVARO Error: " in capitals and names Relation.
    QVERIFY2(messages.first().startsWith(QLatin1String("KIVARO Error: ")) &&
                 messages.first().contains(QLatin1String("Relation")),
             qPrintable(messages.first()));
    // Nothing stays marked, either in the register or in the count box.
    QCOMPARE(f.reg.scalar(QStringLiteral("select sum(Cards) from KivMaster")).toInt(), 0);
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("0"));
}
} // namespace

void MemberEditingTest::failedCardMarkLeavesNothingMarked()
{
    MainFormFixture f;
    f.reg.addMember(QStringLiteral("Nonmember"), QStringLiteral("Nora"),
                    {{QStringLiteral("Relation"), QStringLiteral("****")}});
    f.reg.addMember(QStringLiteral("Regular"), QStringLiteral("Rita"));
    f.open();
    if (TestRegister::onServer()) {
        // On a server another program's trigger refuses the second update, which unmarks the
        // "****" rows that the first one marked.
        f.reg.exec(QStringLiteral(
            "CREATE FUNCTION refuse_unmarking() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF "
            "NEW.relation = '****' AND OLD.cards = 1 AND NEW.cards = 0 THEN RAISE EXCEPTION "
            "'Relation refused'; END IF; RETURN NEW; END$$"));
        f.reg.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON kivmaster FOR EACH ROW "
                                  "EXECUTE FUNCTION refuse_unmarking()"));
        f.click("BtnAllNames");
        expectNothingMarked(f);
        return;
    }
    // The second update, unmarking the "****" rows, is the only statement that reads Relation:
    // the program's own connection refuses it after the first update has run.
    QSqlDatabase db = DM->FDConnection.database();
    // The callback has no captures, so it converts to the plain function pointer that
    // sqlite3_set_authorizer takes; table and column names are compared without regard to case.
    sqlite3_set_authorizer(
        sqliteHandle(db),
        [](void*, int action, const char* table, const char* column, const char*, const char*) {
            const bool relation = action == SQLITE_READ && table && column &&
                                  qstricmp(table, "KivMaster") == 0 &&
                                  qstricmp(column, "Relation") == 0;
            return relation ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
    f.click("BtnAllNames");
    // The authorizer is removed right after the click, so later statements on that connection run
    // as before.
    sqlite3_set_authorizer(sqliteHandle(db), nullptr, nullptr);
    expectNothingMarked(f);
}

void MemberEditingTest::zipCount_data()
{
    QTest::addColumn<QStringList>("zips");
    QTest::addColumn<QString>("shown");
    // A leading blank stops a match, as the none row shows; each member's first name is its zip.
    QTest::newRow("matches") << QStringList{"11990", "11000-1234", " 11990", "", "12000"} << "2";
    QTest::newRow("none") << QStringList{"12000", " 11990"} << "0";
}

void MemberEditingTest::zipCount()
{
    QFETCH(QStringList, zips);
    QFETCH(QString, shown);
    MainFormFixture f;
    for (const QString& zip : zips)
        f.reg.addMember(QStringLiteral("M"), zip, {{QStringLiteral("Zip"), zip}});
    f.open();
    f.click("Btn11990");
    // The count is the only text shown.
    QCOMPARE(f.dialogs->texts(), QStringList{shown});
    QCOMPARE(f.recordButtons(), Idle);
}

int main(int argc, char** argv)
{
    // The application object is built before any widget, and qExec then runs the private slots in
    // the order they are declared.
    KivaroApplication app(argc, argv);
    MemberEditingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memberediting.moc"
