#include "AdminRun.h"
#include "TestRegister.h"

#include "Csv.h"
#include "CsvExport.h"
#include "RegisterCheck.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString backupsOf(const QString& root)
{
    return root + QStringLiteral("/Backups");
}

QStringList backupFolders(const QString& root)
{
    return QDir(backupsOf(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Entries as the data layer appends them, in the order given.
void addHistory(const TestRegister& reg)
{
    const auto entry = [&](const char* at, const char* who, const char* table, int record,
                           const char* action, const QVariant& column, const QVariant& before,
                           const QVariant& after, const QVariant& archive) {
        reg.insert(QStringLiteral("History"), {{QStringLiteral("ChangedAt"), QLatin1String(at)},
                                               {QStringLiteral("ChangedBy"), QLatin1String(who)},
                                               {QStringLiteral("TableName"), QLatin1String(table)},
                                               {QStringLiteral("RecordID"), record},
                                               {QStringLiteral("Action"), QLatin1String(action)},
                                               {QStringLiteral("ColumnName"), column},
                                               {QStringLiteral("Before"), before},
                                               {QStringLiteral("After"), after},
                                               {QStringLiteral("ArchiveID"), archive}});
    };
    const QVariant none;
    entry("2024-05-01T09:00:00", "ada", "KivMaster", 7, "add", QStringLiteral("LastName"), none,
          QStringLiteral("Fenwick"), none);
    entry("2024-05-02T10:30:00", "bob", "KivMaster", 7, "change", QStringLiteral("Town"),
          QStringLiteral("Oak, \"Hill\"\nEast"), QStringLiteral("=SUM(A1)"), none);
    entry("2024-05-03T11:00:00", "ada", "Documents", 7, "attach", none, none,
          QStringLiteral("/docs/card.pdf"), none);
    entry("2024-06-01T08:00:00", "ada", "KivMaster", 8, "remove", QStringLiteral("Certificate"), 42,
          none, 3);
    entry("2024-06-02T08:00:00", "bob", "KivMaster", 0, "mark", none, none, 2, none);
    entry("2024-06-03T08:00:00", "bob", "NonMembers", 7, "change", QStringLiteral("Town"),
          QStringLiteral("Elm"), QStringLiteral("Ash"), none);
}

// The "when" of each listed entry, which tells the entries above apart.
QStringList listedTimes(const QString& csv)
{
    QStringList times;
    const QVector<Csv::Record> records = Csv::parse(csv);
    for (int i = 1; i < records.size(); ++i)
        times << records.at(i).first().text;
    return times;
}

// Runs the statements on a register's file through a connection of its own.
void onFile(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("tamper");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        for (const QString& sql : statements)
            if (!QSqlQuery(db).exec(sql))
                qFatal("cannot run %s", qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

class AdminUpgradeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void cleanup() { TestRegister::removeSettings(); }

    void upgradeBacksUpThenKeepsEveryRow_data();
    void upgradeBacksUpThenKeepsEveryRow();
    void registerOfThisVersionIsLeftAsItIs();
    void newerRegisterIsRefusedAndLeftAlone_data();
    void newerRegisterIsRefusedAndLeftAlone();
    void checkNamesAnOlderRegister();
    void commandsThatReadRowsSendAnOlderRegisterToUpgrade_data();
    void commandsThatReadRowsSendAnOlderRegisterToUpgrade();
    void restorePutsAnOlderBackupInPlaceAndSaysSo();
    void historyListsEntriesNewestFirst_data();
    void historyListsEntriesNewestFirst();
    void historyIsWrittenByTheCsvRules();
    void historyRefusesBadFilters_data();
    void historyRefusesBadFilters();
    void exportWritesTheHistory();
    void checkKnowsTheHistoryTable_data();
    void checkKnowsTheHistoryTable();
};

void AdminUpgradeTest::upgradeBacksUpThenKeepsEveryRow_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("the first register") << 0;
    QTest::newRow("version 3, before the claims") << 3;
    QTest::newRow("version 4, before the assessments") << 4;
}

void AdminUpgradeTest::upgradeBacksUpThenKeepsEveryRow()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString file =
        QDir::fromNativeSeparators(writeOlderRegister(dir.path(), version).DataPath);
    const auto before = everyRowOf(file, version);
    QVERIFY(!before.value(QStringLiteral("KivMaster")).isEmpty());
    QCOMPARE(before.value(QStringLiteral("DuesPayments")).size(), version >= 2 ? 1 : 0);
    QCOMPARE(before.value(QStringLiteral("History")).size(), version >= 1 ? 1 : 0);

    const AdminRun run = runAdminWith({QStringLiteral("upgrade")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("from version %1 to version %2")
                                  .arg(version)
                                  .arg(Schema::CurrentVersion)),
             qPrintable(run.out));
    QCOMPARE(schemaVersionOf(file), Schema::CurrentVersion);
    QCOMPARE(schemaDeviationsOf(file), QStringList());
    QCOMPARE(everyRowOf(file, version), before);
    if (version < 4)
        for (const auto& rows : claimContents(file))
            QCOMPARE(rows.size(), 0);
    openAsTheProgramDoes(file);

    // The backup beside it is the register as it was.
    const QStringList backups = backupFolders(dir.path());
    QCOMPARE(backups.size(), 1);
    const QString backup = backupsOf(dir.path()) + QLatin1Char('/') + backups.first();
    QVERIFY2(run.out.contains(QDir::toNativeSeparators(backup)), qPrintable(run.out));
    QCOMPARE(schemaVersionOf(backup + QStringLiteral("/Kivaro.sqlite")), version);
    QCOMPARE(everyRowOf(backup + QStringLiteral("/Kivaro.sqlite"), version), before);
}

void AdminUpgradeTest::registerOfThisVersionIsLeftAsItIs()
{
    QTemporaryDir dir;
    QCOMPARE(runAdminWith({QStringLiteral("init"), dir.path()}).code, 0);
    const QString file = dir.filePath(QStringLiteral("Database/Kivaro.sqlite"));
    QCOMPARE(schemaVersionOf(file), Schema::CurrentVersion);
    const QByteArray bytes = readFile(file);

    const AdminRun run = runAdminWith({QStringLiteral("upgrade")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("the current one; nothing was changed")),
             qPrintable(run.out));
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(backupFolders(dir.path()), QStringList());
}

void AdminUpgradeTest::newerRegisterIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("upgrade") << QStringList{QStringLiteral("upgrade")};
    QTest::newRow("check") << QStringList{QStringLiteral("check")};
    QTest::newRow("backup") << QStringList{QStringLiteral("backup")};
    QTest::newRow("export-csv") << QStringList{QStringLiteral("export-csv"),
                                               QStringLiteral("%root/export")};
    QTest::newRow("history") << QStringList{QStringLiteral("history")};
    QTest::newRow("restore of a newer backup")
        << QStringList{QStringLiteral("restore"), QStringLiteral("%root/newer.sqlite")};
}

void AdminUpgradeTest::newerRegisterIsRefusedAndLeftAlone()
{
    QFETCH(QStringList, arguments);
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(QStringLiteral("Fenwick"), QStringLiteral("Ada"));
    reg.exec(QStringLiteral("PRAGMA user_version = 99"));
    QFile::copy(reg.databasePath(), reg.root() + QStringLiteral("/newer.sqlite"));
    const QStringList before = entriesUnder(reg.root());
    const QByteArray bytes = readFile(reg.databasePath());

    arguments.replaceInStrings(QStringLiteral("%root"), reg.root());
    const AdminRun run = runAdminWith(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY2((run.out + run.err).contains(QStringLiteral("of a newer Kivaro (version 99")),
             qPrintable(run.out + run.err));
    QCOMPARE(readFile(reg.databasePath()), bytes);
    QCOMPARE(entriesUnder(reg.root()), before);
}

void AdminUpgradeTest::checkNamesAnOlderRegister()
{
    QTemporaryDir dir;
    const QString file = QDir::fromNativeSeparators(writeOlderRegister(dir.path()).DataPath);
    const QByteArray bytes = readFile(file);

    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Integrity: ok")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("Version: a register of version 0")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("kivaro-admin upgrade brings it up")),
             qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("DAMAGED")), qPrintable(run.out));
    QCOMPARE(readFile(file), bytes);
}

void AdminUpgradeTest::commandsThatReadRowsSendAnOlderRegisterToUpgrade_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("export-csv") << QStringList{QStringLiteral("export-csv"),
                                               QStringLiteral("%root/export")};
    QTest::newRow("history") << QStringList{QStringLiteral("history")};
}

void AdminUpgradeTest::commandsThatReadRowsSendAnOlderRegisterToUpgrade()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString file = QDir::fromNativeSeparators(writeOlderRegister(dir.path()).DataPath);
    const QStringList before = entriesUnder(dir.path());
    const QByteArray bytes = readFile(file);

    arguments.replaceInStrings(QStringLiteral("%root"), dir.path());
    const AdminRun run = runAdminWith(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("kivaro-admin upgrade brings it up")),
             qPrintable(run.err));
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(entriesUnder(dir.path()), before);
}

void AdminUpgradeTest::restorePutsAnOlderBackupInPlaceAndSaysSo()
{
    QTemporaryDir older;
    const QString olderFile = QDir::fromNativeSeparators(writeOlderRegister(older.path()).DataPath);
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(QStringLiteral("Carrow"), QStringLiteral("Ned"));

    const AdminRun run = runAdminWith({QStringLiteral("restore"), olderFile});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("It is a register of version 0")),
             qPrintable(run.out));
    QCOMPARE(schemaVersionOf(reg.databasePath()), 0);
    QCOMPARE(registerContents(reg.databasePath()), registerContents(olderFile));

    // And it can be brought up from there.
    QCOMPARE(runAdminWith({QStringLiteral("upgrade")}).code, 0);
    QCOMPARE(schemaVersionOf(reg.databasePath()), Schema::CurrentVersion);
    QCOMPARE(registerContents(reg.databasePath()), registerContents(olderFile));
}

void AdminUpgradeTest::historyListsEntriesNewestFirst_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("times");
    QTest::newRow("all") << QStringList{}
                         << QStringList{"2024-06-03T08:00:00", "2024-06-02T08:00:00",
                                        "2024-06-01T08:00:00", "2024-05-03T11:00:00",
                                        "2024-05-02T10:30:00", "2024-05-01T09:00:00"};
    QTest::newRow("one member, with its documents")
        << QStringList{"--member", "7"}
        << QStringList{"2024-05-03T11:00:00", "2024-05-02T10:30:00", "2024-05-01T09:00:00"};
    QTest::newRow("from a day on")
        << QStringList{"--since", "2024-06-01"}
        << QStringList{"2024-06-03T08:00:00", "2024-06-02T08:00:00", "2024-06-01T08:00:00"};
    QTest::newRow("both") << QStringList{"--member", "7", "--since", "2024-05-02"}
                          << QStringList{"2024-05-03T11:00:00", "2024-05-02T10:30:00"};
    QTest::newRow("a member with none") << QStringList{"--member", "99"} << QStringList{};
}

void AdminUpgradeTest::historyListsEntriesNewestFirst()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, times);
    TestRegister reg;
    reg.writeSettings();
    addHistory(reg);
    const AdminRun run = runAdminWith(QStringList{QStringLiteral("history")} + options);
    QCOMPARE(run.code, 0);
    QCOMPARE(listedTimes(run.out), times);
}

void AdminUpgradeTest::historyIsWrittenByTheCsvRules()
{
    TestRegister reg;
    reg.writeSettings();
    addHistory(reg);
    const AdminRun run = runAdminWith(
        {QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("2024-05-02")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QString());
    const QStringList expected{
        "when,who,table,record,action,column,before,after,archive",
        "\"2024-06-03T08:00:00\",\"bob\",\"NonMembers\",7,\"change\",\"Town\",\"Elm\",\"Ash\",",
        "\"2024-06-02T08:00:00\",\"bob\",\"KivMaster\",0,\"mark\",,,\"2\",",
        "\"2024-06-01T08:00:00\",\"ada\",\"KivMaster\",8,\"remove\",\"Certificate\",\"42\",,3",
        "\"2024-05-03T11:00:00\",\"ada\",\"Documents\",7,\"attach\",,,\"/docs/card.pdf\",",
        "\"2024-05-02T10:30:00\",\"bob\",\"KivMaster\",7,\"change\",\"Town\","
        "\"Oak, \"\"Hill\"\"\nEast\",\"'=SUM(A1)\",",
        ""};
    QCOMPARE(run.out, expected.join(QStringLiteral("\r\n")));

    const AdminRun raw = runAdminWith({QStringLiteral("history"), QStringLiteral("--raw"),
                                       QStringLiteral("--member"), QStringLiteral("7")});
    QVERIFY2(raw.out.contains(QStringLiteral(",\"=SUM(A1)\",")), qPrintable(raw.out));
}

void AdminUpgradeTest::historyRefusesBadFilters_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("member not a number") << QStringList{"--member", "Fenwick"};
    QTest::newRow("member zero") << QStringList{"--member", "0"};
    QTest::newRow("member negative") << QStringList{"--member", "-3"};
    QTest::newRow("no such month") << QStringList{"--since", "2024-13-01"};
    QTest::newRow("day first") << QStringList{"--since", "01.05.2024"};
    QTest::newRow("short digits") << QStringList{"--since", "2024-5-1"};
    QTest::newRow("a time as well") << QStringList{"--since", "2024-05-01T08:00:00"};
    QTest::newRow("empty") << QStringList{"--since", ""};
}

void AdminUpgradeTest::historyRefusesBadFilters()
{
    QFETCH(QStringList, options);
    TestRegister reg;
    reg.writeSettings();
    addHistory(reg);
    const AdminRun run = runAdminWith(QStringList{QStringLiteral("history")} + options);
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains(options.first()), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void AdminUpgradeTest::exportWritesTheHistory()
{
    TestRegister reg;
    reg.writeSettings();
    addHistory(reg);
    QTemporaryDir dir;
    const AdminRun run = runAdminWith({QStringLiteral("export-csv"), dir.path()});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("History")), qPrintable(run.out));
    const QByteArray bytes = readFile(dir.filePath(QStringLiteral("History.csv")));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QVector<Csv::Record> records = Csv::parse(QString::fromUtf8(bytes));
    QCOMPARE(records.size(), 7);
    QStringList header;
    for (const Csv::Field& field : records.first())
        header << field.text;
    QCOMPARE(header, historyTable().columnNames());
    // The second entry, a change of the town: the before and after as texts, neutralised.
    const Csv::Record change = records.at(2);
    QCOMPARE(change.at(0).text, QStringLiteral("2"));
    QCOMPARE(change.at(7).text, QStringLiteral("Oak, \"Hill\"\nEast"));
    QCOMPARE(change.at(8).text, QStringLiteral("'=SUM(A1)"));
    QVERIFY(change.at(8).quoted);
    QVERIFY(change.at(9).text.isEmpty() && !change.at(9).quoted);
}

void AdminUpgradeTest::checkKnowsTheHistoryTable_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("named");
    QTest::newRow("as Kivaro makes it, with entries") << QStringList{} << QString();
    QTest::newRow("append-only trigger dropped")
        << QStringList{"DROP TRIGGER HistoryIsNeverRemoved"}
        << QStringLiteral("HistoryIsNeverRemoved");
    QTest::newRow("a trigger of someone else's on the history")
        << QStringList{"CREATE TRIGGER forget AFTER INSERT ON History BEGIN "
                       "UPDATE KivMaster SET Town = NULL; END"}
        << QStringLiteral("trigger \"forget\" on History");
    QTest::newRow("a column added to the history")
        << QStringList{"ALTER TABLE History ADD COLUMN Note TEXT"} << QStringLiteral("History");
}

void AdminUpgradeTest::checkKnowsTheHistoryTable()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, named);
    TestRegister reg;
    reg.writeSettings();
    addHistory(reg);
    onFile(reg.databasePath(), sql);
    const AdminRun run = runAdminWith({QStringLiteral("check")});
    if (named.isEmpty()) {
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Integrity: ok")), qPrintable(run.out));
        return;
    }
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("DAMAGED")), qPrintable(run.out));
    QVERIFY2(run.out.contains(named), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(AdminUpgradeTest)
#include "tst_admin_upgrade.moc"
