#include "Paint.h"

#include "Prepare.h"
#include "ReportError.h"
#include "TextMeasure.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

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

// The fonts of a page's texts, each set on the painter only when it changes.
class PageFonts
{
public:
    explicit PageFonts(QPainter& painter) : m_painter(painter) {}

    void use(const Font& font)
    {
        if (m_font == font)
            return;
        m_font = font;
        m_painter.setFont(qFontOf(font));
        m_ascent.reset();
    }
    // After the painter's state was restored, which may have put back another font.
    void forget() { m_font.reset(); }

    double ascent()
    {
        if (!m_ascent)
            m_ascent = QFontMetricsF(m_painter.font(), m_painter.device()).ascent();
        return *m_ascent;
    }

private:
    QPainter& m_painter;
    std::optional<Font> m_font;
    std::optional<double> m_ascent;
};

// Nothing in the line is set right to left nor is a tab or the like, so that it is set from
// where it starts as the painter sets it in a box.
bool setFromItsStart(const QString& line)
{
    for (const QChar c : line) {
        if (c.unicode() < 0x0590) {
            if (c.category() == QChar::Other_Control)
                return false;
            continue;
        }
        if (c.isSurrogate())
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

QRectF lineBox(const PreparedText& text, qsizetype i)
{
    return {text.box.left() + textGapX, text.box.top() + textGapY + i * text.lineSpacing,
            text.box.width() - 2 * textGapX, text.lineSpacing};
}

// Each line laid out in its box again, as the painter lays out a text in a rectangle.
void drawLines(QPainter& painter, const DeviceScale& scale, const PreparedText& text)
{
    const int flags =
        int(alignmentOf(text.align)) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    for (qsizetype i = 0; i < text.lines.size(); ++i)
        painter.drawText(scale(lineBox(text, i)), flags, text.lines.at(i));
}

void paintText(QPainter& painter, const DeviceScale& scale, PageFonts& fonts,
               const PreparedText& text)
{
    if (!text.withinBox) {
        painter.save();
        painter.setClipRect(scale(text.box));
        painter.setFont(qFontOf(text.font));
        drawLines(painter, scale, text);
        painter.restore();
        fonts.forget();
        return;
    }
    fonts.use(text.font);
    if (text.align != Align::Left ||
        !std::all_of(text.lines.cbegin(), text.lines.cend(), setFromItsStart)) {
        drawLines(painter, scale, text);
        return;
    }
    // Where the painter would set each line in its box: its start, one ascent down.
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QRectF box = scale(lineBox(text, i));
        painter.drawText(QPointF(box.left(), box.top() + fonts.ascent()), text.lines.at(i));
    }
}

QPageLayout pageLayoutOf(QSizeF paper)
{
    const bool landscape = paper.width() > paper.height();
    const QPageSize size(landscape ? paper.transposed() : paper, QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

// A PDF file painted a page at a time, as the pages come. It is opened at the first page, and
// only a finished file takes the place of what was at its path.
class PdfPages
{
public:
    PdfPages(const QString& path, const QString& name, QSizeF paper)
        : m_path(path), m_name(name), m_paper(paper)
    {
    }

    void add(const PreparedPage& page)
    {
        if (m_pages == 0)
            open();
        else
            m_writer->newPage();
        ++m_pages;
        paintPage(m_painter, page);
    }

    int finish()
    {
        if (m_pages == 0)
            throw ReportError(QStringLiteral("%1 has no page to write").arg(m_name));
        m_painter.end();
        if (!m_file->commit())
            throw ReportError(
                QStringLiteral("%1 cannot be written: %2").arg(m_path, m_file->errorString()));
        return m_pages;
    }

private:
    void open()
    {
        m_file = std::make_unique<QSaveFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly))
            throw ReportError(
                QStringLiteral("%1 cannot be written: %2").arg(m_path, m_file->errorString()));
        // Members' personal data: the owner's only, also when it replaces a file others could
        // read.
        m_file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        m_writer->setPageLayout(pageLayoutOf(m_paper));
        m_writer->setTitle(m_name);
        m_writer->setCreator(QStringLiteral("Kivaro"));
        if (!m_painter.begin(m_writer.get()))
            throw ReportError(QStringLiteral("%1 cannot be written").arg(m_path));
    }

    QString m_path;
    QString m_name;
    QSizeF m_paper;
    // Destroyed painter first, file last.
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
};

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
    return pageLayoutOf(report.paper);
}

void paintPage(QPainter& painter, const PreparedPage& page)
{
    const DeviceScale scale(painter);
    painter.setPen(QPen(Qt::black, scale(thinLine), Qt::SolidLine, Qt::FlatCap));
    for (const PreparedLine& line : page.lines)
        painter.drawLine(scale(line.line));
    PageFonts fonts(painter);
    for (const PreparedText& text : page.texts)
        paintText(painter, scale, fonts, text);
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
    PdfPages pdf(path, report.name, report.paper);
    for (const PreparedPage& page : report.pages)
        pdf.add(page);
    pdf.finish();
}

int writePdf(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
             const QString& path)
{
    PdfPages pdf(path, layout.name, layout.paper);
    preparePages(layout, data, preparedAt, [&pdf](const PreparedPage& page) { pdf.add(page); });
    return pdf.finish();
}

} // namespace report
