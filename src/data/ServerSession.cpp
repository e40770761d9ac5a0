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
// The register's schema comes first in every statement's path, so whoever may create a function
// or operator there could have it run in place of the catalog's by every copy of the program.
void refuseSchemaOthersMayCreateIn(QSqlDatabase& db, const QString& schema)
{
    const QSqlQuery others =
        run(db,
            QStringLiteral("select count(*) from pg_namespace n, aclexplode(n.nspacl) a where "
                           "n.nspname = :schema and a.privilege_type = 'CREATE' and a.grantee <> "
                           "n.nspowner"),
            {{QStringLiteral("schema"), schema}});
    if (others.value(0).toInt() > 0)
        throw DatabaseError(QStringLiteral("roles other than its owner may create objects in the "
                                           "schema \"%1\", which could change what Kivaro's "
                                           "statements do; its owner can take that right back "
                                           "with: REVOKE CREATE ON SCHEMA %1 FROM PUBLIC (and "
                                           "from each other role that has it)")
                                .arg(schema));
}
} // namespace

void settle(QSqlDatabase& db, const RegisterLocation& location)
{
    // Until the path is set, every name is the catalog's own: the role's or the database's
    // default path may hold functions and operators of anyone's.
    run(db, QStringLiteral("select pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', "
                           "false)"));
    const QString tooOld = RegisterLocation::serverVersionProblem(
        run(db, QStringLiteral("select pg_catalog.current_setting('server_version_num')"))
            .value(0)
            .toInt());
    if (!tooOld.isEmpty())
        throw DatabaseError(tooOld);
    refuseSchemaOthersMayCreateIn(db, location.schema());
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
