#include "AdminRun.h"
#include "Clock.h"
#include "TestRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr qint64 pageSize = 4096;

// A register worth keeping: enough members to fill many pages, texts with line breaks, dates,
// marks, an archive row, a non-member and one document with its file.
void fill(const TestRegister& reg)
{
    reg.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 150; ++i)
        reg.addMember(
            QStringLiteral("Member%1").arg(i), QStringLiteral("First"),
            {{QStringLiteral("GeneralNotes"), QStringLiteral("Line one, %1\nline \"two\"").arg(i)},
             {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
             {QStringLiteral("Cards"), i % 2},
             {QStringLiteral("Certificate"), i}});
    reg.insert(QStringLiteral("Deletions"),
               {{QStringLiteral("Lastname"), QStringLiteral("Fenwick")},
                {QStringLiteral("DateDeleted"), QStringLiteral("2021-03-08T14:20:00")}});
    reg.insert(QStringLiteral("NonMembers"), {{QStringLiteral("Last"), QStringLiteral("Ashford")}});
    reg.exec(QStringLiteral("COMMIT"));
    const QString document = reg.documentsPath() + QStringLiteral("/card.pdf");
    writeFile(document, "the scanned card");
    reg.insert(QStringLiteral("Documents"),
               {{QStringLiteral("ID"), 1},
                {QStringLiteral("Document_Name"), QDir::toNativeSeparators(document)}});
}

QString backupsOf(const TestRegister& reg)
{
    return reg.root() + QStringLiteral("/Backups");
}

// The one backup the test made.
QString onlyBackup(const TestRegister& reg)
{
    const QStringList backups = QDir(backupsOf(reg)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (backups.size() != 1)
        qFatal("expected one backup, found %s", qPrintable(backups.join(QLatin1Char(' '))));
    return backupsOf(reg) + QLatin1Char('/') + backups.first();
}

void overwritePage(const QString& file, int page)
{
    QFile database(file);
    if (!database.open(QIODevice::ReadWrite) || !database.seek(page * pageSize) ||
        database.write(QByteArray(pageSize, '\x5A')) != pageSize)
        qFatal("cannot damage %s", qPrintable(file));
}

void damage(const QString& file, const QString& how)
{
    if (how == QLatin1String("truncated"))
        QFile::resize(file, QFileInfo(file).size() / 2);
    else if (how == QLatin1String("page overwritten"))
        overwritePage(file, 3);
    else if (how == QLatin1String("not a database"))
        writeFile(file, "Dear secretary, this is a letter, not a register.");
    else if (how == QLatin1String("another program's database")) {
        QFile::remove(file);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("create table Recipes (Name text)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
}
} // namespace

class AdminBackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void cleanup()
    {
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
};

void AdminBackupTest::backupAndRestoreGiveBackTheSameRegister_data()
{
    QTest::addColumn<bool>("fromFolder");
    QTest::newRow("backup folder") << true;
    QTest::newRow("database file") << false;
}

void AdminBackupTest::backupAndRestoreGiveBackTheSameRegister()
{
    QFETCH(bool, fromFolder);
    TestRegister reg; // its connection stays open, as the program's would
    reg.writeSettings();
    fill(reg);
    const auto original = registerContents(reg.databasePath());

    const AdminRun backup = runAdminWith({QStringLiteral("backup")});
    QCOMPARE(backup.code, 0);
    const QString folder = onlyBackup(reg);
    QVERIFY2(QFileInfo(folder).fileName().startsWith(QStringLiteral("Kivaro-")),
             qPrintable(folder));
    QCOMPARE(entriesUnder(folder),
             (QStringList{QStringLiteral("Documents"), QStringLiteral("Documents/card.pdf"),
                          QStringLiteral("Kivaro.sqlite")}));
    QCOMPARE(registerContents(folder + QStringLiteral("/Kivaro.sqlite")), original);

    // The day after: a member removed, one changed, one added, the document file lost.
    reg.exec(QStringLiteral("delete from KivMaster where ID = 3"));
    reg.exec(QStringLiteral("update KivMaster set LastName = 'Changed' where ID = 4"));
    reg.addMember(QStringLiteral("Added"), QStringLiteral("After"));
    QFile::remove(reg.documentsPath() + QStringLiteral("/card.pdf"));
    const auto changed = registerContents(reg.databasePath());

    const QString source = fromFolder ? folder : folder + QStringLiteral("/Kivaro.sqlite");
    const AdminRun restore = runAdminWith({QStringLiteral("restore"), source});
    QCOMPARE(restore.code, 0);
    QVERIFY2(restore.err.isEmpty(), qPrintable(restore.err));
    QCOMPARE(registerContents(reg.databasePath()), original);
    QCOMPARE(reg.scalar(QStringLiteral("select LastName from KivMaster where ID = 4")).toString(),
             QStringLiteral("Member3"));
    QCOMPARE(QFileInfo::exists(reg.documentsPath() + QStringLiteral("/card.pdf")), fromFolder);

    const QStringList aside =
        QDir(backupsOf(reg)).entryList({QStringLiteral("*-before-restore")}, QDir::Dirs);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(registerContents(backupsOf(reg) + QLatin1Char('/') + aside.first() +
                              QStringLiteral("/Kivaro.sqlite")),
             changed);
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")),
             QStringList{QStringLiteral("Kivaro.sqlite")});
}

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

void AdminBackupTest::restoreRefusesDamagedBackup()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    damage(backup + QStringLiteral("/Kivaro.sqlite"), how);
    reg.addMember(QStringLiteral("Newest"), QStringLiteral("Member"));
    const auto before = registerContents(reg.databasePath());
    const QStringList backupsBefore = entriesUnder(backupsOf(reg));

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    QCOMPARE(restore.code, 1);
    QVERIFY2(restore.err.contains(message), qPrintable(restore.err));
    QVERIFY2(restore.err.contains(QStringLiteral("nothing was changed")), qPrintable(restore.err));
    QCOMPARE(registerContents(reg.databasePath()), before);
    QCOMPARE(entriesUnder(backupsOf(reg)), backupsBefore);
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")),
             QStringList{QStringLiteral("Kivaro.sqlite")});
}

void AdminBackupTest::restoreRefusedWhileRegisterIsWritten()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    reg.exec(QStringLiteral("BEGIN IMMEDIATE"));
    reg.exec(QStringLiteral("delete from KivMaster where ID = 1"));

    const AdminRun restore = runAdminWith({QStringLiteral("restore"), backup});
    reg.exec(QStringLiteral("COMMIT"));
    QCOMPARE(restore.code, 1);
    QVERIFY2(restore.err.contains(QStringLiteral("being written")), qPrintable(restore.err));
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster where ID = 1")).toInt(), 0);
    QCOMPARE(QDir(backupsOf(reg)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QCOMPARE(entriesUnder(reg.root() + QStringLiteral("/Database")),
             QStringList{QStringLiteral("Kivaro.sqlite")});
}

void AdminBackupTest::restoreReplacesRegisterThatIsNoDatabase()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    const auto original = registerContents(reg.databasePath());
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = onlyBackup(reg);
    damage(reg.databasePath(), QStringLiteral("not a database"));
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

void AdminBackupTest::backupRefusesDamagedRegister()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    overwritePage(reg.databasePath(), 3);
    const QByteArray damaged = readFile(reg.databasePath());

    const AdminRun backup = runAdminWith({QStringLiteral("backup")});
    QCOMPARE(backup.code, 1);
    QVERIFY2(backup.err.contains(QStringLiteral("integrity check")), qPrintable(backup.err));
    QVERIFY(!QFileInfo::exists(backupsOf(reg)));
    QCOMPARE(readFile(reg.databasePath()), damaged);
}

void AdminBackupTest::backupKeepsTheNewest()
{
    TestRegister reg;
    reg.writeSettings();
    fill(reg);
    const QString backups = backupsOf(reg);
    writeFile(backups + QStringLiteral("/Kivaro-20240101-090000-before-restore/Kivaro.sqlite"),
              "kept aside");
    writeFile(backups + QStringLiteral("/Kivaro-notes/todo.txt"), "not a backup");
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 1), QTime(9, 0)), QDateTime(QDate(2024, 3, 2), QTime(9, 0)),
        QDateTime(QDate(2024, 3, 3), QTime(9, 0)), QDateTime(QDate(2024, 3, 3), QTime(9, 0))};
    for (const QDateTime& moment : moments) {
        Clock::setFixed(moment);
        const AdminRun run =
            runAdminWith({QStringLiteral("backup"), QStringLiteral("--keep"), QStringLiteral("2")});
        QCOMPARE(run.code, 0);
    }
    QCOMPARE(
        QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("Kivaro-20240101-090000-before-restore"),
                     QStringLiteral("Kivaro-20240303-090000"),
                     QStringLiteral("Kivaro-20240303-090000-2"), QStringLiteral("Kivaro-notes")}));
}

QTEST_GUILESS_MAIN(AdminBackupTest)
#include "tst_admin_backup.moc"
