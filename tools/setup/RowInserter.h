#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// A table or column name of the register as SQL spells it, whatever its case or reserved word.
QString quotedIdentifier(const QString& name);

// One prepared INSERT, run once per row with bound values in the order of its columns: no value
// ever becomes part of the SQL text.
class RowInserter
{
public:
    RowInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    // Throws DatabaseError with the database's own message.
    void insert(const QVariantList& values);

private:
    QSqlQuery m_query;
};
