#pragma once

#include <QString>
#include <QVariant>

namespace report {

// The rows a layout prints. The engine sees nothing but this cursor, never where the rows come
// from. Values are dates (QDate, QDateTime), Booleans, numbers, texts, or null for "no value".
class DataCursor
{
public:
    virtual ~DataCursor() = default;

    // Makes the rows available; throws ReportError when they cannot be read.
    virtual void open() = 0;
    // Once after each open(): a cursor may read its rows forwards only, one at a time.
    // Both throw ReportError when the row cannot be read.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // When the preparation ends, however it ends: what open() holds to read the rows may go.
    virtual void close() {}

    // The index of a field, names compared without regard to case; -1 when there is none.
    virtual int fieldIndex(const QString& name) const = 0;
    // The field of the current row. Past the last row it is still the last row's value, as a page
    // header after the last row expects; with no rows it is null, or what the cursor's rows stand
    // for when there are none (a total of nothing). Throws ReportError.
    virtual QVariant value(int field) const = 0;
};

} // namespace report
