#include "Paint.h"

#include "Prepare.h"
#include "ReportError.h"
#include "TextMeasure.h"

#include <memory>
#include <QFile>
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
