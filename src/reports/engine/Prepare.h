#pragma once

#include "Layout.h"
#include "PreparedReport.h"

#include <functional>
#include <QDateTime>

namespace report {

class DataCursor;

// Lays a layout's bands out on pages: the page header at the top of every page, one master data
// band per row down the columns (after the skipped places), the summary after the last row, the
// page footer at the bottom of every page. A band goes to the next column or page when it and the
// page footer no longer fit.
// data may be null for a layout without data. Throws ReportError listing every problem found.
PreparedReport prepare(const Layout& layout, DataCursor* data, const QDateTime& preparedAt);

// Where each page goes as soon as it is finished, in page order.
using PageSink = std::function<void(const PreparedPage& page)>;

// The same preparation keeping no page: each finished page goes to the sink, and the rows are read
// only as the pages fill, so that a printout of any length needs one page and one row at a time.
// No layout prints a figure before its rows are all read (totals print in the summary, pages count
// up), so one pass is enough. Returns the number of pages.
int preparePages(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
                 const PageSink& sink);

} // namespace report
