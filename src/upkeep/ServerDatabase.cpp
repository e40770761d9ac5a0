/*
 * Opens a PostgreSQL connection under a name unique within the process, and removes that named
 * connection when destroyed. The constructor throws CommandError when the address, the driver, the
 * connection or the session setup fails. shownName and refuseUnlessEmpty query the open connection
 * for messages and for the emptiness check.
 */
#include "ServerDatabase.h"

#include "CommandError.h"
#include "Connection.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "ServerSession.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QString nextConnectionName()
{
    // The counter is atomic, so names stay distinct across threads: kivaro-admin-server-0, then
    // -1, and so on. Qt keeps connections by name, and reusing a name would replace the connection
    // already held under it.
    static QAtomicInt counter;
    return QStringLiteral("kivaro-admin-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString firstValue(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        throw CommandError(Connection::messageOf(query.lastError()));
    return query.value(0).toString();
}
} // namespace

ServerDatabase::ServerDatabase(const QString& address) : m_name(nextConnectionName())
{
    const RegisterLocation location(address);
    m_shown = location.displayName();
    // refuse builds the error without throwing it, so every check reads throw refuse(...) and
    // every message names the shown address.
    const auto refuse = [&](const QString& why) {
        return CommandError(
            QStringLiteral("Cannot open the database \"%1\": %2").arg(m_shown, why));
    };
    if (!location.isServer())
        throw refuse(QStringLiteral("it is no postgresql:// address"));
    if (!location.problem().isEmpty())
        throw refuse(location.problem());
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw refuse(QStringLiteral("this computer lacks Qt's PostgreSQL driver (QPSQL, Debian "
                                    "package libqt6sql6-psql)"));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    location.applyTo(m_db);
    if (!m_db.open())
        throw refuse(location.connectFailure(Connection::messageOf(m_db.lastError())));
    try {
        ServerSession::settle(m_db, location);
    } catch (const DatabaseError& e) {
        // The session's DatabaseError is rewrapped so that the constructor throws only
        // CommandError.
        throw refuse(e.message());
    }
}

ServerDatabase::~ServerDatabase()
{
    m_db.close();
    // m_db is emptied first, as Qt's removeDatabase expects no handle to the connection still to
    // be in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ServerDatabase::shownName()
{
    // coalesce gives empty text when no schema is current.
    return QStringLiteral("%1 (schema %2)")
        .arg(m_shown, firstValue(m_db, QStringLiteral("select coalesce(current_schema(), '')")));
}

void ServerDatabase::refuseUnlessEmpty()
{
    if (!Schema::holdsNothing(m_db))
        throw CommandError(QStringLiteral("The database %1 already holds tables; a register is "
                                          "only ever made where there is none, and nothing was "
                                          "changed")
                               .arg(shownName()));
}
