#pragma once

#include <QString>
#include <QStringList>

// The program's statement texts are written in the Access dialect. This is the one place where
// they are fitted to the backend in use.
namespace SqlDialect {
// Named markers (":Param1" ...) of a text, in order of first appearance, outside quoted literals.
QStringList parameterNames(const QString& sql);
// On SQLite: LEFT is a keyword there, so the function call left( is quoted; and an UPDATE may not
// qualify its columns with its table, so "Update T set T.Col = ..." loses the "T." qualifiers.
// On PostgreSQL: the same unqualifying, Year(x) becomes the extraction of x's year, each sort key
// puts no value first as SQLite does, and an insert into a register table returns the key it was
// given.
QString adapt(const QString& sql, const QString& driverName);
// A table or column name as the backend spells it: PostgreSQL keeps the register's names in lower
// case (quoted, as "check" is a reserved word), SQLite takes them bracketed as Access does.
QString identifier(const QString& name, const QString& driverName);
// A column a server returned in lower case, spelled as the register's tables the statement names
// spell it, else as the statement itself does (an alias), else as returned.
QString columnSpelling(const QString& returned, const QString& sql);
// The table an "Insert into T ..." writes; empty for any other statement.
QString insertedTable(const QString& sql);
} // namespace SqlDialect
