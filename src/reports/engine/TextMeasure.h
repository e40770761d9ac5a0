#pragma once

#include "Layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <utility>
#include <vector>

namespace report {

struct WrappedText
{
    QStringList lines;      // those that fit, trailing blanks removed
    double lineSpacing = 0; // from the top of one line to the top of the next
    // Every line of the text is kept: no word is left out. A box lower than its one line still
    // cuts off the line's foot, as painting clips it.
    bool whole = true;
    // The lines measured to lie within the box: painting needs neither to clip them nor to lay
    // them out again.
    bool withinBox = false;
};

struct FittedText
{
    Font font;
    WrappedText wrapped;
};

// Measures texts with each font's metrics looked up once, for a preparation that measures the
// same few fonts over and over, and a text it measured lately in the same font and box not again:
// member lists repeat towns, companies, statuses and names on row after row. The functions below
// are the same for a single text.
class TextMeasurer
{
public:
    // So many measured texts are remembered at most, that memory stays the same however many rows
    // a printout has.
    static constexpr qsizetype rememberedAtMost = 4096;

    WrappedText wrap(const QString& text, const Font& font, double width, double height);
    // The fitting font as fittingFont finds it, and the text wrapped at it. A text that does not
    // fit even at the smallest size has its lines set as close as its letters allow (the font's
    // height, without the gap between lines), which makes room for one more line in a box that
    // the line spacing leaves just short of it; what still does not fit is cut off.
    FittedText fit(const QString& text, const Font& font, double width, double height);

    qsizetype remembered() const { return m_measured.size(); }

private:
    enum class Spacing
    {
        Font,  // the font's line spacing
        Closed // the font's height: letters of one line may touch those of the next
    };

    struct Measuring
    {
        QString text;
        qsizetype font; // its place among the fonts measured
        double width;
        double height;
        Spacing spacing;

        bool operator==(const Measuring&) const = default;
        friend size_t qHash(const Measuring& m, size_t seed = 0)
        {
            return qHashMulti(seed, m.text, m.font, m.width, m.height, int(m.spacing));
        }
    };

    WrappedText wrapAt(const QString& text, const Font& font, double width, double height,
                       Spacing spacing);
    qsizetype fontPlace(const Font& font);
    WrappedText measure(const Measuring& measuring) const;

    std::vector<std::pair<Font, QFontMetricsF>> m_metrics;
    QHash<Measuring, WrappedText> m_measured;
};

// Breaks a text into the lines of a text element of the given size in millimetres, words first,
// a word longer than the width where it must. Lines below the height are dropped; the first line
// is always kept (painting clips it).
WrappedText wrapText(const QString& text, const Font& font, double width, double height);
// The same, every text laid out line by line: what wrapText gives, the long way round, also for
// a text that fits one line.
WrappedText layOutText(const QString& text, const Font& font, double width, double height);

// The font at the largest size, from its own down to a smallest legible one (6 pt) in half points,
// at which the whole text fits an element of the given size; the smallest when none does.
Font fittingFont(const QString& text, const Font& font, double width, double height);

QFont qFontOf(const Font& font);

} // namespace report
