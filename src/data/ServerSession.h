#pragma once

class QSqlDatabase;
class RegisterLocation;

// What every connection to a register on a server sets up before its first statement.
namespace ServerSession {

// Makes the newly opened connection reach exactly the register's schema (then pg_catalog and the
// session's own temporary schema, never a schema named after the user), with the settings the
// program's statements are written for, whatever the address, PGOPTIONS or the role's and the
// database's defaults said. Throws DatabaseError saying why the connection cannot serve: a server
// too old, no such schema, or a setting the program cannot override (triggers switched off).
void settle(QSqlDatabase& db, const RegisterLocation& location);

} // namespace ServerSession
