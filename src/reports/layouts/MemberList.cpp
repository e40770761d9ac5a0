/*
 * Builds the member list that both name orders share: a centred heading and rule on every page,
 * four bold lines per member, a total after the last record, and the date and time in each page
 * footer. The caller supplies the name line whole. The address, company and beneficiary lines are
 * templates that are completed with the data link's name.
 */
#include "MemberList.h"

using namespace report;

namespace layouts {

// The name line is used as given, so it must already name the data link it reads from; link only
// fills the other three lines and the layout's data link.
Layout memberList(const QString& name, const QString& title, const QString& heading,
                  const QString& link, const QString& nameLine)
{
    // %1 is the name of the data link in every expression below.
    const QString address = QStringLiteral(
        R"([Trim(<%1."Address">)] [Trim(<%1."Town">)], [Trim(<%1."State">)] [Trim(<%1."Zip">)], )");
    // QString::arg replaces every %1, so one link name reaches all six fields of this line.
    const QString company = QStringLiteral(
        R"([Trim(<%1."Company">)] [Trim(<%1."Status">)]  [Trim(<%1."DOB">)] [Trim(<%1."Joined">)] [Trim(<%1."JoinKiv">)]  [Trim(<%1."Phone">)])");
    const QString beneficiary = QStringLiteral(
        R"(([Trim(<%1."Relation">)]) [Trim(<%1."KivLast">)],  [Trim(<%1."KivFirst">)] [Trim(<%1."KivAddress">)] [Trim(<%1."KivTown">)], [Trim(<%1."KivState">)] [Trim(<%1."KivZip">)])");

    // The master band is 19 high and its three text rows start at 1, 6 and 11, each 5 high,
    // leaving the rule at 17 under the last one.
    return Layout{
        .name = name,
        .title = title,
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .dataLink = link,
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 13,
                 {
                     TextElement{"Memo1", 3, 2, 180, 9, bold(16), Align::Centre, heading},
                     hline("Line1", 4, 11, 184),
                 }},
                {BandKind::MasterData,
                 "MasterData1",
                 19,
                 {
                     TextElement{"name line", 2, 1, 47, 5, bold(10), Align::Left, nameLine},
                     TextElement{"address line", 51, 1, 85, 5, bold(10), Align::Left,
                                 address.arg(link)},
                     TextElement{"company line", 2, 6, 109, 5, bold(10), Align::Left,
                                 company.arg(link)},
                     TextElement{"beneficiary line", 2, 11, 137, 5, bold(10), Align::Left,
                                 beneficiary.arg(link)},
                     hline("Line2", 2, 17, 185),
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

} // namespace layouts
