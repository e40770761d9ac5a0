#include "ClaimLayouts.h"

#include <cmath>

using namespace report;

namespace layouts {

namespace {
constexpr double inch = 25.4;
constexpr double headerHeight = 8;
constexpr double topMargin = 10;
// The first row's top: the parts of the first page are placed from it.
constexpr double firstRowTop = topMargin + headerHeight;
// Where a fact's value begins, after its label.
constexpr double valueLeft = 47;

QString field(const QString& name)
{
    return QStringLiteral(R"([%1."%2"])").arg(claimLink, name);
}

// A4 after DIN 5008 form B, for a DL (or C5/6) window envelope: the address field 20 mm from the
// left and 45 mm from the top, 85 x 45 mm. Its first 17.7 mm hold the return line at their foot;
// the address proper takes the 27.3 mm below, its text set in 5 mm from the field's left edge.
// The information block (date, reference) stands at 125 mm, the text begins at 98.46 mm.
LetterSheet a4Sheet()
{
    constexpr double fieldLeft = 20, fieldTop = 45, fieldWidth = 85, fieldHeight = 45;
    // The return line may take two lines of its small type.
    constexpr double noteZone = 17.7, indent = 5, returnHeight = 6.5;
    const double addressTop = fieldTop + noteZone;
    return {QSizeF(210, 297),
            QMarginsF(25, topMargin, 20, 15),
            QRectF(fieldLeft + indent, addressTop, fieldWidth - 2 * indent,
                   fieldTop + fieldHeight - addressTop),
            QRectF(fieldLeft + indent, addressTop - returnHeight - 0.5, fieldWidth - 2 * indent,
                   returnHeight),
            QRectF(125, 50, 65, 20),
            98.46};
}

// Letter paper for a standard US #10 window envelope (4 1/8 x 9 1/2 in), its window 7/8 in from
// the left and 1/2 in from the bottom, 4 1/2 x 1 1/8 in: from the envelope's top edge it spans
// 2 1/2 to 3 5/8 in, from its left 7/8 to 5 3/8 in.
// The sheet is tri-folded into panels of 11/3 in, the top panel facing the window, the sheet's top
// edge up. The folded letter (8 1/2 x 3 2/3 in) can ride 11/24 in up and down and 1 in sideways
// in the envelope:
// - pushed to the envelope's top, the window shows the sheet from 2 1/2 to 3 5/8 in down;
// - resting on its bottom, the sheet's top lies 11/24 in lower: 2 1/24 to 3 1/6 in down;
// - pushed to the left, the window shows the sheet from 7/8 to 5 3/8 in across; pushed to the
//   right, from -1/8 to 4 3/8 in.
// The address is therefore set where the window shows it whichever way the letter sits: from
// 2 1/2 in (63.5 mm) to 3 1/6 in (80.4 mm) down and from 1 in (25.4 mm, the letter's left
// margin) to 4 3/8 in (111.1 mm) across; four lines of 10 pt fit that height. The text begins
// below it, just above the first fold.
LetterSheet letterPaperSheet()
{
    const double top = 2.5 * inch, bottom = (3 + 1.0 / 6) * inch;
    const double left = 1 * inch, right = (4 + 3.0 / 8) * inch;
    return {letterPortrait(),
            QMarginsF(inch, topMargin, inch, 15),
            QRectF(left, top, right - left - 0.5, bottom - top),
            QRectF(),
            QRectF(125, top, letterPortrait().width() - inch - 125, bottom - top),
            92};
}

double printableWidth(const LetterSheet& sheet)
{
    return sheet.paper.width() - sheet.margins.left() - sheet.margins.right();
}

// A part of the first page, placed on the first row at its place on the sheet.
TextElement onFirstRow(const LetterSheet& sheet, const char* name, const QRectF& place,
                       const Font& font, Align align = Align::Left)
{
    return {QLatin1String(name),
            place.left() - sheet.margins.left(),
            place.top() - firstRowTop,
            place.width(),
            place.height(),
            font,
            align,
            field(QLatin1String(name))};
}

// The header of the pages after the first: the letter and the page. The first page has none, for
// its first row carries no "continued".
Band continuationHeader(double width)
{
    const QString continued = QStringLiteral(R"(%1."continued")").arg(claimLink);
    return {BandKind::PageHeader,
            "PageHeader1",
            headerHeight,
            {TextElement{"continued", 0, 0, width, 5, regular(8), Align::Left,
                         QStringLiteral("[%1][IIF(%1 = '', '', Page)]").arg(continued)}}};
}

Band lineRow(const LetterSheet& sheet)
{
    const double width = printableWidth(sheet);
    const LetterSheet& s = sheet;
    Band row{BandKind::MasterData, "MasterData1", letterLineHeight, {}};
    row.elements = {
        TextElement{"head", 0, 0, width, 7, bold(14), Align::Centre, field("head")},
        TextElement{"headAddress", 0, 7, width, 13, regular(9), Align::Centre,
                    field("headAddress")},
        TextElement{"heading", 0, 0, width, 7, bold(14), Align::Centre, field("heading")},
        TextElement{"subject", 0, 0, width, letterLineHeight, bold(10), Align::Left,
                    field("subject")},
        TextElement{"label", 0, 0, valueLeft - 2, letterLineHeight, bold(10), Align::Left,
                    field("label")},
        TextElement{"value", valueLeft, 0, width - valueLeft, letterLineHeight, letterFont(),
                    Align::Left, field("value")},
        TextElement{"line", 0, 0, width, letterLineHeight, letterFont(), Align::Left,
                    field("line")},
        onFirstRow(s, "address", s.address, letterFont()),
        onFirstRow(s, "info", s.info, letterFont()),
    };
    if (!s.returnLine.isNull())
        row.elements.push_back(onFirstRow(s, "returnLine", s.returnLine, regular(7)));
    return row;
}

// Cut off and sent back: the payee acknowledges the amount, signs and dates it.
Band receipt(double width)
{
    // clang-format off
    return {BandKind::ReportSummary, "ReportSummary1", 58, {
        hline("cut", 0, 8, width),
        TextElement{"receipt heading", 0, 11, width, 6, bold(12), Align::Centre, "Receipt"},
        TextElement{"receipt", 0, 19, width, 20, letterFont(), Align::Left, field("receipt")},
        hline("signature", 0, 50, 85),
        TextElement{"signature caption", 0, 51, 85, 5, regular(8), Align::Left,
                    "Signature of " + field("payee")},
        hline("date", 100, 50, 50),
        TextElement{"date caption", 100, 51, 50, 5, regular(8), Align::Left, "Date"},
    }};
    // clang-format on
}

Band approvals(double width)
{
    const double half = width / 2;
    // clang-format off
    return {BandKind::ReportSummary, "ReportSummary1", 30, {
        hline("approval1", 0, 20, half - 10),
        TextElement{"approver1", 0, 21, half - 10, 5, regular(8), Align::Left,
                    "Approved: " + field("approver1")},
        hline("approval2", half, 20, half - 10),
        TextElement{"approver2", half, 21, half - 10, 5, regular(8), Align::Left,
                    "Approved: " + field("approver2")},
    }};
    // clang-format on
}
} // namespace

LetterSheet letterSheet(Paper paper)
{
    return paper == Paper::A4 ? a4Sheet() : letterPaperSheet();
}

Font letterFont()
{
    return regular(10);
}

double letterTextWidth(Paper paper)
{
    return printableWidth(letterSheet(paper));
}

double letterValueWidth(Paper paper)
{
    return letterTextWidth(paper) - valueLeft;
}

int letterRowsBefore(Paper, double top)
{
    return int(std::ceil((top - firstRowTop) / letterLineHeight - 1e-6));
}

Layout ClaimLetter(const QString& name, const QString& title, Paper paper, LetterEnd end)
{
    const LetterSheet sheet = letterSheet(paper);
    const double width = printableWidth(sheet);
    Layout layout{
        .name = name,
        .title = title,
        .paper = sheet.paper,
        .margins = sheet.margins,
        .dataLink = claimLink,
        .bands = {continuationHeader(width), lineRow(sheet)},
    };
    if (end == LetterEnd::Receipt)
        layout.bands.push_back(receipt(width));
    else if (end == LetterEnd::Approvals)
        layout.bands.push_back(approvals(width));
    return layout;
}

} // namespace layouts
