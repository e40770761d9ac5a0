/*
 * Tests how a register is judged before it is opened and what each refusal says. Scratch registers
 * are altered through their own connection with triggers, views, indexes, extra or dropped
 * columns, or edited schema text. Opening them through TDM must then throw a DatabaseError that
 * names the first deviation Schema::deviationsOf reports. Other tests make the path a folder, lock
 * the file from another connection, move it away, or fill its disk, and check the message for each
 * case; the locked case also checks the wait indicator and that the connection writes again
 * afterwards.
 */
#include "DatabaseError.h"
#include "Schema.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Opens a TDM on the file and returns the DatabaseError text, or an empty string when opening
// succeeded.
QString openingFailure(const QString& dataPath)
{
    TDM dm;
    try {
        dm.OnCreate(TestRegister::settingsNaming(dataPath));
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

// Inserts one member in its own transaction through dm's action query; a failure propagates as a
// DatabaseError.
void insertMember(TDM& dm, const QString& last)
{
    dm.inTransaction([&] {
        dm.FDActionQuery.setSql(
            QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
        dm.FDActionQuery.bindText(QStringLiteral("Param1"), last);
        dm.FDActionQuery.execute();
    });
}

// Lists the deviations through a separate QSQLITE connection named look; a file that does not open
// gives an empty list.
QStringList deviationsIn(const QString& path)
{
    QStringList deviations;
    {
        // db lives only in this block, so no handle remains when removeDatabase runs below.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        if (db.open())
            deviations = Schema::deviationsOf(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return deviations;
}

// The statement that makes the table as Kivaro makes it.
QString creationOf(const QString& table)
{
    // Walks every upgrade step below the current version and returns the first CREATE TABLE
    // statement for the table, or an empty string if there is none.
    for (int version = 0; version < Schema::CurrentVersion; ++version)
        for (const QString& statement : Schema::upgradeStatements(version))
            if (statement.startsWith(QStringLiteral("CREATE TABLE \"%1\"").arg(table)))
                return statement;
    return {};
}

// Tries one insert and returns the refusal message, or an empty string if the row was saved.
QString writeFailure(TDM& dm)
{
    try {
        insertMember(dm, QStringLiteral("Refused"));
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}
} // namespace

// A register is trusted only when it is exactly as the program made it, and every refusal says
// what really happened.
class RegisterTrustTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownSchemaHasNoDeviations();
    void foreignObjectsAreRefused_data();
    void foreignObjectsAreRefused();
    void everyForeignObjectIsListed();
    void folderAsDataPathIsSaidSo();
    void lockedRegisterRefusesWriteAndRead();
    void movedRegisterIsSaidSo();
    void fullDiskIsSaidSo();
};

void RegisterTrustTest::ownSchemaHasNoDeviations()
{
    TestRegister reg;
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    // ANALYZE's statistics are SQLite's own and change no row.
    reg.exec(QStringLiteral("ANALYZE"));
    TDM dm;
    dm.OnCreate(TestRegister::settingsNaming(reg.databasePath()));
    // Opening succeeds, so the statistics tables that ANALYZE adds are not counted as deviations.
    QVERIFY(dm.FDConnection.isConnected());
}

void RegisterTrustTest::foreignObjectsAreRefused_data()
{
    QTest::addColumn<QStringList>("craft");
    QTest::addColumn<QString>("named");
    // Each row lists the SQL that alters the register and the start of the deviation the check
    // must report for it.
    QTest::newRow("trigger wiping members on removal")
        << QStringList{QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON Deletions BEGIN "
                                      "DELETE FROM KivMaster; DELETE FROM Documents; END")}
        << "trigger \"wipe\" on Deletions";
    QTest::newRow("KivMaster a view swallowing writes")
        << QStringList{QStringLiteral("ALTER TABLE KivMaster RENAME TO Hidden"),
                       QStringLiteral("CREATE VIEW KivMaster AS SELECT * FROM Hidden"),
                       QStringLiteral("CREATE TRIGGER swallow INSTEAD OF UPDATE ON KivMaster "
                                      "BEGIN SELECT 1; END")}
        << "view \"KivMaster\" in place of the table KivMaster";
    // SQLite lets a trigger share a table's name: created first, it must not hide behind the table.
    QTest::newRow("trigger named like a table")
        << QStringList{QStringLiteral("DROP TABLE DuesRates"),
                       QStringLiteral("CREATE TRIGGER \"DuesRates\" AFTER INSERT ON Deletions "
                                      "BEGIN DELETE FROM KivMaster; END"),
                       creationOf(QStringLiteral("DuesRates"))}
        << "trigger \"DuesRates\" on Deletions";
    QTest::newRow("index") << QStringList{QStringLiteral("CREATE INDEX byTown ON KivMaster(Town)")}
                           << "index \"byTown\" on KivMaster";
    QTest::newRow("extra table") << QStringList{QStringLiteral("CREATE TABLE spare (x)")}
                                 << "table \"spare\"";
    QTest::newRow("dropped column")
        << QStringList{QStringLiteral("ALTER TABLE KivMaster DROP COLUMN Phone")}
        << "table KivMaster without the column Phone";
    QTest::newRow("added column")
        << QStringList{QStringLiteral("ALTER TABLE NonMembers ADD COLUMN Secret TEXT")}
        << "table NonMembers with the column secret that Kivaro did not create";
    // writable_schema lets the stored CREATE text be edited, which widens a CHECK without touching
    // the table's columns.
    QTest::newRow("check removed")
        << QStringList{QStringLiteral("PRAGMA writable_schema = ON"),
                       QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, "
                                      "'length(\"Reason\") <= 30', 'length(\"Reason\") <= 3000') "
                                      "WHERE name = 'Deletions'")}
        << "table Deletions with types, keys or checks that differ";
}

void RegisterTrustTest::foreignObjectsAreRefused()
{
    QFETCH(QStringList, craft);
    QFETCH(QString, named);
    TestRegister reg;
    // The SQL is applied through reg's connection before any TDM opens the file.
    for (const QString& statement : craft)
        reg.exec(statement);
    const QString message = openingFailure(reg.databasePath());
    QVERIFY2(
        message.contains(QStringLiteral("not as Kivaro made it and was not opened: it holds ")),
        qPrintable(message));
    const QStringList deviations = deviationsIn(reg.databasePath());
    // The message ends with the first deviation only, while the row's expected deviation may be
    // any entry in the list.
    QVERIFY2(message.endsWith(deviations.first()), qPrintable(message));
    QVERIFY2(std::any_of(deviations.cbegin(), deviations.cend(),
                         [&](const QString& d) { return d.startsWith(named); }),
             qPrintable(deviations.join(QStringLiteral("; "))));
}

void RegisterTrustTest::everyForeignObjectIsListed()
{
    TestRegister reg;
    // Two unrelated objects are added: both must be listed, and nothing else.
    reg.exec(QStringLiteral("CREATE TRIGGER a AFTER INSERT ON Documents BEGIN SELECT 1; END"));
    reg.exec(QStringLiteral("CREATE VIEW b AS SELECT * FROM KivMaster"));
    const QStringList deviations = deviationsIn(reg.databasePath());
    QCOMPARE(deviations.size(), 2);
    QVERIFY(deviations.contains(QStringLiteral("trigger \"a\" on Documents")));
    QVERIFY(deviations.contains(QStringLiteral("view \"b\"")));
}

void RegisterTrustTest::folderAsDataPathIsSaidSo()
{
    QTemporaryDir folder;
    // A folder must be reported as a folder, not mistaken for a missing file.
    const QString message = openingFailure(folder.path());
    QVERIFY2(message.contains(QStringLiteral("is a folder")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("does not exist")), qPrintable(message));
}

void RegisterTrustTest::lockedRegisterRefusesWriteAndRead()
{
    TestRegister reg;
    reg.addMember(QStringLiteral("Kept"), QStringLiteral("Anna"));
    TDM dm;
    dm.OnCreate(TestRegister::settingsNaming(reg.databasePath()));
    QList<bool> waits;
    // Records each switch of the wait indicator, so their order can be checked below.
    Connection::setWaitIndicator([&](bool waiting) { waits << waiting; });
    // reg's exclusive transaction blocks both reading and writing through dm until the COMMIT.
    reg.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString write = writeFailure(dm);
    QString read;
    try {
        // A plain read outside any transaction gets its own message, distinct from the write
        // refusal.
        dm.FDGetMembers.setSql(QStringLiteral("select * from KivMaster"));
        dm.FDGetMembers.open();
    } catch (const DatabaseError& e) {
        read = e.message();
    }
    // A read that a write's transaction needs first: still nothing was saved.
    QString readForWrite;
    try {
        dm.inTransaction([&] {
            dm.FDGetMembers.setSql(QStringLiteral("select * from KivMaster"));
            dm.FDGetMembers.open();
        });
    } catch (const DatabaseError& e) {
        readForWrite = e.message();
    }
    // The lock and the indicator are released before the assertions, so a failing check leaves
    // neither of them set.
    reg.exec(QStringLiteral("COMMIT"));
    Connection::setWaitIndicator({});
    QVERIFY2(readForWrite.startsWith(
                 QStringLiteral("Another program is writing the register; nothing was saved.")),
             qPrintable(readForWrite));
    QVERIFY2(write.startsWith(
                 QStringLiteral("Another program is writing the register; nothing was saved.")),
             qPrintable(write));
    QVERIFY2(read.startsWith(QStringLiteral("Another program is writing the register; it could "
                                            "not be read just now.")),
             qPrintable(read));
    // The wait cursor came and went for each refused statement.
    QCOMPARE(waits, (QList<bool>{true, false, true, false, true, false}));
    // Once the lock is gone the same connection writes again.
    insertMember(dm, QStringLiteral("Later"));
    // Only the member added before the lock and the one just inserted are there; none of the
    // refused writes landed.
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 2);
}

void RegisterTrustTest::movedRegisterIsSaidSo()
{
    TestRegister reg;
    TDM dm;
    dm.OnCreate(TestRegister::settingsNaming(reg.databasePath()));
    // The file is renamed while dm holds its connection open, then renamed back before the
    // assertion so the scratch register can be cleaned up.
    QVERIFY(QFile::rename(reg.databasePath(), reg.databasePath() + QStringLiteral(".moved")));
    const QString message = writeFailure(dm);
    QVERIFY(QFile::rename(reg.databasePath() + QStringLiteral(".moved"), reg.databasePath()));
    QVERIFY2(message.contains(QStringLiteral("was moved or removed while Kivaro was running; "
                                             "nothing was saved")),
             qPrintable(message));
}

void RegisterTrustTest::fullDiskIsSaidSo()
{
    QTemporaryDir mountPoint;
    // Mounting can fail for lack of rights; the test is then skipped.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=256k"), QStringLiteral("tmpfs"),
                           mountPoint.path()}) != 0)
        QSKIP("a small tmpfs cannot be mounted here");
    QString message;
    {
        // reg and dm end with this block, before the unmount, so no file on the mount stays open.
        TestRegister reg;
        const QString path = mountPoint.filePath(QStringLiteral("Kivaro.sqlite"));
        // A copy of a fresh register is placed on the small file system.
        QVERIFY(QFile::copy(reg.databasePath(), path));
        TDM dm;
        dm.OnCreate(TestRegister::settingsNaming(path));
        // Fill what is left of the disk, so the next save finds it full.
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until a write or a flush falls short, which means the file
        // system has no room left.
        while (filler.write(block) == block.size() && filler.flush())
            ;
        filler.close();
        message = writeFailure(dm);
    }
    // The tmpfs is unmounted before the assertion, so a failed check leaves no mount behind.
    QProcess::execute(QStringLiteral("umount"), {mountPoint.path()});
    QVERIFY2(message.startsWith(QStringLiteral("The disk that holds the register is full; "
                                               "nothing was saved")),
             qPrintable(message));
}

QTEST_GUILESS_MAIN(RegisterTrustTest)
#include "tst_registertrust.moc"
