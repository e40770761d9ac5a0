#include "NameCollation.h"

#include "DatabaseError.h"

#include <algorithm>
#include <map>
#include <memory>
#include <QList>
#include <QMutex>
#include <sqlite3.h>

namespace {
constexpr char firstPrintable = 0x20;
constexpr char lastPrintable = 0x7e;

int signOf(int value)
{
    return (value > 0) - (value < 0);
}

bool allRanked(const NameCollation::Ranks& ranks, QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [&](char c) {
        const auto code = static_cast<uchar>(c);
        return code < ranks.size() && ranks[code] != 0;
    });
}

quint8 rankAt(const NameCollation::Ranks& ranks, QByteArrayView text, qsizetype i)
{
    const auto code = static_cast<uchar>(text[i]);
    return code < ranks.size() ? ranks[code] : 0;
}

// A ranked character followed by another (or by nothing) stands for itself: nothing after it,
// such as a combining accent, can make it part of another letter.
bool standsAlone(const NameCollation::Ranks& ranks, QByteArrayView text, qsizetype i)
{
    return i + 1 == text.size() || rankAt(ranks, text, i + 1) != 0;
}

// Decided by the ranks at the first place the texts differ, when both characters there and the
// one before are ranked: a difference between two ranked characters is one of the first order,
// so whatever follows, accented or not, cannot turn it round, and what went before, however
// accented, is the same in both.
std::optional<int> compareByRanks(const NameCollation::Ranks& ranks, QByteArrayView a,
                                  QByteArrayView b)
{
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const quint8 rankA = rankAt(ranks, a, i);
        const quint8 rankB = rankAt(ranks, b, i);
        if (rankA == 0 || rankB == 0)
            return std::nullopt;
        if (rankA == rankB)
            continue;
        if (i > 0 && (rankAt(ranks, a, i - 1) == 0 || rankAt(ranks, b, i - 1) == 0))
            return std::nullopt;
        if (!standsAlone(ranks, a, i) || !standsAlone(ranks, b, i))
            return std::nullopt;
        return rankA - rankB;
    }
    // The same bytes are the same name, however it is spelled.
    if (a.size() == b.size() && a == b)
        return 0;
    if (!allRanked(ranks, a) || !allRanked(ranks, b))
        return std::nullopt;
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

// Each printable character's place in the collator's order: one place for the characters it does
// not tell apart ("a" and "A"), none for those it ignores altogether.
NameCollation::Ranks ranksOf(const QCollator& collator)
{
    QList<QString> characters;
    for (char c = firstPrintable; c <= lastPrintable; ++c)
        if (collator.compare(QString(QLatin1Char(c)), QString()) != 0)
            characters << QString(QLatin1Char(c));
    std::stable_sort(characters.begin(), characters.end(), collator);
    NameCollation::Ranks ranks{};
    quint8 rank = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (i == 0 || collator.compare(characters[i - 1], characters[i]) != 0)
            ++rank;
        ranks[characters[i].front().unicode()] = rank;
    }
    return ranks;
}

// Every text of up to two ranked characters, sorted by the ranks, must stand in the collator's
// order too. A locale that contracts letters ("aa" after "z", "ch" after "h") or tells apart
// what the ranks merge fails here, and its texts all go through the collator.
bool ranksFollowCollator(const NameCollation::Ranks& ranks, const QCollator& collator)
{
    QList<char> ranked;
    for (char c = firstPrintable; c <= lastPrintable; ++c)
        if (ranks[uchar(c)] != 0)
            ranked << c;
    QList<QByteArray> texts{QByteArray()};
    for (char first : ranked) {
        texts << QByteArray(1, first);
        for (char second : ranked)
            texts << QByteArray(1, first) + second;
    }
    std::sort(texts.begin(), texts.end(), [&](const QByteArray& a, const QByteArray& b) {
        return *compareByRanks(ranks, a, b) < 0;
    });
    for (qsizetype i = 1; i < texts.size(); ++i) {
        const int expected = signOf(*compareByRanks(ranks, texts[i - 1], texts[i]));
        const int actual = signOf(
            collator.compare(QString::fromLatin1(texts[i - 1]), QString::fromLatin1(texts[i])));
        if (expected != actual)
            return false;
    }
    return true;
}

struct CheckedRanks
{
    NameCollation::Ranks ranks;
    bool valid;
};

// Worked out once per locale: every connection of the program uses the same one.
CheckedRanks checkedRanksFor(const QCollator& collator)
{
    static QMutex mutex;
    static std::map<QString, CheckedRanks> known;
    const QMutexLocker lock(&mutex);
    const QString name = collator.locale().bcp47Name();
    auto found = known.find(name);
    if (found == known.end()) {
        const NameCollation::Ranks ranks = ranksOf(collator);
        found =
            known.emplace(name, CheckedRanks{ranks, ranksFollowCollator(ranks, collator)}).first;
    }
    return found->second;
}

int compareNames(void* collation, int lengthA, const void* a, int lengthB, const void* b)
{
    return static_cast<const NameCollation*>(collation)->compare(
        QByteArrayView(static_cast<const char*>(a), lengthA),
        QByteArrayView(static_cast<const char*>(b), lengthB));
}

void deleteCollation(void* collation)
{
    delete static_cast<NameCollation*>(collation);
}
} // namespace

QLocale NameCollation::orderLocale(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

NameCollation::NameCollation(const QLocale& locale) : m_collator(orderLocale(locale))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    const CheckedRanks checked = checkedRanksFor(m_collator);
    m_ranks = checked.ranks;
    m_hasRanks = checked.valid;
}

std::optional<int> NameCollation::asciiCompare(QByteArrayView a, QByteArrayView b) const
{
    if (!m_hasRanks)
        return std::nullopt;
    return compareByRanks(m_ranks, a, b);
}

int NameCollation::compare(QStringView a, QStringView b) const
{
    return m_collator.compare(a, b);
}

int NameCollation::compare(QByteArrayView utf8a, QByteArrayView utf8b) const
{
    if (const std::optional<int> order = asciiCompare(utf8a, utf8b))
        return *order;
    return compare(QString::fromUtf8(utf8a), QString::fromUtf8(utf8b));
}

void registerNameCollation(sqlite3* connection, const QLocale& locale)
{
    auto collation = std::make_unique<NameCollation>(locale);
    // SQLite takes the collation over only when the call succeeds.
    if (sqlite3_create_collation_v2(connection, "NOCASE", SQLITE_UTF8, collation.get(),
                                    compareNames, deleteCollation) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("The name order could not be set up: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(connection))));
    collation.release();
}
