#include "TestRegister.h"

#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
QSqlQuery run(const QString& connection, const QString& sql, const QVariantMap& values)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    if (!query.prepare(sql))
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}
} // namespace

TestRegister::TestRegister()
{
    static int counter = 0;
    m_connectionName = QStringLiteral("test-register-%1").arg(++counter);
    QDir(root()).mkpath(QStringLiteral("Database"));
    QDir(root()).mkpath(QStringLiteral("Documents"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    if (!db.open())
        qFatal("fixture: cannot create %s", qPrintable(databasePath()));
    Schema::create(db);
}

TestRegister::~TestRegister()
{
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TestRegister::databasePath() const
{
    return QDir(root()).filePath(QStringLiteral("Database/Kivaro.sqlite"));
}

QString TestRegister::documentsPath() const
{
    return QDir(root()).filePath(QStringLiteral("Documents"));
}

QString TestRegister::settingsFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"))
        .fileName();
}

bool TestRegister::settingsAreTheTestsOwn()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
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
} // namespace

void TestRegister::writeSettings() const
{
    refuseRealSettings();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"));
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
    QFile::remove(settingsFile());
}

void TestRegister::exec(const QString& sql, const QVariantMap& values) const
{
    run(m_connectionName, sql, values);
}

QVariant TestRegister::scalar(const QString& sql, const QVariantMap& values) const
{
    QSqlQuery query = run(m_connectionName, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

QList<QVariantMap> TestRegister::rows(const QString& sql) const
{
    QSqlQuery query = run(m_connectionName, sql, {});
    QList<QVariantMap> result;
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        result << row;
    }
    return result;
}

int TestRegister::insert(const QString& table, const QVariantMap& columns) const
{
    QStringList names;
    QStringList markers;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        markers << QLatin1Char(':') + it.key();
    }
    QSqlQuery query =
        run(m_connectionName,
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(table, names.join(QLatin1Char(',')), markers.join(QLatin1Char(','))),
            columns);
    return query.lastInsertId().toInt();
}

int TestRegister::addMember(const QString& last, const QString& first,
                            const QVariantMap& more) const
{
    QVariantMap columns = more;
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
    return [=](const QString&, const QString& name) {
        if (name == QLatin1String("DataPath"))
            return dataPath;
        if (name == QLatin1String("Documents"))
            return documents;
        return QStringLiteral("unused");
    };
}
