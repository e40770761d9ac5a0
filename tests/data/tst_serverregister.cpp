/*
 * Tests how the DataPath setting names a PostgreSQL register and how a refused opening is
 * reported. RegisterLocationTest works on address strings alone: which paths count as a server,
 * how a URI splits into user, host, port, database and connect options, which malformed or
 * password-carrying addresses are refused, how libpq's failure text is reworded, and the lowest
 * server version accepted. ServerRegisterTest runs only with --server and needs the server named
 * by KIVARO_TEST_PG_URI. It opens a TDM on crafted addresses through openingFailure and checks the
 * message, and it builds registers in per-process schemas through an admin QSqlDatabase, alters
 * them, and expects both Schema::deviationsOf and the TDM to refuse them. main picks which class
 * runs.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

// The DataPath setting may name a PostgreSQL server; every refusal to open one says what is wrong
// and never repeats a password.
namespace {
// A marker password put into addresses. Every password test checks that no problem text, display
// name or message contains it.
const QString secret = QStringLiteral("Sekr3t");
// The start of every message for a refused opening; the server tests check it with startsWith.
const QString openPrefix = QStringLiteral("Cannot open the register database \"");

// A register of this program's in a fresh schema of that name, which stays the connection's own.
bool makeRegisterIn(QSqlDatabase& admin, const QString& schema)
{
    // Any schema of that name left by an earlier run is dropped first, so the register starts
    // clean. Then the schema is created and made the search path, so that Schema::create's
    // unqualified objects land in it. The name is spliced in unquoted, so it must be a plain
    // identifier such as pw_ or altered_ followed by the process id.
    QSqlQuery(admin).exec("drop schema if exists " + schema + " cascade");
    if (!QSqlQuery(admin).exec("create schema " + schema) ||
        !QSqlQuery(admin).exec("set search_path = " + schema))
        return false;
    Schema::create(admin);
    return true;
}

QString openingFailure(const QString& dataPath)
{
    // Returns the DatabaseError message, or an empty string if the TDM opened. When OnCreate
    // throws yet the TDM still reports open, the message gets a prefix, so the callers'
    // startsWith(openPrefix) checks fail.
    TDM dm;
    try {
        dm.OnCreate(TestRegister::settingsNaming(dataPath));
    } catch (const DatabaseError& e) {
        if (dm.isOpen())
            return QStringLiteral("refused, yet open: ") + e.message();
        return e.message();
    }
    return {};
}
} // namespace

// Needs no server: every check here is made on a RegisterLocation built from a string.
class RegisterLocationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindFollowsTheScheme_data();
    void kindFollowsTheScheme();
    void addressIsTakenApart_data();
    void addressIsTakenApart();
    void badAddressIsNamed_data();
    void badAddressIsNamed();
    void passwordIsRefusedAndNeverRepeated_data();
    void passwordIsRefusedAndNeverRepeated();
    void connectFailureIsSaid_data();
    void connectFailureIsSaid();
    void serverVersion_data();
    void serverVersion();
};

void RegisterLocationTest::kindFollowsTheScheme_data()
{
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << "/home/kivaro/register.db" << false;
    QTest::newRow("windows file") << "C:\\Kivaro\\register.db" << false;
    QTest::newRow("file named like a scheme") << "postgresql.db" << false;
    QTest::newRow("postgresql") << "postgresql://u@h/db" << true;
    QTest::newRow("postgres") << "postgres://h" << true;
    QTest::newRow("other scheme") << "mysql://u@h/db" << false;
}

void RegisterLocationTest::kindFollowsTheScheme()
{
    QFETCH(QString, dataPath);
    QFETCH(bool, server);
    QCOMPARE(RegisterLocation::isServerAddress(dataPath), server);
    const RegisterLocation location(dataPath);
    QCOMPARE(location.isServer(), server);
    // An address with no password is displayed exactly as given.
    QCOMPARE(location.displayName(), dataPath);
}

void RegisterLocationTest::addressIsTakenApart_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");
    // Connect options always end with a ten-second connect_timeout unless the address sets its
    // own, as the own timeout row shows with 3.
    const QString timeout = QStringLiteral("connect_timeout='10'");
    // A port of -1 means that none was given. Percent-escapes are decoded in the user, host and
    // database, an IPv6 host loses its brackets, and a host or port in the query overrides the one
    // in the authority, as the query wins row shows with port 2 over 1.
    QTest::newRow("full") << "postgresql://clerk@db.example.org:5433/kivaro"
                          << "clerk"
                          << "db.example.org" << 5433 << "kivaro" << timeout;
    QTest::newRow("host only") << "postgres://db.example.org"
                               << ""
                               << "db.example.org" << -1 << "" << timeout;
    QTest::newRow("socket folder in the query")
        << "postgresql://kivaro_test@/kivaro_test?host=/run/pg%20x&port=5432"
        << "kivaro_test"
        << "/run/pg x" << 5432 << "kivaro_test" << timeout;
    QTest::newRow("socket folder escaped in the host")
        << "postgresql://%2Fvar%2Frun%2Fpostgresql/kivaro"
        << ""
        << "/var/run/postgresql" << -1 << "kivaro" << timeout;
    QTest::newRow("ipv6") << "postgresql://[::1]:6000/kivaro"
                          << ""
                          << "::1" << 6000 << "kivaro" << timeout;
    QTest::newRow("escaped names") << "postgresql://J%C3%B8rn@h/F%C3%A6lles"
                                   << "Jørn"
                                   << "h" << -1 << "Fælles" << timeout;
    QTest::newRow("query wins") << "postgresql://a@h:1/x?user=b&dbname=y&port=2&host=k"
                                << "b"
                                << "k" << 2 << "y" << timeout;
    // Parameters that are not taken apart pass into the options, each value in single quotes with
    // a quote escaped by a backslash, joined by semicolons in front of the timeout.
    QTest::newRow("other parameters pass on")
        << "postgresql://u@h/db?sslmode=verify-full&application_name=O'Kivaro"
        << "u"
        << "h" << -1 << "db"
        << "sslmode='verify-full';application_name='O\\'Kivaro';" + timeout;
    QTest::newRow("own timeout") << "postgresql://h/db?connect_timeout=3"
                                 << ""
                                 << "h" << -1 << "db"
                                 << "connect_timeout='3'";
}

void RegisterLocationTest::addressIsTakenApart()
{
    QFETCH(QString, address);
    const RegisterLocation location(address);
    // Every address here must be accepted; problem() is printed if one is not.
    QVERIFY2(location.problem().isEmpty(), qPrintable(location.problem()));
    QTEST(location.userName(), "user");
    QTEST(location.hostName(), "host");
    QTEST(location.port(), "port");
    QTEST(location.databaseName(), "database");
    QTEST(location.connectOptions(), "options");
    QCOMPARE(location.displayName(), address);
}

void RegisterLocationTest::badAddressIsNamed_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problem");
    // Problem texts are checked with contains, so each row gives only the telling fragment. A port
    // must be a number from 1 to 65535, whether it is given in the authority or in the query.
    QTest::newRow("port not a number") << "postgresql://u@h:54x2/db"
                                       << "the port \"54x2\" is not a number from 1 to 65535";
    QTest::newRow("port too big") << "postgresql://h:70000/db"
                                  << "the port \"70000\" is not a number from 1 to 65535";
    QTest::newRow("port in the query") << "postgresql://h/db?port=-1"
                                       << "the port \"-1\" is not a number from 1 to 65535";
    QTest::newRow("empty port") << "postgresql://h/db?port="
                                << "the port \"\" is not a number from 1 to 65535";
    QTest::newRow("parameter without value") << "postgresql://h/db?sslmode"
                                             << "the parameter \"sslmode\" has no value";
    QTest::newRow("broken escape") << "postgresql://h/db%4"
                                   << "the database name holds a broken %-escape";
    QTest::newRow("open ipv6") << "postgresql://[::1/db"
                               << "lacks its closing \"]\"";
    QTest::newRow("text after ipv6") << "postgresql://[::1]x/db"
                                     << "unexpected text after the IPv6 host";
    // Query keys that are not connection parameters are refused, as is an address naming more than
    // one host.
    QTest::newRow("not a parameter") << "postgresql://h/db?Drop Table=1"
                                     << "\"Drop Table\" is not a connection parameter";
    QTest::newRow("several hosts") << "postgresql://a:1,b:2/db"
                                   << "the address names several servers";
    QTest::newRow("several hosts in the query") << "postgresql:///db?host=a,b"
                                                << "the address names several servers";
    // A semicolon inside a value is refused, since a semicolon is what separates the connect
    // options built in addressIsTakenApart.
    QTest::newRow("semicolon in a value") << "postgresql://h/db?options=-c%20a%3Db;x"
                                          << "holds a \";\"";
}

void RegisterLocationTest::badAddressIsNamed()
{
    QFETCH(QString, address);
    QFETCH(QString, problem);
    const RegisterLocation location(address);
    QVERIFY2(location.problem().contains(problem), qPrintable(location.problem()));
}

void RegisterLocationTest::passwordIsRefusedAndNeverRepeated_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("display");
    // The password appears in the user part, escaped behind an @, in the query, and under a key
    // spelled with a percent-escape. The display drops the password together with its colon or its
    // query item and keeps everything else. The last row shows that this holds even for an address
    // that is refused for a bad port.
    QTest::newRow("in the user part") << "postgresql://clerk:" + secret + "@h:5432/kivaro"
                                      << "postgresql://clerk@h:5432/kivaro";
    QTest::newRow("escaped, with an @") << "postgresql://clerk:" + secret + "%40x@h/kivaro"
                                        << "postgresql://clerk@h/kivaro";
    QTest::newRow("in the query") << "postgresql://h/kivaro?sslmode=require&password=" + secret
                                  << "postgresql://h/kivaro?sslmode=require";
    QTest::newRow("escaped key in the query")
        << "postgresql://h/kivaro?pass%77ord=" + secret + "&user=u"
        << "postgresql://h/kivaro?user=u";
    QTest::newRow("and malformed") << "postgres://clerk:" + secret + "@h:x/kivaro"
                                   << "postgres://clerk@h:x/kivaro";
}

void RegisterLocationTest::passwordIsRefusedAndNeverRepeated()
{
    QFETCH(QString, address);
    QFETCH(QString, display);
    const RegisterLocation location(address);
    QVERIFY2(location.problem().contains("carries a password"), qPrintable(location.problem()));
    QVERIFY(!location.problem().contains(secret));
    QCOMPARE(location.displayName(), display);
    // A connection failure built from this location must not repeat the password either.
    QVERIFY(!location.connectFailure(QStringLiteral("timeout expired")).contains(secret));
}

void RegisterLocationTest::connectFailureIsSaid_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("libpqText");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown host")
        << "postgresql://clerk@nohost.invalid/kivaro"
        << "could not translate host name \"nohost.invalid\" to address: Name or service not "
           "known\n"
        << "the server host \"nohost.invalid\" is unknown";
    QTest::newRow("no server at the socket")
        << "postgresql:///kivaro?host=/tmp/none"
        << "connection to server on socket \"/tmp/none/.s.PGSQL.5432\" failed: No such file or "
           "directory\n\tIs the server running locally and accepting connections on that "
           "socket?\n"
        << "no PostgreSQL server is running at the socket folder \"/tmp/none\"";
    QTest::newRow("nothing listening")
        << "postgresql://db.example.org/kivaro"
        << "connection to server at \"db.example.org\" (192.0.2.1), port 5432 failed: "
           "Connection refused\n"
        << "no PostgreSQL server answers at \"db.example.org\"";
    QTest::newRow("password wanted")
        << "postgresql://clerk@db.example.org/kivaro"
        << "connection to server at \"db.example.org\" (192.0.2.1), port 5432 failed: "
           "fe_sendauth: no password supplied\n"
        << "the server asks for a password and none was found; put it in ~/.pgpass";
    QTest::newRow("password refused")
        << "postgresql://clerk@db.example.org/kivaro"
        << "connection to server at \"db.example.org\" (192.0.2.1), port 5432 failed: FATAL:  "
           "password authentication failed for user \"clerk\"\n"
        << "the server refused the password of user \"clerk\"";
    QTest::newRow("not let in")
        << "postgresql://clerk@db.example.org/kivaro"
        << "connection to server at \"db.example.org\" (192.0.2.1), port 5432 failed: FATAL:  "
           "no pg_hba.conf entry for host \"192.0.2.7\", user \"clerk\", database \"kivaro\"\n"
        << "the server does not let user \"clerk\" into database \"kivaro\"";
    QTest::newRow("no such database")
        << "postgresql://clerk@db.example.org/kivaro"
        << "connection to server at \"db.example.org\" (192.0.2.1), port 5432 failed: FATAL:  "
           "database \"kivaro\" does not exist\n"
        << "the database \"kivaro\" does not exist on the server";
    // Text with no known meaning is passed on whitespace-simplified, so its lead is the simplified
    // text itself.
    QTest::newRow("unknown text passes on") << "postgresql://h/kivaro"
                                            << "something\n\tnew"
                                            << "something new";
}

void RegisterLocationTest::connectFailureIsSaid()
{
    QFETCH(QString, address);
    QFETCH(QString, libpqText);
    QFETCH(QString, said);
    const QString message = RegisterLocation(address).connectFailure(libpqText);
    QVERIFY2(message.startsWith(said), qPrintable(message));
    // Besides the reworded lead, the message must carry libpq's own text with its line breaks and
    // tabs collapsed.
    QVERIFY2(message.contains(libpqText.simplified()), qPrintable(message));
}

void RegisterLocationTest::serverVersion_data()
{
    // The number is in PostgreSQL's server_version_num form. From version 10 on it is
    // major×10000+minor, so 170002 is 17.2; before that it is major×10000+minor×100+patch, so
    // 90624 is 9.6.24. Versions from 15 on give no problem.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("problem");
    QTest::newRow("15") << 150000 << "";
    QTest::newRow("17.2") << 170002 << "";
    QTest::newRow("14.10") << 140010
                           << "the server runs PostgreSQL 14.10; Kivaro needs PostgreSQL 15 or "
                              "newer";
    QTest::newRow("9.6.24") << 90624
                            << "the server runs PostgreSQL 9.6.24; Kivaro needs PostgreSQL 15 "
                               "or newer";
}

void RegisterLocationTest::serverVersion()
{
    QFETCH(int, number);
    QTEST(RegisterLocation::serverVersionProblem(number), "problem");
}

// Against the throwaway cluster the test script starts.
class ServerRegisterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The whole class is skipped unless the variable is set. The address must parse strictly and
    // carry a host query item, because addressWith takes its socket folder and port from that
    // query.
    void initTestCase();
    void refusalsSayWhatIsWrong_data();
    void refusalsSayWhatIsWrong();
    void databaseWithForeignTablesIsRefused();
    void passwordIsAskedAndNeverKept_data();
    void passwordIsAskedAndNeverKept();
    void alteredDefinitionsAreRefused_data();
    void alteredDefinitionsAreRefused();

private:
    QString addressWith(const QString& userPart, const QString& database,
                        const QString& socketFolder = {}) const;
    // The address exactly as the environment gives it, used where the test server's own register
    // address is wanted.
    QString m_address;
    // The same address parsed, from which the user, the database path and the query items are
    // read.
    QUrl m_uri;
};

void ServerRegisterTest::initTestCase()
{
    if (!qEnvironmentVariableIsSet("KIVARO_TEST_PG_URI"))
        QSKIP("KIVARO_TEST_PG_URI is not set: run scripts/test.sh, which starts a throwaway "
              "PostgreSQL cluster, or start one with `scripts/pg-cluster.sh start BUILD`, export "
              "KIVARO_TEST_PG_URI from BUILD/pg-cluster.env, run ctest, then "
              "`scripts/pg-cluster.sh stop BUILD`");
    m_address = qEnvironmentVariable("KIVARO_TEST_PG_URI");
    m_uri = QUrl(m_address, QUrl::StrictMode);
    QVERIFY2(m_uri.isValid(), qPrintable(m_uri.errorString()));
    QVERIFY(QUrlQuery(m_uri).hasQueryItem("host"));
}

QString ServerRegisterTest::addressWith(const QString& userPart, const QString& database,
                                        const QString& socketFolder) const
{
    const QUrlQuery query(m_uri);
    const QString folder =
        socketFolder.isEmpty() ? query.queryItemValue("host", QUrl::FullyDecoded) : socketFolder;
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
        .arg(userPart, database, folder, query.queryItemValue("port"));
}

void ServerRegisterTest::refusalsSayWhatIsWrong_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("said");
    const QString user = m_uri.userName();
    // The URL path begins with a slash, so mid(1) leaves the database name.
    const QString database = m_uri.path().mid(1);
    // Each row changes one thing in the working address: a parameter without a value, a password,
    // the socket folder, the database or the user.
    QTest::newRow("malformed") << addressWith(user, database) + "&sslmode"
                               << "the parameter \"sslmode\" has no value";
    QTest::newRow("password in the address")
        << addressWith(user + ":" + secret, database) << "carries a password";
    QTest::newRow("password in the query")
        << addressWith(user, database) + "&password=" + secret << "carries a password";
    QTest::newRow("no server at the socket folder")
        << addressWith(user, database, "/nonexistent/kivaro-pg")
        << "no PostgreSQL server is running at the socket folder \"/nonexistent/kivaro-pg\"";
    QTest::newRow("no such database")
        << addressWith(user, "kivaro_nowhere")
        << "the database \"kivaro_nowhere\" does not exist on the server";
    QTest::newRow("user not let in")
        << addressWith("kivaro_stranger", database)
        << "the server does not let user \"kivaro_stranger\" into database";
    // The working address itself names a database with no register in it, so the message is
    // expected to quote the command that makes one for this same address.
    QTest::newRow("empty database")
        << m_address
        << "the database holds no Kivaro register; make one with: kivaro-admin init --server " +
               m_address;
}

void ServerRegisterTest::refusalsSayWhatIsWrong()
{
    QFETCH(QString, address);
    QFETCH(QString, said);
    const QString message = openingFailure(address);
    // A refusal must start with the common prefix, hold the row's fragment and never hold the
    // marker password.
    QVERIFY2(message.startsWith(openPrefix), qPrintable(message));
    QVERIFY2(message.contains(said), qPrintable(message));
    QVERIFY2(!message.contains(secret), qPrintable(message));
}

void ServerRegisterTest::databaseWithForeignTablesIsRefused()
{
    // A separate database holding only a kivmaster table, to be refused because the rest of the
    // register is missing.
    const QString name = QStringLiteral("kivaro_tables");
    const QString created = addressWith(m_uri.userName(), name);
    {
        // The admin connection is built from the pieces that RegisterLocation takes from the test
        // server's address.
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin");
        const RegisterLocation location(m_address);
        admin.setUserName(location.userName());
        admin.setHostName(location.hostName());
        admin.setPort(location.port());
        admin.setDatabaseName(location.databaseName());
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        QSqlQuery query(admin);
        QVERIFY(query.exec("drop database if exists " + name));
        QVERIFY2(query.exec("create database " + name), qPrintable(query.lastError().text()));
        {
            // The inner scope destroys this QSqlDatabase handle before removeDatabase, because Qt
            // warns and keeps the connection in use while a handle to it still exists.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "tables");
            db.setUserName(location.userName());
            db.setHostName(location.hostName());
            db.setPort(location.port());
            db.setDatabaseName(name);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery make(db);
            QVERIFY2(make.exec("create table kivmaster (id integer)"),
                     qPrintable(make.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase("tables");

        // openingFailure's TDM is destroyed when it returns, so no session is left on the database
        // when it is dropped. PostgreSQL refuses to drop a database that still has connections.
        const QString message = openingFailure(created);
        // The database is dropped before any assertion, so a failed check does not leave it behind
        // for the next run.
        QVERIFY(query.exec("drop database " + name));
        admin.close();
        QVERIFY2(message.startsWith(openPrefix), qPrintable(message));
        QVERIFY2(message.contains("is not as Kivaro made it and was not opened"),
                 qPrintable(message));
        QVERIFY2(message.contains("table members is missing"), qPrintable(message));
    }
    QSqlDatabase::removeDatabase("admin");
}

void ServerRegisterTest::passwordIsAskedAndNeverKept_data()
{
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    // The right password comes only from the environment. The wrong row uses the marker, a
    // cancelled box returns an empty string, and the last row sets no prompt at all.
    const QString right = qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD");
    QTest::newRow("right password") << true << right << QString();
    QTest::newRow("wrong password")
        << true << secret << "the server refused the password of user \"kivaro_password_test\"";
    QTest::newRow("box cancelled")
        << true << QString() << "the server asks for a password and none was found";
    QTest::newRow("no box") << false << QString()
                            << "the server asks for a password and none was found";
}

// The tests' password role gets in only with its password, which no libpq file here gives.
void ServerRegisterTest::passwordIsAskedAndNeverKept()
{
    // Each data row builds its register in a schema named after the process id, so concurrent runs
    // do not meet.
    QFETCH(bool, prompt);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    // With no password role on the server there is nothing to ask for, so the test is skipped.
    if (qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD").isEmpty())
        QSKIP("the test server has no password role (scripts/pg-cluster.sh makes one)");
    const QString schema = QStringLiteral("pw_%1").arg(QCoreApplication::applicationPid());
    {
        // The admin connection lives in its own scope so that its handle is gone before
        // removeDatabase.
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "password-admin");
        RegisterLocation(m_address).applyTo(admin);
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        QVERIFY(makeRegisterIn(admin, schema));
        admin.close();
    }
    QSqlDatabase::removeDatabase("password-admin");
    // The password role opens the same database, and the options parameter sets its search_path to
    // the new schema, so the register is found there.
    const QString address =
        addressWith(qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD_ROLE"), m_uri.path().mid(1)) +
        "&options=-csearch_path%3D" + schema;
    QStringList asked;
    // The prompt is installed only for rows that have a box. It records each address it is asked
    // for and returns the row's typed text.
    if (prompt)
        Connection::setPasswordPrompt([&](const QString& name) {
            asked << name;
            return typed;
        });
    QString message;
    bool open = false;
    bool passwordKept = true;
    {
        TDM dm;
        try {
            dm.OnCreate(TestRegister::settingsNaming(address));
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        open = dm.isOpen();
        // The password must not stay on the connection's QSqlDatabase, whether the opening
        // succeeded or was refused. Both values are read while the TDM is still alive.
        passwordKept = !dm.FDConnection.database().password().isEmpty();
    }
    // The prompt captures locals by reference, so it is removed before any assertion can return.
    Connection::setPasswordPrompt({});
    // The box must be asked for exactly once, with the address as given, and never when no prompt
    // is set.
    QCOMPARE(asked, prompt ? QStringList{address} : QStringList());
    // Only the right password opens the register, and every other row must leave it closed.
    QCOMPARE(open, said.isEmpty());
    QVERIFY(!passwordKept);
    QVERIFY2(said.isEmpty() ? message.isEmpty() : message.contains(said), qPrintable(message));
    // The typed text must never come back in the message.
    QVERIFY2(typed.isEmpty() || !message.contains(typed), qPrintable(message));
}

// Objects of Kivaro's own, changed under the same name: each is named, and the program does not
// open the register.
void ServerRegisterTest::alteredDefinitionsAreRefused_data()
{
    QTest::addColumn<QStringList>("craft");
    QTest::addColumn<QString>("named"); // empty: the register as Kivaro makes it
    // The unaltered register is the baseline: no deviations and no refusal, so the check does not
    // flag a register just as made.
    QTest::newRow("as Kivaro makes it") << QStringList{} << QString();
    QTest::newRow("announcing function wiping the members")
        << QStringList{"CREATE OR REPLACE FUNCTION kivaro_announce() RETURNS trigger LANGUAGE "
                       "plpgsql AS $$BEGIN DELETE FROM kivmaster; RETURN NULL; END$$"}
        << "function kivaro_announce has another body";
    QTest::newRow("history guard letting everything through")
        << QStringList{"CREATE OR REPLACE FUNCTION kivaro_history_is_kept() RETURNS trigger "
                       "LANGUAGE plpgsql AS $$BEGIN RETURN OLD; END$$"}
        << "function kivaro_history_is_kept has another body";
    QTest::newRow("function made security definer")
        << QStringList{"ALTER FUNCTION kivaro_announce() SECURITY DEFINER"}
        << "function kivaro_announce has another security";
    QTest::newRow("function given a search path")
        << QStringList{"ALTER FUNCTION kivaro_history_is_kept() SET search_path = pg_temp"}
        << "function kivaro_history_is_kept has another configuration";
    QTest::newRow("trigger made anew guarding updates only")
        << QStringList{"DROP TRIGGER history_is_never_changed ON history",
                       "CREATE TRIGGER history_is_never_changed BEFORE UPDATE ON history FOR EACH "
                       "ROW EXECUTE FUNCTION kivaro_history_is_kept()"}
        << "trigger \"history_is_never_changed\" on history differs";
    QTest::newRow("trigger disabled")
        << QStringList{"ALTER TABLE history DISABLE TRIGGER history_is_never_changed"}
        << "trigger \"history_is_never_changed\" on history is disabled";
    QTest::newRow("row security without a policy")
        << QStringList{"ALTER TABLE members ENABLE ROW LEVEL SECURITY"}
        << "row security on members";
    QTest::newRow("row security forced")
        << QStringList{"ALTER TABLE members FORCE ROW LEVEL SECURITY"}
        << "forced row security on members";
    QTest::newRow("check made anew with another limit")
        << QStringList{"ALTER TABLE kivmaster DROP CONSTRAINT \"LastName longer than 25 "
                       "characters\"",
                       "ALTER TABLE kivmaster ADD CONSTRAINT \"LastName longer than 25 "
                       "characters\" CHECK (char_length(lastname) <= 2500)"}
        << "table KivMaster with types, keys or checks that differ from Kivaro's: check "
           "constraint \"LastName longer than 25 characters\" differs";
    QTest::newRow("column default changed")
        << QStringList{"ALTER TABLE kivmaster ALTER COLUMN status SET DEFAULT 'Deceased'"}
        << "table KivMaster with types, keys or checks that differ from Kivaro's: column Status "
           "has another default";
    QTest::newRow("owner without its own right to remove")
        << QStringList{"REVOKE DELETE ON kivmaster FROM CURRENT_USER"}
        << "the owner of kivmaster without all of its rights on it";
    QTest::newRow("history unlogged")
        << QStringList{"ALTER TABLE history SET UNLOGGED"} << "table History is unlogged";
    // A function with the same name and argument types as a catalog function, made in the
    // register's schema, must be named as a deviation.
    QTest::newRow("function shadowing the catalog's")
        << QStringList{"CREATE FUNCTION char_length(text) RETURNS integer LANGUAGE sql AS "
                       "'select 0'"}
        << "function \"char_length(text)\"";
}

void ServerRegisterTest::alteredDefinitionsAreRefused()
{
    QFETCH(QStringList, craft);
    QFETCH(QString, named);
    // A per-process schema that is created, altered, opened and then dropped within this one data
    // row.
    const QString schema = QStringLiteral("altered_%1").arg(QCoreApplication::applicationPid());
    QStringList deviations;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "altered");
        RegisterLocation(m_address).applyTo(admin);
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        QVERIFY(makeRegisterIn(admin, schema));
        // Each crafting statement must succeed, or the row would check a register that was never
        // altered.
        for (const QString& statement : craft) {
            QSqlQuery query(admin);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        // makeRegisterIn left the admin connection's search_path on the schema, so the deviations
        // are read from the altered register.
        deviations = Schema::deviationsOf(admin);
        admin.close();
    }
    QSqlDatabase::removeDatabase("altered");
    // The TDM opens the same schema through the options parameter, after the admin connection has
    // been removed.
    const QString message = openingFailure(m_address + "&options=-csearch_path%3D" + schema);
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "altered");
        RegisterLocation(m_address).applyTo(admin);
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        // The schema is dropped on a fresh admin connection before any assertion, so a failed
        // check leaves nothing behind.
        QVERIFY(QSqlQuery(admin).exec("drop schema " + schema + " cascade"));
        admin.close();
    }
    QSqlDatabase::removeDatabase("altered");
    // The baseline row expects both an empty deviation list and an opening with no message.
    if (named.isEmpty()) {
        QCOMPARE(deviations, QStringList());
        QCOMPARE(message, QString());
        return;
    }
    // The deviation list must hold the row's exact text, while the opening message is checked only
    // for the general refusal.
    QVERIFY2(deviations.contains(named), qPrintable(deviations.join(QStringLiteral("; "))));
    QVERIFY2(message.contains(QStringLiteral("is not as Kivaro made it and was not opened")),
             qPrintable(message));
}

// The checks of the address run everywhere; those against a server are one ctest of their own,
// reported as skipped where no test server runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // removeAll returns how many --server arguments it took out. Taking the flag out keeps
    // QTest::qExec from refusing an option it does not know.
    if (arguments.removeAll(QStringLiteral("--server")) > 0) {
        ServerRegisterTest test;
        return QTest::qExec(&test, arguments);
    }
    RegisterLocationTest test;
    return QTest::qExec(&test, arguments);
}

#include "tst_serverregister.moc"
