#pragma once

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <vector>

// Where pdftotext finds the words of a PDF, page by page, in millimetres from the page's top left
// corner.
namespace pdfwords {

struct Word
{
    QString text;
    QRectF box;
};

struct Page
{
    QSizeF size;
    std::vector<Word> words;

    // The first word with this text; a null box when there is none.
    QRectF find(const QString& text) const
    {
        for (const Word& word : words)
            if (word.text == text)
                return word.box;
        return {};
    }
};

inline double mm(const QString& points)
{
    return points.toDouble() * 25.4 / 72;
}

// Empty when pdftotext fails.
inline std::vector<Page> read(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" )re"
                       R"re(yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Page> pages;
    for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
        if (!m.captured(1).isEmpty()) {
            pages.push_back({QSizeF(mm(m.captured(1)), mm(m.captured(2))), {}});
            continue;
        }
        if (pages.empty())
            continue;
        const QPointF topLeft(mm(m.captured(3)), mm(m.captured(4)));
        const QPointF bottomRight(mm(m.captured(5)), mm(m.captured(6)));
        pages.back().words.push_back({m.captured(7), QRectF(topLeft, bottomRight)});
    }
    return pages;
}

} // namespace pdfwords
