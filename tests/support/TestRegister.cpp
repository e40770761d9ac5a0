/*
 * Builds a throw-away register for each test and gives the test raw SQL access to it on a
 * connection named after a per-process counter. The register is either a SQLite file in a
 * temporary folder or its own schema on a PostgreSQL server, chosen through environment variables.
 * The constructor makes the folders, the database and the tables, and the destructor drops the
 * schema and removes the connection. exec, scalar, rows and insert all go through run, which
 * adapts the SQL to the driver and stops the whole test on any failure. The settings helpers write
 * or delete the user settings only after checking that they are the test's own. makeOlderVersion
 * strips objects so the register looks like an older schema.
 */
#include "TestRegister.h"

#include "DateValue.h"
#include "History.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "uLib.h"

#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
// The SQL is adapted to the connection's driver before it runs. Any prepare or exec failure ends
// the process through qFatal, so a fixture never goes on with a broken query. The query comes back
// positioned before its first row.
QSqlQuery run(const QString& connection, const QString& sql, const QVariantMap& values)
{
    const QSqlDatabase db = QSqlDatabase::database(connection);
    const QString adapted = SqlDialect::adapt(sql, db.driverName());
    QSqlQuery query(db);
    // PostgreSQL prepares no table changes: a text without values runs as it stands.
    if (values.isEmpty()) {
        if (!query.exec(adapted))
            qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return query;
    }
    if (!query.prepare(adapted))
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}
} // namespace

namespace {
// The schema of the test server's database that holds one test register; a schema is made and
// dropped far faster than a database.
QString serverSchemaName(int counter)
{
    // The process id keeps parallel test processes apart, and the counter keeps registers within
    // one process apart; pid 4321 with counter 2 gives kt_4321_2.
    return QStringLiteral("kt_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
}

QSqlDatabase openServer(const QString& connectionName, const QString& address)
{
    const RegisterLocation location(address);
    // A non-empty problem means the address could not be used, and the test stops before any
    // connection is tried.
    if (!location.problem().isEmpty())
        qFatal("fixture: %s: %s", qPrintable(address), qPrintable(location.problem()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    location.applyTo(db);
    if (!db.open())
        qFatal("fixture: cannot reach the test server %s: %s", qPrintable(address),
               qPrintable(db.lastError().text()));
    return db;
}
} // namespace

bool TestRegister::onServer()
{
    // Only the exact value "server" selects the server. An unset or other value means a file
    // register.
    return qEnvironmentVariable("KIVARO_TEST_REGISTER_KIND") == QLatin1String("server");
}

QString TestRegister::serverAddress()
{
    const QString address = qEnvironmentVariable("KIVARO_TEST_PG_URI");
    if (address.isEmpty()) {
        // The whole process ends here with SkippedForNoServer instead of failing a single test.
        std::fputs("SKIP: no test server (scripts/test.sh starts one)\n", stdout);
        std::exit(SkippedForNoServer);
    }
    return address;
}

TestRegister::TestRegister()
{
    // The static counter is shared by every register in the process. It is incremented before use,
    // so the first register gets 1; the same number names both the connection and the schema.
    static int counter = 0;
    m_connectionName = QStringLiteral("test-register-%1").arg(++counter);
    QDir(root()).mkpath(QStringLiteral("Database"));
    QDir(root()).mkpath(QStringLiteral("Documents"));
    if (onServer()) {
        m_schema = serverSchemaName(counter);
        const QString base = serverAddress();
        {
            // A separate admin connection creates the schema. The inner block destroys the handle
            // before removeDatabase, because Qt warns when a connection is removed while a handle
            // to it still exists.
            QSqlDatabase admin = openServer(m_connectionName + QStringLiteral("-admin"), base);
            QSqlQuery(admin).exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
            admin.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName + QStringLiteral("-admin"));
        // The search_path option makes every statement on the register's connection land in the
        // new schema. The option is joined with '&' when the address already has a query part,
        // otherwise with '?'; for example ".../db" becomes
        // ".../db?options=-csearch_path%3Dkt_4321_1", where %3D is an encoded '='.
        m_address = base + (base.contains(u'?') ? u'&' : u'?') +
                    QStringLiteral("options=-csearch_path%3D") + m_schema;
        QSqlDatabase db = openServer(m_connectionName, m_address);
        Schema::create(db);
        return;
    }
    // The file register lives under root()/Database, which was created above.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    if (!db.open())
        qFatal("fixture: cannot create %s", qPrintable(databasePath()));
    Schema::create(db);
}

TestRegister::~TestRegister()
{
    {
        // Passing false looks the connection up without opening it. The schema is dropped only for
        // a server register whose connection is still open, and the block ends the handle before
        // the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (!m_schema.isEmpty() && db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TestRegister::databasePath() const
{
    if (!m_address.isEmpty())
        return m_address;
    return QDir(root()).filePath(QStringLiteral("Database/Kivaro.sqlite"));
}

QString TestRegister::documentsPath() const
{
    return QDir(root()).filePath(QStringLiteral("Documents"));
}

QString TestRegister::settingsFile()
{
    // The settings object uses the same scope and names as writeSettings and is built only to ask
    // for its file name.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"))
        .fileName();
}

bool TestRegister::settingsAreTheTestsOwn()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Both conditions must hold. An unset XDG_CONFIG_HOME gives an empty string, which fails the
    // first test and so refuses.
    return config.contains(QStringLiteral("/test-home/")) &&
           settingsFile().startsWith(config + QLatin1Char('/'));
}

namespace {
void refuseRealSettings()
{
    if (!TestRegister::settingsAreTheTestsOwn())
        qFatal("refusing to touch %s: run the tests through ctest",
               qPrintable(TestRegister::settingsFile()));
}

// Each test starts as a user who never chose anything.
void forgetChoices()
{
    QFile::remove(userChoicesFile(TDM::KeyPath));
}
} // namespace

void TestRegister::writeSettings() const
{
    // The refusal check comes before anything is deleted or written.
    refuseRealSettings();
    forgetChoices();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"));
    // Clearing first drops keys left by an earlier test. sync then puts the four values on disk
    // before a data module reads them.
    settings.clear();
    settings.setValue(QStringLiteral("DataPath"), QDir::toNativeSeparators(databasePath()));
    settings.setValue(QStringLiteral("Reports"), QDir(root()).filePath(QStringLiteral("Reports")));
    settings.setValue(QStringLiteral("Backups"), QDir(root()).filePath(QStringLiteral("Backups")));
    settings.setValue(QStringLiteral("Documents"), QDir::toNativeSeparators(documentsPath()));
    settings.sync();
}

void TestRegister::removeSettings()
{
    refuseRealSettings();
    forgetChoices();
    QFile::remove(settingsFile());
}

void TestRegister::exec(const QString& sql, const QVariantMap& values) const
{
    run(m_connectionName, sql, values);
}

QVariant TestRegister::scalar(const QString& sql, const QVariantMap& values) const
{
    QSqlQuery query = run(m_connectionName, sql, values);
    // Only the first column of the first row is returned, normalised through
    // DateValue::storedFormOf. No row gives an invalid QVariant.
    return query.next() ? DateValue::storedFormOf(query.value(0)) : QVariant();
}

QList<QVariantMap> TestRegister::rows(const QString& sql) const
{
    QSqlQuery query = run(m_connectionName, sql, {});
    QList<QVariantMap> result;
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(onServer() ? SqlDialect::columnSpelling(record.fieldName(i), sql)
                                  : record.fieldName(i),
                       DateValue::storedFormOf(query.value(i)));
        result << row;
    }
    return result;
}

namespace {
QString keyColumnOf(const QString& table)
{
    // History is matched case-insensitively and keyed by HistoryID. Any other table uses the first
    // Identifier column in its schema description, and a table without one stops the test.
    if (table.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("HistoryID");
    for (const Schema::Column& column : Schema::table(table).columns)
        if (column.kind == Schema::Kind::Identifier)
            return column.name;
    qFatal("fixture: the table %s has no key", qPrintable(table));
}
} // namespace

int TestRegister::insert(const QString& table, const QVariantMap& columns) const
{
    QStringList names;
    QStringList markers;
    const QString driver = QSqlDatabase::database(m_connectionName).driverName();
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        // Names and markers are filled in the same pass over the map's key order, so each quoted
        // column lines up with its ":key" marker.
        names << SqlDialect::identifier(it.key(), driver);
        markers << QLatin1Char(':') + it.key();
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(SqlDialect::identifier(table, driver), names.join(QLatin1Char(',')),
                           markers.join(QLatin1Char(',')));
    // A server's lastval() is whichever sequence moved last, the register's change counter too.
    if (onServer())
        sql += QStringLiteral(" RETURNING ") + keyColumnOf(table).toLower();
    QSqlQuery query = run(m_connectionName, sql, columns);
    // On the server the RETURNING row holds the new key. On a file, with no result row, the
    // driver's last insert id is used.
    if (query.isSelect() && query.next())
        return query.value(0).toInt();
    return query.lastInsertId().toInt();
}

int TestRegister::addMember(const QString& last, const QString& first,
                            const QVariantMap& more) const
{
    QVariantMap columns = more;
    // These two inserts override any LastName or Firstname passed in more.
    columns.insert(QStringLiteral("LastName"), last);
    columns.insert(QStringLiteral("Firstname"), first);
    return insert(QStringLiteral("KivMaster"), columns);
}

TDM::SettingReader TestRegister::settingsReader() const
{
    return settingsNaming(databasePath(), documentsPath());
}

TDM::SettingReader TestRegister::settingsNaming(const QString& dataPath, const QString& documents)
{
    // The lambda keeps its own copies of both paths and ignores its first argument. Any name other
    // than the two paths gets "unused".
    return [=](const QString&, const QString& name) {
        if (name == QLatin1String("DataPath"))
            return dataPath;
        if (name == QLatin1String("Documents"))
            return documents;
        return QStringLiteral("unused");
    };
}

QString TestRegister::missingTableText(const QString& table)
{
    // The two backends word the error differently, and the server reports the table name in lower
    // case.
    return onServer() ? QStringLiteral("relation \"%1\" does not exist").arg(table.toLower())
                      : QStringLiteral("no such table: %1").arg(table);
}

QString TestRegister::expectedWriter()
{
    // On the server the writer is the user named in the test address; on a file it is
    // History::currentUser().
    return onServer() ? RegisterLocation(serverAddress()).userName() : History::currentUser();
}

int TestRegister::schemaVersion() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName);
    return Schema::versionOf(db);
}

void TestRegister::setSchemaVersion(int version) const
{
    if (onServer())
        exec(QStringLiteral("COMMENT ON TABLE kivmaster IS 'Kivaro register, schema version %1'")
                 .arg(version));
    else
        exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void TestRegister::makeOlderVersion(int version) const
{
    // The steps are cumulative: each older target also runs every step above it. For version 2 the
    // assessment tables go, then the claim tables (with the server function), then on the server
    // the sequence; the dues tables and History stay.
    if (version < 5)
        for (const Schema::Table& table : Schema::assessmentTables())
            exec(QStringLiteral("DROP TABLE %1").arg(table.name));
    if (version < 4) {
        for (const Schema::Table& table : Schema::claimTables())
            exec(QStringLiteral("DROP TABLE %1").arg(table.name));
        if (onServer())
            exec(QStringLiteral("DROP FUNCTION kivaro_claim_is_kept()"));
    }
    // On a server version 3 added the change counter, which the announcing trigger moves.
    if (version < 3 && onServer()) {
        exec(QStringLiteral("DROP SEQUENCE kivaro_changes"));
        // The announcing function is redefined to only send a notification with the
        // schema-qualified table name.
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION kivaro_announce() RETURNS trigger LANGUAGE plpgsql AS "
            "$$BEGIN PERFORM pg_notify('kivaro_register', TG_TABLE_SCHEMA || '.' || "
            "TG_TABLE_NAME); RETURN NULL; END$$"));
    }
    if (version < 2)
        for (const Schema::Table& table : Schema::duesTables())
            exec(QStringLiteral("DROP TABLE %1").arg(table.name));
    if (version < 1) {
        // Only version 0 loses History and the DocumentsOfMember index.
        exec(QStringLiteral("DROP TABLE History"));
        exec(QStringLiteral("DROP INDEX DocumentsOfMember"));
    }
    // The version is written last, so it matches the objects that remain.
    setSchemaVersion(version);
}
