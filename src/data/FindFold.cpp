#include "FindFold.h"

#include <algorithm>
#include <array>
#include <QRegularExpression>

namespace FindFold {

namespace {
// Case folded, decomposed, marks removed: the whole rule, for any text.
QString foldedFully(QStringView text)
{
    QString result = text.toString().toCaseFolded().normalized(QString::NormalizationForm_D);
    result.removeIf([](QChar c) { return c.isMark(); });
    return result;
}

// The Latin letters with their accents cover nearly every name, and each folds on its own, so
// their folded forms are worked out once; a text with any other character takes the whole rule.
constexpr char16_t tableEnd = 0x250;

const std::array<QString, tableEnd>& foldTable()
{
    static const std::array<QString, tableEnd> table = [] {
        std::array<QString, tableEnd> folds;
        for (char16_t c = 0; c < tableEnd; ++c)
            folds[c] = foldedFully(QStringView(&c, 1));
        return folds;
    }();
    return table;
}

// Appends the folded text; false, with key left part-way, when a character is not in the table.
bool appendFolded(QString& key, QStringView text)
{
    const auto& table = foldTable();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            key += QChar(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
        else if (u < tableEnd)
            key += table[u];
        else
            return false;
    }
    return true;
}

// Where the word's first character stands, the rest is compared: on keys this short the search
// for one character, done many characters at a time, beats a search for the whole word.
bool holds(QStringView key, QStringView word)
{
    const QChar first = word.front();
    const QStringView rest = word.sliced(1);
    const qsizetype last = key.size() - word.size();
    for (qsizetype at = key.indexOf(first); at >= 0 && at <= last; at = key.indexOf(first, at + 1))
        if (key.sliced(at + 1, rest.size()) == rest)
            return true;
    return false;
}
} // namespace

QString folded(QStringView text)
{
    QString key;
    key.reserve(text.size());
    return appendFolded(key, text) ? key : foldedFully(text);
}

// Folding works character by character and leaves a line break as it is, so the joined texts
// fold to the joined folded texts.
QString keyOf(std::initializer_list<QString> columns)
{
    QString key;
    key.reserve(96);
    bool inTable = true;
    for (const QString& column : columns) {
        inTable = appendFolded(key, column);
        if (!inTable)
            break;
        key += QLatin1Char('\n');
    }
    if (inTable)
        return key;
    QString joined;
    for (const QString& column : columns)
        joined += column + QLatin1Char('\n');
    return foldedFully(joined);
}

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression parting(QStringLiteral("[\\s,]+"));
    return folded(text).split(parting, Qt::SkipEmptyParts);
}

bool holdsAll(QStringView key, const QStringList& words)
{
    return std::ranges::all_of(words, [&](const QString& word) { return holds(key, word); });
}

} // namespace FindFold
