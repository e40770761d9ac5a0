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
QString adapt(const QString& sql, const QString& driverName);
} // namespace SqlDialect
