#pragma once

#include "CsvExport.h"

#include <optional>
#include <QDate>

struct HistoryFilter
{
    std::optional<qint64> member; // the member's entries and those of its documents
    std::optional<QDate> since;   // entries from this day on
};

// The register's change history as CSV, by the same rules as the export (without its byte-order
// mark): a header row when, who, table, record, action, column, before, after, archive, then the
// entries newest first. Throws DatabaseError.
QString historyCsv(const TPermissions& settings, const HistoryFilter& filter, CsvValues values);
