/*
 * Builds the three assessment registers as tables through tableLayout, each from a list of columns
 * and a summary band of bold, right-aligned totals. Every column and every total reads a field of
 * the row named by assessmentLink. A total repeats the left edge and width of the column it adds
 * up, so its figure stands right under that column. totals puts a rule across the totals and a
 * label to their left.
 */
#include "AssessmentLayouts.h"

#include "RegisterTable.h"

using namespace report;

namespace layouts {

namespace {
QString field(const QString& name)
{
    return fieldOf(assessmentLink, name);
}

TextElement total(const char* name, double left, double width)
{
    // The element takes the field's name as its own and sits 3 mm down in a 5 mm high slot, in
    // bold 10 pt aligned to the right like the columns' figures.
    return TextElement{QLatin1String(name),       left, 3, width, 5, bold(10), Align::Right,
                       field(QLatin1String(name))};
}

// The totals under the columns from the left given: the label before them, a rule over them.
Band totals(double left, double right, std::vector<TextElement> figures)
{
    // A band 10 mm high: the rule 1 mm down from left to right, the label from the band's left
    // edge to 2 mm short of the first figure. For the call register (left 152, right 259) the
    // label is 150 mm wide and the rule 107 mm long.
    Band band{BandKind::ReportSummary,
              "ReportSummary1",
              10,
              {hline("total rule", left, 1, right - left),
               TextElement{"totalLabel", 0, 3, left - 2, 5, bold(10), Align::Right,
                           field(QStringLiteral("totalLabel"))}}};
    // The figures follow the rule and the label in the band's element list.
    for (TextElement& figure : figures)
        band.elements.push_back(std::move(figure));
    return band;
}
} // namespace

Layout AssessmentCallRegister(int year)
{
    // A year of 0 gives the heading without a year.
    const QString heading = year == 0 ? QStringLiteral("Assessment Call Register")
                                      : QStringLiteral("Assessment Call Register %1").arg(year);
    // clang-format off
    const std::vector<TableColumn> columns{
        {"Claim", "claim", 0, 18},
        {"Deceased", "deceased", 20, 42},
        {"Called on", "calledOn", 64, 21},
        {"Due", "dueOn", 87, 21},
        {"Closed", "closedOn", 110, 21},
        {"Share", "share", 133, 17, Align::Right},
        {"Called", "called", 152, 14, Align::Right},
        {"Paid", "paid", 168, 14, Align::Right},
        {"Owing", "owing", 184, 14, Align::Right},
        {"Collected", "collected", 200, 28, Align::Right},
        {"Outstanding", "outstanding", 230, 29, Align::Right},
    };
    // The rule starts at the Called column (152) and ends at the right edge of Outstanding (230 +
    // 29 = 259).
    Band summary = totals(152, 259, {
        total("totalCalled", 152, 14),
        total("totalPaid", 168, 14),
        total("totalOwing", 184, 14),
        total("totalCollected", 200, 28),
        total("totalOutstanding", 230, 29),
    });
    // clang-format on
    return tableLayout(QStringLiteral("AssessmentRegister"), heading, heading, letterLandscape(),
                       assessmentLink, columns, std::move(summary));
}

Layout AssessmentCollectionByCompany(const QString& assessment)
{
    // clang-format off
    const std::vector<TableColumn> columns{
        {"Company", "company", 0, 50},
        {"Called", "called", 55, 22, Align::Right},
        {"Paid", "paid", 79, 22, Align::Right},
        {"Owing", "owing", 103, 22, Align::Right},
        {"Collected", "collected", 127, 32, Align::Right},
        {"Outstanding", "outstanding", 161, 34, Align::Right},
    };
    // Here the rule spans from the Called column at 55 to the right edge of Outstanding at 161 +
    // 34 = 195.
    Band summary = totals(55, 195, {
        total("totalCalled", 55, 22),
        total("totalPaid", 79, 22),
        total("totalOwing", 103, 22),
        total("totalCollected", 127, 32),
        total("totalOutstanding", 161, 34),
    });
    // clang-format on
    return tableLayout(QStringLiteral("CollectionByCompany"),
                       QStringLiteral("Assessment Collection by Company %1").arg(assessment),
                       QStringLiteral("Assessment Collection by Company, %1").arg(assessment),
                       letterPortrait(), assessmentLink, columns, std::move(summary));
}

Layout MembersOwingAssessments()
{
    // clang-format off
    const std::vector<TableColumn> columns{
        {"Member", "member", 0, 62},
        {"Company", "company", 64, 32},
        {"Claim", "claim", 98, 24},
        {"Due", "dueOn", 124, 24},
        {"Share", "share", 150, 45, Align::Right},
    };
    // A single figure under the Share column; the label takes the 148 mm to its left.
    Band summary = totals(150, 195, {total("totalShare", 150, 45)});
    // clang-format on
    return tableLayout(QStringLiteral("MembersOwing"), QStringLiteral("Members Owing Assessments"),
                       QStringLiteral("Members Owing Assessments"), letterPortrait(),
                       assessmentLink, columns, std::move(summary));
}

} // namespace layouts
