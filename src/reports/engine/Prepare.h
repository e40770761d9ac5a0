#pragma once

#include "Layout.h"
#include "PreparedReport.h"

#include <QDateTime>

namespace report {

class DataCursor;

// Lays a layout's bands out on pages: the page header at the top of every page, one master data
// band per row down the columns (after the skipped places), the summary after the last row, the
// page footer at the bottom of every page. A band goes to the next column or page when it and the
// page footer no longer fit.
// data may be null for a layout without data. Throws ReportError listing every problem found.
PreparedReport prepare(const Layout& layout, DataCursor* data, const QDateTime& preparedAt);

} // namespace report
