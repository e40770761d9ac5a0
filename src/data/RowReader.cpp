#include "RowReader.h"

#include "Connection.h"
#include "DatabaseError.h"

#include <QSqlError>
#include <QSqlRecord>

RowReader::RowReader(Connection& connection, QSqlQuery query)
    : m_connection(connection), m_query(std::move(query))
{
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        m_columns << record.fieldName(i);
}

bool RowReader::next()
{
    if (m_query.next())
        return true;
    Connection::endWait();
    if (m_query.lastError().isValid())
        throw m_connection.failure(m_query.lastError(), Connection::Access::Read);
    return false;
}

int RowReader::column(QStringView name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (name.compare(m_columns.at(i), Qt::CaseInsensitive) == 0)
            return i;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}
