#pragma once

#include "DataCursor.h"
#include "Schema.h"

#include <optional>
#include <vector>

class Statement;

// Lets the report engine read a statement's rows, each value in the form its column's kind
// prints in: dates as dates (none for no date), yes/no columns as Booleans.
class StatementCursor : public report::DataCursor
{
public:
    enum class Run
    {
        IfClosed, // an open statement is read as it stands, from its first row
        Always // every opening runs the statement again, so that the register prints as it is now
    };

    StatementCursor(Statement& statement, const QString& tableName, Run run);

    void open() override;
    void first() override { m_row = 0; }
    void next() override;
    bool eof() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;

private:
    Statement& m_statement;
    const Schema::Table& m_table;
    Run m_run;
    QStringList m_columns;
    std::vector<std::optional<Schema::Kind>> m_kinds;
    int m_row = 0;
};
