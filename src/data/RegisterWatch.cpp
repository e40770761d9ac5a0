#include "RegisterWatch.h"

#include "Connection.h"
#include "ServerSchema.h"

#include <QSqlQuery>
#include <utility>

namespace {
constexpr int lookIntervalMs = 1000;
// A burst is told once it has been quiet this long, or at the latest after the longest wait.
constexpr int quietMs = 250;
constexpr int longestWaitMs = 1500;

// Counts the subscriptions made on one driver: every window's watch shares the driver's one
// subscription, and a new count tells each of them that the connection was made anew.
const char* const SubscriptionCount = "kivaroRegisterSubscription";
} // namespace

RegisterWatch::RegisterWatch(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &RegisterWatch::tell);
    connect(&m_looks, &QTimer::timeout, this, &RegisterWatch::look);
    m_looks.start(lookIntervalMs);
    look();
}

bool RegisterWatch::touches(const QStringList& tables, const QString& table)
{
    return tables.isEmpty() || tables.contains(table, Qt::CaseInsensitive);
}

void RegisterWatch::look()
{
    if (!m_connection.isConnected())
        return;
    if (m_connection.isServer())
        lookAtServer();
    else if (m_connection.database().driverName() == QLatin1String("QSQLITE"))
        lookAtFile();
}

// The data version changes when another connection commits, never for this connection's own
// writes. A look that cannot be made (a writer holding the lock) is simply made again next time.
void RegisterWatch::lookAtFile()
{
    qint64 version = -1;
    {
        QSqlQuery query(m_connection.database());
        if (query.exec(QStringLiteral("PRAGMA data_version")) && query.next())
            version = query.value(0).toLongLong();
        query.finish();
    }
    Connection::endWait();
    if (version < 0)
        return;
    if (m_dataVersion >= 0 && version != m_dataVersion)
        note({});
    m_dataVersion = version;
}

// A connection made anew has lost its subscription: it is made again, and what changed while
// the connection was away is not known, so everything is told.
void RegisterWatch::lookAtServer()
{
    QSqlDriver* driver = m_connection.database().driver();
    if (driver != m_driver) {
        if (m_driver)
            disconnect(m_driver, nullptr, this, nullptr);
        m_driver = driver;
        m_subscription = 0;
        connect(driver, &QSqlDriver::notification, this, &RegisterWatch::announced);
    }
    if (!driver->subscribedToNotifications().contains(ServerSchema::Channel)) {
        if (!driver->subscribeToNotification(ServerSchema::Channel))
            return;
        driver->setProperty(SubscriptionCount, driver->property(SubscriptionCount).toInt() + 1);
    }
    const int subscription = driver->property(SubscriptionCount).toInt();
    if (m_subscription != 0 && subscription != m_subscription)
        note({});
    m_subscription = subscription;
}

void RegisterWatch::announced(const QString& name, QSqlDriver::NotificationSource source,
                              const QVariant& payload)
{
    if (name != ServerSchema::Channel || source == QSqlDriver::SelfSource)
        return;
    const QString schema = payload.toString().section(u'.', 0, 0);
    if (schema == m_connection.serverSchema())
        note({payload.toString().section(u'.', 1)});
}

void RegisterWatch::note(const QStringList& tables)
{
    const bool everyTable = (m_noted && m_tables.isEmpty()) || tables.isEmpty();
    if (everyTable)
        m_tables.clear();
    else
        for (const QString& table : tables)
            if (!m_tables.contains(table, Qt::CaseInsensitive))
                m_tables << table;
    if (!m_noted)
        m_firstNoted.start();
    m_noted = true;
    m_quiet.start(qMax(0, qMin<int>(quietMs, longestWaitMs - int(m_firstNoted.elapsed()))));
}

void RegisterWatch::tell()
{
    if (!m_noted)
        return;
    const QStringList tables = std::exchange(m_tables, {});
    m_noted = false;
    Q_EMIT changed(tables);
}

void RegisterWatch::later(const QStringList& tables)
{
    note(tables);
    m_quiet.start(lookIntervalMs);
}

void RegisterWatch::readFailed(const QStringList& tables)
{
    if (!m_connection.isServer())
        later(tables);
}
