/*
 * Builds the registers' shared table layout. tableLayout turns a list of columns into matching
 * heading captions and data fields, each column placing both at the same left and width. It adds
 * the caller's summary and a date-and-page footer sized to the printable width.
 */
#include "RegisterTable.h"

using namespace report;

namespace layouts {

// For link "L" and name "Zip" this gives [L."Zip"].
QString fieldOf(const QString& link, const QString& name)
{
    return QStringLiteral(R"([%1."%2"])").arg(link, name);
}

// The page box is right-aligned and ends exactly at width, so width must be the printable width,
// not the paper's.
Band dateAndPageFooter(double width)
{
    // clang-format off
    return {BandKind::PageFooter, "PageFooter1", 6, {
        TextElement{"Date", 0, 0, 40, 5, regular(10), Align::Left, "[Date]"},
        TextElement{"Page", width - 40, 0, 40, 5, regular(10), Align::Right, "Page [Page]"},
    }};
    // clang-format on
}

Layout tableLayout(const QString& name, const QString& title, const QString& heading,
                   const QSizeF& paper, const QString& link,
                   const std::vector<TableColumn>& columns, Band summary)
{
    const QMarginsF margins{10, 10, 10, 10};
    // Both margins are 10, so a paper 216 wide leaves 196, and the page number's box starts at
    // 156.
    const double width = paper.width() - margins.left() - margins.right();
    Band header{BandKind::PageHeader,
                "PageHeader1",
                22,
                {TextElement{"heading", 0, 2, width, 6, bold(12), Align::Centre, heading},
                 hline("rule", 0, 19, width)}};
    Band row{BandKind::MasterData, "MasterData1", tableRowHeight, {}};
    for (const TableColumn& column : columns) {
        const QString fieldName = QLatin1String(column.field);
        // Column headings sit at 13 and end at 18, just above the rule at 19 in the 22-high
        // header.
        header.elements.push_back(TextElement{fieldName + QStringLiteral(" heading"), column.left,
                                              13, column.width, 5, bold(10), column.align,
                                              QLatin1String(column.heading)});
        row.elements.push_back(TextElement{fieldName, column.left, 0.5, column.width, 5,
                                           regular(10), column.align, fieldOf(link, fieldName)});
    }
    return Layout{
        .name = name,
        .title = title,
        .paper = paper,
        .margins = margins,
        .dataLink = link,
        .bands = {header, row, std::move(summary), dateAndPageFooter(width)},
    };
}

} // namespace layouts
