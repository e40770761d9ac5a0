/*
 * Builds frxRptCompanies, a portrait list whose expressions read frxDBDataset1 directly, in
 * bracketed expressions, rather than through a helper. The page header picks its title from the
 * rows' Company code. Each row is 18 high and holds three lines of text and a rule. The first line
 * shows '**' when Cards is set, then "last, first". The summary counts MasterData1's rows, and the
 * footer prints the date and the time.
 */
#include "Layouts.h"

using namespace report;

// Six titles lie nearly on top of each other; the one whose code the rows carry prints. The code
// is compared without regard to case, as the selection of the rows compares it.
Layout layouts::frxRptCompanies()
{
    // Each title text is 180 wide and 6 high, with a left between 0 and 3 and a top of 2 or 3, so
    // whichever one prints lands in nearly the same spot. An IIF whose code does not match yields
    // an empty string, so a Company code outside the six prints no title at all. The data row's
    // four text lines stack at 0, 5 and 10, and its rule sits at 16 within the band's 18.
    return Layout{
        .name = QStringLiteral("frxRptCompanies"),
        .title = QStringLiteral("Membership by Company"),
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .dataLink = QStringLiteral("frxDBDataset1"),
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 13,
                 {
                     TextElement{
                         "Memo1", 3, 2, 180, 6, bold(12), Align::Centre,
                         R"([IIF(UpperCase(trim(<frxDBDataset1."Company">))='ENGINE','Vardeln Engine Company #1','')])"},
                     TextElement{
                         "Memo2", 3, 2, 180, 6, bold(12), Align::Centre,
                         R"([IIF(UpperCase(trim(<frxDBDataset1."Company">))='HOOKS','Corvel Hook & Ladder Co. #1','')])"},
                     TextElement{
                         "Memo3", 2, 2, 180, 6, bold(12), Align::Centre,
                         R"([IIF(UpperCase(trim(<frxDBDataset1."Company">))='HOSE','Stavel Hose Co. #1','')])"},
                     TextElement{
                         "Memo6", 0, 2, 180, 6, bold(12), Align::Centre,
                         R"([IIF(UpperCase(trim(<frxDBDataset1."Company">))='BAY','Hook, Ladder & Engine Co.  #1','')])"},
                     TextElement{
                         "Memo4", 1, 3, 180, 6, bold(12), Align::Centre,
                         R"([IIF(UpperCase(trim(<frxDBDataset1."Company">))='SALVAGE','Sheet 4','')])"},
                     TextElement{
                         "Memo5", 0, 2, 180, 6, bold(12), Align::Centre,
                         R"([IIF(UpperCase(trim(<frxDBDataset1."Company">))='RESCUE','Chemical & Rescue Co. #1','')])"},
                     hline("Line1", 1, 11, 184),
                 }},
                {BandKind::MasterData,
                 "MasterData1",
                 18,
                 {
                     TextElement{
                         "name line", 2, 0, 47, 5, bold(10), Align::Left,
                         R"([IIF(<frxDBDataset1."Cards">,'**','')] [Trim(<frxDBDataset1."LastName">)], [Trim(<frxDBDataset1."Firstname">)])"},
                     TextElement{
                         "address line", 51, 0, 85, 5, bold(10), Align::Left,
                         R"([Trim(<frxDBDataset1."Address">)] [Trim(<frxDBDataset1."Town">)], [Trim(<frxDBDataset1."State">)] [Trim(<frxDBDataset1."Zip">)] )"},
                     TextElement{
                         "company line", 2, 5, 134, 5, bold(10), Align::Left,
                         R"([Trim(<frxDBDataset1."Company">)] [Trim(<frxDBDataset1."Status">)]  [Trim(<frxDBDataset1."DOB">)] [Trim(<frxDBDataset1."Joined">)] [Trim(<frxDBDataset1."JoinKiv">)]  ([Trim(<frxDBDataset1."Relation">)]) [Trim(<frxDBDataset1."Phone">)])"},
                     TextElement{
                         "beneficiary line", 2, 10, 137, 5, bold(10), Align::Left,
                         R"([Trim(<frxDBDataset1."KivLast">)],  [Trim(<frxDBDataset1."KivFirst">)] [Trim(<frxDBDataset1."KivAddress">)] [Trim(<frxDBDataset1."KivTown">)], [Trim(<frxDBDataset1."KivState">)] [Trim(<frxDBDataset1."KivZip">)] )"},
                     hline("Line2", 2, 16, 185),
                 }},
                {BandKind::ReportSummary,
                 "ReportSummary1",
                 6,
                 {
                     TextElement{"COUNT", 75, 0, 42, 5, bold(10), Align::Left,
                                 "Total Records: [COUNT(MasterData1,2)]"},
                 }},
                {BandKind::PageFooter,
                 "PageFooter1",
                 6,
                 {
                     TextElement{"Date", 4, 0, 49, 5, regular(10), Align::Left, "[Date]"},
                     TextElement{"Time", 170, 0, 21, 5, regular(10), Align::Right, "[Time]"},
                 }},
            },
    };
}
