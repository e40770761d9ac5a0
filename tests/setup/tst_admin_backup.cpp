/*
 * Tests the register's backup and restore, mostly by running the admin tool. Two tests call
 * backupRegister and restoreRegister directly, to see progress reports and to save while a restore
 * runs. Each test writes fresh settings, fills a register and usually makes one backup. It then
 * damages, alters or adds to files, runs backup or restore, and compares exit codes, messages,
 * register contents and folder listings. The helpers damage database files, add schema objects,
 * and make leftover folders look old. cleanup() frees the clock and removes the settings after
 * every test, and initTestCase insists the settings are the tests' own.
 */
#include "AdminRun.h"
#include "Clock.h"
#include "ForeignSchemas.h"
#include "ServerDatabase.h"
#include "TestRegister.h"

#include "Backups.h"
#include "RegisterSettings.h"

#include <filesystem>
#include <memory>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// overwritePage damages at an offset of page times this value, so page 3 starts at byte 12288.
constexpr qint64 pageSize = 4096;

// A register worth keeping: enough members to fill many pages, texts with line breaks, dates,
// marks, an archive row, a non-member and one document with its file.
void fill(const TestRegister& reg)
{
    // The 150 inserts run in one transaction, so they commit together.
    reg.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 150; ++i)
        reg.addMember(
            QStringLiteral("Member%1").arg(i), QStringLiteral("First"),
            {{QStringLiteral("GeneralNotes"), QStringLiteral("Line one, %1\nline \"two\"").arg(i)},
             {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
             {QStringLiteral("Cards"), i % 2},
             {QStringLiteral("Certificate"), i}});
    // One row in each of several other tables, so a backup and restore must carry those tables as
    // well.
    reg.insert(QStringLiteral("Deletions"),
               {{QStringLiteral("Lastname"), QStringLiteral("Fenwick")},
                {QStringLiteral("DateDeleted"), QStringLiteral("2021-03-08T14:20:00")}});
    reg.insert(QStringLiteral("NonMembers"), {{QStringLiteral("Last"), QStringLiteral("Ashford")}});
    reg.insert(QStringLiteral("DuesRates"),
               {{QStringLiteral("DuesYear"), 2025}, {QStringLiteral("AmountCents"), 2500}});
    reg.insert(QStringLiteral("DuesPayments"),
               {{QStringLiteral("MemberID"), 1},
                {QStringLiteral("DuesYear"), 2025},
                {QStringLiteral("AmountCents"), 2500},
                {QStringLiteral("PaidOn"), QStringLiteral("2025-03-04T00:00:00")},
                {QStringLiteral("Method"), QStringLiteral("cash")}});
    reg.exec(QStringLiteral("COMMIT"));
    // The document file is written after the commit, and its Documents row stores the path with
    // native separators.
    const QString document = reg.documentsPath() + QStringLiteral("/card.pdf");
    writeFile(document, "the scanned card");
    reg.insert(QStringLiteral("Documents"),
               {{QStringLiteral("ID"), 1},
                {QStringLiteral("Document_Name"), QDir::toNativeSeparators(document)}});
}

// What the register's Database folder holds once a command is done: the register file, or
// nothing for a register on a server.
QStringList databaseFolderAsKept()
{
    // Tests compare the Database folder with this list to show that a command left no partial copy
    // or journal behind it.
    return TestRegister::onServer() ? QStringList() : QStringList{QStringLiteral("Kivaro.sqlite")};
}

QString backupsOf(const TestRegister& reg)
{
    return reg.root() + QStringLiteral("/Backups");
}

// The one backup the test made.
QString onlyBackup(const TestRegister& reg)
{
    // Exits the whole test run if there isn't exactly one backup folder, because every later path
    // depends on that folder.
    const QStringList backups = QDir(backupsOf(reg)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (backups.size() != 1)
        qFatal("expected one backup, found %s", qPrintable(backups.join(QLatin1Char(' '))));
    return backupsOf(reg) + QLatin1Char('/') + backups.first();
}

void overwritePage(const QString& file, int page)
{
    // Writes exactly pageSize filler bytes at the page's offset; any failure to open, seek or
    // write exits the run.
    QFile database(file);
    if (!database.open(QIODevice::ReadWrite) || !database.seek(page * pageSize) ||
        database.write(QByteArray(pageSize, '\x5A')) != pageSize)
        qFatal("cannot damage %s", qPrintable(file));
}

void damage(const QString& file, const QString& how)
{
    // Each kind of damage leaves a different file: half the bytes, one page overwritten, plain
    // text, or a valid SQLite database holding only an unrelated table. Any other value of how
    // leaves the file as it is.
    if (how == QLatin1String("truncated"))
        QFile::resize(file, QFileInfo(file).size() / 2);
    else if (how == QLatin1String("page overwritten"))
        overwritePage(file, 3);
    else if (how == QLatin1String("not a database"))
        writeFile(file, "Dear secretary, this is a letter, not a register.");
    else if (how == QLatin1String("another program's database")) {
        // The file is removed first, so the new database starts empty instead of opening the
        // backup's copy.
        QFile::remove(file);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("create table Recipes (Name text)"));
            db.close();
        }
        // The handle lives in the inner block, so it is gone before the named connection is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
}
// Runs sql on a database file through a connection of its own.
void craft(const QString& file, const QStringList& statements)
{
    // Every statement must succeed, or the test run exits and shows the SQL with its error. The
    // connection is removed only after its handle has gone out of scope.
    const QString name = QStringLiteral("craft");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Makes path and everything under it look as if nothing had written it for two hours.
void age(const QString& path)
{
    // Sets the modification time of the path and of every entry under it, hidden ones included, to
    // two hours before now.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    QStringList paths{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& each : paths)
        std::filesystem::last_write_time(std::filesystem::path(each.toStdString()), old);
}
} // namespace

// The database tests run either on a register file or on a server, depending on
// TestRegister::onServer(). Tests that depend on file bytes or file locks skip the server case.
class AdminBackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tests write and remove settings, so they must not run against real ones.
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void cleanup()
    {
        // Runs even when a test fails, so a fixed clock or written settings never leak into the
        // next test.
        Clock::release();
        TestRegister::removeSettings();
    }

    void backupAndRestoreGiveBackTheSameRegister_data();
    void backupAndRestoreGiveBackTheSameRegister();
    void restoreRefusesDamagedBackup_data();
    void restoreRefusesDamagedBackup();
    void restoreRefusedWhileRegisterIsWritten();
    void restoreReplacesRegisterThatIsNoDatabase();
    void backupRefusesDamagedRegister();
    void backupKeepsTheNewest();
    void backupCopiesEveryDocumentForItsOwnerOnly();
    void backupRemovesStalePartialBackupsOnly();
    void backupTellsHowFarTheDocumentsAre();
    void backupRefusesRelativeBackupsFolder_data();
    void backupRefusesRelativeBackupsFolder();
    void restoreRefusesForeignSchema_data();
    void restoreRefusesForeignSchema();
    void writeDuringRestoreIsNeverLost();
    void restoreRemovesStalePartialCopiesOnly();
};

void AdminBackupTest::backupAndRestoreGiveBackTheSameRegister_data()
{
    QTest::addColumn<bool>("fromFolder");
    QTest::newRow("backup folder") << true;
    QTest::newRow("database file") << false;
}

// Restores a changed register from the backup folder or from the bare database file, then checks
// that the data is back. The documents come back only from a folder, and the replaced register is
// kept aside.
void AdminBackupTest::backupAndRestoreGiveBackTheSameRegister()
{
    QFETCH(bool, fromFolder);
    TestRegister reg; // its connection stays open, as the program's would
    reg.writeSettings();
    fill(reg);
    // The snapshots are taken before addClaimRows, so the claim rows are compared only through
    // claimContents.
    const auto original = registerContents(reg.databasePath());
    const auto originalDues = duesContents(reg.databasePath());
    QCOMPARE(originalDues.value(QStringLiteral("DuesPayments")).size(), 1);
    addClaimRows(reg, 2);
    const auto originalClaims = claimContents(reg.databasePath());

    const AdminRun backup = runAdminWith({QStringLiteral("backup")});
    QCOMPARE(backup.code, 0);
    const QString folder = onlyBackup(reg);
    QVERIFY2(QFileInfo(folder).fileName().startsWith(QStringLiteral("Kivaro-")),
             qPrintable(folder));
    // A backup holds the database file and a copy of the Documents folder.
    QCOMPARE(entriesUnder(folder),
             (QStringList{QStringLiteral("Documents"), QStringLiteral("Documents/card.pdf"),
                          QStringLiteral("Kivaro.sqlite")}));
    QCOMPARE(registerContents(folder + QStringLiteral("/Kivaro.sqlite")), original);
    QCOMPARE(duesContents(folder + QStringLiteral("/Kivaro.sqlite")), originalDues);
    QCOMPARE(claimContents(folder + QStringLiteral("/Kivaro.sqlite")), originalClaims);

    // The day after: a member removed, one changed, one added, the document file lost.
    reg.exec(QStringLiteral("delete from KivMaster where ID = 3"));
    reg.exec(QStringLiteral("update KivMaster set LastName = 'Changed' where ID = 4"));
    reg.addMember(QStringLiteral("Added"), QStringLiteral("After"));
    reg.exec(QStringLiteral("delete from DuesPayments"));
    reg.exec(QStringLiteral("update Claims set State = 'void'"));
    reg.exec(QStringLiteral("delete from ClaimPayees"));
    QFile::remove(reg.documentsPath() + QStringLiteral("/card.pdf"));
    const auto changed = registerContents(reg.databasePath());

    // With the bare file, the restore has no Documents copy to bring back.
    const QString source = fromFolder ? folder : folder + QStringLiteral("/Kivaro.sqlite");
    const AdminRun restore = runAdminWith({QStringLiteral("restore"), source});
    QCOMPARE(restore.code, 0);
    QVERIFY2(restore.err.isEmpty(), qPrintable(restore.err));
    QCOMPARE(registerContents(reg.databasePath()), original);
    QCOMPARE(duesContents(reg.databasePath()), originalDues);
    QCOMPARE(claimContents(reg.databasePath()), originalClaims);
    // fill gave ID 1 to Member0, so ID 4 gets its name Member3 back.
    QCOMPARE(reg.scalar(QStringLiteral("select LastName from KivMaster where ID = 4")).toString(),
             QStringLiteral("Member3"));
    // The lost card returns only when the restore came from the folder.
    QCOMPARE(QFileInfo::exists(reg.documentsPath() + QStringLiteral("/card.pdf")), fromFolder);

    // The register as it was before the restore, with the day's changes, sits in a folder whose
    // name ends in -before-restore.
    const QStringList aside =
        QDir(backupsOf(reg)).entryList({QStringLiteral("*-before-restore")}, QDir::Dirs);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(registerContents(backupsOf(reg) + QLatin1Char('/') + aside.first() +
                              QStringLiteral("/Kivaro.sqlite")),
             changed);
    // No partial copy or journal remains beside the restored register.
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")), databaseFolderAsKept());
}

// Each kind of damage, with the words the refusal must contain.
void AdminBackupTest::restoreRefusesDamagedBackup_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated") << "truncated"
                               << "is damaged";
    QTest::newRow("page overwritten") << "page overwritten"
                                      << "is damaged";
    QTest::newRow("not a database") << "not a database"
                                    << "is damaged";
    QTest::newRow("another program's database") << "another program's database"
                                                << "is not a Kivaro register";
}

// A damaged backup is refused: the exit code is 1, the message says nothing was changed, and the
// register, the Backups folder and the Database folder stay exactly as they were.
void AdminBackupTest::restoreRefusesDamagedBackup()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    // Only the backup's database file is damaged; the live register stays good.
    damage(backup + QStringLiteral("/Kivaro.sqlite"), how);
    // Added after the backup, so a restore that went through would show up as a lost member.
    reg.addMember(QStringLiteral("Newest"), QStringLiteral("Member"));
    const auto before = registerContents(reg.databasePath());
    const QStringList backupsBefore = entriesUnder(backupsOf(reg));

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    QCOMPARE(restore.code, 1);
    QVERIFY2(restore.err.contains(message), qPrintable(restore.err));
    QVERIFY2(restore.err.contains(QStringLiteral("nothing was changed")), qPrintable(restore.err));
    QCOMPARE(registerContents(reg.databasePath()), before);
    // The refusal kept nothing aside, so the Backups listing is unchanged.
    QCOMPARE(entriesUnder(backupsOf(reg)), backupsBefore);
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")), databaseFolderAsKept());
}

// A restore run while another connection holds a write transaction on the register file is
// refused. The pending write is then committed normally.
void AdminBackupTest::restoreRefusedWhileRegisterIsWritten()
{
    if (TestRegister::onServer())
        QSKIP("on a server the restore waits for the write instead");
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    // BEGIN IMMEDIATE takes the write lock before the delete, and the lock is held until the
    // COMMIT that follows the restore.
    reg.exec(QStringLiteral("BEGIN IMMEDIATE"));
    reg.exec(QStringLiteral("delete from KivMaster where ID = 1"));

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    // Committed only after the restore has returned, so the restore ran while the lock was held.
    reg.exec(QStringLiteral("COMMIT"));
    QCOMPARE(restore.code, 1);
    QVERIFY2(restore.err.contains(QStringLiteral("being written")), qPrintable(restore.err));
    // The delete made in that transaction stands, which shows the restore replaced nothing.
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster where ID = 1")).toInt(), 0);
    // No before-restore folder was made, so only the one backup is there.
    QCOMPARE(QDir(backupsOf(reg)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")), databaseFolderAsKept());
}

// Even a register that is no longer a database can be replaced from a backup, and its bytes are
// kept aside unchanged.
void AdminBackupTest::restoreReplacesRegisterThatIsNoDatabase()
{
    if (TestRegister::onServer())
        QSKIP("a register file's own bytes");
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    const auto original = registerContents(reg.databasePath());
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    damage(reg.databasePath(), QStringLiteral("not a database"));
    // The bytes taken here are compared with the kept-aside copy after the restore.
    const QByteArray wreck = readFile(reg.databasePath());

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    QCOMPARE(restore.code, 0);
    QCOMPARE(registerContents(reg.databasePath()), original);
    const QStringList aside =
        QDir(backupsOf(reg)).entryList({QStringLiteral("*-before-restore")}, QDir::Dirs);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(backupsOf(reg) + QLatin1Char('/') + aside.first() +
                      QStringLiteral("/Kivaro.sqlite")),
             wreck);
}

// A register with a damaged page makes backup fail its integrity check, and the command writes
// nothing.
void AdminBackupTest::backupRefusesDamagedRegister()
{
    if (TestRegister::onServer())
        QSKIP("a register file's own bytes");
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    // Damage the live register itself.
    overwritePage(reg.databasePath(), 3);
    const QByteArray damaged = readFile(reg.databasePath());

    const AdminRun backup = runAdminWith({QStringLiteral("backup")});
    QCOMPARE(backup.code, 1);
    QVERIFY2(backup.err.contains(QStringLiteral("integrity check")), qPrintable(backup.err));
    // Not even the Backups folder is created.
    QVERIFY(!QFileInfo::exists(backupsOf(reg)));
    QCOMPARE(readFile(reg.databasePath()), damaged);
}

// Four runs with --keep 2, the last two at the same moment. The folder made by a restore counts as
// a backup, but a folder that only shares the name prefix does not.
void AdminBackupTest::backupKeepsTheNewest()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    const QString backups = backupsOf(reg);
    // A restore's kept-aside folder, older than all the backups made below.
    writeFile(backups + QStringLiteral("/Kivaro-20240101-090000-before-restore/Kivaro.sqlite"),
              "kept aside");
    // Its name starts like a backup's, but it must be left alone.
    writeFile(backups + QStringLiteral("/Kivaro-notes/todo.txt"), "not a backup");
    // The third and fourth moments are equal, so the fourth backup's name gets a -2 suffix.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 1), QTime(9, 0)), QDateTime(QDate(2024, 3, 2), QTime(9, 0)),
        QDateTime(QDate(2024, 3, 3), QTime(9, 0)), QDateTime(QDate(2024, 3, 3), QTime(9, 0))};
    // Each run prunes the backups down to the two newest.
    for (const QDateTime& moment : moments) {
        Clock::setFixed(moment);
        const AdminRun run =
            runAdminWith({QStringLiteral("backup"), QStringLiteral("--keep"), QStringLiteral("2")});
        QCOMPARE(run.code, 0);
    }
    // The copy kept aside by a restore counts among the backups, so the oldest goes too.
    QCOMPARE(
        QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("Kivaro-20240303-090000"),
                     QStringLiteral("Kivaro-20240303-090000-2"), QStringLiteral("Kivaro-notes")}));
}

// Documents in folders of folders, hidden, empty and larger than a block of the copy: the backup
// holds each byte for byte, readable by its owner only, and a restore brings them all back.
void AdminBackupTest::backupCopiesEveryDocumentForItsOwnerOnly()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    // 300 KiB plus 7 bytes of varying values, so a block copied to the wrong place or dropped
    // would change the bytes read back.
    QByteArray large(300 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7919 % 251);
    const QMap<QString, QByteArray> documents{
        {QStringLiteral("card.pdf"), "the scanned card"},
        {QStringLiteral("2023/March/letter.txt"), "a letter"},
        {QStringLiteral("2023/March/empty.txt"), ""},
        {QStringLiteral("2023/April/scan.tif"), large},
        {QStringLiteral("2023/.notes"), "hidden"},
        {QStringLiteral("Ærø/øre.txt"), "a name not in ASCII"}};
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        writeFile(reg.documentsPath() + QLatin1Char('/') + it.key(), it.value());

    const AdminRun backup = runAdminWith({QStringLiteral("backup")});
    QVERIFY2(backup.code == 0, qPrintable(backup.err));
    // The count in the output matches the six documents written.
    QVERIFY2(backup.out.contains(QStringLiteral("Documents copied: %1").arg(documents.size())),
             qPrintable(backup.out));
    const QString copied = onlyBackup(reg) + QStringLiteral("/Documents");
    QCOMPARE(entriesUnder(copied), entriesUnder(reg.documentsPath()));
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        QVERIFY2(readFile(copied + QLatin1Char('/') + it.key()) == it.value(),
                 qPrintable(it.key()));
    // No bit for group or others may be set on any file or folder in the backup.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QDirIterator it(onlyBackup(reg), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        QVERIFY2(!(entry.permissions() & others), qPrintable(entry.filePath()));
    }

    // The restore must recreate the whole Documents tree, folders included.
    QVERIFY(QDir(reg.documentsPath()).removeRecursively());
    const AdminRun restore = runAdminWith({QStringLiteral("restore"), onlyBackup(reg)});
    QVERIFY2(restore.code == 0, qPrintable(restore.err));
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        QVERIFY2(readFile(reg.documentsPath() + QLatin1Char('/') + it.key()) == it.value(),
                 qPrintable(it.key()));
}

// A partial backup in which nothing has changed for two hours is removed; one with a fresh entry
// is left alone.
void AdminBackupTest::backupRemovesStalePartialBackupsOnly()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    const QString backups = backupsOf(reg);
    // Two folders named like partial backups.
    const QString killed = backups + QStringLiteral("/.partial-Ab12Cd");
    const QString running = backups + QStringLiteral("/.partial-Ef34Gh");
    writeFile(killed + QStringLiteral("/Kivaro.sqlite"), "half a copy");
    writeFile(killed + QStringLiteral("/Documents/card.pdf"), "half a card");
    // Everything in this one, files and folders, looks two hours old.
    age(killed);
    writeFile(running + QStringLiteral("/Kivaro.sqlite"), "being written right now");
    // Aged first, then a fresh file is added, so this folder holds one recent entry.
    age(running);
    // Written after age(), so this file keeps the current time.
    writeFile(running + QStringLiteral("/Documents/card.pdf"), "just written");

    const AdminRun run = runAdminWith({QStringLiteral("backup")});
    QCOMPARE(run.code, 0);
    // The output names the removed folder with native separators.
    QVERIFY2(run.out.contains(QStringLiteral("Removed what an interrupted run left: %1")
                                  .arg(QDir::toNativeSeparators(killed))),
             qPrintable(run.out));
    QVERIFY(!QFileInfo::exists(killed));
    QCOMPARE(readFile(running + QStringLiteral("/Kivaro.sqlite")),
             QByteArray("being written right now"));
}

// Calls backupRegister directly with a progress callback: one call with zero copied, then one
// after each document.
void AdminBackupTest::backupTellsHowFarTheDocumentsAre()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    writeFile(reg.documentsPath() + QStringLiteral("/2023/letter.txt"), "a letter");
    writeFile(reg.documentsPath() + QStringLiteral("/.notes"), "hidden");
    QList<QPair<int, int>> told;
    // The three documents are card.pdf from fill, the letter in a subfolder, and the hidden
    // .notes.
    const BackupReport report =
        backupRegister(RegisterSettings::read(), defaultBackupsKept,
                       [&told](int copied, int total) { told << qMakePair(copied, total); });
    QCOMPARE(report.documents, 3);
    // The calls count 0, 1, 2, 3 out of a total of 3.
    QCOMPARE(told, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    QCOMPARE(entriesUnder(onlyBackup(reg) + QStringLiteral("/Documents")),
             entriesUnder(reg.documentsPath()));
}

void AdminBackupTest::backupRefusesRelativeBackupsFolder_data()
{
    QTest::addColumn<QString>("backups");
    QTest::newRow("relative") << "Backups";
    QTest::newRow("dot") << ".";
}

// A relative folder would be wherever kivaro-admin or the program happens to run.
void AdminBackupTest::backupRefusesRelativeBackupsFolder()
{
    QFETCH(QString, backups);
    TestRegister reg;
    reg.writeSettings();
    // Puts the relative path into the Backups entry of the native user settings.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Olvarin Software"),
              QStringLiteral("Kivaro"))
        .setValue(QStringLiteral("Backups"), backups);
    QTemporaryDir working;
    // The working folder is switched to an empty temporary folder, so a backup made relative to it
    // would show up there. The previous folder is restored as soon as the tool returns, before any
    // check can stop the test.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    const AdminRun run = runAdminWith({QStringLiteral("backup")});
    QDir::setCurrent(previous);
    QCOMPARE(run.code, 1);
    QVERIFY2(
        run.err.contains(
            QStringLiteral("The Backups setting \"%1\" is not a full folder path").arg(backups)),
        qPrintable(run.err));
    // The tool wrote nothing into the working folder.
    QCOMPARE(entriesUnder(working.path()), QStringList());
}

// addForeignSchemaRows declares the sql and named columns fetched below; this row adds an index on
// a register table and a table of its own.
void AdminBackupTest::restoreRefusesForeignSchema_data()
{
    addForeignSchemaRows();
    QTest::newRow("an index and a table of someone else's")
        << QStringList{"CREATE INDEX byTown ON KivMaster (Town)", "CREATE TABLE Notes (Text text)"}
        << QStringList{"index \"byTown\" on KivMaster", "table \"Notes\""};
}

void AdminBackupTest::restoreRefusesForeignSchema()
{
    // sql is run on the backup's copy; named holds the phrases the refusal must mention.
    QFETCH(QStringList, sql);
    QFETCH(QStringList, named);
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    // The extra objects go into the backup, not into the live register.
    craft(backup + QStringLiteral("/Kivaro.sqlite"), sql);
    const auto before = registerContents(reg.databasePath());
    const QStringList backupsBefore = entriesUnder(backupsOf(reg));

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    QCOMPARE(restore.code, 1);
    QVERIFY2(restore.err.contains(QStringLiteral("is not a Kivaro register")),
             qPrintable(restore.err));
    for (const QString& object : named)
        QVERIFY2(restore.err.contains(object), qPrintable(restore.err));
    QVERIFY2(restore.err.contains(QStringLiteral("nothing was changed")), qPrintable(restore.err));
    QCOMPARE(registerContents(reg.databasePath()), before);
    QCOMPARE(entriesUnder(backupsOf(reg)), backupsBefore);
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")), databaseFolderAsKept());
}

// Saves to the register through a separate connection at the moment the restore calls back. Per
// the comment above, that is after the old register has been kept aside. The save must then end up
// in the kept-aside copy or in the restored register, or it must be refused with a lock or timeout
// error.
void AdminBackupTest::writeDuringRestoreIsNeverLost()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    // Changed after the backup, so ID 4 shows which copy is which: Before in the kept-aside copy,
    // Member3 in the restored register.
    reg.exec(QStringLiteral("update KivMaster set LastName = 'Before' where ID = 4"));

    // The program saves just when the register as it was has been kept aside.
    bool saved = false;
    // The save's error text, checked when the save did not go through.
    QString refusal;
    const QString name = QStringLiteral("program");
    {
        // On a server the save waits for the restore's lock; it gives up as the program's would.
        std::unique_ptr<ServerDatabase> server;
        QSqlDatabase program;
        if (TestRegister::onServer()) {
            // On a server the test uses the server connection of the register it was given, not a
            // new SQLite file connection.
            server = std::make_unique<ServerDatabase>(reg.databasePath());
            program = server->database();
            // The save gives up after 300 ms instead of waiting for the restore's lock forever.
            QVERIFY(QSqlQuery(program).exec(QStringLiteral("SET statement_timeout = 300")));
        } else {
            program = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            program.setDatabaseName(reg.databasePath());
            // On a file, the save waits at most 200 ms for a lock before it fails.
            program.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
            QVERIFY(program.open());
        }
        // The callback runs during the restore, and saved and refusal hold its result for the
        // checks below.
        const RestoreReport report = restoreRegister(RegisterSettings::read(), backup, [&] {
            QSqlQuery save(program);
            saved = save.exec(QStringLiteral("update KivMaster set LastName = 'During' "
                                             "where ID = 5"));
            refusal = save.lastError().text();
        });
        // Drops the test's handle on the connection before both databases are read.
        program = QSqlDatabase();
        QVERIFY(!report.keptAside.isEmpty());
        const auto aside = registerContents(report.keptAside + QStringLiteral("/Kivaro.sqlite"));
        const auto now = registerContents(reg.databasePath());
        // Finds a member's last name in a contents snapshot, or returns an empty string if the ID
        // is not there.
        const auto lastNameOf = [](const QMap<QString, QList<QVariantMap>>& contents, int id) {
            for (const QVariantMap& row : contents[QStringLiteral("KivMaster")])
                if (row.value(QStringLiteral("ID")).toInt() == id)
                    return row.value(QStringLiteral("LastName")).toString();
            return QString();
        };
        QCOMPARE(lastNameOf(aside, 4), QStringLiteral("Before"));
        QCOMPARE(lastNameOf(now, 4), QStringLiteral("Member3"));
        // A save either waits for the restore and is refused as such, or it is kept somewhere.
        if (saved)
            QVERIFY2(lastNameOf(aside, 5) == QStringLiteral("During") ||
                         lastNameOf(now, 5) == QStringLiteral("During"),
                     "the save made during the restore was lost");
        else
            QVERIFY2(refusal.contains(
                         QLatin1String(TestRegister::onServer() ? "statement timeout" : "locked")),
                     qPrintable(refusal));
    }
    // Only the file case registered a connection under this name.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

// Restore removes partial copies beside the register and a partial kept-aside folder when nothing
// in them has changed for two hours. It leaves a freshly written partial copy in place.
void AdminBackupTest::restoreRemovesStalePartialCopiesOnly()
{
    if (TestRegister::onServer())
        QSKIP("partial copies lie beside a register file");
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    const QString database = reg.root() + QStringLiteral("/Database");
    // A partial copy and its journal, both aged below.
    const QString killed = database + QStringLiteral("/Kivaro.sqlite.Xy12Zw.partial");
    const QString killedJournal = killed + QStringLiteral("-journal");
    const QString running = database + QStringLiteral("/Kivaro.sqlite.Ab34Cd.partial");
    // A partial folder in Backups, like one a restore left while keeping the old register aside.
    const QString killedAside = backupsOf(reg) + QStringLiteral("/.partial-Qr56St");
    writeFile(killed, "a copy the restore never used");
    writeFile(killedJournal, "its journal");
    writeFile(killedAside + QStringLiteral("/Kivaro.sqlite"), "half a copy kept aside");
    age(killed);
    age(killedJournal);
    age(killedAside);
    // Written after age() ran on the others, so this copy looks current.
    writeFile(running, "another restore's copy, just written");

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    QCOMPARE(restore.code, 0);
    for (const QString& leftover : {killed, killedAside})
        QVERIFY2(restore.out.contains(QStringLiteral("Removed what an interrupted run left: %1")
                                          .arg(QDir::toNativeSeparators(leftover))),
                 qPrintable(restore.out));
    // The aged copy and its journal are gone, and only the register and the fresh partial copy
    // remain.
    QCOMPARE(entriesUnder(database), (QStringList{QStringLiteral("Kivaro.sqlite"),
                                                  QStringLiteral("Kivaro.sqlite.Ab34Cd.partial")}));
    QVERIFY(!QFileInfo::exists(killedAside));
}

QTEST_GUILESS_MAIN(AdminBackupTest)
#include "tst_admin_backup.moc"
