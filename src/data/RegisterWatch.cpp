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

// Every write of a register table moves the counter before its transaction ends, and holds a
// lock on the table it wrote until then.
const QString ChangeCount =
    QStringLiteral("select case when is_called then last_value else 0 end from %1")
        .arg(ServerSchema::ChangeCounter);
const QString WritesOpen = QStringLiteral(
    "select exists (select from pg_locks l join pg_class c on c.oid = l.relation where "
    "l.locktype = 'relation' and l.database = (select oid from pg_database where datname = "
    "current_database()) and c.relnamespace = current_schema()::regnamespace and c.relkind = "
    "'r' and l.pid <> pg_backend_pid() and l.mode in ('RowExclusiveLock', "
    "'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock'))");

std::optional<QVariant> firstValue(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next())
        return std::nullopt;
    return query.value(0);
}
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
    if (subscription != m_subscription) {
        const std::optional<Changes> changes = readChanges();
        m_changes = changes && changes->settled ? changes->count : -1;
    }
    m_subscription = subscription;
}

// The change counter, and whether no write it may have counted is still open: every change it
// counts is then committed, or never will be. A write still open is announced once it commits,
// and told then, as a count read meanwhile is not taken as settled.
std::optional<RegisterWatch::Changes> RegisterWatch::readChanges()
{
    QSqlDatabase db = m_connection.database();
    const std::optional<QVariant> count = firstValue(db, ChangeCount);
    const std::optional<QVariant> open = count ? firstValue(db, WritesOpen) : std::nullopt;
    Connection::endWait();
    if (!open)
        return std::nullopt;
    return Changes{count->toLongLong(), !open->toBool()};
}

// A counter that cannot be read (by a role without the right to) is taken as moved: the change
// is told as it was before there was a counter.
bool RegisterWatch::changesMoved()
{
    const std::optional<Changes> changes = readChanges();
    if (!changes)
        return true;
    const bool moved = changes->count != m_changes;
    if (changes->settled)
        m_changes = changes->count;
    return moved;
}

void RegisterWatch::announced(const QString& name, QSqlDriver::NotificationSource source,
                              const QVariant& payload)
{
    if (name != ServerSchema::Channel || source == QSqlDriver::SelfSource)
        return;
    const QString schema = payload.toString().section(u'.', 0, 0);
    if (schema == m_connection.serverSchema())
        note({payload.toString().section(u'.', 1)}, Source::Announcement);
}

void RegisterWatch::note(const QStringList& tables, Source source)
{
    m_onlyAnnounced = (!m_noted || m_onlyAnnounced) && source == Source::Announcement;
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
    if (m_onlyAnnounced && !changesMoved())
        return;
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
