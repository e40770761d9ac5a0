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
// The sequence every announced write moves (from version 3), so that a listener can tell a real
// change from anyone's NOTIFY on the channel.
inline const QString ChangeCounter = QStringLiteral("kivaro_changes");

// Every statement that makes the register in an empty database, at the current version; the
// caller holds the transaction.
QStringList createStatements();
// The statements that bring a register of the given older version (the first on a server is 1) up
// to the current one, its version comment included; the caller holds the transaction.
QStringList upgradeStatements(int fromVersion);
// The statements that take away what createStatements() made, in an order that needs no cascade:
// should anything of anyone else's depend on the register, the server refuses and nothing goes.
QStringList dropStatements();
// The tables a register of the current version holds on the server, as the server names them.
QStringList registerTables();
bool holdsNothing(QSqlDatabase& db);
// The version kept on the member table; -1 when it carries none.
int versionOf(QSqlDatabase& db);
// As Schema::deviationsOf: everything in the database's schema that is not as Kivaro makes it,
// each object compared whole (a function's body, a trigger's definition and whether it is
// enabled, row security, the owner's own rights, ...) with the same schema made in the session's
// temporary schema and rolled back. A register of an older version is itself a deviation, named
// as one to be upgraded, so that nothing opens it as it is.
QStringList deviationsOf(QSqlDatabase& db);
// The same measured against the schema of the version the register carries: empty for a register
// exactly as that version made it, which an upgrade may then bring up.
QStringList deviationsFromItsVersion(QSqlDatabase& db);

} // namespace ServerSchema
