#include "Paint.h"

#include "ReportError.h"
#include "TextMeasure.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {
constexpr double thinLine = 25.4 / 96;

// Millimetres to the device's dots. Fonts keep their point sizes, which the device itself turns
// into dots, so only positions are scaled here.
class DeviceScale
{
public:
    explicit DeviceScale(const QPainter& painter)
        : m_dotsPerMm(painter.device()->logicalDpiX() / 25.4)
    {
    }
    double operator()(double mm) const { return mm * m_dotsPerMm; }
    QRectF operator()(const QRectF& mm) const
    {
        return {(*this)(mm.left()), (*this)(mm.top()), (*this)(mm.width()), (*this)(mm.height())};
    }
    QLineF operator()(const QLineF& mm) const
    {
        return {(*this)(mm.x1()), (*this)(mm.y1()), (*this)(mm.x2()), (*this)(mm.y2())};
    }

private:
    double m_dotsPerMm;
};

Qt::Alignment alignmentOf(Align align)
{
    switch (align) {
    case Align::Centre:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

void paintText(QPainter& painter, const DeviceScale& scale, const PreparedText& text)
{
    painter.save();
    painter.setClipRect(scale(text.box));
    painter.setFont(qFontOf(text.font));
    const int flags =
        int(alignmentOf(text.align)) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QRectF line(text.box.left() + textGapX,
                          text.box.top() + textGapY + i * text.lineSpacing,
                          text.box.width() - 2 * textGapX, text.lineSpacing);
        painter.drawText(scale(line), flags, text.lines.at(i));
    }
    painter.restore();
}

// Paints the pages on a device already set to the report's paper.
void paintAll(const PreparedReport& report, QPagedPaintDevice& device, QPainter& painter)
{
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, report.pages[i]);
    }
}
} // namespace

QPageLayout pageLayoutOf(const PreparedReport& report)
{
    const bool landscape = report.paper.width() > report.paper.height();
    const QPageSize size(landscape ? report.paper.transposed() : report.paper,
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

void paintPage(QPainter& painter, const PreparedPage& page)
{
    const DeviceScale scale(painter);
    painter.setPen(QPen(Qt::black, scale(thinLine), Qt::SolidLine, Qt::FlatCap));
    for (const PreparedLine& line : page.lines)
        painter.drawLine(scale(line.line));
    for (const PreparedText& text : page.texts)
        paintText(painter, scale, text);
}

void printReport(const PreparedReport& report, QPrinter& printer)
{
    if (report.pages.empty())
        return;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("The printer cannot print %1").arg(report.name));
    paintAll(report, printer, painter);
}

void writePdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        throw ReportError(QStringLiteral("%1 has no page to write").arg(report.name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    // Members' personal data: the owner's only, also when it replaces a file others could read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QPdfWriter writer(&file);
    writer.setPageLayout(pageLayoutOf(report));
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("Kivaro"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("%1 cannot be written").arg(path));
    paintAll(report, writer, painter);
}

} // namespace report
