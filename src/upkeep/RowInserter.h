#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// One prepared INSERT, its table and column names spelled as the database's backend takes them, run
// once per row with bound values in the order of its columns: no value ever becomes part of the SQL
// text.
class RowInserter
{
public:
    RowInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    // Throws DatabaseError with the database's own message.
    void insert(const QVariantList& values);

private:
    QSqlQuery m_query;
};
