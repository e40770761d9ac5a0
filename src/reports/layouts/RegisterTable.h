#pragma once

#include "Layout.h"

#include <QSizeF>
#include <QString>
#include <vector>

// The registers' common form: a table of text rows under a heading, a summary after the last row,
// the date and page at the foot of every page.
namespace layouts {

struct TableColumn
{
    const char* heading;
    const char* field;
    double left;
    double width;
    report::Align align = report::Align::Left;
};

// The height of a register's row.
inline constexpr double tableRowHeight = 6;

// A field of the rows the link names, as the layouts' expressions write it.
QString fieldOf(const QString& link, const QString& name);

// The date on the left and the page number on the right, across the width.
report::Band dateAndPageFooter(double width);

// A register on the paper as turned: its heading over the columns' headings and a rule on every
// page, a row of the columns' fields (of the rows the link names), the summary, the date and page
// at the foot.
report::Layout tableLayout(const QString& name, const QString& title, const QString& heading,
                           const QSizeF& paper, const QString& link,
                           const std::vector<TableColumn>& columns, report::Band summary);

} // namespace layouts
