#pragma once

#include "Layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <utility>
#include <vector>

namespace report {

struct WrappedText
{
    QStringList lines; // those that fit, trailing blanks removed
    double lineSpacing = 0;
    bool whole = true; // nothing of the text was cut off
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
// same few fonts over and over. The functions below are the same for a single text.
class TextMeasurer
{
public:
    WrappedText wrap(const QString& text, const Font& font, double width, double height);
    // The fitting font as fittingFont finds it, and the text wrapped at it.
    FittedText fit(const QString& text, const Font& font, double width, double height);

private:
    const QFontMetricsF& metricsOf(const Font& font);

    std::vector<std::pair<Font, QFontMetricsF>> m_metrics;
};

// Breaks a text into the lines of a text element of the given size in millimetres, words first,
// a word longer than the width where it must. Lines below the height are dropped; the first line
// is always kept (painting clips it).
WrappedText wrapText(const QString& text, const Font& font, double width, double height);
// The same, every text laid out line by line: what wrapText gives, the long way round, also for
// a text that fits one line.
WrappedText layOutText(const QString& text, const Font& font, double width, double height);

// The font at the largest size, from its own down to a smallest legible one in half points, at
// which the whole text fits an element of the given size; the smallest when none does.
Font fittingFont(const QString& text, const Font& font, double width, double height);

QFont qFontOf(const Font& font);

} // namespace report
