#include "TextMeasure.h"

#include "PreparedReport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace report {

namespace {
constexpr int measureDpi = 1200;
constexpr double smallestFittingPoints = 6;
constexpr double fittingStep = 0.5;

// Text is measured at a fixed, fine resolution so that line breaks depend on the font alone and
// not on the screen or printer the pages later go to.
const QPaintDevice& measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(measureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

double toMm(double dots)
{
    return dots * 25.4 / measureDpi;
}

double toDots(double mm)
{
    return mm * measureDpi / 25.4;
}

QString withoutTrailingBlanks(QString line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}

int linesThatFit(double lineSpacing, double height)
{
    return std::max(1, int((height - textGapY) / lineSpacing + 1e-6));
}
} // namespace

QFont qFontOf(const Font& font)
{
    QFont result(font.family);
    result.setPointSizeF(font.points);
    result.setBold(font.bold);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

namespace {
// The width a line may take, in measuring dots.
double lineWidthOf(double width)
{
    return toDots(std::max(0.0, width - 2 * textGapX));
}

// A text that breaks a line of itself (a line end, a tab and the like) or that comes near the
// width is laid out line by line instead.
// Well above the rounding of QTextLayout's fixed-point widths, so that a text measured to fit
// within it is one that the layout also keeps on one line.
constexpr double widthMargin = 1;

bool fitsOneLine(const QString& text, const QFontMetricsF& metrics, double lineWidth)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return metrics.horizontalAdvance(text) <= lineWidth - widthMargin;
}

WrappedText oneLine(const QString& text, double lineSpacing, double height)
{
    WrappedText result;
    result.lines << withoutTrailingBlanks(text);
    result.lineSpacing = lineSpacing;
    // Its width keeps a margin inside the box, its height is the line's.
    result.withinBox = lineSpacing + textGapY <= height + 1e-6;
    return result;
}

// The text laid out line by line with the lines the given distance apart, in millimetres.
WrappedText layOutLines(const QString& text, const QFont& font, double width, double height,
                        double lineSpacing)
{
    auto* device = const_cast<QPaintDevice*>(&measureDevice());
    WrappedText result;
    result.lineSpacing = lineSpacing;
    const int maxLines = linesThatFit(result.lineSpacing, height);

    QString source = text;
    source.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double lineWidth = lineWidthOf(width);
    bool linesFitWidth = true;
    while (result.lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        result.lines << withoutTrailingBlanks(source.mid(line.textStart(), line.textLength()));
        linesFitWidth = linesFitWidth && line.naturalTextWidth() <= lineWidth - widthMargin;
    }
    result.whole = !layout.createLine().isValid();
    layout.endLayout();
    const bool linesFitHeight =
        result.lines.size() * result.lineSpacing + textGapY <= height + 1e-6;
    // What did not fit is left out, not cut off: the lines kept may still lie within the box.
    result.withinBox = linesFitWidth && linesFitHeight;
    return result;
}
} // namespace

WrappedText TextMeasurer::wrap(const QString& text, const Font& font, double width, double height)
{
    return wrapAt(text, font, width, height, Spacing::Font);
}

WrappedText TextMeasurer::wrapAt(const QString& text, const Font& font, double width, double height,
                                 Spacing spacing)
{
    Measuring measuring{text, fontPlace(font), width, height, spacing};
    if (const auto found = m_measured.constFind(measuring); found != m_measured.cend())
        return found.value();
    // Forgetting all at once costs a few texts measured again, and keeps the lookup plain.
    if (m_measured.size() >= rememberedAtMost)
        m_measured.clear();
    WrappedText measured = measure(measuring);
    m_measured.emplace(std::move(measuring), measured);
    return measured;
}

WrappedText TextMeasurer::measure(const Measuring& m) const
{
    const auto& [measuredFont, metrics] = m_metrics[size_t(m.font)];
    const double lineSpacing =
        toMm(m.spacing == Spacing::Closed ? metrics.height() : metrics.lineSpacing());
    // Almost every text of a printout fits its line: measuring its width is enough for it.
    if (fitsOneLine(m.text, metrics, lineWidthOf(m.width)))
        return oneLine(m.text, lineSpacing, m.height);
    return layOutLines(m.text, qFontOf(measuredFont), m.width, m.height, lineSpacing);
}

FittedText TextMeasurer::fit(const QString& text, const Font& font, double width, double height)
{
    FittedText fitted{font, wrap(text, font, width, height)};
    while (fitted.font.points - fittingStep >= smallestFittingPoints && !fitted.wrapped.whole) {
        fitted.font.points -= fittingStep;
        fitted.wrapped = wrap(text, fitted.font, width, height);
    }
    if (!fitted.wrapped.whole)
        fitted.wrapped = wrapAt(text, fitted.font, width, height, Spacing::Closed);
    return fitted;
}

qsizetype TextMeasurer::fontPlace(const Font& font)
{
    for (size_t place = 0; place < m_metrics.size(); ++place)
        if (m_metrics[place].first == font)
            return qsizetype(place);
    m_metrics.emplace_back(
        font, QFontMetricsF(qFontOf(font), const_cast<QPaintDevice*>(&measureDevice())));
    return qsizetype(m_metrics.size() - 1);
}

WrappedText wrapText(const QString& text, const Font& font, double width, double height)
{
    return TextMeasurer().wrap(text, font, width, height);
}

WrappedText layOutText(const QString& text, const Font& font, double width, double height)
{
    const QFont qfont = qFontOf(font);
    const QFontMetricsF metrics(qfont, const_cast<QPaintDevice*>(&measureDevice()));
    return layOutLines(text, qfont, width, height, toMm(metrics.lineSpacing()));
}

Font fittingFont(const QString& text, const Font& font, double width, double height)
{
    return TextMeasurer().fit(text, font, width, height).font;
}

} // namespace report
