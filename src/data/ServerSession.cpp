#include "ServerSession.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "RegisterLocation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ServerSession {

namespace {
QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantMap& values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Connection::errorOf(query.lastError());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec() || !query.next())
        throw Connection::errorOf(query.lastError());
    return query;
}
} // namespace

void settle(QSqlDatabase& db, const RegisterLocation& location)
{
    const QString tooOld = RegisterLocation::serverVersionProblem(
        run(db, QStringLiteral("select current_setting('server_version_num')")).value(0).toInt());
    if (!tooOld.isEmpty())
        throw DatabaseError(tooOld);
    // Set for the session, so that a transaction rolled back later does not undo them.
    run(db,
        QStringLiteral("select set_config('search_path', quote_ident(:schema) || ', pg_catalog, "
                       "pg_temp', false), set_config('DateStyle', 'ISO, MDY', false), "
                       "set_config('IntervalStyle', 'postgres', false), set_config('TimeZone', "
                       "'UTC', false), set_config('default_transaction_read_only', 'off', false)"),
        {{QStringLiteral("schema"), location.schema()}});
    const QSqlQuery settled =
        run(db, QStringLiteral("select coalesce(current_schema(), ''), "
                               "current_setting('session_replication_role')"));
    if (settled.value(0).toString() != location.schema())
        throw DatabaseError(
            QStringLiteral("the database has no schema \"%1\" to hold the register, or this user "
                           "may not use it")
                .arg(location.schema()));
    if (settled.value(1).toString() != QLatin1String("origin"))
        throw DatabaseError(QStringLiteral("the connection runs with session_replication_role "
                                           "= %1, which switches the register's triggers off")
                                .arg(settled.value(1).toString()));
}

} // namespace ServerSession
