/*
 * Adapts a Statement's rows to the report engine's cursor. open decides the mode: either the
 * statement is run and read forwards through a RowReader, keeping only the current row, or an open
 * statement's held rows are read by index. On each open, every column's schema kind is looked up
 * once. value uses that kind to turn stored booleans and dates into printable values.
 * DatabaseError from any read leaves as ReportError.
 */
#include "StatementCursor.h"

#include "DatabaseError.h"
#include "DateValue.h"
#include "ReportError.h"
#include "Statement.h"

namespace {
std::optional<Schema::Kind> kindOf(const Schema::Table& table, const QString& column)
{
    for (const Schema::Column& c : table.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.kind;
    return std::nullopt;
}

QVariant printable(const Field& field, std::optional<Schema::Kind> kind)
{
    if (kind == Schema::Kind::Boolean)
        return field.asBoolean();
    if (kind == Schema::Kind::DateTime) {
        const QDateTime moment = field.asDateTime();
        // The register's no-date marker prints as null rather than as a date.
        return DateValue::isNoDate(moment) ? QVariant() : QVariant(moment);
    }
    return field.value();
}
} // namespace

StatementCursor::StatementCursor(Statement& statement, const QString& tableName, Run run)
    : m_statement(statement), m_table(Schema::table(tableName)), m_run(run)
{
}

void StatementCursor::open()
{
    m_reader.reset();
    m_current.clear();
    m_readerDone = false;
    // Always reruns the statement; IfClosed runs it only when it is not already open.
    m_reading = m_run == Run::Always || !m_statement.isOpen();
    try {
        if (m_reading)
            m_reader.emplace(m_statement.read());
    } catch (const DatabaseError& error) {
        throw report::ReportError(error.message());
    }
    // Column names come from whichever source the rows will be read from.
    m_columns = m_reading ? m_reader->columnNames() : m_statement.columnNames();
    m_kinds.clear();
    for (const QString& column : std::as_const(m_columns))
        m_kinds.push_back(kindOf(m_table, column));
    // The kinds must line up index for index with m_columns, since value uses one index for both.
    m_row = 0;
}

void StatementCursor::first()
{
    m_row = 0;
    if (m_reading)
        readRow();
}

void StatementCursor::next()
{
    if (eof())
        return;
    ++m_row;
    if (m_reading)
        readRow();
}

void StatementCursor::readRow()
{
    try {
        // At the end the reader is released, but m_current keeps the last row, so values after the
        // last row stay that row's.
        if (!m_reader->next()) {
            m_readerDone = true;
            m_reader.reset();
            return;
        }
    } catch (const DatabaseError& error) {
        throw report::ReportError(error.message());
    }
    m_current.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_current[i] = m_reader->value(i);
}

bool StatementCursor::eof() const
{
    // In reading mode, the end is known only once a read fails; in held mode, it is a count.
    return m_reading ? m_readerDone : m_row >= m_statement.recordCount();
}

int StatementCursor::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant StatementCursor::rawValue(int field) const
{
    if (m_reading)
        return m_current.at(field);
    // Clamped past the end: with 3 rows and m_row at 3, row 2 is read.
    return m_statement.value(std::min(m_row, m_statement.recordCount() - 1), field);
}

QVariant StatementCursor::value(int field) const
{
    // In reading mode, no row is read before first(), so value gives null until then.
    const bool noRow = m_reading ? m_current.isEmpty() : m_statement.recordCount() == 0;
    if (noRow)
        return {};
    try {
        return printable(Field(m_columns.at(field), rawValue(field)), m_kinds.at(field));
    } catch (const DatabaseError& error) {
        throw report::ReportError(error.message());
    }
}
