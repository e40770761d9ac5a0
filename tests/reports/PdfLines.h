#pragma once

#include "PdfWords.h"

#include <algorithm>
#include <QStringList>

namespace pdfwords {

// A word as printed: pdftotext writes the characters that mark up its output as entities.
inline QString printed(QString text)
{
    return text.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The words of the PDF's pages line by line, top to bottom, each line left to right.
inline QStringList linesOf(const QString& path)
{
    QStringList lines;
    for (Page& page : read(path)) {
        std::sort(page.words.begin(), page.words.end(), [](const Word& a, const Word& b) {
            if (std::abs(a.box.top() - b.box.top()) >= 1.5)
                return a.box.top() < b.box.top();
            return a.box.left() < b.box.left();
        });
        double top = -10;
        for (const Word& word : page.words) {
            if (std::abs(word.box.top() - top) >= 1.5)
                lines << printed(word.text);
            else
                lines.last() += QLatin1Char(' ') + printed(word.text);
            top = word.box.top();
        }
    }
    return lines;
}

} // namespace pdfwords
