/*
 * Tests the change history table and the removal and restore path that depends on it, each test
 * against its own fresh TestRegister. Most tests open the register through TDM::OnCreate, where
 * version checks and guard checks surface as exceptions, and openingFailure turns those into a
 * message. archive repeats a member removal in one transaction: it reads the row, writes a
 * Deletions row, deletes the member and appends Remove entries tagged with that archive id, which
 * is what Membership::restoreMember later works from. The tests check that history rows cannot be
 * altered, that tampered guards or schema versions are refused on opening, and that restoring
 * never overwrites a member number in use.
 */
#include "DatabaseError.h"
#include "DateValue.h"
#include "History.h"
#include "Membership.h"
#include "RecordState.h"
#include "Schema.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {
// Opens the register as the program does and returns the failure's message, or an empty string
// when opening succeeds. OlderRegisterError is caught first so its version can reach olderVersion.
// olderVersion may be null when only the message matters, and any other exception type escapes to
// the test.
QString openingFailure(const TestRegister& reg, int* olderVersion = nullptr)
{
    TDM dm;
    try {
        dm.OnCreate(reg.settingsReader());
    } catch (const OlderRegisterError& e) {
        if (olderVersion)
            *olderVersion = e.version();
        return e.message();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

// Builds one Change entry with a fixed time, so a test can match the exact "changed by … on …"
// text that RecordState formats from it. record chooses which KivMaster row the entry is about.
History::Entry removalBy(const QString& who, qint64 record)
{
    History::Entry entry;
    entry.who = who;
    entry.at = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9));
    entry.table = QStringLiteral("KivMaster");
    entry.record = record;
    entry.action = History::Action::Change;
    entry.column = QStringLiteral("Town");
    entry.before = QStringLiteral("Dunvey");
    entry.after = QStringLiteral("Millbrook");
    return entry;
}

void archive(TDM& dm, int memberId, const QString& reason)
{
    // What the main window's removal writes: the archive row, the member's whole row, the removal.
    dm.inTransaction([&] {
        // The row is read before the delete because it is the only source for both the archive
        // columns and the Remove entries.
        const QVariantMap row =
            RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), memberId);
        dm.FDActionQuery.setSql(QStringLiteral(
            "Insert into Deletions (firstname, lastname, lastTown, reason) values (:Param1, "
            ":Param2, :Param3, :Param4)"));
        dm.FDActionQuery.bindText(QStringLiteral("Param1"), row.value("Firstname").toString());
        dm.FDActionQuery.bindText(QStringLiteral("Param2"), row.value("LastName").toString());
        dm.FDActionQuery.bindText(QStringLiteral("Param3"), row.value("Town").toString());
        dm.FDActionQuery.bindText(QStringLiteral("Param4"), reason);
        dm.FDActionQuery.execute();
        // Read right after the insert, before the same query is reused for the delete, so that it
        // still holds the new archive row's id.
        const qint64 archiveId = dm.FDActionQuery.lastInsertId();
        dm.FDActionQuery.setSql(QStringLiteral("Delete from KivMaster where ID = :Param1"));
        dm.FDActionQuery.bindInteger(QStringLiteral("Param1"), memberId);
        dm.FDActionQuery.execute();
        // Comparing the row with an empty map describes it as gone, so the entries carry its
        // columns; each is then tagged with its archive row, which is how removedMemberOf finds
        // the member again.
        std::vector<History::Entry> entries = History::differences(
            QStringLiteral("KivMaster"), memberId, History::Action::Remove, row, {});
        for (History::Entry& entry : entries)
            entry.archiveId = archiveId;
        History::append(dm, entries);
    });
}
} // namespace

// The change history: part of the schema, only ever added to, and what a removed member comes
// back from.
class HistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newRegisterHasTheHistory();
    void historyIsOnlyAppended_data();
    void historyIsOnlyAppended();
    void tamperedHistoryIsRefused_data();
    void tamperedHistoryIsRefused();
    void olderRegisterIsUpgradedKeepingEveryRow();
    void newerRegisterIsRefusedAndNeverChanged();
    void differencesAreOnlyTheChangedColumns();
    void whoIsTheAccountWithoutItsVariables();
    void changedOrRemovedRecordIsNamed();
    void removedMemberComesBackWhole();
    void preHistoryArchiveRowBringsBackItsColumns();
    void restoreRefusesANumberInUse();
};

// A freshly made register must already be at the current schema version, hold no history yet, and
// open without complaint.
void HistoryTest::newRegisterHasTheHistory()
{
    TestRegister reg;
    QCOMPARE(reg.schemaVersion(), Schema::CurrentVersion);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from History")).toInt(), 0);
    QCOMPARE(openingFailure(reg), QString());
}

void HistoryTest::historyIsOnlyAppended_data()
{
    // Each row is one statement that tries to alter the history after an entry exists: an update
    // and a delete.
    QTest::addColumn<QString>("statement");
    QTest::newRow("change") << "update History set ChangedBy = 'nobody'";
    QTest::newRow("removal") << "delete from History";
}

void HistoryTest::historyIsOnlyAppended()
{
    QFETCH(QString, statement);
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    // The entry is committed in its own transaction first, so the refused statement has a row to
    // act on.
    dm.inTransaction([&] { History::append(dm, {removalBy(QStringLiteral("ann"), 1)}); });
    try {
        dm.inTransaction([&] {
            dm.FDActionQuery.setSql(statement);
            dm.FDActionQuery.execute();
        });
        // Reached only if the database let the statement through.
        QFAIL("the history must refuse it");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("only ever added to")),
                 qPrintable(e.message()));
    }
    // The entry still shows its original author, so the refused statement left nothing behind.
    QCOMPARE(reg.scalar(QStringLiteral("select ChangedBy from History")).toString(),
             QStringLiteral("ann"));
}

void HistoryTest::tamperedHistoryIsRefused_data()
{
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<QString>("named");
    // A server database and a local file database use different trigger syntax and name case, so
    // each gets its own tampering rows. "named" is the fragment the opening check must put in its
    // message.
    if (TestRegister::onServer()) {
        QTest::newRow("guard dropped") << "DROP TRIGGER history_is_never_changed ON history"
                                       << "trigger \"history_is_never_changed\" is missing";
        QTest::newRow("extra trigger")
            << "CREATE TRIGGER quiet AFTER INSERT ON history FOR EACH STATEMENT EXECUTE "
               "FUNCTION kivaro_announce()"
            << "trigger \"quiet\" on history";
        QTest::newRow("rule") << "CREATE RULE hush AS ON DELETE TO kivmaster DO INSTEAD NOTHING"
                              << "rule \"hush\" on kivmaster";
        // Returning here keeps the local rows from being added after the server rows.
        return;
    }
    QTest::newRow("guard dropped") << "DROP TRIGGER HistoryIsNeverRemoved"
                                   << "trigger \"HistoryIsNeverRemoved\" on History is missing";
    QTest::newRow("extra trigger")
        << "CREATE TRIGGER quiet AFTER INSERT ON History BEGIN SELECT 1; "
           "END"
        << "trigger \"quiet\" on History";
}

void HistoryTest::tamperedHistoryIsRefused()
{
    QFETCH(QString, tamper);
    QFETCH(QString, named);
    TestRegister reg;
    // The tampering goes straight through the register, around TDM, so only the check made on
    // opening can catch it.
    reg.exec(tamper);
    const QString message = openingFailure(reg);
    QVERIFY2(message.contains(named), qPrintable(message));
}

void HistoryTest::olderRegisterIsUpgradedKeepingEveryRow()
{
    // A register on a server cannot be made older, so this path is tried only on a local file.
    if (TestRegister::onServer())
        QSKIP("a register on a server is made at the current version");
    TestRegister reg;
    for (int i = 0; i < 5; ++i)
        reg.addMember(QStringLiteral("Member%1").arg(i), QStringLiteral("X"));
    reg.makeOlderVersion(0);
    // Starts at -1 so that, if no version is reported, the comparison with 0 fails.
    int version = -1;
    const QString message = openingFailure(reg, &version);
    QCOMPARE(version, 0);
    QVERIFY2(message.contains(QStringLiteral("older Kivaro (schema version 0)")),
             qPrintable(message));
    // The upgrade works on the file path, outside any open TDM. It must keep all five members and
    // leave a register that opens cleanly.
    Schema::upgrade(reg.databasePath());
    QCOMPARE(reg.schemaVersion(), Schema::CurrentVersion);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 5);
    QCOMPARE(openingFailure(reg), QString());
    // A second upgrade finds nothing to do.
    Schema::upgrade(reg.databasePath());
    QCOMPARE(openingFailure(reg), QString());
}

void HistoryTest::newerRegisterIsRefusedAndNeverChanged()
{
    TestRegister reg;
    // Version 99 is above Schema::CurrentVersion, so the register is taken as written by a newer
    // build.
    reg.setSchemaVersion(99);
    const QString message = openingFailure(reg);
    QVERIFY2(message.contains(QStringLiteral("newer Kivaro (version 99")), qPrintable(message));
    if (!TestRegister::onServer())
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(reg.databasePath()));
    QCOMPARE(reg.schemaVersion(), 99);
}

void HistoryTest::differencesAreOnlyTheChangedColumns()
{
    // Worked case: ID and Zip are equal, Phone goes from no value to empty text, which counts as
    // no change, and only Town differs, so exactly one entry results.
    const QVariantMap before{
        {"ID", 7}, {"Town", "Dunvey"}, {"Phone", QVariant()}, {"Zip", "11990"}};
    const QVariantMap after{{"ID", 7}, {"Town", "Millbrook"}, {"Phone", ""}, {"Zip", "11990"}};
    const std::vector<History::Entry> entries = History::differences(
        QStringLiteral("KivMaster"), 7, History::Action::Change, before, after);
    // No value and an empty text are the same to the user: only the town changed.
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().column, QStringLiteral("Town"));
    QCOMPARE(entries.front().before.toString(), QStringLiteral("Dunvey"));
    QCOMPARE(entries.front().after.toString(), QStringLiteral("Millbrook"));
}

void HistoryTest::whoIsTheAccountWithoutItsVariables()
{
    // Asked first with the environment as it is, so that a failure here is told apart from one
    // caused by clearing the variables.
    const QString named = History::currentUser();
    QVERIFY(!named.isEmpty());
    QByteArray saved[3];
    const char* variables[] = {"USER", "USERNAME", "LOGNAME"};
    // qgetenv gives a null array for an unset variable, which lets the restore below put back only
    // the variables that were set.
    for (int i = 0; i < 3; ++i) {
        saved[i] = qgetenv(variables[i]);
        qunsetenv(variables[i]);
    }
    const QString account = History::currentUser();
    // Restored before any check, because a failing QVERIFY returns at once and would leave later
    // tests without these variables.
    for (int i = 0; i < 3; ++i)
        if (!saved[i].isNull())
            qputenv(variables[i], saved[i]);
#ifdef Q_OS_UNIX
    // On Unix the account must still be found with all three variables gone, so currentUser has a
    // source besides them.
    QVERIFY(account != QLatin1String("unknown"));
#endif
    QVERIFY(!account.isEmpty());
}

void HistoryTest::changedOrRemovedRecordIsNamed()
{
    TestRegister reg;
    const int id = reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    // Snapshot of the row as a user would have loaded it; every requireUnchanged call below
    // compares against this.
    const QVariantMap loaded =
        RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
    // Untouched: nothing to say.
    RecordState::requireUnchanged(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id,
                                  loaded);
    // Another copy of the program changes the town and records it.
    reg.exec(QStringLiteral("update KivMaster set Town = 'Millbrook' where ID = %1").arg(id));
    // The entry's record is this member, so the refusal can name who made the latest change and
    // when, using the entry's fixed time.
    dm.inTransaction([&] { History::append(dm, {removalBy(QStringLiteral("bob"), id)}); });
    try {
        RecordState::requireUnchanged(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id,
                                      loaded);
        QFAIL("a change since loading must be refused");
    } catch (const ChangedMeanwhileError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("changed by bob on 03/01/2026 2:05:09 PM")),
                 qPrintable(e.message()));
    }
    // Once the row is gone, the refusal must say it was removed rather than describe a change.
    reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(id));
    try {
        RecordState::requireUnchanged(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id,
                                      loaded);
        QFAIL("a removal since loading must be refused");
    } catch (const ChangedMeanwhileError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("removed")), qPrintable(e.message()));
    }
}

void HistoryTest::removedMemberComesBackWhole()
{
    TestRegister reg;
    // Another member is on the register beside the one removed and restored.
    reg.addMember(QStringLiteral("Other"), QStringLiteral("One"));
    const int id = reg.addMember(QStringLiteral("Núñez"), QStringLiteral("Ana"),
                                 {{"KivLast", "Núñez"},
                                  {"KivFirst", "Luis"},
                                  {"DOB", "1950-02-03T00:00:00"},
                                  {"Certificate", 321},
                                  {"Cards", 1}});
    // A document that refers to the member; after the restore it is still there under the same
    // number.
    reg.insert(QStringLiteral("Documents"), {{"ID", id}, {"Document_Name", "/docs/ana.pdf"}});
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const QVariantMap before =
        RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
    archive(dm, id, QStringLiteral("Moved away"));
    const int archiveId = reg.scalar(QStringLiteral("select id from Deletions")).toInt();
    // The archive row leads back to the removed member's number through the history entries tagged
    // with its id.
    QCOMPARE(Membership::removedMemberOf(dm, archiveId), qint64(id));
    try {
        QCOMPARE(Membership::restoreMember(dm, archiveId), id);
    } catch (const DatabaseError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // The restored row must equal the pre-removal snapshot in every column, including the accented
    // text, the date and the numbers.
    QCOMPARE(RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id), before);
    // Nothing ever removes an archive row.
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 1);
    QCOMPARE(
        reg.scalar(QStringLiteral("select count(*) from Documents where ID = %1").arg(id)).toInt(),
        1);
    const std::vector<History::Entry> entries =
        History::ofRecord(dm, QStringLiteral("KivMaster"), id);
    // front() is expected to be the restore, so ofRecord is taken to list the newest entry first;
    // that entry points back to the archive row it came from.
    QCOMPARE(entries.front().action, History::Action::Restore);
    QCOMPARE(entries.front().archiveId, qint64(archiveId));
}

void HistoryTest::preHistoryArchiveRowBringsBackItsColumns()
{
    TestRegister reg;
    // An archive row written directly with no history entries behind it, as a removal made before
    // the history existed would leave.
    const int archiveId =
        reg.insert(QStringLiteral("Deletions"), {{"firstname", "Rose"},
                                                 {"Lastname", "Hartley"},
                                                 {"LastTown", "Dunvey"},
                                                 {"lastcomp", "Hose"},
                                                 {"joinkiv", "1980-05-01T00:00:00"},
                                                 {"Reason", "Moved away"}});
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    // Without tagged history there is no member number to find, so 0 comes back and the restore
    // must build a new row from the archive's own columns.
    QCOMPARE(Membership::removedMemberOf(dm, archiveId), qint64(0));
    const int id = Membership::restoreMember(dm, archiveId);
    const QVariantMap row =
        RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
    QCOMPARE(row.value("LastName").toString(), QStringLiteral("Hartley"));
    QCOMPARE(row.value("Firstname").toString(), QStringLiteral("Rose"));
    QCOMPARE(row.value("Town").toString(), QStringLiteral("Dunvey"));
    // The archive's lastcomp column becomes Company, just as LastTown becomes Town and joinkiv
    // becomes JoinKiv.
    QCOMPARE(row.value("Company").toString(), QStringLiteral("Hose"));
    QCOMPARE(DateValue::fromStored(row.value("JoinKiv"), "JoinKiv"),
             QDateTime(QDate(1980, 5, 1), QTime(0, 0)));
    // No archive column holds card marks, so the restored member ends up with Cards at 0.
    QCOMPARE(row.value("Cards").toInt(), 0);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 1);
}

void HistoryTest::restoreRefusesANumberInUse()
{
    TestRegister reg;
    const int id = reg.addMember(QStringLiteral("Gone"), QStringLiteral("Soon"));
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    archive(dm, id, QStringLiteral("Resigned"));
    const int archiveId = reg.scalar(QStringLiteral("select id from Deletions")).toInt();
    // Numbers are never given out again; a register where one was is refused, not overwritten.
    reg.exec(
        QStringLiteral("insert into KivMaster (ID, LastName) values (%1, 'Squatter')").arg(id));
    try {
        Membership::restoreMember(dm, archiveId);
        QFAIL("a number in use must be refused");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("is in use")), qPrintable(e.message()));
    }
    // The occupying row is untouched and the archive row is still there, so a refused restore
    // changes nothing.
    QCOMPARE(reg.scalar(QStringLiteral("select LastName from KivMaster")).toString(),
             QStringLiteral("Squatter"));
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 1);
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
