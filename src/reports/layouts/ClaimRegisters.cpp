#include "ClaimLayouts.h"

#include "ValueText.h"

using namespace report;

namespace layouts {

namespace {
constexpr double rowHeight = 6;

QString field(const QString& name)
{
    return QStringLiteral(R"([%1."%2"])").arg(claimLink, name);
}

struct TableColumn
{
    const char* heading;
    const char* field;
    double left;
    double width;
    Align align = Align::Left;
};

Band footer(double width)
{
    // clang-format off
    return {BandKind::PageFooter, "PageFooter1", 6, {
        TextElement{"Date", 0, 0, 40, 5, regular(10), Align::Left, "[Date]"},
        TextElement{"Page", width - 40, 0, 40, 5, regular(10), Align::Right, "Page [Page]"},
    }};
    // clang-format on
}

// A register on letter paper turned as given: its heading over the columns' headings and a rule
// on every page, a row of the columns' fields, the summary, the date and page at the foot.
Layout tableLayout(const QString& name, const QString& title, const QString& heading,
                   const QSizeF& paper, const std::vector<TableColumn>& columns, Band summary)
{
    const QMarginsF margins{10, 10, 10, 10};
    const double width = paper.width() - margins.left() - margins.right();
    Band header{BandKind::PageHeader,
                "PageHeader1",
                22,
                {TextElement{"heading", 0, 2, width, 6, bold(12), Align::Centre, heading},
                 hline("rule", 0, 19, width)}};
    Band row{BandKind::MasterData, "MasterData1", rowHeight, {}};
    for (const TableColumn& column : columns) {
        const QString fieldName = QLatin1String(column.field);
        header.elements.push_back(TextElement{fieldName + QStringLiteral(" heading"), column.left,
                                              13, column.width, 5, bold(10), column.align,
                                              QLatin1String(column.heading)});
        row.elements.push_back(TextElement{fieldName, column.left, 0.5, column.width, 5,
                                           regular(10), column.align, field(fieldName)});
    }
    return Layout{
        .name = name,
        .title = title,
        .paper = paper,
        .margins = margins,
        .dataLink = claimLink,
        .bands = {header, row, std::move(summary), footer(width)},
    };
}
} // namespace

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
    Band totals{BandKind::ReportSummary, "ReportSummary1", 10, {
        hline("total rule", 142, 1, 88),
        TextElement{"totalLabel", 22, 3, 160, 5, bold(10), Align::Right, field("totalLabel")},
        TextElement{"totalPayable", 184, 3, 22, 5, bold(10), Align::Right, field("totalPayable")},
        TextElement{"totalPaid", 208, 3, 22, 5, bold(10), Align::Right, field("totalPaid")},
    }};
    // clang-format on
    return tableLayout(QStringLiteral("ClaimsRegister"),
                       QStringLiteral("Claims Register %1").arg(year),
                       QStringLiteral("Claims Register %1").arg(year), letterLandscape(), columns,
                       std::move(totals));
}

Layout AnnualStatement(int year)
{
    const QMarginsF margins{10, 10, 10, 10};
    const double width = letterPortrait().width() - margins.left() - margins.right();
    // clang-format off
    Band header{BandKind::PageHeader, "PageHeader1", 14, {
        TextElement{"heading", 0, 2, width, 6, bold(12), Align::Centre,
                    QStringLiteral("Annual Statement %1").arg(year)},
        hline("rule", 0, 11, width),
    }};
    Band row{BandKind::MasterData, "MasterData1", rowHeight, {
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
        .bands = {header, row, footer(width)},
    };
}

Font statementDetailFont()
{
    return regular(9);
}

Layout MemorialRoll(const QDate& from, const QDate& to)
{
    // clang-format off
    const std::vector<TableColumn> columns{
        {"Date of Death", "died", 0, 28},
        {"Name", "member", 30, 80},
        {"Company", "company", 112, 35},
        {"Years of Membership", "years", 149, 46, Align::Right},
    };
    Band count{BandKind::ReportSummary, "ReportSummary1", 10, {
        TextElement{"count", 0, 3, 195.9, 5, bold(10), Align::Left, field("count")},
    }};
    // clang-format on
    return tableLayout(QStringLiteral("MemorialRoll"),
                       QStringLiteral("Memorial Roll %1 to %2")
                           .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                       QStringLiteral("Memorial Roll, %1 to %2").arg(textOf(from), textOf(to)),
                       letterPortrait(), columns, std::move(count));
}

} // namespace layouts
