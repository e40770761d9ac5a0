/*
 * Builds frxDeleted, a landscape list of removed members read from frxDBDataset1. The page header
 * holds a title and five column headings over a rule at 19. Each 9-high row prints id, first name,
 * last name, reason and date deleted. The summary counts MasterData1's rows, and the footer
 * carries the time, the page and the date.
 */
#include "Layouts.h"

using namespace report;

// The NAME heading spans 29 to 105, over both the first-name cell (22 to 66) and the last-name
// cell (68 to 110). The REASON and DATE REMOVED headings also differ in width from the cells
// beneath them. The row cells give an empty Font value {}, where every other text here names
// bold(10).
Layout layouts::frxDeleted()
{
    // Rows refer to a field with a bare [frxDBDataset1."id"], while the summary wraps MasterData1
    // in COUNT. The footer's date text ends at 259, clear of the page text that runs from 115 to
    // 136.
    return Layout{
        .name = QStringLiteral("frxDeleted"),
        .title = QStringLiteral("Deleted Member List"),
        .paper = letterLandscape(),
        .margins = {10, 10, 10, 10},
        .dataLink = QStringLiteral("frxDBDataset1"),
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 22,
                 {
                     TextElement{"Memo1", 5, 1, 253, 5, bold(12), Align::Centre,
                                 "DELETED MEMBERS (Belong to another Kivaro or Honorary)"},
                     TextElement{"Memo2", 1, 11, 10, 5, bold(10), Align::Centre, "ID"},
                     TextElement{"Memo3", 29, 11, 76, 5, bold(10), Align::Centre, "NAME"},
                     TextElement{"Memo4", 112, 11, 76, 5, bold(10), Align::Centre, "REASON"},
                     TextElement{"Memo5", 194, 11, 63, 5, bold(10), Align::Centre, "DATE REMOVED"},
                     hline("Line1", 1, 19, 252),
                 }},
                {BandKind::MasterData,
                 "MasterData1",
                 9,
                 {
                     TextElement{
                         "identifier", 1, 2, 18, 5, {}, Align::Left, R"([frxDBDataset1."id"])"},
                     TextElement{"first name",
                                 22,
                                 2,
                                 44,
                                 5,
                                 {},
                                 Align::Left,
                                 R"([frxDBDataset1."firstname"])"},
                     TextElement{"last name",
                                 68,
                                 2,
                                 42,
                                 5,
                                 {},
                                 Align::Left,
                                 R"([frxDBDataset1."Lastname"])"},
                     TextElement{
                         "reason", 112, 2, 82, 5, {}, Align::Left, R"([frxDBDataset1."Reason"])"},
                     TextElement{"date deleted",
                                 202,
                                 2,
                                 51,
                                 5,
                                 {},
                                 Align::Left,
                                 R"([frxDBDataset1."DateDeleted"])"},
                 }},
                {BandKind::ReportSummary,
                 "ReportSummary1",
                 12,
                 {
                     TextElement{"total", 97, 5, 53, 5, bold(10), Align::Left,
                                 "TOTAL RECORDS: [COUNT(MasterData1,2)]"},
                 }},
                {BandKind::PageFooter,
                 "PageFooter1",
                 6,
                 {
                     TextElement{"Time", 1, 0, 28, 5, bold(10), Align::Left, "[Time]"},
                     TextElement{"Page", 115, 0, 21, 5, bold(10), Align::Left, "[Page]"},
                     // Wide enough for the whole date; it once cut the year to two digits.
                     TextElement{"Date", 238, 0, 21, 5, bold(10), Align::Left, "[Date]"},
                 }},
            },
    };
}
