/*
 * Checks that windows follow writes made by another user of the register. The member, non-member
 * and archive lists refill after someone else's insert, update or delete, and the member on view,
 * the chosen line, the find box, the scroll place, focus and unsaved typing stay as they were. The
 * later tests drive RegisterWatch directly and count its changed signal with a QSignalSpy, for the
 * program's own writes, a burst of rows, announcements with no change behind them, and a write
 * still open while counted. Each test writes through the fixture's reg as the other user, then
 * polls with QTRY_ macros bounded by ShowsWithin. Cases that need a server skip when the register
 * is a file.
 */
#include "DatabaseError.h"
#include "ErrorHandler.h"
#include "MainFormFixture.h"
#include "RegisterLocation.h"
#include "RegisterWatch.h"
#include "uDeletedMembers.h"
#include "uNonMembers.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Another user's change shows "within a few seconds"; the wait only bounds a failing test.
constexpr int ShowsWithin = 20000;
// Long enough for several looks at the register and a burst's quiet time.
constexpr int SeveralLooks = 3000;

// Takes the second space-separated piece of each list line as its last name; a line starting with
// "True" drops its first two pieces beforehand, so "7 Adams Zed" and "True 1 7 Adams Zed" both
// give "Adams". A line with fewer pieces gives an empty name rather than failing.
QStringList lastNames(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines) {
        QStringList pieces = line.split(QLatin1Char(' '));
        // Splitting always yields at least one piece, even for an empty line, so first() has
        // something to read.
        if (pieces.first() == QLatin1String("True"))
            pieces.remove(0, 2);
        names << pieces.value(1);
    }
    return names;
}

// Three members, Brown with a card mark, Adams on view with a note typed but not saved.
struct FollowingFixture : MainFormFixture
{
    // Default member initializers run after the base fixture is built and before the constructor
    // body, so all three ids exist when open() lists them.
    int adams = reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    int brown = reg.addMember(QStringLiteral("Brown"), QStringLiteral("Ann"),
                              {{QStringLiteral("Cards"), 1}});
    int clark = reg.addMember(QStringLiteral("Clark"), QStringLiteral("Cy"));

    // Leaves the window with Adams selected, focus in the notes box and text typed but not saved;
    // every test using this fixture then checks that this state survives the other user's write.
    FollowingFixture()
    {
        open();
        select(adams);
        edit("sEdtNotes")->setFocus();
        QTest::keyClicks(edit("sEdtNotes"), QStringLiteral("typed, not saved"));
    }
    // The id of the list's chosen line, or nothing when no line is chosen.
    std::optional<int> selected() const { return selectedLineId(*list()); }
};

// The non-members window over a register with two non-members.
struct NonMembersFixture : WindowFixture<TfrmNonMembers>
{
    // The rows are inserted straight into NonMembers before open(), so they are the window's
    // starting list.
    int brown = reg.insert(QStringLiteral("NonMembers"),
                           {{QStringLiteral("Last"), QStringLiteral("Brown")},
                            {QStringLiteral("First"), QStringLiteral("Mary")}});
    int evans = reg.insert(QStringLiteral("NonMembers"),
                           {{QStringLiteral("Last"), QStringLiteral("Evans")},
                            {QStringLiteral("First"), QStringLiteral("Walter")}});

    // Walks every line and makes current the one whose id matches. With no match the selection is
    // left alone; if two lines carried the id, the later one would win.
    void select(int id) const
    {
        for (int i = 0; i < list()->count(); ++i)
            if (listLineId(list()->item(i)->text()) == id)
                list()->setCurrentRow(i);
    }
};
} // namespace

class RegisterWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memberListFollowsOthers_data();
    void memberListFollowsOthers();
    void findBoxAndScrollPlaceAreKept();
    void memberOnViewShowsOthersChangeUnlessTypedIn_data();
    void memberOnViewShowsOthersChangeUnlessTypedIn();
    void documentsOfMemberOnViewFollowOthers();
    void nonMemberListFollowsOthers();
    void archiveListFollowsOthers();
    void ownWritesAreNotTold();
    void burstIsToldOnce();
    void serverIsFollowedAgainAfterReconnecting();
    void announcementsWithoutAChangeAreNotTold();
    void writeOpenWhileCountedIsToldOnceCommitted();
};

// Each row gives the SQL another user runs, the last names the list must then show, and the card
// count box's text; Brown starts as the only carded member, so marking every row moves the count
// from 1 to 3.
void RegisterWatchTest::memberListFollowsOthers_data()
{
    QTest::addColumn<QString>("otherUser");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("cardCount");

    QTest::newRow("adds") << "INSERT INTO KivMaster (LastName, FirstName) VALUES ('Baker', 'Bea')"
                          << QStringList{"Adams", "Baker", "Brown", "Clark"} << "1";
    QTest::newRow("changes") << "UPDATE KivMaster SET LastName = 'Carter' WHERE LastName = 'Brown'"
                             << QStringList{"Adams", "Carter", "Clark"} << "1";
    QTest::newRow("removes") << "DELETE FROM KivMaster WHERE LastName = 'Clark'"
                             << QStringList{"Adams", "Brown"} << "1";
    QTest::newRow("marks cards") << "UPDATE KivMaster SET Cards = 1"
                                 << QStringList{"Adams", "Brown", "Clark"} << "3";
}

// What the user typed, the member on view and the chosen line stay as they were.
void RegisterWatchTest::memberListFollowsOthers()
{
    QFETCH(QString, otherUser);
    QFETCH(QStringList, listed);
    QFETCH(QString, cardCount);
    FollowingFixture f;
    QCOMPARE(lastNames(f.lines()), QStringList({"Adams", "Brown", "Clark"}));

    // Runs through the fixture's register rather than the window, so the window learns of the
    // write only by watching.
    f.reg.exec(otherUser);

    // Polls until the list matches or ShowsWithin milliseconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()), listed, ShowsWithin);
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("edtCardCount")->text(), cardCount, ShowsWithin);
    QCOMPARE(f.edit("sEdtNotes")->text(), QStringLiteral("typed, not saved"));
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Adams"));
    QCOMPARE(f.window->currentMemberID(), f.adams);
    QCOMPARE(f.selected(), std::optional<int>(f.adams));
    QCOMPARE(QApplication::focusWidget(), f.edit("sEdtNotes"));
    // On failure, the texts of any dialogs shown are printed joined by '|'.
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join(QLatin1Char('|'))));

    // What was typed is saved as typed: the list's refill did not turn it into another member.
    f.dialogs->answers << true;
    // A queued yes answers any question the Save asks; the save check runs for every row except
    // "marks cards".
    if (QTest::currentDataTag() != QLatin1String("marks cards")) {
        // Reading GeneralNotes for Adams's id afterwards proves the edit was still bound to Adams
        // after the refill.
        f.click("BtnSave");
        QCOMPARE(
            f.reg
                .scalar(
                    QStringLiteral("select GeneralNotes from KivMaster where ID = %1").arg(f.adams))
                .toString(),
            QStringLiteral("typed, not saved"));
    }
}

void RegisterWatchTest::findBoxAndScrollPlaceAreKept()
{
    MainFormFixture f;
    // Padding to two digits with '0' names the members Member00 to Member59, so they sort in
    // number order.
    for (int i = 0; i < 60; ++i)
        f.reg.addMember(QStringLiteral("Member%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("First"));
    // Member30x sorts inside the Member30 to Member39 group and becomes the member to keep on
    // view.
    const int kept = f.reg.addMember(QStringLiteral("Member30x"), QStringLiteral("Kept"));
    f.open();
    f.select(kept);
    // Scrolls the kept line to the top and notes which line sits at the view's top; after the
    // refill the same line must still be there.
    f.list()->scrollToItem(f.list()->item(f.rowOf(kept)), QAbstractItemView::PositionAtTop);
    const int top = listLineId(f.list()->itemAt(0, 0)->text());

    // 60 members plus Member30x make 61 lines; this one makes 62, and it sorts above the view's
    // top line.
    f.reg.addMember(QStringLiteral("Member00a"), QStringLiteral("Other"));
    QTRY_COMPARE_WITH_TIMEOUT(f.lines().size(), 62, ShowsWithin);
    QCOMPARE(listLineId(f.list()->itemAt(0, 0)->text()), top);
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(kept));

    // The find text matches Member30 to Member39 and Member30x, 11 lines, which also shows that
    // case is ignored; Member3z then makes 12.
    f.find(QStringLiteral("member3"));
    QCOMPARE(f.lines().size(), 11);
    f.reg.addMember(QStringLiteral("Member3z"), QStringLiteral("Other"));
    QTRY_COMPARE_WITH_TIMEOUT(f.lines().size(), 12, ShowsWithin);
    QCOMPARE(f.edit("sEdtFind")->text(), QStringLiteral("member3"));
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(kept));
    QCOMPARE(f.window->currentMemberID(), kept);
    QCOMPARE(f.edit("sedtFirstName")->text(), QStringLiteral("Kept"));
}

// typed says whether a "d" is added to the first name before the other write; typing after "Zed"
// gives "Zedd".
void RegisterWatchTest::memberOnViewShowsOthersChangeUnlessTypedIn_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("shownFirstName");
    QTest::newRow("untouched boxes show the change") << false << "Zoe";
    QTest::newRow("typed boxes are kept") << true << "Zedd";
}

void RegisterWatchTest::memberOnViewShowsOthersChangeUnlessTypedIn()
{
    QFETCH(bool, typed);
    QFETCH(QString, shownFirstName);
    MainFormFixture f;
    const int adams = f.reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    f.select(adams);
    // Only the first name box is typed in, yet the checks below expect the last name box to keep
    // "Adams" too.
    if (typed)
        QTest::keyClicks(f.edit("sedtFirstName"), QStringLiteral("d"));

    // With no where clause every row changes; Adams is the only member.
    f.reg.exec(QStringLiteral("UPDATE KivMaster SET FirstName = 'Zoe', LastName = 'Adamson'"));
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()), QStringList{"Adamson"}, ShowsWithin);
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("sedtFirstName")->text(), shownFirstName, ShowsWithin);
    // Untouched boxes take the new last name; once any box is typed, the record keeps showing
    // "Adams".
    QCOMPARE(f.edit("sedtLastName")->text(), typed ? "Adams" : "Adamson");
    QCOMPARE(f.window->currentMemberID(), adams);

    // Shown as it is now, the member saves without a refusal; typed over, the Save says that
    // someone else changed the member meanwhile, and the typing stays.
    f.click("BtnSave");
    // A dialog appears only in the typed case, and the stored first name stays "Zoe" either way.
    QCOMPARE(f.dialogs->shown.isEmpty(), !typed);
    QCOMPARE(f.reg.scalar(QStringLiteral("select FirstName from KivMaster")).toString(),
             QStringLiteral("Zoe"));
    // When typed, the box still holds "Zedd" after the refused Save; when not, the check expects
    // it empty.
    QCOMPARE(f.edit("sedtFirstName")->text(), typed ? "Zedd" : "");
}

void RegisterWatchTest::documentsOfMemberOnViewFollowOthers()
{
    FollowingFixture f;
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 0"));
    // The document row carries the member's id as its ID, which ties it to Adams on view.
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), f.adams}, {QStringLiteral("Document_Name"), "/a.pdf"}});
    QTRY_COMPARE_WITH_TIMEOUT(f.get<QLabel>("sLabelDocuments")->text(),
                              QStringLiteral("Documents Located: 1"), ShowsWithin);
    // Both the label and the grid must follow, and the unsaved notes must survive their reload.
    QCOMPARE(f.get<QTableView>("rDBDocumentGrid")->model()->rowCount(), 1);
    QCOMPARE(f.edit("sEdtNotes")->text(), QStringLiteral("typed, not saved"));
}

void RegisterWatchTest::nonMemberListFollowsOthers()
{
    NonMembersFixture f;
    f.open();
    f.select(f.evans);
    // The typing goes into the town box of Evans, the line chosen before the other user's three
    // writes.
    QTest::keyClicks(f.edit("sEdtTown"), QStringLiteral("Typed Town"));
    QCOMPARE(lastNames(f.lines()), QStringList({"Brown", "Evans"}));

    // Each write is awaited in turn, so insert, change and removal are each seen separately.
    f.reg.exec(QStringLiteral("INSERT INTO NonMembers (Last, First) VALUES ('Clark', 'Cy')"));
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()), QStringList({"Brown", "Clark", "Evans"}),
                              ShowsWithin);
    f.reg.exec(QStringLiteral("UPDATE NonMembers SET Last = 'Abbot' WHERE Last = 'Brown'"));
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()), QStringList({"Abbot", "Clark", "Evans"}),
                              ShowsWithin);
    f.reg.exec(QStringLiteral("DELETE FROM NonMembers WHERE Last = 'Clark'"));
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()), QStringList({"Abbot", "Evans"}), ShowsWithin);

    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Typed Town"));
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Evans"));
    QCOMPARE(f.window->currentNonMemberID(), f.evans);
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(f.evans));
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join(QLatin1Char('|'))));
}

void RegisterWatchTest::archiveListFollowsOthers()
{
    WindowFixture<TfrmDeletions> f;
    const QString archive = QStringLiteral(
        "INSERT INTO Deletions (Lastname, Firstname, Reason) VALUES ('%1', 'Ann', 'Moved')");
    f.reg.exec(archive.arg(QStringLiteral("Brown")));
    f.open();
    // Row 0 is Brown, the only archived row; its id is read through the window.
    f.list()->setCurrentRow(0);
    const int brown = f.window->currentDeletionID();
    QVERIFY(brown > 0);

    // Adams sorts first, so Brown moves from row 0 to row 1 and must stay chosen and on view.
    f.reg.exec(archive.arg(QStringLiteral("Adams")));
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()), QStringList({"Adams", "Brown"}), ShowsWithin);
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(brown));
    QCOMPARE(f.window->currentDeletionID(), brown);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Brown"));
}

// The program lists again after its own writes: the watch does not tell them a second time.
void RegisterWatchTest::ownWritesAreNotTold()
{
    MainFormFixture f;
    f.startDataModule();
    // The watch shares the data module's connection, which is how writes on it count as the
    // program's own.
    RegisterWatch watch(DM->FDConnection);
    // Each emission records one argument, the list of tables it names.
    QSignalSpy told(&watch, &RegisterWatch::changed);
    // The insert runs through the data module's action query inside its transaction, the way the
    // program itself writes.
    DM->inTransaction([] {
        Statement& write = DM->FDActionQuery;
        write.setSql(
            QStringLiteral("Insert into NonMembers (Last, First) values (:Param1, :Param2)"));
        write.bindText(QStringLiteral("Param1"), QStringLiteral("Own"));
        write.bindText(QStringLiteral("Param2"), QStringLiteral("Write"));
        write.execute();
    });
    // qWait keeps the event loop running so the watch can look at the register several times; none
    // of those looks may report.
    QTest::qWait(SeveralLooks);
    QCOMPARE(told.count(), 0);

    // A write through the fixture's register counts as another user's and must be told exactly
    // once.
    f.reg.exec(QStringLiteral("INSERT INTO NonMembers (Last, First) VALUES ('Other', 'User')"));
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, ShowsWithin);
    const QStringList tables = told.first().first().toStringList();
    QVERIFY2(RegisterWatch::touches(tables, QStringLiteral("NonMembers")),
             qPrintable(tables.join(QLatin1Char(','))));
    // The check that KivMaster is not named runs only on a server.
    if (TestRegister::onServer())
        QVERIFY(!RegisterWatch::touches(tables, QStringLiteral("KivMaster")));
}

// A bulk write of many rows by another user is told once, not once a row.
void RegisterWatchTest::burstIsToldOnce()
{
    MainFormFixture f;
    f.startDataModule();
    RegisterWatch watch(DM->FDConnection);
    QSignalSpy told(&watch, &RegisterWatch::changed);
    // The 40 member rows and the last non-member row come as one burst.
    for (int i = 0; i < 40; ++i)
        f.reg.addMember(QStringLiteral("Bulk%1").arg(i), QStringLiteral("Row"));
    f.reg.exec(QStringLiteral("INSERT INTO NonMembers (Last, First) VALUES ('Other', 'User')"));
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), ShowsWithin);
    // After the first tell, the extra wait gives later looks the chance to tell again; exactly one
    // emission must name both tables.
    QTest::qWait(SeveralLooks);
    QCOMPARE(told.count(), 1);
    const QStringList tables = told.first().first().toStringList();
    for (const char* table : {"KivMaster", "NonMembers"})
        QVERIFY2(RegisterWatch::touches(tables, QLatin1String(table)),
                 qPrintable(tables.join(QLatin1Char(','))));
}

// A connection made anew has lost its subscription on the server: it is subscribed again, the
// windows list everything again once, and later changes are told as before.
void RegisterWatchTest::serverIsFollowedAgainAfterReconnecting()
{
    if (!TestRegister::onServer())
        QSKIP("a register file has no subscription to lose");
    FollowingFixture f;
    // The server ends the program's session; the next read finds it gone, connects again and is
    // read on the new connection.
    Statement probe(DM->FDConnection, QStringLiteral("select pg_backend_pid() as Pid"));
    probe.open();
    const int ended = probe.field(QStringLiteral("Pid")).asInteger();
    // Another session ends that backend; the poll below waits until the server no longer lists it.
    f.reg.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(ended));
    QTRY_COMPARE(
        f.reg
            .scalar(
                QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(ended))
            .toInt(),
        0);
    // Reopening the probe must run on a new backend, which shows the connection was made again.
    probe.open();
    QVERIFY(probe.field(QStringLiteral("Pid")).asInteger() != ended);
    // The window must still follow this write, so the subscription is in place on the new
    // connection.
    f.reg.exec(
        QStringLiteral("INSERT INTO KivMaster (LastName, FirstName) VALUES ('Baker', 'Bea')"));
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(f.lines()),
                              QStringList({"Adams", "Baker", "Brown", "Clark"}), ShowsWithin);
    QCOMPARE(f.edit("sEdtNotes")->text(), QStringLiteral("typed, not saved"));
    QCOMPARE(f.window->currentMemberID(), f.adams);
}

namespace {
// Anyone who may connect may announce on the channel, naming the register's tables.
void announceWithoutWriting(const TestRegister& reg, const QString& table, int times)
{
    const QString payload =
        reg.scalar(QStringLiteral("select current_schema()")).toString() + QLatin1Char('.') + table;
    for (int i = 0; i < times; ++i)
        reg.exec(QStringLiteral("select pg_notify('kivaro_register', :payload)"),
                 {{QStringLiteral("payload"), payload}});
}
} // namespace

// Fifty announcements naming KivMaster are not told; one real write is told once; fifty more
// naming NonMembers leave the count at one. The watch therefore reports only what the register
// shows as changed, not every announcement.
void RegisterWatchTest::announcementsWithoutAChangeAreNotTold()
{
    if (!TestRegister::onServer())
        QSKIP("a register file has no channel");
    MainFormFixture f;
    f.startDataModule();
    RegisterWatch watch(DM->FDConnection);
    QSignalSpy told(&watch, &RegisterWatch::changed);
    announceWithoutWriting(f.reg, QStringLiteral("kivmaster"), 50);
    QTest::qWait(SeveralLooks);
    QCOMPARE(told.count(), 0);

    f.reg.exec(QStringLiteral("INSERT INTO NonMembers (Last, First) VALUES ('Other', 'User')"));
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, ShowsWithin);
    announceWithoutWriting(f.reg, QStringLiteral("nonmembers"), 50);
    QTest::qWait(SeveralLooks);
    QCOMPARE(told.count(), 1);
}

// Another user's write moves the counter before it commits. Announcements heard meanwhile find
// the counter moved while the change cannot be read yet; its own announcement at the commit is
// told all the same.
void RegisterWatchTest::writeOpenWhileCountedIsToldOnceCommitted()
{
    if (!TestRegister::onServer())
        QSKIP("a register file has no channel");
    MainFormFixture f;
    f.startDataModule();
    RegisterWatch watch(DM->FDConnection);
    QSignalSpy told(&watch, &RegisterWatch::changed);
    {
        // A second connection, named apart from the default, keeps the transaction outside the
        // program's own connection.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "open-write");
        RegisterLocation(f.reg.databasePath()).applyTo(other);
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QVERIFY(other.transaction());
        // The insert stays uncommitted while the five announcements below are heard and the wait
        // runs.
        QVERIFY(QSqlQuery(other).exec(
            QStringLiteral("INSERT INTO nonmembers (last, first) VALUES ('Open', 'Write')")));
        announceWithoutWriting(f.reg, QStringLiteral("nonmembers"), 5);
        QTest::qWait(SeveralLooks);
        // Emissions counted before the commit are not checked; only the commit's own announcement
        // must add one.
        const qsizetype before = told.count();
        QVERIFY(other.commit());
        QTRY_COMPARE_WITH_TIMEOUT(told.count(), before + 1, ShowsWithin);
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("open-write"));
}

int main(int argc, char** argv)
{
    // The program's application object must exist before the test object's slots create windows.
    KivaroApplication app(argc, argv);
    RegisterWatchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registerwatch.moc"
