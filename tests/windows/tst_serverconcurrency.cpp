/*
 * Checks the main window against another copy of the program writing the same register at the same
 * time. A Save or Delete on a member changed or removed elsewhere is refused, naming the writer.
 * An action meeting an uncommitted change, a row read for update or a held history table is
 * refused as busy and goes through once the hold ends. A connection ended by the server is
 * reopened, and a connection lost mid-write leaves nothing written. OtherCopy plays the second
 * program through its own data module; KillWhenWaiting ends the window's session from a thread
 * once that session waits for a lock. Tests compare registerState snapshots, check the typing
 * survived, and verify writes through their history entries.
 */
#include "History.h"
#include "MainFormFixture.h"
#include "RecordState.h"
#include "RegisterLocation.h"
#include "RegisterLock.h"

#include <atomic>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <thread>

// Two copies of the program on one register: the window under test and another copy writing
// through a connection of its own. On a server the other copy signs in as another database user
// where the test server has one, so that the user named as the writer is not the window's own.

namespace {
// The phone number typed into Smith and the removal reason typed beside it; typingKept checks
// both.
const QString Typed = QStringLiteral("555-0199");
const QString Reason = QStringLiteral("Moved away");
const QString Shown = QStringLiteral("03/07/2025 9:05:02 PM"); // the fixture's clock
// Busy and Lost are the texts the refusals must contain.
const QString Busy = QStringLiteral("Another program is writing the register; nothing was saved. "
                                    "Try again in a moment");
const QString Lost = QStringLiteral("The connection to the register's server was lost; nothing "
                                    "was saved. Kivaro connects again at your next action");

// Owns a data module opened on the same register as the window and tracks whether a transaction is
// open on it. Hold methods leave that transaction open until release, and the destructor rolls
// back whatever is still open.
class OtherCopy
{
public:
    // The writer's name starts as the expected writer. On a server with both environment variables
    // set, the address's "://user@" becomes "://role@", the role becomes the name to expect, and
    // the password prompt answers with the password.
    explicit OtherCopy(const TestRegister& reg) : m_who(TestRegister::expectedWriter())
    {
        QString address = reg.databasePath();
        const QString role = qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD_ROLE");
        const QString password = qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD");
        if (TestRegister::onServer() && !role.isEmpty() && !password.isEmpty()) {
            address.replace(QStringLiteral("://%1@").arg(RegisterLocation(address).userName()),
                            QStringLiteral("://%1@").arg(role));
            m_who = role;
            Connection::setPasswordPrompt([password](const QString&) { return password; });
        }
        // The window's settings stay the window's.
        const TPermissions windows = Permissions;
        // The global Permissions are put back and the password prompt is cleared when the
        // constructor leaves, by return or by exception, so opening this copy does not change the
        // window's settings.
        const auto restore = qScopeGuard([&] {
            Permissions = windows;
            Connection::setPasswordPrompt({});
        });
        m_dm.OnCreate(TestRegister::settingsNaming(address, reg.documentsPath()));
    }
    // Rolls back any hold a test left open, so nothing uncommitted outlives the test.
    ~OtherCopy() { release(false); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    const QString& who() const { return m_who; }

    // A change as the program writes it, history entry included, left uncommitted.
    void beginChange(int id, const QString& column, const QString& value)
    {
        // The row is read before the update and handed to recordSave, so the history entry can
        // compare old with new; the transaction stays open.
        begin();
        const QVariantMap loaded =
            RecordState::read(m_dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
        Statement update(
            m_dm.FDConnection,
            QStringLiteral("update KivMaster set %1 = :Param1 where ID = :Param2").arg(column));
        update.bindText(QStringLiteral("Param1"), value);
        update.bindInteger(QStringLiteral("Param2"), id);
        update.execute();
        History::recordSave(m_dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id, loaded);
    }
    void beginRemoval(int id)
    {
        // The row is read before the delete because afterwards it can no longer be read for the
        // history entry.
        begin();
        const QVariantMap row =
            RecordState::read(m_dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
        Statement removal(m_dm.FDConnection,
                          QStringLiteral("delete from KivMaster where ID = :Param1"));
        removal.bindInteger(QStringLiteral("Param1"), id);
        removal.execute();
        History::recordRemoval(m_dm, QStringLiteral("KivMaster"), id, row);
    }
    // Only a server holds a row or a table short of writing it.
    void beginHoldingRow(int id)
    {
        // Locks the row the way a write would, without changing it.
        beginHolding(QStringLiteral("select ID from KivMaster where "
                                    "ID = %1 for update")
                         .arg(id));
    }
    // Share mode lets others read History but makes any write to it wait.
    void beginHoldingHistory() { beginHolding(QStringLiteral("lock table history in share mode")); }
    void change(int id, const QString& column, const QString& value)
    {
        beginChange(id, column, value);
        release(true);
    }
    void remove(int id)
    {
        beginRemoval(id);
        release(true);
    }

    // std::exchange clears the flag and returns its old value, so release(true) followed by the
    // destructor's release(false) commits once and then does nothing.
    void release(bool commit)
    {
        if (!std::exchange(m_inTransaction, false))
            return;
        if (commit)
            m_dm.FDConnection.commit();
        else
            m_dm.FDConnection.rollback();
    }

private:
    void begin()
    {
        m_dm.FDConnection.startTransaction();
        m_inTransaction = true;
    }
    // Runs the SQL raw on the data module's connection; a failure stops the whole test run, since
    // every later check would rest on the hold.
    void beginHolding(const QString& sql)
    {
        begin();
        QSqlQuery query(m_dm.FDConnection.database());
        if (!query.exec(sql))
            qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }

    TDM m_dm;
    QString m_who;
    bool m_inTransaction = false;
};

// What the other copy holds while the window acts: an uncommitted change with its history, a row
// read for update, or the history table locked in share mode.
enum class Hold
{
    Change,
    RowForUpdate,
    HistoryTable
};

void beginHold(OtherCopy& other, Hold hold, int id)
{
    switch (hold) {
    case Hold::Change:
        other.beginChange(id, QStringLiteral("Town"), QStringLiteral("Port Ellery"));
        return;
    case Hold::RowForUpdate:
        other.beginHoldingRow(id);
        return;
    case Hold::HistoryTable:
        other.beginHoldingHistory();
        return;
    }
}

} // namespace

// Registering the type lets Hold be a QTest data column.
Q_DECLARE_METATYPE(Hold)

namespace {
struct Members
{
    int smith = 0;
    int adams = 0;
    int hall = 0; // a non-member: "****"
};

// Cards are 1 for Smith, 0 for Adams and 1 for Hall; read by ID, the marks come out "1,0,1" with a
// card count of 2.
Members addMembers(const TestRegister& reg)
{
    Members m;
    m.smith = reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                            {{QStringLiteral("Town"), QStringLiteral("Dunvey")},
                             {QStringLiteral("Phone"), QStringLiteral("555-0100")},
                             {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
                             {QStringLiteral("Cards"), 1}});
    m.adams = reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"),
                            {{QStringLiteral("Cards"), 0}});
    m.hall = reg.addMember(
        QStringLiteral("Hall"), QStringLiteral("Ira"),
        {{QStringLiteral("Relation"), QStringLiteral("****")}, {QStringLiteral("Cards"), 1}});
    return m;
}

// Everything a write of the window can touch, as committed.
QList<QList<QVariantMap>> registerState(const TestRegister& reg)
{
    // Member and history rows are ordered by ID so two snapshots compare equal when nothing was
    // written.
    QList<QList<QVariantMap>> state;
    for (const char* sql : {"select * from KivMaster order by ID", "select * from Deletions",
                            "select * from History order by HistoryID"})
        state << reg.rows(QLatin1String(sql));
    return state;
}

// Joins each member's Cards in ID order, for example "1,0,1" right after addMembers.
QString marks(const TestRegister& reg)
{
    QStringList marks;
    for (const QVariantMap& row : reg.rows(QStringLiteral("select Cards from KivMaster order by "
                                                          "ID")))
        marks << row.value(QStringLiteral("Cards")).toString();
    return marks.join(QLatin1Char(','));
}

// The member on view with something typed in the record and in the removal reason.
void typeIntoSmith(MainFormFixture& f, const Members& m)
{
    // setText fills the boxes directly, with no key events.
    f.select(m.smith);
    f.edit("sedtKivTelephone")->setText(Typed);
    f.edit("sDeleteReason")->setText(Reason);
}

// Delete and Cancel All Names ask a question first; the queued true answers it. An unknown action
// name stops the run.
void perform(MainFormFixture& f, const QString& action)
{
    if (action == QLatin1String("Save"))
        f.click("BtnSave");
    else if (action == QLatin1String("Delete")) {
        f.dialogs->answers = {true};
        f.click("BtnDelete");
    } else if (action == QLatin1String("Check All Names"))
        f.click("BtnAllNames");
    else if (action == QLatin1String("Cancel All Names")) {
        f.dialogs->answers = {true};
        f.click("BtnCancelNames");
    } else
        qFatal("no action %s", qPrintable(action));
}

// What the program said; the question a Delete or Cancel All Names asks first is no message.
QStringList messages(const MainFormFixture& f)
{
    return f.dialogs->textsOf(QStringLiteral("inform")) +
           f.dialogs->textsOf(QStringLiteral("error"));
}

// The one message the action gave, or why there was not exactly one.
QString theMessage(const MainFormFixture& f)
{
    const QStringList said = messages(f);
    // With two messages, a and b, this gives "2 messages: a | b", which fails the callers'
    // startsWith checks and shows everything said.
    return said.size() == 1 ? said.first()
                            : QStringLiteral("%1 messages: %2")
                                  .arg(said.size())
                                  .arg(said.join(QStringLiteral(" | ")));
}

bool typingKept(const MainFormFixture& f)
{
    return f.edit("sedtKivTelephone")->text() == Typed && f.edit("sDeleteReason")->text() == Reason;
}

// What the action writes when it goes through, with its history.
void verifyWritten(const MainFormFixture& f, const Members& m, const QString& action)
{
    // Counts history rows of the given kind written by the expected writer whose column name
    // starts with column; coalesce turns a missing column name into '' so the default empty column
    // matches any row. For example, entries("change", "Phone") matches column names like 'Phone%'.
    const auto entries = [&](const char* kind, const char* column = "") {
        return f.reg
            .scalar(QStringLiteral("select count(*) from History where Action = '%1' and "
                                   "ChangedBy = '%2' and coalesce(ColumnName, '') like '%3%'")
                        .arg(QLatin1String(kind), TestRegister::expectedWriter(),
                             QLatin1String(column)))
            .toInt();
    };
    if (action == QLatin1String("Save")) {
        QCOMPARE(
            f.reg.scalar(QStringLiteral("select Phone from KivMaster where ID = %1").arg(m.smith))
                .toString(),
            Typed);
        QCOMPARE(entries("change", "Phone"), 1);
    } else if (action == QLatin1String("Delete")) {
        QCOMPARE(
            f.reg
                .scalar(QStringLiteral("select count(*) from KivMaster where ID = %1").arg(m.smith))
                .toInt(),
            0);
        QCOMPARE(f.reg.scalar(QStringLiteral("select Reason from Deletions")).toString(), Reason);
        QVERIFY(entries("remove") > 0);
    } else if (action == QLatin1String("Check All Names")) {
        // Check All Names marks Smith and Adams and clears Hall, the non-member: "1,1,0" with a
        // count of 2.
        QCOMPARE(marks(f.reg), QStringLiteral("1,1,0"));
        QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));
        QCOMPARE(entries("mark"), 1);
    } else {
        // Cancel All Names clears every mark.
        QCOMPARE(marks(f.reg), QStringLiteral("0,0,0"));
        QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("0"));
        QCOMPARE(entries("unmark"), 1);
    }
}

// The action said the connection was lost, wrote nothing, and left the typing on the member on
// view. The server is there again: the same action connects anew and goes through.
void verifyLostThenWrittenAgain(MainFormFixture& f, const Members& m, const QString& action,
                                const QList<QList<QVariantMap>>& before)
{
    const QString said = theMessage(f);
    QVERIFY2(said.contains(Lost), qPrintable(said));
    // The register must equal the snapshot taken before the action, so the lost write left nothing
    // behind.
    QCOMPARE(registerState(f.reg), before);
    QVERIFY(typingKept(f));
    QCOMPARE(f.window->currentMemberID(), m.smith);
    // Clears the recorded dialogs so the retry's messages are judged alone.
    f.dialogs->clear();
    perform(f, action);
    QCOMPARE(messages(f), QStringList());
    verifyWritten(f, m, action);
}

// Asks the window's own connection for its backend process id; without a server connection the run
// stops.
qint64 windowBackend()
{
    QSqlQuery query(DM->FDConnection.database());
    if (!query.exec(QStringLiteral("select pg_backend_pid()")) || !query.next())
        qFatal("fixture: the window has no server connection");
    return query.value(0).toLongLong();
}

// Ends the window's server connection from another session, as an administrator or a server
// restart would, and waits until it is gone.
bool killWindowConnection(const TestRegister& reg)
{
    // qWaitFor polls until the server no longer lists the backend and returns false if that does
    // not happen within its default timeout.
    const qint64 pid = windowBackend();
    reg.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    return QTest::qWaitFor([&] {
        return reg.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1")
                              .arg(pid))
                   .toInt() == 0;
    });
}

// Ends the window's server connection the moment it waits for a lock: in the middle of a write
// whose first statements have run. The window is busy meanwhile, so this runs on a thread with a
// connection of its own.
class KillWhenWaiting
{
public:
    // The thread starts in the initializer list; m_stop and m_killed are declared before m_thread,
    // so both exist before the thread reads them.
    KillWhenWaiting(const QString& address, qint64 pid)
        : m_thread([this, address, pid] { watch(address, pid); })
    {
    }
    ~KillWhenWaiting() { stop(); }
    KillWhenWaiting(const KillWhenWaiting&) = delete;
    KillWhenWaiting& operator=(const KillWhenWaiting&) = delete;

    // Whether the connection was ended while it waited.
    bool stop()
    {
        // After the join the thread is no longer joinable, so a second call, such as the
        // destructor's, only returns the result again.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_killed;
    }

private:
    // The thread opens its own named connection, since a Qt database connection is used only from
    // the thread that made it.
    void watch(const QString& address, qint64 pid)
    {
        const QString name = QStringLiteral("killer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            RegisterLocation(address).applyTo(db);
            if (db.open()) {
                // The terminate runs only while the target session is waiting on a lock, so it
                // cannot end the session before the write is under way.
                const QString sql = QStringLiteral("select pg_terminate_backend(pid) from "
                                                   "pg_stat_activity where pid = %1 and "
                                                   "wait_event_type = 'Lock'")
                                        .arg(pid);
                while (!m_stop && !m_killed) {
                    QSqlQuery query(db);
                    // Polling every 5 milliseconds, the loop stops once the kill succeeds or
                    // stop() is called. If the open failed, the loop never runs and m_killed stays
                    // false.
                    m_killed = query.exec(sql) && query.next() && query.value(0).toBool();
                    QThread::msleep(5);
                }
                db.close();
            }
        }
        // The inner scope has released the handle, so the connection can be removed.
        QSqlDatabase::removeDatabase(name);
    }

    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_killed = false;
    std::thread m_thread;
};
} // namespace

class ServerConcurrencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memberChangedByOtherCopyIsNotOverwritten_data();
    void memberChangedByOtherCopyIsNotOverwritten();
    void saveWhileOtherCopyHoldsMemberIsBusy_data();
    void saveWhileOtherCopyHoldsMemberIsBusy();
    void cardMarksDuringOtherWriterAreAllOrNothing_data();
    void cardMarksDuringOtherWriterAreAllOrNothing();
    void endedConnectionIsReopenedBeforeTheAction_data();
    void endedConnectionIsReopenedBeforeTheAction();
    void lostConnectionMidWriteLeavesNothing_data();
    void lostConnectionMidWriteLeavesNothing();
    void failedSelectionKeepsMemberOnView();
};

void ServerConcurrencyTest::memberChangedByOtherCopyIsNotOverwritten_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("removedElsewhere");
    // Four rows, each action after another copy's change and after its removal.
    for (const char* action : {"Save", "Delete"}) {
        QTest::addRow("%s after a change", action) << QString::fromLatin1(action) << false;
        QTest::addRow("%s after a removal", action) << QString::fromLatin1(action) << true;
    }
}

void ServerConcurrencyTest::memberChangedByOtherCopyIsNotOverwritten()
{
    QFETCH(QString, action);
    QFETCH(bool, removedElsewhere);
    MainFormFixture f;
    const Members m = addMembers(f.reg);
    f.open();
    typeIntoSmith(f, m);
    // The other copy writes after the window has shown Smith, so the window's record is out of
    // date.
    OtherCopy other(f.reg);
    if (removedElsewhere)
        other.remove(m.smith);
    else
        other.change(m.smith, QStringLiteral("Town"), QStringLiteral("Port Ellery"));
    // The state after the other copy's write is the one the refused action must leave unchanged.
    const auto elsewhere = registerState(f.reg);
    perform(f, action);
    const QString said = theMessage(f);
    const QString expected =
        QStringLiteral("Kivaro Error: This record was %1 by %2 on %3 after it "
                       "was shown here; nothing was saved.")
            .arg(removedElsewhere ? QStringLiteral("removed") : QStringLiteral("changed"),
                 other.who(), Shown);
    QVERIFY2(said.startsWith(expected), qPrintable(said));
    QCOMPARE(registerState(f.reg), elsewhere);
    QVERIFY(typingKept(f));
    // The town the other copy wrote is not pulled into the window's typed record.
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Dunvey"));
    QCOMPARE(f.window->currentMemberID(), m.smith);
}

void ServerConcurrencyTest::saveWhileOtherCopyHoldsMemberIsBusy_data()
{
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<bool>("commit");
    // The refusal text takes the writer for %1 and the shown time for %2.
    QTest::addColumn<QString>("then"); // the refusal once the hold is over; empty: saved
    const QString changed = QStringLiteral("Kivaro Error: This record was changed by %1 on %2");
    QTest::newRow("uncommitted change, then committed") << Hold::Change << true << changed;
    QTest::newRow("uncommitted change, then rolled back") << Hold::Change << false << QString();
    // Reading a row for update needs a server, so that row is added only there.
    if (TestRegister::onServer())
        QTest::newRow("row read for update, then released")
            << Hold::RowForUpdate << true << QString();
}

void ServerConcurrencyTest::saveWhileOtherCopyHoldsMemberIsBusy()
{
    QFETCH(Hold, hold);
    QFETCH(bool, commit);
    QFETCH(QString, then);
    MainFormFixture f;
    const Members m = addMembers(f.reg);
    f.open();
    typeIntoSmith(f, m);
    const auto before = registerState(f.reg);
    OtherCopy other(f.reg);
    // The hold stays open while the window saves, so the first Save must fail as busy.
    beginHold(other, hold, m.smith);
    f.click("BtnSave");
    const QString said = theMessage(f);
    QVERIFY2(said.startsWith(QStringLiteral("Kivaro Error: ") + Busy), qPrintable(said));
    QCOMPARE(registerState(f.reg), before);
    QVERIFY(typingKept(f));
    QCOMPARE(f.window->currentMemberID(), m.smith);
    QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor went with the wait

    // Ends the hold by committing or rolling back, then saves again with the dialogs cleared.
    other.release(commit);
    f.dialogs->clear();
    f.click("BtnSave");
    if (then.isEmpty()) {
        QCOMPARE(messages(f), QStringList());
        verifyWritten(f, m, QStringLiteral("Save"));
        return;
    }
    const QString refused = theMessage(f);
    // Once the committed change is visible, the second Save is refused as a change by the other
    // copy, and the stored phone stays Smith's original.
    QVERIFY2(refused.startsWith(then.arg(other.who(), Shown)), qPrintable(refused));
    QCOMPARE(f.reg.scalar(QStringLiteral("select Phone from KivMaster where ID = %1").arg(m.smith))
                 .toString(),
             QStringLiteral("555-0100"));
    QVERIFY(typingKept(f));
}

void ServerConcurrencyTest::cardMarksDuringOtherWriterAreAllOrNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Hold>("hold");
    for (const char* action : {"Check All Names", "Cancel All Names"}) {
        QTest::addRow("%s, a member changed uncommitted", action)
            << QString::fromLatin1(action) << Hold::Change;
        // The marks are written before the history entry waits: they must go back.
        if (TestRegister::onServer())
            QTest::addRow("%s, the history held", action)
                << QString::fromLatin1(action) << Hold::HistoryTable;
    }
}

void ServerConcurrencyTest::cardMarksDuringOtherWriterAreAllOrNothing()
{
    QFETCH(QString, action);
    QFETCH(Hold, hold);
    MainFormFixture f;
    const Members m = addMembers(f.reg);
    f.open();
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));
    const auto before = registerState(f.reg);
    OtherCopy other(f.reg);
    // The hold is on Adams, the member left unmarked, whom Check All Names would mark.
    beginHold(other, hold, m.adams);
    perform(f, action);
    const QString said = theMessage(f);
    QVERIFY2(said.startsWith(QStringLiteral("KIVARO Error: ") + Busy), qPrintable(said));
    // Nothing may be written: the marks stay "1,0,1" and the count box stays at 2.
    QCOMPARE(registerState(f.reg), before);
    QCOMPARE(marks(f.reg), QStringLiteral("1,0,1"));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));

    other.release(true);
    f.dialogs->clear();
    perform(f, action);
    QCOMPARE(messages(f), QStringList());
    verifyWritten(f, m, action);
}

namespace {
// One data row for each action, named after the action.
void addActions()
{
    QTest::addColumn<QString>("action");
    for (const char* action : {"Save", "Delete", "Check All Names", "Cancel All Names"})
        QTest::newRow(action) << QString::fromLatin1(action);
}
} // namespace

void ServerConcurrencyTest::endedConnectionIsReopenedBeforeTheAction_data()
{
    addActions();
}

// A server restart ends every connection while nothing is being written: the next action finds
// that out before it writes anything, connects again and is done, without a word.
void ServerConcurrencyTest::endedConnectionIsReopenedBeforeTheAction()
{
    if (!TestRegister::onServer())
        QSKIP("a register file has no connection to lose");
    QFETCH(QString, action);
    MainFormFixture f;
    const Members m = addMembers(f.reg);
    f.open();
    typeIntoSmith(f, m);
    // The session is gone before the action starts; the action must reconnect and write with no
    // message at all.
    QVERIFY(killWindowConnection(f.reg));
    perform(f, action);
    QCOMPARE(messages(f), QStringList());
    verifyWritten(f, m, action);
}

void ServerConcurrencyTest::lostConnectionMidWriteLeavesNothing_data()
{
    addActions();
}

void ServerConcurrencyTest::lostConnectionMidWriteLeavesNothing()
{
    if (!TestRegister::onServer())
        QSKIP("a register file has no connection to lose");
    QFETCH(QString, action);
    MainFormFixture f;
    const Members m = addMembers(f.reg);
    f.open();
    typeIntoSmith(f, m);
    const auto before = registerState(f.reg);
    // The other copy locks History in share mode, so the window's history write, which ends every
    // write, waits on it.
    OtherCopy other(f.reg);
    // Every write of the window ends with its history entry, which waits for the other copy.
    other.beginHoldingHistory();
    {
        // The killer is scoped so its thread is joined before the hold is rolled back.
        KillWhenWaiting killer(f.reg.databasePath(), windowBackend());
        perform(f, action);
        // True only if the session was ended while it waited on the lock.
        QVERIFY(killer.stop());
    }
    // Drops the hold so the retry in verifyLostThenWrittenAgain can write.
    other.release(false);
    verifyLostThenWrittenAgain(f, m, action, before);
}

// Showing another member fails: the member typed into stays on view, and a Save then writes what
// was typed to that member and to no other.
void ServerConcurrencyTest::failedSelectionKeepsMemberOnView()
{
    const QString said =
        QStringLiteral("Another program is writing the register; it could not be read just now");
    MainFormFixture f;
    const Members m = addMembers(f.reg);
    f.open();
    typeIntoSmith(f, m);
    // A snapshot of Adams's row, used to show that the later Save did not touch him.
    const QVariantMap adams =
        f.reg.rows(QStringLiteral("select * from KivMaster where ID = %1").arg(m.adams)).first();
    {
        // The lock lasts only for this scope, so the selection meets it and the Save after it does
        // not; a queued No answers a three-way question if one is asked.
        const RegisterLock other(f.reg.databasePath(), QStringLiteral("BEGIN EXCLUSIVE"));
        f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
        f.select(m.adams);
    }
    const QString message = theMessage(f);
    QVERIFY2(message.contains(said), qPrintable(message));
    QVERIFY(typingKept(f));
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smith"));
    QCOMPARE(f.window->currentMemberID(), m.smith);

    f.dialogs->clear();
    f.click("BtnSave");
    QCOMPARE(messages(f), QStringList());
    verifyWritten(f, m, QStringLiteral("Save"));
    // Adams's row must equal its snapshot, so the typed phone went only to Smith.
    QCOMPARE(f.reg.rows(QStringLiteral("select * from KivMaster where ID = %1").arg(m.adams)),
             QList<QVariantMap>{adams});
}

// QTEST_MAIN supplies the application object and main, running every private slot.
QTEST_MAIN(ServerConcurrencyTest)
#include "tst_serverconcurrency.moc"
