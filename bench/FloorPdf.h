#pragma once

#include "Bench.h"

#include <QDir>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QVariant>

// What the printouts' rows share: where a side writes its PDF, the report engine's font, pages
// drawn straight on a PDF writer, and a stored date as the printouts show it.

inline QString scratchPdf(const BenchRegister& reg, const QString& name)
{
    return QDir(reg.scratch).filePath(name + QStringLiteral(".pdf"));
}

inline QFont fontOf(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Pages drawn straight on a PDF writer, positions in millimetres from the paper's corner.
class FloorPdf
{
public:
    FloorPdf(const QString& path, QSizeF paper) : m_writer(path)
    {
        m_writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Millimeter),
                                           QPageLayout::Portrait, QMarginsF()));
        m_painter.begin(&m_writer);
        m_dots = m_writer.logicalDpiX() / 25.4;
        m_painter.setPen(QPen(Qt::black, dots(25.4 / 96), Qt::SolidLine, Qt::FlatCap));
    }

    void newPage()
    {
        m_writer.newPage();
        ++m_pages;
    }
    int pages() const { return m_pages; }

    void text(double left, double top, double width, const QFont& font, Qt::Alignment align,
              const QString& text)
    {
        if (text.isEmpty())
            return;
        m_painter.setFont(font);
        m_painter.drawText(QRectF(dots(left), dots(top), dots(width), dots(6)),
                           int(align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
    void hline(double left, double top, double length)
    {
        m_painter.drawLine(QLineF(dots(left), dots(top), dots(left + length), dots(top)));
    }
    void vline(double left, double top, double length)
    {
        m_painter.drawLine(QLineF(dots(left), dots(top), dots(left), dots(top + length)));
    }

private:
    double dots(double mm) const { return mm * m_dots; }

    QPdfWriter m_writer;
    QPainter m_painter;
    double m_dots = 1;
    int m_pages = 1;
};

// A stored date as the printouts show it: MM/DD/YYYY.
inline QString shownDate(const QVariant& stored)
{
    const QString s = stored.toString();
    return s.size() < 10
               ? QString()
               : s.mid(5, 2) + QLatin1Char('/') + s.mid(8, 2) + QLatin1Char('/') + s.left(4);
}
