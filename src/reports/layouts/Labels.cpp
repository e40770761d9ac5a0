/*
 * Holds the label sheets the mailing labels can print on and builds frxRptLabels for one of them.
 * makeStocks builds the list once into a function-local static, with the program's own sheet first
 * so that front() is the default. evenSheet derives the margins and line boxes of evenly spaced
 * sheets. frxRptLabels lays one label per row over the stock's columns, passing on places to skip.
 */
#include "LabelStock.h"
#include "Layouts.h"

using namespace report;

namespace {
// Millimetres per inch, so that US letter sizes can be given in inches.
constexpr double inch = 25.4;

// A sheet of evenly spaced labels, each with its three lines stacked inside a small inset, every
// line as tall as a third of what the inset leaves, so that a long line can wrap into two.
LabelStock evenSheet(const QString& name, const QString& caption, QSizeF paper, QPointF first,
                     QSizeF label, QSizeF pitch, int columns, int rows)
{
    constexpr double insetX = 3;
    constexpr double insetY = 2;
    // Lefts are measured from the left margin, so the first is 0. columns must be at least 1, or
    // lefts.back() has no element.
    std::vector<double> lefts;
    for (int c = 0; c < columns; ++c)
        lefts.push_back(c * pitch.width());
    // This is what is left under the last row. For letter-30 it is 279.4 - 12.7 - 10 × 25.4 =
    // 12.7.
    const double bottom = paper.height() - first.y() - rows * pitch.height();
    // For letter-30 this is 215.9 - 4.7625 - 139.7 - 66.675 = 4.7625, the same as the left margin.
    const double right = paper.width() - first.x() - lefts.back() - label.width();
    const double lineWidth = label.width() - 2 * insetX;
    // The label's height less the top and bottom insets, split three ways. For a4-21 this is (38.1
    // - 4) / 3 ≈ 11.37.
    const double lineHeight = (label.height() - 2 * insetY) / 3;
    std::array<QRectF, 3> lines;
    for (int i = 0; i < 3; ++i)
        lines[size_t(i)] = QRectF(insetX, insetY + i * lineHeight, lineWidth, lineHeight);
    return LabelStock{name,
                      caption,
                      paper,
                      QMarginsF(first.x(), first.y(), right, bottom),
                      Columns{label.width(), lefts},
                      rows,
                      pitch.height(),
                      lines};
}

// The kivaro-30 geometry is given outright, with its lines set by hand. Ten rows at a pitch of 26
// below a top of 15 end at 275, within the 280-high paper and its zero bottom margin.
std::vector<LabelStock> makeStocks()
{
    // The other sheets follow the common sheet geometry of each kind.
    return {
        // Thirty labels to a sheet, ten down each of three columns: the program's own sheet.
        LabelStock{QStringLiteral("kivaro-30"),
                   QStringLiteral("Kivaro sheet, 30 labels (3 x 10)"),
                   {210, 280},
                   {5, 15, 5, 0},
                   Columns{68, {5, 70, 140}},
                   10,
                   26,
                   {QRectF(2, 1, 60, 5), QRectF(2, 5, 61, 5), QRectF(2, 10, 63, 5)}},
        evenSheet(QStringLiteral("letter-30"),
                  QStringLiteral("US Letter, 30 labels 2 5/8 x 1 in (3 x 10)"),
                  {8.5 * inch, 11 * inch}, {3.0 / 16 * inch, 0.5 * inch}, {2.625 * inch, 1 * inch},
                  {2.75 * inch, 1 * inch}, 3, 10),
        evenSheet(QStringLiteral("a4-21"), QStringLiteral("A4, 21 labels 63.5 x 38.1 mm (3 x 7)"),
                  {210, 297}, {7.2, 15.15}, {63.5, 38.1}, {66, 38.1}, 3, 7),
        evenSheet(QStringLiteral("a4-24"), QStringLiteral("A4, 24 labels 64 x 33.9 mm (3 x 8)"),
                  {210, 297}, {7, 12.9}, {64, 33.9}, {66, 33.9}, 3, 8),
        evenSheet(QStringLiteral("a4-14"), QStringLiteral("A4, 14 labels 99.1 x 38.1 mm (2 x 7)"),
                  {210, 297}, {4.65, 15.15}, {99.1, 38.1}, {101.6, 38.1}, 2, 7),
    };
}

// Places the text at the box's left, top, width and height, left aligned, with an empty Font value
// {}.
TextElement labelLine(const char* name, const QRectF& box, const char* text)
{
    return {name, box.left(), box.top(), box.width(), box.height(), {}, Align::Left, QString(text)};
}
} // namespace

const std::vector<LabelStock>& labelStocks()
{
    // The list is built on first call, and the static lives until the program ends, so the
    // pointers labelStockNamed returns stay valid.
    static const std::vector<LabelStock> stocks = makeStocks();
    return stocks;
}

const LabelStock& defaultLabelStock()
{
    return labelStocks().front();
}

// A linear, case-sensitive match on name that returns the first stock found, or nullptr for a name
// no stock has.
const LabelStock* labelStockNamed(const QString& name)
{
    for (const LabelStock& stock : labelStocks())
        if (stock.name == name)
            return &stock;
    return nullptr;
}

QStringList labelStockNames()
{
    QStringList names;
    for (const LabelStock& stock : labelStocks())
        names << stock.name;
    return names;
}

// The default stock, starting at label 1 so that no place is skipped.
Layout layouts::frxRptLabels()
{
    return frxRptLabels(defaultLabelStock(), 1);
}

// One label per row, in the statement's order, from the first label to use onwards.
Layout layouts::frxRptLabels(const LabelStock& stock, int firstLabel)
{
    // The band is exactly one pitch high, so each row fills one label. skippedPlaces is firstLabel
    // - 1: with firstLabel 4, three places are skipped, and on the stocks' down-the-column order
    // the first row lands on the fourth label of the first column.
    return Layout{
        .name = QStringLiteral("frxRptLabels"),
        .title = QStringLiteral("Mailing Labels"),
        .paper = stock.paper,
        .margins = stock.margins,
        .columns = stock.columns,
        .printIfEmpty = false,
        .skippedPlaces = firstLabel - 1,
        .dataLink = QStringLiteral("frxDBDataset1"),
        .bands =
            {
                {BandKind::MasterData,
                 "MasterData1",
                 stock.pitch,
                 {
                     labelLine(
                         "Memo1", stock.lines[0],
                         R"([Trim(<frxDBDataset1."Firstname">)] [Trim(<frxDBDataset1."LastName">)])"),
                     labelLine("address", stock.lines[1], R"([Trim(<frxDBDataset1."Address">)])"),
                     labelLine(
                         "town", stock.lines[2],
                         R"([Trim(<frxDBDataset1."Town">)] [Trim(<frxDBDataset1."State">)] [Trim(<frxDBDataset1."Zip">)]   )"),
                 }},
            },
    };
}
