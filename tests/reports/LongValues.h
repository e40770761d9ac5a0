#pragma once

#include "PdfWords.h"
#include "PreparedReport.h"

#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// Rows whose every text is as long as its column allows, beside rows of everyday values that take
// the same place in every order, and what tells whether a printout kept every word of them and
// left everything else where it was.
namespace longvalues {

// KivMaster: names sorting between "Able" and "Zimmer" either way round, every other text at its
// column's width.
inline QVariantMap longestMember()
{
    return {
        {QStringLiteral("Firstname"), QStringLiteral("Marguerite Alexandra Rose")}, // 25
        {QStringLiteral("LastName"), QStringLiteral("Montgomery Fitzwilliamson")},  // 25
        {QStringLiteral("Address"),
         QStringLiteral("12345 Old Country Road Apartment 12B Building East")},           // 50
        {QStringLiteral("Town"), QStringLiteral("Dunveyholt Manor Heights North")},       // 30
        {QStringLiteral("State"), QStringLiteral("New Hampshire Region")},                // 20
        {QStringLiteral("Zip"), QStringLiteral("11550-123456")},                          // 12
        {QStringLiteral("Status"), QStringLiteral("Retired Life")},                       // 12
        {QStringLiteral("Relation"), QStringLiteral("Stepdaughter of the Widow")},        // 25
        {QStringLiteral("KivLast"), QStringLiteral("Vanderbilt Oosterhuisen J")},         // 25
        {QStringLiteral("KivFirst"), QStringLiteral("Christabella Wilhelmina K")},        // 25
        {QStringLiteral("KivAddress"), QStringLiteral("9876 Meadowbrook Lane Unit 44C")}, // 30
        {QStringLiteral("KivTown"), QStringLiteral("North Massapequa Village Green")},    // 30
        {QStringLiteral("KivState"), QStringLiteral("Vermont NE")},                       // 10
        {QStringLiteral("KivZip"), QStringLiteral("05401-12345678")},                     // 14
        {QStringLiteral("Phone"), QStringLiteral("(516) 555-0199")},                      // 14
    };
}

inline QVariantMap ordinaryMember()
{
    return {
        {QStringLiteral("Firstname"), QStringLiteral("Max")},
        {QStringLiteral("LastName"), QStringLiteral("Miller")},
        {QStringLiteral("Address"), QStringLiteral("12 Elm St")},
        {QStringLiteral("Town"), QStringLiteral("Northport")},
        {QStringLiteral("State"), QStringLiteral("NY")},
        {QStringLiteral("Zip"), QStringLiteral("11768")},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("Relation"), QStringLiteral("Wife")},
        {QStringLiteral("KivLast"), QStringLiteral("Miller")},
        {QStringLiteral("KivFirst"), QStringLiteral("Mary")},
        {QStringLiteral("KivAddress"), QStringLiteral("12 Elm St")},
        {QStringLiteral("KivTown"), QStringLiteral("Northport")},
        {QStringLiteral("KivState"), QStringLiteral("NY")},
        {QStringLiteral("KivZip"), QStringLiteral("11768")},
        {QStringLiteral("Phone"), QStringLiteral("555-0101")},
    };
}

// NonMembers and Deletions, in their own column names.
inline QVariantMap longestNonMember()
{
    return {
        {QStringLiteral("Last"), QStringLiteral("Montgomery Fitzwilliamson")},         // 25
        {QStringLiteral("First"), QStringLiteral("Marguerite Alexandra Rose")},        // 25
        {QStringLiteral("Address"), QStringLiteral("9876 Meadowbrook Lane Unit 44C")}, // 30
        {QStringLiteral("Town"), QStringLiteral("North Massapequa Village Green")},    // 30
        {QStringLiteral("State"), QStringLiteral("Vermont NE")},                       // 10
        {QStringLiteral("Zip"), QStringLiteral("05401-123456789")},                    // 15
        {QStringLiteral("Company"), QStringLiteral("Exempt Hose Co.")},                // 15
    };
}

inline QVariantMap ordinaryNonMember()
{
    return {
        {QStringLiteral("Last"), QStringLiteral("Miller")},
        {QStringLiteral("First"), QStringLiteral("Max")},
        {QStringLiteral("Address"), QStringLiteral("12 Elm St")},
        {QStringLiteral("Town"), QStringLiteral("Northport")},
        {QStringLiteral("State"), QStringLiteral("NY")},
        {QStringLiteral("Zip"), QStringLiteral("11768")},
        {QStringLiteral("Company"), QStringLiteral("Hose")},
    };
}

inline QVariantMap longestDeletion()
{
    return {
        {QStringLiteral("firstname"), QStringLiteral("Marguerite Alexandra Rose")},   // 25
        {QStringLiteral("Lastname"), QStringLiteral("Montgomery Fitzwilliamson")},    // 25
        {QStringLiteral("Reason"), QStringLiteral("Moved away to live with family")}, // 30
    };
}

inline QVariantMap ordinaryDeletion()
{
    return {
        {QStringLiteral("firstname"), QStringLiteral("Max")},
        {QStringLiteral("Lastname"), QStringLiteral("Miller")},
        {QStringLiteral("Reason"), QStringLiteral("Moved")},
    };
}

// A word as both the pages and the PDF are compared: without the marks and brackets printouts
// put around values.
inline QString bare(QString word)
{
    static const QRegularExpression around(QStringLiteral(R"(^[,()*:]+|[,()*:]+$)"));
    return word.remove(around);
}

// The words of a text's lines; a word broken at a line's end counts whole, as the last word of
// the line joined to the first of the next.
inline QSet<QString> wordsOfLines(const QList<QStringList>& lines)
{
    QSet<QString> words;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const QString& word : lines[i])
            words << bare(word);
        if (i + 1 < lines.size() && !lines[i].isEmpty() && !lines[i + 1].isEmpty())
            words << bare(lines[i].last() + lines[i + 1].first());
    }
    return words;
}

// The words on the lines printed, what wrapping or cutting left of each text.
inline QSet<QString> printedWords(const report::PreparedReport& report)
{
    QSet<QString> words;
    for (const report::PreparedPage& page : report.pages)
        for (const report::PreparedText& text : page.texts) {
            QList<QStringList> lines;
            for (const QString& line : text.lines)
                lines << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            words.unite(wordsOfLines(lines));
        }
    return words;
}

// The words of a PDF within the boxes of the prepared report's texts, each text's words line by
// line, top to bottom and left to right.
inline QSet<QString> pdfWords(const std::vector<pdfwords::Page>& pages,
                              const report::PreparedReport& report)
{
    QSet<QString> words;
    for (size_t p = 0; p < pages.size() && p < report.pages.size(); ++p)
        for (const report::PreparedText& text : report.pages[p].texts) {
            std::vector<pdfwords::Word> inBox;
            for (const pdfwords::Word& word : pages[p].words)
                if (text.box.contains(word.box.center()))
                    inBox.push_back(word);
            std::sort(inBox.begin(), inBox.end(), [](const auto& a, const auto& b) {
                return std::abs(a.box.top() - b.box.top()) > 0.5 ? a.box.top() < b.box.top()
                                                                 : a.box.left() < b.box.left();
            });
            QList<QStringList> lines;
            double lineTop = -1;
            for (const pdfwords::Word& word : inBox) {
                if (lines.isEmpty() || std::abs(word.box.top() - lineTop) > 0.5) {
                    lines << QStringList();
                    lineTop = word.box.top();
                }
                lines.last() << word.text;
            }
            words.unite(wordsOfLines(lines));
        }
    return words;
}

// The words of the values that are not among those printed.
inline QStringList missingWords(const QStringList& values, const QSet<QString>& printed)
{
    QStringList missing;
    for (const QString& value : values)
        for (const QString& word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!printed.contains(bare(word)))
                missing << word;
    return missing;
}

inline QString describe(const report::PreparedText& text)
{
    return QStringLiteral("%1 \"%2\" at (%3, %4) %5 x %6 in %7 pt as \"%8\"")
        .arg(text.element, text.text)
        .arg(text.box.left())
        .arg(text.box.top())
        .arg(text.box.width())
        .arg(text.box.height())
        .arg(text.font.points)
        .arg(text.lines.join(QLatin1Char('|')));
}

// The texts set in another font than their element's, as a text that did not fit is.
inline QStringList shrunkTexts(const report::PreparedReport& report, const report::Layout& layout)
{
    QStringList shrunk;
    for (const report::PreparedPage& page : report.pages)
        for (const report::PreparedText& text : page.texts) {
            bool ownFont = false;
            for (const report::Band& band : layout.bands)
                for (const report::Element& element : band.elements)
                    if (const auto* e = std::get_if<report::TextElement>(&element))
                        ownFont = ownFont || (e->name == text.element && e->font == text.font);
            if (!ownFont)
                shrunk << describe(text);
        }
    return shrunk;
}

// Per page, the boxes of the texts that differ between two printouts of the same rows but one.
using Boxes = std::vector<std::vector<QRectF>>;

// Two printouts of the same rows, one of them with other values: every text stands in the same
// box in both, and a text with the same value is set the same. Returns what differs; the boxes of
// the texts whose values differ go to changed.
inline QStringList textsMoved(const report::PreparedReport& before,
                              const report::PreparedReport& after, Boxes& changed)
{
    QStringList moved;
    if (before.pages.size() != after.pages.size())
        return {QStringLiteral("%1 pages before, %2 after")
                    .arg(before.pages.size())
                    .arg(after.pages.size())};
    changed.assign(before.pages.size(), {});
    for (size_t p = 0; p < before.pages.size(); ++p) {
        const auto& was = before.pages[p].texts;
        const auto& is = after.pages[p].texts;
        if (was.size() != is.size()) {
            moved << QStringLiteral("page %1: %2 texts before, %3 after")
                         .arg(p + 1)
                         .arg(was.size())
                         .arg(is.size());
            continue;
        }
        for (size_t i = 0; i < was.size(); ++i) {
            const bool same = was[i].text == is[i].text;
            if (!same)
                changed[p].push_back(was[i].box);
            if (was[i].element != is[i].element || was[i].box != is[i].box ||
                (same && (was[i].font != is[i].font || was[i].lines != is[i].lines)))
                moved << describe(was[i]) + QStringLiteral(" became ") + describe(is[i]);
        }
    }
    return moved;
}

// The words of two PDFs outside the boxes given: the same words at the same places, to 0.01 mm.
inline QStringList pdfWordsMoved(const std::vector<pdfwords::Page>& before,
                                 const std::vector<pdfwords::Page>& after, const Boxes& changed)
{
    const auto outside = [&changed](size_t page, const pdfwords::Page& words) {
        QStringList kept;
        for (const pdfwords::Word& word : words.words) {
            bool inChanged = false;
            for (const QRectF& box : changed.at(page))
                inChanged = inChanged || box.contains(word.box.center());
            if (!inChanged)
                kept << QStringLiteral("%1 (%2, %3, %4, %5)")
                            .arg(word.text)
                            .arg(word.box.left(), 0, 'f', 2)
                            .arg(word.box.top(), 0, 'f', 2)
                            .arg(word.box.right(), 0, 'f', 2)
                            .arg(word.box.bottom(), 0, 'f', 2);
        }
        return kept;
    };
    if (before.size() != after.size() || before.size() != changed.size())
        return {QStringLiteral("%1 pages before, %2 after").arg(before.size()).arg(after.size())};
    QStringList moved;
    for (size_t p = 0; p < before.size(); ++p) {
        // In place order: a text on two lines may change the order pdftotext reads the page in.
        QStringList was = outside(p, before[p]);
        QStringList is = outside(p, after[p]);
        was.sort();
        is.sort();
        if (was != is)
            moved << QStringLiteral("page %1: %2 became %3")
                         .arg(p + 1)
                         .arg(was.join(QLatin1Char(' ')), is.join(QLatin1Char(' ')));
    }
    return moved;
}

// A printout prepared and written to PDF.
struct Printed
{
    report::PreparedReport prepared;
    std::vector<pdfwords::Page> pdf;
};

// What the longest values did wrong against the ordinary ones: words of the values missing from
// the pages or the PDF, ordinary texts shrunk, other texts or PDF words moved. Empty when nothing.
inline QStringList longValueFaults(const QStringList& values, const Printed& ordinary,
                                   const Printed& longest, const report::Layout& layout)
{
    QStringList faults;
    for (const QString& word : missingWords(values, printedWords(longest.prepared)))
        faults << QStringLiteral("not on the pages: ") + word;
    for (const QString& word : missingWords(values, pdfWords(longest.pdf, longest.prepared)))
        faults << QStringLiteral("not in the PDF: ") + word;
    for (const QString& text : shrunkTexts(ordinary.prepared, layout))
        faults << QStringLiteral("shrunk: ") + text;
    Boxes changed;
    for (const QString& text : textsMoved(ordinary.prepared, longest.prepared, changed))
        faults << QStringLiteral("moved: ") + text;
    for (const QString& text : pdfWordsMoved(ordinary.pdf, longest.pdf, changed))
        faults << QStringLiteral("PDF words moved: ") + text;
    return faults;
}

} // namespace longvalues
