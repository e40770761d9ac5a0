/*
 * Checks that the PostgreSQL server named by an environment variable can be reached through Qt's
 * QPSQL driver, runs major version 15 or later, and can create, fill, read and drop a table.
 * initTestCase parses the URI and opens one named connection, kept in m_db for all tests. cleanup
 * drops the probe table after each test so a failure part-way leaves nothing behind, and
 * cleanupTestCase closes and removes the connection. Without the variable the whole case is
 * skipped.
 */
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

// The throwaway PostgreSQL cluster that scripts/test.sh starts is reachable and usable through
// Qt's QPSQL driver: the ground every test against a server register stands on.
namespace {
const char* const uriVariable = "KIVARO_TEST_PG_URI";
const QString connectionName = QStringLiteral("pgserver");

// libpq's URI form; a Unix socket folder comes as the `host` query item, as libpq takes it.
QSqlDatabase databaseAt(const QUrl& uri)
{
    // The path after its leading slash names the database. The host comes from the URI's authority
    // or, when that is empty, from the host query item.
    const QUrlQuery query(uri);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setUserName(uri.userName());
    db.setDatabaseName(uri.path().mid(1));
    db.setHostName(uri.host().isEmpty() ? query.queryItemValue("host", QUrl::FullyDecoded)
                                        : uri.host());
    // QUrl::port returns its argument when the authority names no port, so the port query item is
    // the fallback, and -1 means the driver's default.
    const int port =
        uri.port(query.hasQueryItem("port") ? query.queryItemValue("port").toInt() : -1);
    if (port != -1)
        db.setPort(port);
    return db;
}
} // namespace

class TestPgServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void serverIsFifteenOrNewer();
    void tableIsCreatedAndDropped();

private:
    // This is a handle on the named connection, and it must be emptied before removeDatabase.
    QSqlDatabase m_db;
};

void TestPgServer::initTestCase()
{
    if (!qEnvironmentVariableIsSet(uriVariable))
        QSKIP("KIVARO_TEST_PG_URI is not set: run scripts/test.sh, which starts a throwaway "
              "PostgreSQL cluster, or start one with `scripts/pg-cluster.sh start BUILD`, export "
              "KIVARO_TEST_PG_URI from BUILD/pg-cluster.env, run ctest, then "
              "`scripts/pg-cluster.sh stop BUILD`");
    QVERIFY2(QSqlDatabase::isDriverAvailable("QPSQL"),
             "Qt's QPSQL driver is missing (Debian package libqt6sql6-psql)");
    // StrictMode rejects a malformed URI instead of repairing it, so the check below can report
    // the parse error.
    const QUrl uri(qEnvironmentVariable(uriVariable), QUrl::StrictMode);
    QVERIFY2(uri.isValid() && uri.scheme() == "postgresql", qPrintable(uri.errorString()));
    m_db = databaseAt(uri);
    QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
}

void TestPgServer::cleanup()
{
    QSqlQuery drop(m_db);
    // With if exists, the drop is harmless after tests that never created the table or dropped it
    // themselves.
    QVERIFY2(drop.exec("drop table if exists kivaro_probe"), qPrintable(drop.lastError().text()));
}

void TestPgServer::cleanupTestCase()
{
    m_db.close();
    // The handle is released before removeDatabase, so Qt does not find the connection still in
    // use.
    m_db = {};
    QSqlDatabase::removeDatabase(connectionName);
}

void TestPgServer::serverIsFifteenOrNewer()
{
    QSqlQuery query(m_db);
    QVERIFY2(query.exec("select version()") && query.next(), qPrintable(query.lastError().text()));
    const QString version = query.value(0).toString();
    const QRegularExpressionMatch major =
        QRegularExpression(QStringLiteral("^PostgreSQL (\\d+)")).match(version);
    QVERIFY2(major.hasMatch(), qPrintable(version));
    QVERIFY2(major.captured(1).toInt() >= 15, qPrintable(version));
}

void TestPgServer::tableIsCreatedAndDropped()
{
    QSqlQuery query(m_db);
    QVERIFY2(query.exec("create table kivaro_probe (id integer generated always as identity "
                        "primary key, name text not null)"),
             qPrintable(query.lastError().text()));
    QVERIFY(query.prepare("insert into kivaro_probe (name) values (:name)"));
    // The value is bound rather than spliced in, so the apostrophe and the non-ASCII letter test
    // quoting and encoding on the way in and out.
    query.bindValue(":name", QStringLiteral("Æsa O'Brien"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    // An identity column in a fresh table starts at 1, so the single row has id 1.
    QVERIFY2(query.exec("select name from kivaro_probe where id = 1") && query.next(),
             qPrintable(query.lastError().text()));
    QCOMPARE(query.value(0).toString(), QStringLiteral("Æsa O'Brien"));

    QVERIFY2(query.exec("drop table kivaro_probe"), qPrintable(query.lastError().text()));
    // to_regclass gives null for a name that no longer resolves, which shows the drop took effect.
    QVERIFY(query.exec("select to_regclass('kivaro_probe') is null") && query.next());
    QVERIFY(query.value(0).toBool());
}

QTEST_GUILESS_MAIN(TestPgServer)
#include "tst_pgserver.moc"
