#include "DuesLayouts.h"

#include "DuesSheet.h"
#include "ValueText.h"

#include <algorithm>
#include <stdexcept>

using namespace report;

namespace layouts {

namespace {
constexpr double rowHeight = 6;

QString field(const QString& name)
{
    return QStringLiteral(R"([%1."%2"])").arg(duesLink, name);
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

// The blank sheet's header without its rules down the page, which the rows draw instead.
Band sheetHeader(const Band& blank, double rulesTop)
{
    Band header = blank;
    header.height = rulesTop;
    std::erase_if(header.elements, [](const Element& element) {
        const auto* line = std::get_if<LineElement>(&element);
        return line && line->direction == Direction::Vertical;
    });
    return header;
}

std::vector<LineElement> verticalRules(const Band& blank)
{
    std::vector<LineElement> rules;
    for (const Element& element : blank.elements)
        if (const auto* line = std::get_if<LineElement>(&element);
            line && line->direction == Direction::Vertical)
            rules.push_back(*line);
    std::sort(rules.begin(), rules.end(),
              [](const LineElement& a, const LineElement& b) { return a.left < b.left; });
    return rules;
}

// The blank sheet's element of that kind and name.
template <typename Kind> const Kind& named(const Band& band, const QString& name)
{
    for (const Element& element : band.elements)
        if (const auto* found = std::get_if<Kind>(&element); found && found->name == name)
            return *found;
    throw std::logic_error("the dues sheet has no " + name.toStdString());
}

// A row of the sheet: the name under its heading, each year's cell centred between the rules
// around it (the last ends where the rule under the headings does), the rules the row's height.
Band sheetRow(const Band& blank, const std::vector<LineElement>& rules, int firstYear)
{
    constexpr double gap = 0.5;
    const auto& name = named<TextElement>(blank, QStringLiteral("Memo2"));
    const auto& underHeadings = named<LineElement>(blank, QStringLiteral("Line1"));
    Band row{BandKind::MasterData, "MasterData1", rowHeight, {}};
    row.elements.push_back(TextElement{"member", name.left, 0.5,
                                       rules.front().left - name.left - gap, 5, regular(10),
                                       Align::Left, field("member")});
    for (size_t i = 0; i < rules.size(); ++i) {
        const double left = rules[i].left;
        const double right =
            i + 1 < rules.size() ? rules[i + 1].left : underHeadings.left + underHeadings.length;
        const QString year = QString::number(firstYear + int(i));
        const QString cell = QStringLiteral("year%1").arg(i + 1);
        row.elements.push_back(TextElement{QStringLiteral("year ") + year, left + gap, 0.5,
                                           right - left - 2 * gap, 5, regular(8), Align::Centre,
                                           field(cell)});
        row.elements.push_back(vline(rules[i].name, left, 0, rowHeight));
    }
    return row;
}
} // namespace

Layout DuesSheetFilled(int firstYear)
{
    const Layout blank = duesSheet(QStringLiteral("DuesSheetFilled"), firstYear);
    const Band& header = *blank.band(BandKind::PageHeader);
    const std::vector<LineElement> rules = verticalRules(header);
    Q_ASSERT(rules.size() == size_t(duesSheetYears));
    Layout filled = blank;
    filled.title =
        QStringLiteral("Dues Sheet %1-%2").arg(firstYear).arg(firstYear + duesSheetYears - 1);
    filled.dataLink = duesLink;
    filled.bands = {sheetHeader(header, rules.front().top), sheetRow(header, rules, firstYear),
                    footer()};
    return filled;
}

namespace {
// A column of a list printout: its heading in the page header and its field in the row, at the
// same place.
struct ListColumn
{
    const char* heading;
    const char* field;
    double left;
    double width;
    Align align = Align::Left;
    bool boldRow = false;
};

// A list printout on letter paper: the heading over the columns' headings and a rule, a row of the
// columns' fields and of the extra texts given, the summary, and the date and page at the foot.
Layout listLayout(const QString& name, const QString& title, const QString& heading,
                  const std::vector<ListColumn>& columns, const std::vector<TextElement>& rowExtras,
                  Band summaryBand)
{
    Band header{BandKind::PageHeader,
                "PageHeader1",
                22,
                {TextElement{"Memo1", 3, 2, 186, 6, bold(12), Align::Centre, heading}}};
    Band row{BandKind::MasterData, "MasterData1", rowHeight, {}};
    for (size_t i = 0; i < columns.size(); ++i) {
        const ListColumn& column = columns.at(i);
        header.elements.push_back(TextElement{QStringLiteral("Memo%1").arg(i + 2), column.left, 13,
                                              column.width, 5, bold(10), column.align,
                                              QLatin1String(column.heading)});
        row.elements.push_back(TextElement{QLatin1String(column.field), column.left, 0.5,
                                           column.width, 5, column.boldRow ? bold(10) : regular(10),
                                           column.align, field(QLatin1String(column.field))});
    }
    header.elements.push_back(hline("Line1", 3, 19, 186));
    row.elements.insert(row.elements.end(), rowExtras.begin(), rowExtras.end());
    return Layout{
        .name = name,
        .title = title,
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .dataLink = duesLink,
        .bands = {header, row, std::move(summaryBand), footer()},
    };
}
} // namespace

Layout DuesArrears(int year)
{
    // clang-format off
    return listLayout(QStringLiteral("DuesArrears"), QStringLiteral("Dues Owed up to %1").arg(year),
                      QStringLiteral("Dues Owed up to and including %1").arg(year),
                      {{"Company", "company", 3, 30, Align::Left, true},
                       {"Member", "member", 35, 60},
                       {"Years Owed", "years", 97, 60},
                       {"Owed", "owed", 159, 30, Align::Right}},
                      {TextElement{"company total label", 35, 0.5, 122, 5, bold(10), Align::Right, field("totalLabel")},
                       TextElement{"company total", 159, 0.5, 30, 5, bold(10), Align::Right, field("total")}},
                      summary({{field("overallLabel"), field("overall")}}));
    // clang-format on
}

Layout DuesReceived(const QDate& from, const QDate& to, const std::vector<TotalLine>& totals)
{
    // clang-format off
    return listLayout(QStringLiteral("DuesReceived"),
                      QStringLiteral("Dues Received %1 to %2")
                          .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                      QStringLiteral("Dues Received from %1 to %2").arg(textOf(from), textOf(to)),
                      {{"Date", "date", 3, 24},
                       {"Member", "member", 29, 62},
                       {"Year", "year", 93, 14},
                       {"Method", "method", 109, 22},
                       {"Check #", "check", 133, 24},
                       {"Amount", "amount", 159, 30, Align::Right}},
                      {}, summary(totals));
    // clang-format on
}

} // namespace layouts
