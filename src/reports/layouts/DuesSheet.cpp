/*
 * Builds the blank dues sheet as a single 162-high page header. It has no data link and no data
 * band: a heading, a names heading, seven year headings counted from firstYear, a rule under the
 * headings, and seven vertical rules that bound the columns down the page.
 */
#include "DuesSheet.h"

using namespace report;

namespace layouts {

Layout duesSheet(const QString& name, int firstYear)
{
    const Font font = regular(10);
    // Turns an offset into a year as text: with firstYear 2019, year(0) gives "2019" and year(6)
    // gives "2025", the two ends the title shows.
    const auto year = [firstYear](int n) { return QString::number(firstYear + n); };
    // DuesSheetFilled finds Memo2 and Line1 by name, throwing logic_error if either is missing. It
    // collects the vertical rules by direction and sorts them by left, asserting there are
    // duesSheetYears of them. Renaming these elements or changing the count of vertical lines
    // breaks the filled sheet.
    return Layout{
        .name = name,
        .title = QStringLiteral("Blank Dues List %1-%2").arg(year(0), year(6)),
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 162,
                 {
                     TextElement{
                         "Memo1", 2, 3, 186, 5, font, Align::Centre,
                         "Dunveyholt Volunteer Exempt Firemen's Kivaro Association - Dues List"},
                     TextElement{"Memo2", 3, 15, 29, 5, font, Align::Centre, "Members Name"},
                     TextElement{"Memo3", 35, 15, 12, 5, font, Align::Centre, year(0)},
                     TextElement{"Memo4", 55, 15, 12, 5, font, Align::Centre, year(1)},
                     TextElement{"Memo5", 73, 15, 12, 5, font, Align::Centre, year(2)},
                     TextElement{"Memo6", 92, 15, 12, 5, font, Align::Centre, year(3)},
                     TextElement{"Memo7", 113, 15, 12, 5, font, Align::Centre, year(4)},
                     TextElement{"Memo8", 137, 15, 12, 5, font, Align::Centre, year(5)},
                     TextElement{"Memo9", 167, 15, 12, 5, font, Align::Centre, year(6)},
                     hline("Line1", 3, 21, 186),
                     vline("Line2", 34, 24, 132),
                     vline("Line3", 52, 24, 132),
                     vline("Line4", 69, 24, 131),
                     vline("Line5", 88, 24, 131),
                     vline("Line6", 108, 24, 131),
                     vline("Line7", 131, 24, 131),
                     vline("Line8", 158, 24, 129),
                 }},
            },
    };
}

} // namespace layouts
