/*
 * These tests drive the main member window, the deleted-members window and the history window,
 * then check what lands in the History table and what the history window lists. The helpers do
 * four jobs: seed a fully filled member, flatten History rows into one comparable line each, read
 * one KivMaster row, and imitate another program's write by updating a row and adding its History
 * entry. A polling timer captures the modal history window's contents and closes it. Each test
 * builds its own MainFormFixture, so the register, the window and the scripted dialog answers
 * start fresh, and answers must be scripted before the click that asks.
 */
#include "History.h"
#include "HistoryModel.h"
#include "MainFormFixture.h"
#include "uDeletedMembers.h"
#include "uHistory.h"

#include <QTableView>
#include <QTimer>

namespace {
// The writer name given to entries written "elsewhere"; refusal messages are checked for it, which
// tells them apart from the fixture's own writer, TestRegister::expectedWriter().
const QString Clerk = QStringLiteral("clerk-b");

// Adds one member with many columns filled, so a removal has many values to record and a change
// has Before values to show, and returns the ID that reg.addMember gives back.
int addSmith(const TestRegister& reg)
{
    return reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                         {{QStringLiteral("Town"), QStringLiteral("Dunvey")},
                          {QStringLiteral("Address"), QStringLiteral("1 Main St")},
                          {QStringLiteral("Joined"), QStringLiteral("1990-04-02T00:00:00")},
                          {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
                          {QStringLiteral("DOB"), QStringLiteral("1970-01-15T00:00:00")},
                          {QStringLiteral("Certificate"), 77},
                          {QStringLiteral("CheckNumber"), 1200},
                          {QStringLiteral("Cards"), 1},
                          {QStringLiteral("KivLast"), QStringLiteral("Smith")},
                          {QStringLiteral("KivTown"), QStringLiteral("Elmira")},
                          {QStringLiteral("Phone"), QStringLiteral("555-0100")}});
}

// The history's entries as "action record column: before > after [archive]", oldest first.
QStringList entries(const TestRegister& reg, const QString& table)
{
    // Builds one line per row, for example "add 5 LastName:  > Baker"; a null Before turns to an
    // empty string, which leaves two spaces before ">".
    QStringList lines;
    // Ordering by HistoryID keeps the order of insertion, so the tests can compare exact
    // sequences; the table name is spliced into the SQL text.
    for (const QVariantMap& row :
         reg.rows(QStringLiteral("select * from History where TableName = '%1' order by "
                                 "HistoryID")
                      .arg(table))) {
        QString line = QStringLiteral("%1 %2 %3: %4 > %5")
                           .arg(row.value(QStringLiteral("Action")).toString(),
                                row.value(QStringLiteral("RecordID")).toString(),
                                row.value(QStringLiteral("ColumnName")).toString(),
                                row.value(QStringLiteral("Before")).toString(),
                                row.value(QStringLiteral("After")).toString());
        // The archive number is appended only to entries that carry one, which the tests expect
        // only on removals.
        if (!row.value(QStringLiteral("ArchiveID")).isNull())
            line += QStringLiteral(" [%1]").arg(row.value(QStringLiteral("ArchiveID")).toInt());
        lines << line;
    }
    return lines;
}

QVariantMap memberRow(const TestRegister& reg, int id)
{
    const QList<QVariantMap> rows =
        reg.rows(QStringLiteral("select * from KivMaster where ID = %1").arg(id));
    // An absent member gives an empty map, which the tests use to check that a row is gone.
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Another copy of the program writing the member: the change and its history entry.
void changeElsewhere(const TestRegister& reg, int id, const QString& column, const QString& value)
{
    // The column name is spliced into the SQL, so it must be a real KivMaster column; only the
    // value is bound.
    reg.exec(QStringLiteral("update KivMaster set %1 = :v where ID = %2").arg(column).arg(id),
             {{QStringLiteral("v"), value}});
    // The row is written before its entry, and the entry is signed by Clerk with no Before, so the
    // tests can check that a refused save or delete names the other writer.
    reg.insert(QStringLiteral("History"), {{QStringLiteral("ChangedAt"), "2025-03-07T20:59:30"},
                                           {QStringLiteral("ChangedBy"), Clerk},
                                           {QStringLiteral("TableName"), "KivMaster"},
                                           {QStringLiteral("RecordID"), id},
                                           {QStringLiteral("Action"), "change"},
                                           {QStringLiteral("ColumnName"), column},
                                           {QStringLiteral("After"), value}});
}

// What historyShownBy read from the history window; every field stays empty if no window opened.
struct ShownHistory
{
    // Text of the window's sLabelSubject label.
    QString subject;
    QStringList lines;    // display texts, "|" between columns
    // Two per grid row, so row r's Before tooltip is at 2r and its After at 2r+1.
    QStringList tooltips; // of the Before and After columns
};

// Runs the step that opens the history window and reads what the window lists, then closes it.
// A shortcut clicks its button a moment later, so the window is waited for.
ShownHistory historyShownBy(const std::function<void()>& step)
{
    // Filled from inside the timer callback while the modal window runs, and returned once step
    // has come back.
    ShownHistory shown;
    bool seen = false;
    // The window runs its own event loop, so step() does not return until it closes; a timer is
    // the only way to act while it is open.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Only an active modal TfrmHistory counts; any other dialog is ignored and the next tick
        // tries again.
        auto* window = qobject_cast<TfrmHistory*>(QApplication::activeModalWidget());
        if (!window)
            return;
        seen = true;
        // Every grid cell is joined with "|", including the empty Before of an addition, which
        // gives "||" in the expected lines.
        shown.subject = window->findChild<QLabel*>(QStringLiteral("sLabelSubject"))->text();
        const QAbstractItemModel& model =
            *window->findChild<QTableView*>(QStringLiteral("HistoryGrid"))->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            shown.lines << cells.join(QLatin1Char('|'));
            for (int column : {HistoryModel::Before, HistoryModel::After})
                shown.tooltips << model.index(row, column).data(Qt::ToolTipRole).toString();
        }
        // Closing ends the window's event loop, which lets step() return.
        window->close();
    });
    // Started before step() so the ticks also fire inside the window's nested event loop.
    poll.start(5);
    step();
    // Covers a window that opens after step() returns, as with the delayed shortcut; on timeout it
    // only warns and returns an empty ShownHistory, which historyButtonOnlyWithMemberOnView relies
    // on.
    if (!QTest::qWaitFor([&] { return seen; }, 1000))
        qWarning("the history window did not open");
    return shown;
}

// Removes the member the way a user does: a reason is typed, the confirmation is scripted to be
// answered yes, and BtnDelete is clicked.
void removeThroughWindow(MainFormFixture& f, int id)
{
    f.select(id);
    f.edit("sDeleteReason")->setText(QStringLiteral("Moved away"));
    f.dialogs->answers = {true};
    f.click("BtnDelete");
}

// Makes the line whose listLineId matches current; if several match, the last one wins, and if
// none does, the selection is left as it was.
void selectLine(QListWidget& list, int id)
{
    for (int i = 0; i < list.count(); ++i)
        if (listLineId(list.item(i)->text()) == id)
            list.setCurrentRow(i);
}
} // namespace

// Each slot is one test; a slot ending in _data supplies the rows that QFETCH reads in the test of
// the same name.
class ChangeHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void additionRecordsEachValue();
    void changeRecordsOnlyChangedColumns();
    void removalRecordsWholeRowWithArchive();
    void cardMarksRecordOneEntryEach();
    void documentsRecordTheirNames();
    void saveOfMemberChangedElsewhereIsRefused_data();
    void saveOfMemberChangedElsewhereIsRefused();
    void deleteOfMemberChangedElsewhereIsRefused_data();
    void deleteOfMemberChangedElsewhereIsRefused();
    void saveNobodyElseTouchedGoesThrough();
    void historyWindowListsMemberNewestFirst();
    void historyButtonOnlyWithMemberOnView();
    void restoreBringsMemberBackComplete();
    void restoreOfArchiveRowWithoutHistoryAsksFirst_data();
    void restoreOfArchiveRowWithoutHistoryAsksFirst();
    void refusedRestoreLeavesBothTables();
    void deletedMembersWindowShowsArchivedMembersHistory();
};

// Adding a member through the window records one "add" entry for each value stored, defaults
// included.
void ChangeHistoryTest::additionRecordsEachValue()
{
    MainFormFixture f;
    f.open();
    f.click("BtnAdd");
    f.edit("sedtLastName")->setText(QStringLiteral("Baker"));
    f.edit("sEdtKivTown")->setText(QStringLiteral("Port Ellery"));
    f.click("BtnSave");
    // The register holds only this one member, so the single ID is its own.
    const int id = f.reg.scalar(QStringLiteral("select ID from KivMaster")).toInt();
    const QStringList added = entries(f.reg, QStringLiteral("KivMaster"));
    // contains rather than an exact compare, since other columns the window fills on save may add
    // entries too.
    for (const QString& expected : {QStringLiteral("add %1 LastName:  > Baker"),
                                    QStringLiteral("add %1 KivTown:  > Port Ellery"),
                                    QStringLiteral("add %1 DOB:  > 2025-03-07T00:00:00"),
                                    QStringLiteral("add %1 CheckNumber:  > 0")})
        QVERIFY2(added.contains(expected.arg(id)), qPrintable(added.join(QLatin1Char('\n'))));
    // Empty boxes have no value to record.
    QVERIFY(added.filter(QStringLiteral(" FirstName:")).isEmpty());
    // Every entry of one save is signed by the same writer, the fixture's.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(distinct ChangedBy) from History")).toInt(),
             1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select ChangedBy from History")).toString(),
             TestRegister::expectedWriter());
    // Compared with a constant, so the time written must come from the clock the test setup pins.
    QCOMPARE(f.reg.scalar(QStringLiteral("select min(ChangedAt) from History")).toString(),
             QStringLiteral("2025-03-07T21:05:02"));
}

// Only the three edited boxes produce entries, in the order Town, KivFirst, Phone; the cleared
// telephone records "555-0100 > " with an empty After.
void ChangeHistoryTest::changeRecordsOnlyChangedColumns()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    f.edit("sedtKivFIrstName")->setText(QStringLiteral("Ann"));
    f.edit("sedtKivTelephone")->clear();
    f.click("BtnSave");
    // An exact compare, which also shows that addSmith leaves no KivMaster history.
    QCOMPARE(entries(f.reg, QStringLiteral("KivMaster")),
             QStringList({QStringLiteral("change %1 Town: Dunvey > Elmira").arg(id),
                          QStringLiteral("change %1 KivFirst:  > Ann").arg(id),
                          QStringLiteral("change %1 Phone: 555-0100 > ").arg(id)}));
}

void ChangeHistoryTest::removalRecordsWholeRowWithArchive()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    // Taken before the window opens, so it holds every column as stored, boxes or not.
    const QVariantMap before = memberRow(f.reg, id);
    f.open();
    removeThroughWindow(f, id);
    QVERIFY(memberRow(f.reg, id).isEmpty());
    // The removal leaves exactly one archive row; its id is the number each entry should carry.
    const int archive = f.reg.scalar(QStringLiteral("select id from Deletions")).toInt();
    const QStringList removed = entries(f.reg, QStringLiteral("KivMaster"));
    // Every column that held something, the ones no box shows too, each naming the archive row.
    QStringList expected;
    // Every non-null, non-empty column of the old row, for example "remove 7 Certificate: 77 >
    // [1]"; empty strings are skipped just as nulls are.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!it.value().isNull() && !it.value().toString().isEmpty())
            expected << QStringLiteral("remove %1 %2: %3 >  [%4]")
                            .arg(id)
                            .arg(it.key(), it.value().toString())
                            .arg(archive);
    // Sorted on both sides because only the set of entries is checked, not their order.
    QStringList sorted = removed;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected);
    // Spot checks for columns no box edits; "ID: " matches because the ID column is itself
    // recorded.
    for (const char* column : {"Certificate: 77", "Cards: 1", "KivTown: Elmira", "ID: "})
        QVERIFY2(!removed.filter(QLatin1String(column)).isEmpty(), column);
}

// A bulk mark or unmark writes one summary entry with RecordID 0 and no column, its After holding
// how many members it touched: two of the three are marked and all three unmarked.
void ChangeHistoryTest::cardMarksRecordOneEntryEach()
{
    MainFormFixture f;
    f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.reg.addMember(QStringLiteral("Brown"), QStringLiteral("Mary"));
    f.reg.addMember(QStringLiteral("Hall"), QStringLiteral("Ira"),
                    {{QStringLiteral("Relation"), QStringLiteral("****")}});
    f.open();
    f.click("BtnAllNames");
    f.dialogs->answers = {true};
    // BtnCancelNames asks first; the scripted yes lets it unmark.
    f.click("BtnCancelNames");
    QCOMPARE(entries(f.reg, QStringLiteral("KivMaster")),
             QStringList({QStringLiteral("mark 0 :  > 2"), QStringLiteral("unmark 0 :  > 3")}));
}

// The document inserted straight into the table has no "attach" entry, so only the window's own
// attach and detach show.
void ChangeHistoryTest::documentsRecordTheirNames()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const QString kept = QStringLiteral("/docs/deed.pdf");
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), kept}});
    f.open();
    f.select(id);
    QVERIFY(f.window->InsertDocuments(QStringLiteral("/docs/will.pdf")));
    // Row 0 is the document inserted first, which is why the detach names kept and not the
    // attached file.
    f.get<QTableView>("rDBDocumentGrid")->selectRow(0);
    f.dialogs->answers = {true};
    f.click("BtnRemoveDocument");
    QCOMPARE(entries(f.reg, QStringLiteral("Documents")),
             QStringList({QStringLiteral("attach %1 Document_Name:  > /docs/will.pdf").arg(id),
                          QStringLiteral("detach %1 Document_Name: %2 > ").arg(id).arg(kept)}));
}

// Either another copy changes a column of the same member, or deletes the member, between loading
// and saving.
void ChangeHistoryTest::saveOfMemberChangedElsewhereIsRefused_data()
{
    QTest::addColumn<bool>("removedElsewhere");
    QTest::newRow("changed") << false;
    QTest::newRow("removed") << true;
}

// The window loaded the member before the other write, so its save must be refused and write
// nothing.
void ChangeHistoryTest::saveOfMemberChangedElsewhereIsRefused()
{
    QFETCH(bool, removedElsewhere);
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    f.edit("sedtKivTelephone")->setText(QStringLiteral("555-0199"));
    if (removedElsewhere)
        f.reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(id));
    else
        changeElsewhere(f.reg, id, QStringLiteral("Town"), QStringLiteral("Port Ellery"));
    // The row as the other copy left it, or empty if it was deleted; the refused save must not
    // change it.
    const QVariantMap elsewhere = memberRow(f.reg, id);
    const int entriesBefore = f.reg.scalar(QStringLiteral("select count(*) from History")).toInt();
    f.click("BtnSave");
    // Exactly one error, naming the other writer or saying the member was removed.
    const QStringList said = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(said.first()));
    QVERIFY2(said.first().contains(removedElsewhere ? QStringLiteral("removed") : Clerk),
             qPrintable(said.first()));
    QCOMPARE(memberRow(f.reg, id), elsewhere);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(),
             removedElsewhere ? 0 : 1);
    // No entry is added by the refused save.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from History")).toInt(), entriesBefore);
    // The form is not reloaded: the typed telephone stays, and Town still shows the value loaded
    // before the other write.
    QCOMPARE(f.edit("sedtKivTelephone")->text(), QStringLiteral("555-0199"));
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Dunvey"));
    // The member stays on view so the user can act again.
    QCOMPARE(f.window->currentMemberID(), id);
}

// The same two rows: changed elsewhere, or removed elsewhere.
void ChangeHistoryTest::deleteOfMemberChangedElsewhereIsRefused_data()
{
    saveOfMemberChangedElsewhereIsRefused_data();
}

// A delete of a member written elsewhere since loading is refused just like a save.
void ChangeHistoryTest::deleteOfMemberChangedElsewhereIsRefused()
{
    QFETCH(bool, removedElsewhere);
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    if (removedElsewhere)
        f.reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(id));
    else
        changeElsewhere(f.reg, id, QStringLiteral("KivLast"), QStringLiteral("Jones"));
    const QVariantMap elsewhere = memberRow(f.reg, id);
    f.edit("sDeleteReason")->setText(QStringLiteral("Moved away"));
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    const QStringList said = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(said.first()));
    QVERIFY2(said.first().contains(removedElsewhere ? QStringLiteral("removed") : Clerk),
             qPrintable(said.first()));
    // No archive row is written and no "remove" entry appears; the typed reason stays for a second
    // try.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 0);
    QCOMPARE(memberRow(f.reg, id), elsewhere);
    QCOMPARE(entries(f.reg, QStringLiteral("KivMaster")).filter(QStringLiteral("remove")),
             QStringList());
    QCOMPARE(f.edit("sDeleteReason")->text(), QStringLiteral("Moved away"));
}

// A save goes through when the only writes since loading were to another member, or were this
// window's own card unmark.
void ChangeHistoryTest::saveNobodyElseTouchedGoesThrough()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    const int other = f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    f.select(id);
    // Changes elsewhere to another member, and this window's own card marks, are no reason.
    changeElsewhere(f.reg, other, QStringLiteral("Town"), QStringLiteral("Port Ellery"));
    f.dialogs->answers = {true};
    // The unmark clears Cards on every member, this one included, yet it does not count as a write
    // elsewhere.
    f.click("BtnCancelNames");
    f.edit("sedtKivTelephone")->setText(QStringLiteral("555-0199"));
    f.click("BtnSave");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    QCOMPARE(memberRow(f.reg, id).value(QStringLiteral("Phone")).toString(),
             QStringLiteral("555-0199"));
    // Cards stays at 0 after the save, so the save does not write back the 1 it loaded.
    QCOMPARE(memberRow(f.reg, id).value(QStringLiteral("Cards")).toInt(), 0);
    // After a successful save the window no longer has a member on view.
    QCOMPARE(f.window->currentMemberID(), 0);
}

void ChangeHistoryTest::historyWindowListsMemberNewestFirst()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    // 10000 characters, for checking that the grid shortens a long value while the tooltip keeps
    // it whole.
    const QString longNote = QString(10000, QLatin1Char('n'));
    const QString twoLines = QStringLiteral("12 Oak Rd\nRear door");
    // One History row to write; before and after are QVariants so a null Before can be given as
    // {}.
    struct Written
    {
        const char* at;
        const char* table;
        const char* action;
        const char* column;
        QVariant before;
        QVariant after;
    };
    // Entries are written out of display order on purpose; the Documents entry carries the
    // member's ID as its RecordID and still shows under this member.
    const Written written[] = {
        {"2025-01-02T08:15:00", "KivMaster", "add", "LastName", {}, "Smith"},
        {"2025-02-03T14:00:09", "KivMaster", "change", "KivTown", "Dunvey", "Elmira"},
        {"2025-02-03T14:00:09", "KivMaster", "change", "DOB", "1970-01-16T00:00:00",
         "1970-01-15T00:00:00"},
        {"2025-02-10T09:30:00", "Documents", "attach", "Document_Name", {}, "/docs/will.pdf"},
        {"2025-03-01T16:45:59", "KivMaster", "change", "GeneralNotes", {}, longNote},
        {"2025-03-02T10:00:00", "KivMaster", "change", "KivAddress", {}, twoLines},
    };
    for (const Written& w : written)
        f.reg.insert(QStringLiteral("History"), {{QStringLiteral("ChangedAt"), w.at},
                                                 {QStringLiteral("ChangedBy"), Clerk},
                                                 {QStringLiteral("TableName"), w.table},
                                                 {QStringLiteral("RecordID"), id},
                                                 {QStringLiteral("Action"), w.action},
                                                 {QStringLiteral("ColumnName"), w.column},
                                                 {QStringLiteral("Before"), w.before},
                                                 {QStringLiteral("After"), w.after}});
    // Another member's entry is not this member's.
    f.reg.insert(QStringLiteral("History"), {{QStringLiteral("ChangedAt"), "2025-03-03T10:00:00"},
                                             {QStringLiteral("ChangedBy"), Clerk},
                                             {QStringLiteral("TableName"), "KivMaster"},
                                             {QStringLiteral("RecordID"), id + 1},
                                             {QStringLiteral("Action"), "change"},
                                             {QStringLiteral("ColumnName"), "Town"}});
    // The entry for id + 1 must not appear, so six of the seven rows written are expected.
    f.open();
    f.select(id);
    // The shortcut works from the box that takes the focus when a member is shown.
    QCOMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    const ShownHistory shown = historyShownBy(
        [&] { QTest::keyClick(f.edit("sedtLastName"), Qt::Key_H, Qt::ControlModifier); });
    QCOMPARE(shown.subject, QStringLiteral("Member %1 Smith John").arg(id));
    // The window turns column names into labels (KivAddress to "Beneficiary Address"), actions
    // into past tense, and times into month/day/year on a 12-hour clock; a date of birth shows as
    // a date alone.
    QCOMPARE(shown.lines.size(), 6);
    // A line break in a value is shown as " ↵ " so each entry stays on one grid line.
    QCOMPARE(shown.lines.at(0), QStringLiteral("03/02/2025 10:00:00 AM|clerk-b|Changed|"
                                               "Beneficiary Address||12 Oak Rd \u21b5 Rear door"));
    QVERIFY(shown.lines.at(1).startsWith(
        QStringLiteral("03/01/2025 4:45:59 PM|clerk-b|Changed|Notes||nnnn")));
    // The 10000-character note is cut to under 1000 characters in the grid.
    QVERIFY(shown.lines.at(1).size() < 1000);
    QCOMPARE(shown.lines.at(2), QStringLiteral("02/10/2025 9:30:00 AM|clerk-b|Attached|Document||"
                                               "/docs/will.pdf"));
    // The DOB and KivTown entries share a time; DOB was written later and is listed first, so ties
    // are newest entry first.
    QCOMPARE(shown.lines.at(3), QStringLiteral("02/03/2025 2:00:09 PM|clerk-b|Changed|Date of "
                                               "Birth|01/16/1970|01/15/1970"));
    QCOMPARE(shown.lines.at(4), QStringLiteral("02/03/2025 2:00:09 PM|clerk-b|Changed|"
                                               "Beneficiary Town|Dunvey|Elmira"));
    QCOMPARE(shown.lines.at(5),
             QStringLiteral("01/02/2025 8:15:00 AM|clerk-b|Added|Last Name||Smith"));
    // The whole value in the tooltip: two per line, Before then After.
    QCOMPARE(shown.tooltips.at(1), twoLines);
    QCOMPARE(shown.tooltips.at(3), longNote);
}

// The history button and its shortcut work only while a saved member is on view.
void ChangeHistoryTest::historyButtonOnlyWithMemberOnView()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    QVERIFY(!f.button("BtnHistory")->isEnabled());
    // With nothing on view, the shortcut opens no window, so historyShownBy times out and leaves
    // the subject empty.
    const ShownHistory none =
        historyShownBy([&] { QTest::keyClick(f.window.get(), Qt::Key_H, Qt::ControlModifier); });
    QCOMPARE(none.subject, QString());
    f.select(id);
    QVERIFY(f.button("BtnHistory")->isEnabled());
    // Cancel and Add both leave no saved member on view and disable the button.
    f.click("BtnCancel");
    QVERIFY(!f.button("BtnHistory")->isEnabled());
    f.click("BtnAdd");
    QVERIFY(!f.button("BtnHistory")->isEnabled());
    f.select(id);
    const ShownHistory shown = historyShownBy([&] { f.click("BtnHistory"); });
    QCOMPARE(shown.subject, QStringLiteral("Member %1 Smith John").arg(id));
    // Empty because addSmith writes no history.
    QCOMPARE(shown.lines, QStringList());
    // The button takes nothing from the controls around it.
    const QRect place = f.button("BtnHistory")->geometry();
    // Checks the button against every direct child of centralwidget, so the button overlaps none
    // of them.
    for (QWidget* other :
         f.get("centralwidget")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != f.button("BtnHistory"))
            QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
}

// A member removed through the window comes back with every column as it was, under the same ID,
// with its documents.
void ChangeHistoryTest::restoreBringsMemberBackComplete()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), "/d/a.pdf"}});
    const QVariantMap before = memberRow(f.reg, id);
    f.open();
    removeThroughWindow(f, id);
    const int archive = f.reg.scalar(QStringLiteral("select id from Deletions")).toInt();
    // Cleared so that only the restore question is left to compare.
    f.dialogs->clear();
    // The deletions window is built as a child of the main window and driven without being shown.
    TfrmDeletions deletions(f.window.get());
    selectLine(*deletions.findChild<QListWidget*>(QStringLiteral("LBMembers")), archive);
    f.dialogs->answers = {true};
    QTest::mouseClick(deletions.findChild<QPushButton*>(QStringLiteral("BtnRestore")),
                      Qt::LeftButton);
    QCOMPARE(f.dialogs->texts(),
             QStringList{QStringLiteral("Bring back Smith John as member %1?").arg(id)});
    QCOMPARE(memberRow(f.reg, id), before);
    // The archive row stays after a restore, and the list still shows its line.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Documents where ID = %1").arg(id))
                 .toInt(),
             1);
    QCOMPARE(deletions.findChild<QListWidget*>(QStringLiteral("LBMembers"))->count(), 1);
    QVERIFY(deletions.restoredAny());
}

void ChangeHistoryTest::restoreOfArchiveRowWithoutHistoryAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << true;
    QTest::newRow("Cancel") << false;
}

// An archive row inserted directly has no "remove" entries to rebuild from, so the restore warns
// that only the archive's own columns come back and asks before using a new member number.
void ChangeHistoryTest::restoreOfArchiveRowWithoutHistoryAsksFirst()
{
    QFETCH(bool, answer);
    MainFormFixture f;
    const int archive = f.reg.insert(QStringLiteral("Deletions"),
                                     {{QStringLiteral("Lastname"), "Gone"},
                                      {QStringLiteral("firstname"), "Gary"},
                                      {QStringLiteral("LastTown"), "Dunvey"},
                                      {QStringLiteral("joinkiv"), "1998-03-01T00:00:00"},
                                      {QStringLiteral("Reason"), "Moved away"},
                                      {QStringLiteral("DateDeleted"), "2019-11-05T14:30:12"}});
    f.open();
    TfrmDeletions deletions(f.window.get());
    selectLine(*deletions.findChild<QListWidget*>(QStringLiteral("LBMembers")), archive);
    f.dialogs->answers = {answer};
    QTest::mouseClick(deletions.findChild<QPushButton*>(QStringLiteral("BtnRestore")),
                      Qt::LeftButton);
    const QStringList asked = f.dialogs->textsOf(QStringLiteral("confirm"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("only the ten columns the archive holds")),
             qPrintable(asked.first()));
    QVERIFY2(asked.first().endsWith(QStringLiteral("Bring back Gone Gary under a new member "
                                                   "number?")),
             qPrintable(asked.first()));
    // The archive row is kept whether the answer was Yes or Cancel.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 1);
    const QList<QVariantMap> members = f.reg.rows(QStringLiteral("select * from KivMaster"));
    QCOMPARE(members.size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(members.first().value(QStringLiteral("LastName")).toString(),
                 QStringLiteral("Gone"));
        // The archive's LastTown is restored into Town.
        QCOMPARE(members.first().value(QStringLiteral("Town")).toString(),
                 QStringLiteral("Dunvey"));
    } else {
        // A cancelled restore writes no history.
        QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from History")).toInt(), 0);
    }
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
}

// When another member has taken the archived member's ID, the restore is refused and neither table
// changes.
void ChangeHistoryTest::refusedRestoreLeavesBothTables()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    removeThroughWindow(f, id);
    const int archive = f.reg.scalar(QStringLiteral("select id from Deletions")).toInt();
    // The new member is given the freed ID on purpose.
    f.reg.addMember(QStringLiteral("Usurper"), QStringLiteral("Ivo"), {{QStringLiteral("ID"), id}});
    const QVariantMap archived = f.reg.rows(QStringLiteral("select * from Deletions")).first();
    const QVariantMap occupant = memberRow(f.reg, id);
    f.dialogs->clear();
    TfrmDeletions deletions(f.window.get());
    selectLine(*deletions.findChild<QListWidget*>(QStringLiteral("LBMembers")), archive);
    QTest::mouseClick(deletions.findChild<QPushButton*>(QStringLiteral("BtnRestore")),
                      Qt::LeftButton);
    const QStringList said = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(said.first()));
    // The archive row is unchanged column for column, and the occupant keeps its row.
    QCOMPARE(f.reg.rows(QStringLiteral("select * from Deletions")), QList<QVariantMap>{archived});
    QCOMPARE(memberRow(f.reg, id), occupant);
    QVERIFY(!deletions.restoredAny());
    // The window stays on the archive line, so the user can see which restore failed.
    QCOMPARE(deletions.currentDeletionID(), archive);
}

// The deleted-members window opens the history window on the archived member, including the
// entries from before removal.
void ChangeHistoryTest::deletedMembersWindowShowsArchivedMembersHistory()
{
    MainFormFixture f;
    const int id = addSmith(f.reg);
    f.open();
    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    f.click("BtnSave");
    removeThroughWindow(f, id);
    const int archive = f.reg.scalar(QStringLiteral("select id from Deletions")).toInt();
    TfrmDeletions deletions(f.window.get());
    selectLine(*deletions.findChild<QListWidget*>(QStringLiteral("LBMembers")), archive);
    const ShownHistory shown = historyShownBy([&] {
        QTest::mouseClick(deletions.findChild<QPushButton*>(QStringLiteral("BtnHistory")),
                          Qt::LeftButton);
    });
    QCOMPARE(shown.subject, QStringLiteral("Deleted member Smith John"));
    // The removal entry's Before is the value saved just before, with the archive tag shown
    // nowhere in the line.
    QVERIFY(shown.lines.contains(QStringLiteral("03/07/2025 9:05:02 PM|%1|Removed|Town|Elmira|")
                                     .arg(TestRegister::expectedWriter())));
    // All entries share the pinned time, so the change, written first, is listed last.
    QCOMPARE(shown.lines.last(),
             QStringLiteral("03/07/2025 9:05:02 PM|%1|Changed|Town|Dunvey|Elmira")
                 .arg(TestRegister::expectedWriter()));
    // The window lists one "Removed" line for each "remove" entry in History.
    QCOMPARE(shown.lines.filter(QStringLiteral("|Removed|")).size(),
             entries(f.reg, QStringLiteral("KivMaster")).filter(QStringLiteral("remove ")).size());
}

// Generates main(), which runs every private slot of ChangeHistoryTest.
QTEST_MAIN(ChangeHistoryTest)
#include "tst_changehistory.moc"
