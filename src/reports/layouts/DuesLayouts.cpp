#include "DuesLayouts.h"

#include "ValueText.h"

using namespace report;

namespace layouts {

namespace {
constexpr double rowHeight = 6;

QString field(const char* name)
{
    return QStringLiteral(R"([%1."%2"])").arg(duesLink, QLatin1String(name));
}

Band footer()
{
    // clang-format off
    return {BandKind::PageFooter, "PageFooter1", 6, {
        TextElement{"Date", 3, 0, 40, 5, regular(10), Align::Left, "[Date]"},
        TextElement{"Page", 149, 0, 40, 5, regular(10), Align::Right, "Page [Page]"},
    }};
    // clang-format on
}

// The total lines one under the other, labels ending where the amounts' column begins.
Band summary(const std::vector<TotalLine>& totals)
{
    Band band{BandKind::ReportSummary, "ReportSummary1", 3 + rowHeight * double(totals.size()), {}};
    double top = 3;
    for (const TotalLine& line : totals) {
        band.elements.push_back(
            TextElement{"total label", 60, top, 97, 5, bold(10), Align::Right, line.label});
        band.elements.push_back(
            TextElement{"total", 159, top, 30, 5, bold(10), Align::Right, line.amount});
        top += rowHeight;
    }
    band.elements.push_back(hline("Line2", 120, 1, 69));
    return band;
}
} // namespace

Layout DuesArrears(int year, const TotalLine& overall)
{
    const QString title = QStringLiteral("Dues Owed up to and including %1").arg(year);
    // clang-format off
    return Layout{
        .name = QStringLiteral("DuesArrears"),
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .dataLink = duesLink,
        .bands = {
            {BandKind::PageHeader, "PageHeader1", 22, {
                TextElement{"Memo1", 3, 2, 186, 6, bold(12), Align::Centre, title},
                TextElement{"Memo2", 3, 13, 30, 5, bold(10), Align::Left, "Company"},
                TextElement{"Memo3", 35, 13, 60, 5, bold(10), Align::Left, "Member"},
                TextElement{"Memo4", 97, 13, 60, 5, bold(10), Align::Left, "Years Owed"},
                TextElement{"Memo5", 159, 13, 30, 5, bold(10), Align::Right, "Owed"},
                hline("Line1", 3, 19, 186),
            }},
            {BandKind::MasterData, "MasterData1", rowHeight, {
                TextElement{"company", 3, 0.5, 30, 5, bold(10), Align::Left, field("company"), true},
                TextElement{"member", 35, 0.5, 60, 5, regular(10), Align::Left, field("member"), true},
                TextElement{"years", 97, 0.5, 60, 5, regular(10), Align::Left, field("years"), true},
                TextElement{"owed", 159, 0.5, 30, 5, regular(10), Align::Right, field("owed")},
                TextElement{"company total label", 35, 0.5, 122, 5, bold(10), Align::Right, field("totalLabel"), true},
                TextElement{"company total", 159, 0.5, 30, 5, bold(10), Align::Right, field("total")},
            }},
            summary({overall}),
            footer(),
        },
    };
    // clang-format on
}

Layout DuesReceived(const QDate& from, const QDate& to, const std::vector<TotalLine>& totals)
{
    const QString title =
        QStringLiteral("Dues Received from %1 to %2").arg(textOf(from), textOf(to));
    // clang-format off
    return Layout{
        .name = QStringLiteral("DuesReceived"),
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .dataLink = duesLink,
        .bands = {
            {BandKind::PageHeader, "PageHeader1", 22, {
                TextElement{"Memo1", 3, 2, 186, 6, bold(12), Align::Centre, title},
                TextElement{"Memo2", 3, 13, 24, 5, bold(10), Align::Left, "Date"},
                TextElement{"Memo3", 29, 13, 62, 5, bold(10), Align::Left, "Member"},
                TextElement{"Memo4", 93, 13, 14, 5, bold(10), Align::Left, "Year"},
                TextElement{"Memo5", 109, 13, 22, 5, bold(10), Align::Left, "Method"},
                TextElement{"Memo6", 133, 13, 24, 5, bold(10), Align::Left, "Check #"},
                TextElement{"Memo7", 159, 13, 30, 5, bold(10), Align::Right, "Amount"},
                hline("Line1", 3, 19, 186),
            }},
            {BandKind::MasterData, "MasterData1", rowHeight, {
                TextElement{"date", 3, 0.5, 24, 5, regular(10), Align::Left, field("date")},
                TextElement{"member", 29, 0.5, 62, 5, regular(10), Align::Left, field("member"), true},
                TextElement{"year", 93, 0.5, 14, 5, regular(10), Align::Left, field("year")},
                TextElement{"method", 109, 0.5, 22, 5, regular(10), Align::Left, field("method")},
                TextElement{"check", 133, 0.5, 24, 5, regular(10), Align::Left, field("check"), true},
                TextElement{"amount", 159, 0.5, 30, 5, regular(10), Align::Right, field("amount")},
            }},
            summary(totals),
            footer(),
        },
    };
    // clang-format on
}

} // namespace layouts
