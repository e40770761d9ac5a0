/*
 * Builds three claim printouts: a landscape claims register for a year, a portrait annual
 * statement for a year, and a memorial roll between two dates. The register and the roll pass a
 * column list and a summary band to tableLayout. The statement assembles its own page header, row
 * and footer. Every data expression comes from field, which ties a field name to claimLink, so
 * each of these layouts reads its rows under that one link.
 */
#include "ClaimLayouts.h"

#include "RegisterTable.h"
#include "ValueText.h"

using namespace report;

namespace layouts {

namespace {
// Wraps a field name into the expression that reads it from claimLink's rows, so callers write
// only the name.
QString field(const QString& name)
{
    return fieldOf(claimLink, name);
}
} // namespace

// The columns leave a 2-unit gap between neighbours: Number runs 0 to 20 and Member starts at 22.
// The last column, Check #, starts at 232 and is 27.4 wide, so it ends at 259.4.
Layout ClaimsRegister(int year)
{
    // clang-format off
    const std::vector<TableColumn> columns{
        {"Number", "number", 0, 20},
        {"Member", "member", 22, 44},
        {"Company", "company", 68, 22},
        {"Died", "died", 92, 22},
        {"Cause", "cause", 116, 24},
        {"State", "state", 142, 40},
        {"Payable", "payable", 184, 22, Align::Right},
        {"Paid", "paid", 208, 22, Align::Right},
        {"Check #", "checks", 232, 27.4},
    };
    // The rule starts at 142 and is 88 long, so it ends at 230 and spans State through Paid. The
    // two amount texts sit exactly over the Payable and Paid columns, and the label runs from 22
    // over 160 to end at 182, the 2-unit gap before Payable.
    Band totals{BandKind::ReportSummary, "ReportSummary1", 10, {
        hline("total rule", 142, 1, 88),
        TextElement{"totalLabel", 22, 3, 160, 5, bold(10), Align::Right, field("totalLabel")},
        TextElement{"totalPayable", 184, 3, 22, 5, bold(10), Align::Right, field("totalPayable")},
        TextElement{"totalPaid", 208, 3, 22, 5, bold(10), Align::Right, field("totalPaid")},
    }};
    // clang-format on
    return tableLayout(QStringLiteral("ClaimsRegister"),
                       QStringLiteral("Claims Register %1").arg(year),
                       QStringLiteral("Claims Register %1").arg(year), letterLandscape(), claimLink,
                       columns, std::move(totals));
}

Layout AnnualStatement(int year)
{
    // The width is the letter page less both 10-unit side margins, and the heading, the rule and
    // the section text each span all of it.
    const QMarginsF margins{10, 10, 10, 10};
    const double width = letterPortrait().width() - margins.left() - margins.right();
    // clang-format off
    Band header{BandKind::PageHeader, "PageHeader1", 14, {
        TextElement{"heading", 0, 2, width, 6, bold(12), Align::Centre,
                    QStringLiteral("Annual Statement %1").arg(year)},
        hline("rule", 0, 11, width),
    }};
    // All four texts share the top 0.5 and overlap across the row. Section runs from 0 over the
    // full width, label from 5 to 145, detail from 10, and value from 147 to 177. Any two of them
    // that hold text in the same row print over one another.
    Band row{BandKind::MasterData, "MasterData1", tableRowHeight, {
        TextElement{"section", 0, 0.5, width, 5, bold(11), Align::Left, field("section")},
        TextElement{"label", 5, 0.5, 140, 5, regular(10), Align::Left, field("label")},
        TextElement{"value", 147, 0.5, 30, 5, regular(10), Align::Right, field("value")},
        TextElement{"detail", 10, 0.5, statementDetailWidth, 5, statementDetailFont(), Align::Left,
                    field("detail")},
    }};
    // clang-format on
    return Layout{
        .name = QStringLiteral("AnnualStatement"),
        .title = QStringLiteral("Annual Statement %1").arg(year),
        .paper = letterPortrait(),
        .margins = margins,
        .dataLink = claimLink,
        .bands = {header, row, dateAndPageFooter(width)},
    };
}

// The detail text uses regular(9), one size under the regular(10) of the label and value beside
// it.
Font statementDetailFont()
{
    return regular(9);
}

// The second argument writes the dates in ISO form, such as 2024-01-31, while the printed heading
// uses textOf. The last column runs from 149 over 46 and ends at 195.
Layout MemorialRoll(const QDate& from, const QDate& to)
{
    // clang-format off
    const std::vector<TableColumn> columns{
        {"Date of Death", "died", 0, 28},
        {"Name", "member", 30, 80},
        {"Company", "company", 112, 35},
        {"Years of Membership", "years", 149, 46, Align::Right},
    };
    // A single bold text from 0 over 195.9 prints the rows' "count" field under the whole table.
    Band count{BandKind::ReportSummary, "ReportSummary1", 10, {
        TextElement{"count", 0, 3, 195.9, 5, bold(10), Align::Left, field("count")},
    }};
    // clang-format on
    return tableLayout(QStringLiteral("MemorialRoll"),
                       QStringLiteral("Memorial Roll %1 to %2")
                           .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                       QStringLiteral("Memorial Roll, %1 to %2").arg(textOf(from), textOf(to)),
                       letterPortrait(), claimLink, columns, std::move(count));
}

} // namespace layouts
