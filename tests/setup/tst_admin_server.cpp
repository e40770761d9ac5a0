#include "AdminRun.h"
#include "Connection.h"
#include "CsvExport.h"
#include "RegisterSettings.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "ServerSchema.h"
#include "Statement.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
bool haveServer()
{
    return !qEnvironmentVariableIsEmpty("KIVARO_TEST_PG_URI");
}

// A schema of its own on the test server, holding nothing until a command fills it; dropped with
// whatever it holds at the end.
class ServerSchemaPlace
{
public:
    ServerSchemaPlace()
    {
        static int counter = 0;
        m_name = QStringLiteral("ka_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        exec(QStringLiteral("CREATE SCHEMA %1").arg(m_name));
        const QString base = TestRegister::serverAddress();
        m_address = base + (base.contains(u'?') ? u'&' : u'?') +
                    QStringLiteral("options=-csearch_path%3D") + m_name;
    }
    ~ServerSchemaPlace() { exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_name)); }

    const QString& address() const { return m_address; }
    const QString& name() const { return m_name; }

    static void exec(const QString& sql)
    {
        ServerDatabase server(TestRegister::serverAddress());
        QSqlQuery query(server.database());
        if (!query.exec(sql))
            qFatal("%s failed", qPrintable(sql));
    }

    // Every table, view and sequence in the schema.
    QStringList objects() const
    {
        ServerDatabase server(TestRegister::serverAddress());
        QSqlQuery query(server.database());
        query.exec(QStringLiteral("select relname from pg_class where relnamespace = '%1'::"
                                  "regnamespace and relkind in ('r', 'v', 'S') order by relname")
                       .arg(m_name));
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

private:
    QString m_name;
    QString m_address;
};

// A new place of the given kind for a register: a file that does not exist yet, or an empty schema.
class NewPlace
{
public:
    explicit NewPlace(bool server)
    {
        if (server)
            m_schema = std::make_unique<ServerSchemaPlace>();
    }
    QString path() const
    {
        return m_schema ? m_schema->address()
                        : m_dir.filePath(QStringLiteral("copy/Kivaro.sqlite"));
    }
    // What the place holds now: files under its folder, or objects in its schema.
    QStringList leftovers() const
    {
        return m_schema ? m_schema->objects() : entriesUnder(m_dir.path());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerSchemaPlace> m_schema;
};

// A register with a value of every kind in every table, a member removed at the end (so that the
// member counter is beyond every key) and entries in the change history.
void fill(const TestRegister& reg)
{
    for (int i = 1; i <= 5; ++i)
        reg.addMember(
            QStringLiteral("Zoë%1").arg(i), QStringLiteral("First"),
            {{QStringLiteral("GeneralNotes"), QStringLiteral("Line one, %1\nline \"two\"").arg(i)},
             {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-0%1T10:20:30").arg(i)},
             {QStringLiteral("CheckAmount"), i % 2 ? QVariant(12.5 * i) : QVariant(12 * i)},
             {QStringLiteral("Cards"), i % 2},
             {QStringLiteral("Certificate"), 100 + i}});
    reg.exec(QStringLiteral("delete from KivMaster where ID = 5"));
    reg.insert(QStringLiteral("Deletions"),
               {{QStringLiteral("Lastname"), QStringLiteral("Fenwick")},
                {QStringLiteral("DateDeleted"), QStringLiteral("2021-03-08T14:20:00")}});
    reg.insert(QStringLiteral("NonMembers"), {{QStringLiteral("Last"), QStringLiteral("Ashford")}});
    reg.insert(QStringLiteral("Documents"),
               {{QStringLiteral("ID"), 2},
                {QStringLiteral("Document_Name"), QStringLiteral("/docs/card.pdf")}});
    reg.exec(QStringLiteral("insert into noshow (Last, First) values ('Quill', 'Ann')"));
    reg.exec(QStringLiteral("insert into members (LastName) values ('Vale')"));
    // The ledger: a payment of the removed member stays; a status added and taken away again.
    reg.insert(QStringLiteral("DuesRates"),
               {{QStringLiteral("DuesYear"), 2025}, {QStringLiteral("AmountCents"), 2550}});
    for (int member : {2, 5})
        reg.insert(QStringLiteral("DuesPayments"),
                   {{QStringLiteral("MemberID"), member},
                    {QStringLiteral("DuesYear"), 2025},
                    {QStringLiteral("AmountCents"), 2550},
                    {QStringLiteral("PaidOn"), QStringLiteral("2025-03-04T00:00:00")},
                    {QStringLiteral("Method"), QStringLiteral("check")},
                    {QStringLiteral("CheckNumber"), QStringLiteral("0107")},
                    {QStringLiteral("Note"), QStringLiteral("at the meeting, \"paid\"")}});
    reg.insert(QStringLiteral("DuesFreeStatuses"),
               {{QStringLiteral("Status"), QStringLiteral("Honorary")}});
    reg.exec(QStringLiteral("delete from DuesFreeStatuses where Status = 'Honorary'"));
    for (const char* column : {"LastName", "Certificate"})
        reg.exec(QStringLiteral("insert into History (ChangedAt, ChangedBy, TableName, RecordID, "
                                "Action, ColumnName, Before, After) values ('2024-05-06T07:08:09', "
                                "'secretary', 'KivMaster', 2, 'change', '%1', 'Old', '102')")
                     .arg(QLatin1String(column)));
    addClaimRows(reg, 2);
}

// A member added through the program's own statements; returns the number it was given.
qint64 addMemberThroughProgram(const QString& place)
{
    Connection connection;
    connection.setDatabase(place);
    connection.connect();
    Statement insert(connection,
                     QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
    insert.bindText(QStringLiteral("Param1"), QStringLiteral("Newcomer"));
    insert.execute();
    return insert.lastInsertId();
}

struct Snapshot
{
    QMap<QString, QList<QVariantMap>> tables;
    QList<QVariantMap> history;
    QMap<QString, qint64> counters;
    QMap<QString, QList<QVariantMap>> dues;
    QMap<QString, QList<QVariantMap>> claims;
};

Snapshot snapshotOf(const QString& place)
{
    return {registerContents(place), tableContents(place, historyTable()), lastNumbersGiven(place),
            duesContents(place), claimContents(place)};
}

QString setting(const QString& name)
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"))
        .value(name)
        .toString();
}
} // namespace

class AdminServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void init()
    {
        if (!haveServer())
            QSKIP("no test server (scripts/test.sh starts one)");
        TestRegister::removeSettings();
    }
    void cleanupTestCase() { TestRegister::removeSettings(); }

    void copyThereAndBackKeepsEveryRowNumberAndCounter();
    void copyRefusesTargetThatHoldsSomething_data();
    void copyRefusesTargetThatHoldsSomething();
    void copyFailingPartWayLeavesNothing();
    void createOnServerFillsOneTransaction_data();
    void createOnServerFillsOneTransaction();
    void createOnServerRefusesDatabaseWithTables();
    void officerWithTheReadmeRightsOpensReadsAndSaves();
    void upgradeGivesTheNewObjectsTheOfficersRights_data();
    void upgradeGivesTheNewObjectsTheOfficersRights();
};

void AdminServerTest::copyThereAndBackKeepsEveryRowNumberAndCounter()
{
    TestRegister reg;
    fill(reg);
    Snapshot original = snapshotOf(reg.databasePath());
    QCOMPARE(original.counters.value(QStringLiteral("KivMaster")), 5);
    QCOMPARE(original.tables.value(QStringLiteral("KivMaster")).size(), 4);
    QCOMPARE(original.dues.value(QStringLiteral("DuesPayments")).size(), 2);
    QCOMPARE(original.counters.value(QStringLiteral("DuesFreeStatuses")), 3);
    QCOMPARE(original.claims.value(QStringLiteral("Claims")).size(), 2);
    QCOMPARE(original.claims.value(QStringLiteral("ClaimPayees")).size(), 3);
    QCOMPARE(original.counters.value(QStringLiteral("ClaimPayees")), 4);

    const NewPlace there(!TestRegister::onServer());
    const AdminRun up = runAdminWith({QStringLiteral("copy"), reg.databasePath(), there.path()});
    QCOMPARE(up.code, 0);
    QVERIFY2(up.err.isEmpty(), qPrintable(up.err));
    QVERIFY2(up.out.contains(QRegularExpression(QStringLiteral("KivMaster\\s+4\\n"))),
             qPrintable(up.out));
    QVERIFY2(up.out.contains(QRegularExpression(QStringLiteral("History\\s+2\\n"))),
             qPrintable(up.out));

    const NewPlace back(TestRegister::onServer());
    const AdminRun down = runAdminWith({QStringLiteral("copy"), there.path(), back.path()});
    QCOMPARE(down.code, 0);
    QVERIFY2(down.err.isEmpty(), qPrintable(down.err));

    // A claim's snapshot is keyed by the claim, always given: a server counts none of its own,
    // and a copy's counter is the highest key.
    QCOMPARE(original.counters.value(QStringLiteral("ClaimMembers")),
             TestRegister::onServer() ? 0 : 2);
    original.counters[QStringLiteral("ClaimMembers")] = 2;
    for (const QString& place : {there.path(), back.path()}) {
        const Snapshot copy = snapshotOf(place);
        QCOMPARE(copy.tables, original.tables);
        QCOMPARE(copy.history, original.history);
        QCOMPARE(copy.counters, original.counters);
        QCOMPARE(copy.dues, original.dues);
        QCOMPARE(copy.claims, original.claims);
    }
    // The removed member's number is never given again, on either kind.
    QCOMPARE(addMemberThroughProgram(there.path()), 6);
    QCOMPARE(addMemberThroughProgram(back.path()), 6);
}

void AdminServerTest::copyRefusesTargetThatHoldsSomething_data()
{
    QTest::addColumn<bool>("serverTarget");
    QTest::newRow("an existing file") << false;
    QTest::newRow("a schema with a table") << true;
}

void AdminServerTest::copyRefusesTargetThatHoldsSomething()
{
    QFETCH(bool, serverTarget);
    TestRegister reg;
    fill(reg);
    const NewPlace target(serverTarget);
    if (serverTarget) {
        ServerSchemaPlace::exec(QStringLiteral("CREATE TABLE %1.minutes (said text)")
                                    .arg(target.path().section(QStringLiteral("%3D"), -1)));
    } else {
        writeFile(target.path(), "the minutes of the last meeting");
    }
    const QStringList before = target.leftovers();

    const AdminRun run = runAdminWith({QStringLiteral("copy"), reg.databasePath(), target.path()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(serverTarget ? QStringLiteral("already holds tables")
                                           : QStringLiteral("already exists")),
             qPrintable(run.err));
    QCOMPARE(target.leftovers(), before);
    if (!serverTarget)
        QCOMPARE(readFile(target.path()), QByteArray("the minutes of the last meeting"));
}

// A value the source keeps and the target refuses stops the copy in its fifth table or its last,
// after the others were copied.
void AdminServerTest::copyFailingPartWayLeavesNothing()
{
    TestRegister reg;
    fill(reg);
    if (TestRegister::onServer())
        reg.exec(QStringLiteral("update KivMaster set JoinKiv = '10000-01-01' where ID = 4"));
    else
        reg.exec(QStringLiteral("insert into History (ChangedAt, ChangedBy, TableName, RecordID, "
                                "Action) values ('2021-19-30T10:00:00', 'x', 'KivMaster', 1, "
                                "'add')"));
    const NewPlace target(!TestRegister::onServer());
    const AdminRun run = runAdminWith({QStringLiteral("copy"), reg.databasePath(), target.path()});
    QCOMPARE(run.code, 1);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(target.leftovers(), QStringList());
}

void AdminServerTest::createOnServerFillsOneTransaction_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("init") << "init";
    QTest::newRow("demo") << "demo";
}

void AdminServerTest::createOnServerFillsOneTransaction()
{
    QFETCH(QString, command);
    if (!TestRegister::onServer())
        QSKIP("made on the server only");
    QTemporaryDir dir;
    const QString fileRegister = dir.filePath(QStringLiteral("file"));
    QCOMPARE(runAdminWith({command, fileRegister}).code, 0);
    const QString file = fileRegister + QStringLiteral("/Database/Kivaro.sqlite");
    auto expected = registerContents(file);

    const ServerSchemaPlace schema;
    const QString root = dir.filePath(QStringLiteral("server"));
    const AdminRun run = runAdminWith(
        {command, QStringLiteral("--force"), QStringLiteral("--server"), schema.address(), root});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(setting(QStringLiteral("DataPath")), schema.address());
    QCOMPARE(setting(QStringLiteral("Documents")),
             QDir::toNativeSeparators(root + QStringLiteral("/Documents")));
    auto made = registerContents(schema.address());
    // The demo's documents lie in each register's own folder.
    for (auto* contents : {&expected, &made})
        for (QVariantMap& row : (*contents)[QStringLiteral("Documents")])
            row[QStringLiteral("Document_Name")] =
                QFileInfo(row.value(QStringLiteral("Document_Name")).toString()).fileName();
    QCOMPARE(made, expected);
    QCOMPARE(duesContents(schema.address()), duesContents(file));
    QCOMPARE(claimContents(schema.address()), claimContents(file));
    // The next member's number follows the file's, members removed again included.
    QCOMPARE(addMemberThroughProgram(schema.address()),
             lastNumbersGiven(file).value(QStringLiteral("KivMaster")) + 1);
}

void AdminServerTest::createOnServerRefusesDatabaseWithTables()
{
    if (!TestRegister::onServer())
        QSKIP("made on the server only");
    const ServerSchemaPlace schema;
    ServerSchemaPlace::exec(
        QStringLiteral("CREATE TABLE %1.minutes (said text)").arg(schema.name()));
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("register"));
    const AdminRun run =
        runAdminWith({QStringLiteral("demo"), QStringLiteral("--server"), schema.address(), root});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("already holds tables")), qPrintable(run.err));
    QVERIFY2(run.err.contains(schema.name()), qPrintable(run.err));
    QCOMPARE(schema.objects(), QStringList{QStringLiteral("minutes")});
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(!RegisterSettings::exist());

    const AdminRun withPassword =
        runAdminWith({QStringLiteral("init"), QStringLiteral("--server"),
                      QStringLiteral("postgresql://clerk:hunter2@localhost/kivaro"), root});
    QCOMPARE(withPassword.code, 1);
    QVERIFY2(!withPassword.err.contains(QStringLiteral("hunter2")), qPrintable(withPassword.err));
}

namespace {
// A role of the test server's that owns nothing; the tests' role may take it on.
const QString Officer = QStringLiteral("kivaro_officer_test");

// The register's address, acting as the officer.
QString asOfficer(const TestRegister& reg)
{
    return reg.databasePath() + QStringLiteral("%20-crole%3D") + Officer;
}

// The rights README.md gives an officer's role, in the register's schema.
void grantTheReadmeRights(const TestRegister& reg)
{
    const QString schema = reg.scalar(QStringLiteral("select current_schema()")).toString();
    reg.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, Officer));
    for (const QString& grant :
         {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON members, nonmembers, noshow, "
                         "deletions, kivmaster, documents, duespayments, duesrates, "
                         "duesfreestatuses, claims, claimmembers, claimdocuments, claimpayees, "
                         "claimpayments, claimrules, lettertemplates, assessments, "
                         "assessmentshares TO %1"),
          QStringLiteral("GRANT SELECT, INSERT ON history TO %1"),
          QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE kivaro_changes TO %1")})
        reg.exec(grant.arg(Officer));
}

// Opens the register as the program does, reads every table and saves a member, a payment and a
// history entry; throws what the program would show.
void openReadAndSave(const QString& address)
{
    TDM dm;
    dm.OnCreate(TestRegister::settingsNaming(address));
    QVERIFY(dm.isOpen());
    dm.inTransaction([&] {
        Statement member(dm.FDConnection,
                         QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
        member.bindText(QStringLiteral("Param1"), QStringLiteral("Officer"));
        member.execute();
        Statement payment(dm.FDConnection,
                          QStringLiteral("Insert into DuesPayments (MemberID, DuesYear, "
                                         "AmountCents, PaidOn, Method) values (:Param1, 2025, "
                                         "2550, :Param2, 'cash')"));
        payment.bindInteger(QStringLiteral("Param1"), int(member.lastInsertId()));
        payment.bindDateTime(QStringLiteral("Param2"), QDateTime(QDate(2025, 3, 4), QTime()));
        payment.execute();
        Statement entry(dm.FDConnection,
                        QStringLiteral("Insert into History (ChangedAt, ChangedBy, TableName, "
                                       "RecordID, Action) values (:Param1, 'officer', "
                                       "'KivMaster', 1, 'add')"));
        entry.bindDateTime(QStringLiteral("Param1"), QDateTime(QDate(2025, 3, 4), QTime()));
        entry.execute();
    });
    for (const QString& table : ServerSchema::registerTables()) {
        Statement read(dm.FDConnection, QStringLiteral("select count(*) as n from %1").arg(table));
        read.open();
    }
}
} // namespace

void AdminServerTest::officerWithTheReadmeRightsOpensReadsAndSaves()
{
    if (!TestRegister::onServer())
        QSKIP("an officer's role is the server's");
    TestRegister reg;
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    grantTheReadmeRights(reg);
    openReadAndSave(asOfficer(reg));
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from duespayments")).toInt(), 1);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from kivmaster")).toInt(), 2);
}

void AdminServerTest::upgradeGivesTheNewObjectsTheOfficersRights_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("grants");
    const QString sixTables = QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON members, "
                                             "nonmembers, noshow, deletions, kivmaster, documents "
                                             "TO %1");
    const QString history = QStringLiteral("GRANT SELECT, INSERT ON history TO %1");
    QTest::newRow("from version 1") << 1 << QStringList{sixTables, history};
    QTest::newRow("from version 3")
        << 3
        << QStringList{sixTables, history,
                       QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON duespayments, "
                                      "duesrates, duesfreestatuses TO %1"),
                       QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE kivaro_changes TO %1")};
    QTest::newRow("from version 4")
        << 4
        << QStringList{sixTables, history,
                       QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON duespayments, "
                                      "duesrates, duesfreestatuses TO %1"),
                       QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE kivaro_changes TO %1"),
                       QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON claims, "
                                      "claimmembers, claimdocuments, claimpayees, claimpayments, "
                                      "claimrules, lettertemplates TO %1")};
}

// An officer given rights table by table before the upgrade keeps them on what the upgrade adds.
void AdminServerTest::upgradeGivesTheNewObjectsTheOfficersRights()
{
    QFETCH(int, version);
    QFETCH(QStringList, grants);
    if (!TestRegister::onServer())
        QSKIP("an officer's role is the server's");
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    reg.makeOlderVersion(version);
    const QString schema = reg.scalar(QStringLiteral("select current_schema()")).toString();
    reg.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, Officer));
    for (const QString& grant : std::as_const(grants))
        reg.exec(grant.arg(Officer));
    const AdminRun run = runAdminWith({QStringLiteral("upgrade")});
    QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    QCOMPARE(reg.schemaVersion(), Schema::CurrentVersion);
    openReadAndSave(asOfficer(reg));
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from duespayments")).toInt(), 1);
    std::vector<Schema::Table> added = Schema::claimTables();
    added.insert(added.end(), Schema::assessmentTables().begin(), Schema::assessmentTables().end());
    for (const Schema::Table& table : added)
        QVERIFY2(reg.scalar(QStringLiteral("select has_table_privilege('%1', '%2', 'INSERT')")
                                .arg(Officer, table.name.toLower()))
                     .toBool(),
                 qPrintable(table.name));
    QVERIFY(!reg.scalar(QStringLiteral("select has_table_privilege('%1', 'history', 'DELETE')")
                            .arg(Officer))
                 .toBool());
}

QTEST_GUILESS_MAIN(AdminServerTest)
#include "tst_admin_server.moc"
