#pragma once

#include "DataCursor.h"
#include "ReportError.h"

#include <functional>
#include <optional>
#include <QList>
#include <QStringList>

// Rows whose every value is a text ready to print, for the printouts that make their own rows.
namespace textrows {

inline int indexOf(const QStringList& fields, const QString& name)
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Rows held in memory, for a printout of a few rows (a letter, a statement).
class HeldCursor : public report::DataCursor
{
public:
    HeldCursor(QStringList fields, QList<QStringList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }

    void open() override {}
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    int fieldIndex(const QString& name) const override { return indexOf(m_fields, name); }
    QVariant value(int field) const override
    {
        if (m_rows.isEmpty())
            return {};
        return m_rows.at(std::min(m_row, m_rows.size() - 1)).value(field);
    }

private:
    QStringList m_fields;
    QList<QStringList> m_rows;
    qsizetype m_row = 0;
};

// Rows made one at a time as the pages fill, so that a printout of any length holds one row:
// restart() begins again and gives the values before any row, next() the next row (none after
// the last), stop() lets go of what restart() holds. What they throw is turned into a ReportError
// by the guard given.
class PulledCursor : public report::DataCursor
{
public:
    struct Source
    {
        std::function<QStringList()> restart;
        std::function<std::optional<QStringList>()> next;
        std::function<void()> stop;
    };
    using Guard = std::function<void(const std::function<void()>&)>;

    PulledCursor(QStringList fields, Source source, Guard guard)
        : m_fields(std::move(fields)), m_source(std::move(source)), m_guard(std::move(guard))
    {
    }

    void open() override
    {
        m_guard([this] {
            m_row = m_source.restart();
            m_atEnd = false;
        });
    }
    void first() override { advance(); }
    void next() override { advance(); }
    bool eof() const override { return m_atEnd; }
    void close() override { m_source.stop(); }
    int fieldIndex(const QString& name) const override { return indexOf(m_fields, name); }
    QVariant value(int field) const override
    {
        return m_row.isEmpty() ? QVariant() : QVariant(m_row.value(field));
    }

private:
    // Past the last row the values stay the last row's, as a page header after it expects.
    void advance()
    {
        m_guard([this] {
            if (std::optional<QStringList> row = m_source.next())
                m_row = std::move(*row);
            else
                m_atEnd = true;
        });
    }

    QStringList m_fields;
    Source m_source;
    Guard m_guard;
    QStringList m_row;
    bool m_atEnd = false;
};

} // namespace textrows
