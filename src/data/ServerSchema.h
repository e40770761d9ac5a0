#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The register on a PostgreSQL server: the same tables and rules as the file, in the server's own
// terms (identity keys, named length checks, a case-insensitive collation for texts, real dates),
// with the change history kept append-only by triggers and every write announced on a channel.
namespace ServerSchema {

// The notification channel every write of a register table is announced on, with "schema.table"
// as its payload: a channel is heard across a database, which may hold several registers.
inline const QString Channel = QStringLiteral("kivaro_register");

// Every statement that makes the register in an empty database, at the current version; the
// caller holds the transaction.
QStringList createStatements();
// The statements that take away what createStatements() made, in an order that needs no cascade:
// should anything of anyone else's depend on the register, the server refuses and nothing goes.
QStringList dropStatements();
// The tables a register holds on the server, as the server names them.
QStringList registerTables();
bool holdsNothing(QSqlDatabase& db);
// The version kept on the member table; -1 when it carries none.
int versionOf(QSqlDatabase& db);
// As Schema::deviationsOf: everything in the database's schema that Kivaro did not make.
QStringList deviationsOf(QSqlDatabase& db);

} // namespace ServerSchema
