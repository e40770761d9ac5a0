/*
 * Prepares one INSERT with its names quoted for the connection's driver, then runs it once per row
 * with the values bound by position; either step throws DatabaseError with the driver's message.
 */
#include "RowInserter.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "SqlDialect.h"

#include <QSqlError>

RowInserter::RowInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_query(db)
{
    QStringList names;
    for (const QString& column : columns)
        names << SqlDialect::identifier(column, db.driverName());
    // One ? per column; insert binds values in the same order as the columns.
    const QStringList markers(columns.size(), QStringLiteral("?"));
    if (!m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(SqlDialect::identifier(table, db.driverName()),
                                  names.join(QLatin1Char(',')), markers.join(QLatin1Char(',')))))
        throw DatabaseError(Connection::messageOf(m_query.lastError()));
}

void RowInserter::insert(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw DatabaseError(Connection::messageOf(m_query.lastError()));
}
