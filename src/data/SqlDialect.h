#pragma once

#include <QString>
#include <QStringList>

// The program's statement texts are written in the Access dialect. This is the one place where
// they are fitted to the backend in use.
namespace SqlDialect {
// Named markers (":Param1" ...) of a text, in order of first appearance, outside quoted literals.
QStringList parameterNames(const QString& sql);
// SQLite reads LEFT as a keyword, so the function call left( must be quoted there.
QString adapt(const QString& sql, const QString& driverName);
} // namespace SqlDialect
