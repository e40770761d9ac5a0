/*
 * Checks that a table the program relies on has every column Schema lists for it. It does so by
 * selecting those columns under a condition that matches no row; success sets the active flag that
 * TDM looks at.
 */
#include "TableObject.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

TableObject::TableObject(Connection& connection, QString tableName)
    : m_connection(connection), m_tableName(std::move(tableName))
{
}

void TableObject::open()
{
    if (!m_connection.isConnected())
        throw DatabaseError(QStringLiteral("The database is not connected"));
    const QString driver = m_connection.database().driverName();
    QStringList columns;
    // Each name is quoted for the driver, and lower-cased on PostgreSQL.
    for (const QString& name : Schema::table(m_tableName).columnNames())
        columns << SqlDialect::identifier(name, driver);
    // Naming every column makes a missing table or column an error that names it.
    QSqlQuery query(m_connection.database());
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                        .arg(columns.join(QStringLiteral(", ")),
                             SqlDialect::identifier(m_tableName, driver))))
        throw DatabaseError(QStringLiteral("Table %1: %2")
                                .arg(m_tableName, Connection::messageOf(query.lastError())),
                            Connection::causeOf(query.lastError()));
    // A failure throws before this line, so the table stays inactive and a later open tries again.
    m_active = true;
}
