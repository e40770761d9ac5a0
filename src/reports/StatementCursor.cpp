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
    try {
        if (m_run == Run::Always || !m_statement.isOpen())
            m_statement.open();
    } catch (const DatabaseError& error) {
        throw report::ReportError(error.message());
    }
    m_columns = m_statement.columnNames();
    m_kinds.clear();
    for (const QString& column : std::as_const(m_columns))
        m_kinds.push_back(kindOf(m_table, column));
    m_row = 0;
}

void StatementCursor::next()
{
    if (!eof())
        ++m_row;
}

bool StatementCursor::eof() const
{
    return m_row >= m_statement.recordCount();
}

int StatementCursor::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant StatementCursor::value(int field) const
{
    const int rows = m_statement.recordCount();
    if (rows == 0)
        return {};
    const int row = std::min(m_row, rows - 1);
    try {
        return printable(Field(m_columns.at(field), m_statement.value(row, field)),
                         m_kinds.at(field));
    } catch (const DatabaseError& error) {
        throw report::ReportError(error.message());
    }
}
