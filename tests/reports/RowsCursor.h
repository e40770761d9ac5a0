#pragma once

#include "DataCursor.h"
#include "ReportError.h"

#include <QStringList>
#include <QVariantList>

// Rows held in memory, for trying the engine without a register.
class RowsCursor : public report::DataCursor
{
public:
    RowsCursor(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }

    bool opened = false;
    QString failure;          // when set, opening fails with it
    qsizetype failAtRow = -1; // when set, moving to this row (from 0) fails, as a lost register

    void open() override
    {
        if (!failure.isEmpty())
            throw report::ReportError(failure);
        opened = true;
    }
    void first() override { m_row = 0; }
    void next() override
    {
        if (++m_row == failAtRow)
            throw report::ReportError(QStringLiteral("row %1 cannot be read").arg(m_row));
    }
    // The row the cursor stands on, from 0; the row count past the last.
    qsizetype row() const { return m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    int fieldIndex(const QString& name) const override
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(int field) const override
    {
        if (m_rows.isEmpty())
            return {};
        return m_rows.at(std::min<qsizetype>(m_row, m_rows.size() - 1)).at(field);
    }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
};
