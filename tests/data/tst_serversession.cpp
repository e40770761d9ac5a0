/*
 * Checks that a connection to a PostgreSQL-hosted register reads only the register's own schema.
 * The table-driven test parses addresses through RegisterLocation alone: some `options` values
 * yield a schema, and others are refused with the offending setting named in problem(). The live
 * tests need KIVARO_TEST_PG_URI and skip without it. They set up a throwaway database or a
 * TestRegister through plain QSqlDatabase handles, then open the program's Connection and check
 * what it reads, refuses or prepares again. The last test checks on Linux that asking for a typed
 * password clears the process's dumpable flag.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "Statement.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

// A connection to a server register reaches the register's own tables and nothing else, whatever
// the address, the role's defaults or other schemas say.
namespace {
// The server address from the environment; an empty value makes every server-backed test skip.
QString testServer()
{
    return qEnvironmentVariable("KIVARO_TEST_PG_URI");
}

// The test server's address with another database, and the query items given.
QString addressOf(const QString& database, const QString& more = {})
{
    QUrl uri(testServer());
    // Only the path changes, so user, host, port and any query items of the server address are
    // kept.
    uri.setPath(u'/' + database);
    QString address = uri.toString(QUrl::FullyEncoded);
    return more.isEmpty() ? address : address + u'&' + more;
}

// Any open failure aborts the whole run through qFatal instead of failing one test, since nothing
// after it could work. Callers drop the handle before calling removeDatabase with the same name.
QSqlDatabase adminConnection(const QString& name, const QString& address)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    RegisterLocation(address).applyTo(db);
    if (!db.open())
        qFatal("fixture: %s", qPrintable(db.lastError().text()));
    return db;
}

// A failing fixture statement is fatal and prints both the SQL and the server's error text.
void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

// Reads through the program's Statement rather than QSqlQuery, so the search path in effect is the
// one Connection set up. Returns an empty string when KivMaster has no rows; with no order by, the
// callers keep exactly one row visible.
QString firstMemberIn(Connection& connection)
{
    Statement members(connection, QStringLiteral("select LastName from KivMaster"));
    members.open();
    return members.eof() ? QString() : members.field(QStringLiteral("LastName")).asString();
}
} // namespace

class ServerSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsThatChangeStatementsAreRefused_data();
    void optionsThatChangeStatementsAreRefused();
    void schemaNamedAfterTheUserIsNeverRead();
    void schemaOthersMayCreateInIsRefused();
    void keptStatementIsPreparedAgainAfterTheTableChanged();
    void typedPasswordKeepsCoreDumpsOff();
};

void ServerSessionTest::optionsThatChangeStatementsAreRefused_data()
{
    // options becomes the URL query; schema is the expected schema() when accepted; named is text
    // that problem() must contain when refused.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("schema"); // empty: refused
    QTest::addColumn<QString>("named");
    QTest::newRow("no options") << ""
                                << "public"
                                << "";
    // %3D is '=', so this reads -csearch_path=Fire_Office, and the expected schema is folded to
    // lower case like an unquoted identifier.
    QTest::newRow("the register's schema") << "options=-csearch_path%3DFire_Office"
                                           << "fire_office"
                                           << "";
    QTest::newRow("schema, spaced") << "options=-c%20search_path%3Doffice"
                                    << "office"
                                    << "";
    QTest::newRow("harmless setting") << "options=-c%20application_name%3Dclerk"
                                      << "public"
                                      << "";
    // A path that begins with the user's own schema is refused even though public follows it.
    QTest::newRow("user's schema first") << "options=-csearch_path%3D%22%24user%22,public"
                                         << ""
                                         << "search_path";
    QTest::newRow("two schemas") << "options=-csearch_path%3Devil,office"
                                 << ""
                                 << "search_path";
    QTest::newRow("triggers off") << "options=-c%20session_replication_role%3Dreplica"
                                  << ""
                                  << "session_replication_role";
    QTest::newRow("read-only default") << "options=--default_transaction_read_only%3Don"
                                       << ""
                                       << "default_transaction_read_only";
    QTest::newRow("time zone") << "options=-cTimeZone%3DEurope/Paris"
                               << ""
                               << "timezone";
    QTest::newRow("date style") << "options=-c%20DateStyle%3DSQL,DMY"
                                << ""
                                << "datestyle";
    // Any switch other than -c is refused, and the problem quotes the switch itself.
    QTest::newRow("another switch") << "options=-e"
                                    << ""
                                    << "\"-e\"";
}

void ServerSessionTest::optionsThatChangeStatementsAreRefused()
{
    QFETCH(QString, options);
    QFETCH(QString, schema);
    QFETCH(QString, named);
    // The host is never contacted; only parsing of the address is under test.
    const RegisterLocation location(
        QStringLiteral("postgresql://clerk@db.example.org/kivaro") +
        (options.isEmpty() ? QString() : QStringLiteral("?") + options));
    if (schema.isEmpty()) {
        QVERIFY2(location.problem().contains(named), qPrintable(location.problem()));
    } else {
        QVERIFY2(location.problem().isEmpty(), qPrintable(location.problem()));
        QCOMPARE(location.schema(), schema);
    }
}

// A role that may make a schema named after the connecting user must not get its own tables read
// and written in place of the register's.
void ServerSessionTest::schemaNamedAfterTheUserIsNeverRead()
{
    if (testServer().isEmpty())
        QSKIP("no test server (scripts/test.sh starts one)");
    // The process id keeps concurrent runs apart, and the drop below clears what an interrupted
    // earlier run left behind.
    const QString database =
        QStringLiteral("kivaro_userschema_%1").arg(QCoreApplication::applicationPid());
    const QString user = QUrl(testServer()).userName();
    {
        QSqlDatabase admin = adminConnection(QStringLiteral("admin"), testServer());
        run(admin, QStringLiteral("drop database if exists %1").arg(database));
        run(admin, QStringLiteral("create database %1").arg(database));
        admin.close();
    }
    // Called after the scope closes because Qt wants no live handle left for a connection name it
    // removes.
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    {
        QSqlDatabase db = adminConnection(QStringLiteral("maker"), addressOf(database));
        // Builds the real tables in public with the row 'Register', then a full copy in a schema
        // named after the user with 'Decoy'. A connection left on the server's usual "$user",
        // public path would read Decoy.
        run(db, QStringLiteral("set search_path = public"));
        Schema::create(db);
        run(db, QStringLiteral("insert into kivmaster (lastname) values ('Register')"));
        run(db, QStringLiteral("create schema %1").arg(user));
        run(db, QStringLiteral("set search_path = %1").arg(user));
        Schema::create(db);
        run(db, QStringLiteral("insert into kivmaster (lastname) values ('Decoy')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    QString read;
    QString schema;
    {
        Connection connection;
        connection.setDatabase(addressOf(database));
        // A DatabaseError message goes into read, so the comparison below shows it and the cleanup
        // still runs.
        try {
            connection.connect();
            read = firstMemberIn(connection);
            schema = connection.serverSchema();
        } catch (const DatabaseError& e) {
            read = e.message();
        }
    }
    {
        // Runs after the Connection scope has closed, because PostgreSQL refuses to drop a
        // database that still has sessions.
        QSqlDatabase admin = adminConnection(QStringLiteral("admin"), testServer());
        run(admin, QStringLiteral("drop database %1").arg(database));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    // The checks come after the cleanup so that a failure never leaves the database behind.
    QCOMPARE(read, QStringLiteral("Register"));
    QCOMPARE(schema, QStringLiteral("public"));
}

// Whoever may create a function in the register's schema could have it run in place of the
// catalog's by every statement of the program.
void ServerSessionTest::schemaOthersMayCreateInIsRefused()
{
    if (testServer().isEmpty())
        QSKIP("no test server (scripts/test.sh starts one)");
    // Set before reg is constructed, so the register built below is of the server kind.
    qputenv("KIVARO_TEST_REGISTER_KIND", "server");
    TestRegister reg;
    // The register's schema as its own session names it; the grant and the expected message both
    // use it.
    const QString schema = reg.scalar(QStringLiteral("select current_schema()")).toString();
    // Opens a fresh Connection each time and returns its refusal message, or an empty string when
    // it opens.
    const auto opening = [&] {
        Connection connection;
        connection.setDatabase(reg.databasePath());
        try {
            connection.connect();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    // Granting create to public must make the opening fail. Revoking it afterwards, with opening
    // then succeeding, shows that the grant alone caused the refusal.
    reg.exec(QStringLiteral("grant create on schema %1 to public").arg(schema));
    const QString refused = opening();
    QVERIFY2(refused.contains(QStringLiteral("roles other than its owner may create objects in "
                                             "the schema \"%1\"")
                                  .arg(schema)),
             qPrintable(refused));
    reg.exec(QStringLiteral("revoke create on schema %1 from public").arg(schema));
    QCOMPARE(opening(), QString());
}

// A restore makes the register's tables anew; a statement the program kept prepared from before
// is prepared again rather than refused.
void ServerSessionTest::keptStatementIsPreparedAgainAfterTheTableChanged()
{
    if (testServer().isEmpty())
        QSKIP("no test server (scripts/test.sh starts one)");
    qputenv("KIVARO_TEST_REGISTER_KIND", "server");
    TestRegister reg;
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    Connection connection;
    connection.setDatabase(reg.databasePath());
    connection.connect();
    // Reading twice before the change means the read after it follows an earlier use of the same
    // SQL on this connection.
    QCOMPARE(firstMemberIn(connection), QStringLiteral("Smith"));
    QCOMPARE(firstMemberIn(connection), QStringLiteral("Smith"));
    // Changing a column's type changes the row type. PostgreSQL then rejects a plan prepared
    // earlier for that table, and the test expects the read to succeed instead.
    reg.exec(QStringLiteral("alter table kivmaster alter column lastname type varchar(25)"));
    QString read;
    try {
        read = firstMemberIn(connection);
    } catch (const DatabaseError& e) {
        read = e.message();
    }
    QCOMPARE(read, QStringLiteral("Smith"));
}

void ServerSessionTest::typedPasswordKeepsCoreDumpsOff()
{
#ifndef Q_OS_LINUX
    QSKIP("the process's dumpable flag is Linux's");
#else
    const QString role = qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD_ROLE");
    if (testServer().isEmpty() || role.isEmpty())
        QSKIP("no test server with a password role (scripts/test.sh starts one)");
    // The flag starts at 1, so a 0 afterwards can only come from connecting.
    QCOMPARE(prctl(PR_GET_DUMPABLE), 1);
    QUrl uri(testServer());
    uri.setUserName(role);
    // The prompt ignores its argument and answers with the password from the environment.
    Connection::setPasswordPrompt(
        [](const QString&) { return qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD"); });
    {
        Connection connection;
        connection.setDatabase(uri.toString(QUrl::FullyEncoded));
        try {
            // Connecting is expected to fail after the password step, so the error is swallowed.
            connection.connect();
        } catch (const DatabaseError&) {
            // The role's database holds no register; the password was asked for all the same.
        }
    }
    // The prompt is set through a static call, so it is cleared before anything else runs.
    Connection::setPasswordPrompt({});
    QCOMPARE(prctl(PR_GET_DUMPABLE), 0);
#endif
}

QTEST_GUILESS_MAIN(ServerSessionTest)
#include "tst_serversession.moc"
