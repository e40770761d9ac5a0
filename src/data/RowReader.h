#pragma once

#include "Statement.h"

#include <QSqlQuery>

class Connection;

// A select's rows read one at a time and kept nowhere: for what walks the whole register once,
// such as the member list, a printout or an export. While it reads, the statement it came from
// must stay as it is.
class RowReader
{
public:
    RowReader(Connection& connection, QSqlQuery query);

    // Moves to the next row; false after the last. Throws DatabaseError when a row cannot be read.
    bool next();

    QStringList columnNames() const { return m_columns; }
    // The index of a column, names compared without regard to case; throws when there is none.
    int column(QStringView name) const;
    QVariant value(int column) const { return m_query.value(column); }
    Field field(int column) const { return Field(m_columns.at(column), m_query.value(column)); }

private:
    Connection& m_connection;
    QSqlQuery m_query;
    QStringList m_columns;
};
