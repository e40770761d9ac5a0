#pragma once

#include <optional>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

// A printout described as data: one page, its bands and their elements. Every position and size is
// in millimetres; element positions are relative to their band.
namespace report {

enum class Align
{
    Left,
    Centre,
    Right
};

struct Font
{
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;

    bool operator==(const Font&) const = default;
};

inline Font regular(double points)
{
    return {QStringLiteral("Arial"), points, false};
}

inline Font bold(double points)
{
    return {QStringLiteral("Arial"), points, true};
}

// Words wrap within the width. A text that does not fit is set smaller, in half points down to
// 6 pt, until it does, wrapping where the height allows, rather than losing its end; only what
// does not fit even then is cut off. A text that fits keeps its font. The element never grows.
// The text is literal with bracketed expressions, as in "Page [Page]".
struct TextElement
{
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    Font font;
    Align align = Align::Left;
    QString text;
};

enum class Direction
{
    Horizontal,
    Vertical
};

struct LineElement
{
    QString name;
    double left = 0;
    double top = 0;
    double length = 0;
    Direction direction = Direction::Horizontal;
};

inline LineElement hline(const QString& name, double left, double top, double length)
{
    return {name, left, top, length, Direction::Horizontal};
}

inline LineElement vline(const QString& name, double left, double top, double length)
{
    return {name, left, top, length, Direction::Vertical};
}

using Element = std::variant<TextElement, LineElement>;

enum class BandKind
{
    PageHeader,    // top of every page
    MasterData,    // once per row of the data, in the data's order
    ReportSummary, // once, after the last row
    PageFooter     // bottom of every page
};

struct Band
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 0;
    std::vector<Element> elements;
};

// Newspaper columns: rows fill a column downwards, then the next, then a new page.
struct Columns
{
    double width = 0;
    std::vector<double> lefts; // from the left margin
};

struct Layout
{
    QString name = {};
    // The printout as people call it ("Member List by First Name"): its preview and a PDF of it
    // are named after it. Never a text typed by a user, for it becomes part of a file's name.
    QString title = {};
    QSizeF paper = {};      // as the page is turned: a landscape page is wider than high
    QMarginsF margins = {}; // left, top, right, bottom
    std::optional<Columns> columns = {};
    bool printIfEmpty = true;
    // Master data places left empty before the first row, down the columns of the first page, as
    // on a sheet of labels of which some were used before. Fewer than the page holds.
    int skippedPlaces = 0;
    QString dataLink = {}; // the name expressions use for the data; empty for a layout without data
    std::vector<Band> bands = {};

    const Band* band(BandKind kind) const;
    double printableWidth() const { return paper.width() - margins.left() - margins.right(); }
};

// Paper sizes in millimetres, as the page is turned.
QSizeF letterPortrait();
QSizeF letterLandscape();

} // namespace report
