#pragma once

#include "DataCursor.h"
#include "RowReader.h"
#include "Schema.h"

#include <optional>
#include <vector>

class Statement;

// Lets the report engine read a statement's rows, each value in the form its column's kind
// prints in: dates as dates (none for no date), yes/no columns as Booleans. A statement that is
// run for the print is read a row at a time and its rows are kept nowhere; one that stands open
// is read from the rows it holds.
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
    void first() override;
    void next() override;
    bool eof() const override;
    void close() override { m_reader.reset(); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;

private:
    void readRow();
    QVariant rawValue(int field) const;

    Statement& m_statement;
    const Schema::Table& m_table;
    Run m_run;
    QStringList m_columns;
    std::vector<std::optional<Schema::Kind>> m_kinds;
    int m_row = 0;
    bool m_reading = false; // the statement is run for the print and read row by row
    std::optional<RowReader> m_reader;
    // The row read last: past the last row the values stay those of the last row.
    QVariantList m_current;
    bool m_readerDone = false;
};
