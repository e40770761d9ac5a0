/*
 * Builds the landscape non-members register from the frxDBDataset1 link. It has a page header with
 * the title and column captions, one 9-high row per record, and the page number and date at the
 * foot of each page. The fields are printed as stored, without trimming, each in its own centred
 * box.
 */
#include "Layouts.h"

using namespace report;

// Each call builds a fresh layout; element names are unique within each band, and the expressions
// name the frxDBDataset1 link directly instead of through a placeholder.
Layout layouts::frxNonMembers()
{
    // The captions sit at 31 in a 38-high header, just above the rows. Name spans 3 to 63,
    // covering the last-name box (1 to 32) and the first-name box (36 to 63). The Town / State /
    // Zip caption starts over the town box at 108, while the state and ZIP boxes run on to 175.
    return Layout{
        .name = QStringLiteral("frxNonMembers"),
        .title = QStringLiteral("Non-Member List"),
        .paper = letterLandscape(),
        .margins = {10, 10, 10, 10},
        .dataLink = QStringLiteral("frxDBDataset1"),
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 38,
                 {
                     TextElement{"Memo1", 5, 8, 253, 5, bold(12), Align::Centre,
                                 "NON-MEMBERS (Belong to another Kivaro or Honorary)"},
                     TextElement{"Memo2", 3, 31, 60, 5, bold(9), Align::Centre, "Name"},
                     TextElement{"Memo3", 66, 31, 38, 5, bold(9), Align::Centre, "Address"},
                     TextElement{"Memo4", 108, 31, 38, 5, bold(9), Align::Centre,
                                 "Town / State / Zip Code"},
                     TextElement{"Memo5", 187, 31, 38, 5, bold(9), Align::Centre, "Company"},
                 }},
                {BandKind::MasterData,
                 "MasterData1",
                 9,
                 {
                     TextElement{"last name", 1, 1, 31, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."Last"])"},
                     TextElement{"first name", 36, 1, 27, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."First"])"},
                     TextElement{"address", 67, 1, 39, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."Address"])"},
                     TextElement{"town", 108, 1, 27, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."Town"])"},
                     TextElement{"state", 138, 1, 21, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."State"])"},
                     TextElement{"ZIP code", 162, 1, 13, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."Zip"])"},
                     TextElement{"company", 181, 1, 49, 5, regular(8), Align::Centre,
                                 R"([frxDBDataset1."Company"])"},
                 }},
                {BandKind::PageFooter,
                 "PageFooter1",
                 6,
                 {
                     TextElement{"Page", 112, 0, 21, 5, bold(9), Align::Centre, "Page [Page]"},
                     TextElement{"Date", 234, 0, 21, 5, bold(9), Align::Centre, "[Date]"},
                 }},
            },
    };
}
