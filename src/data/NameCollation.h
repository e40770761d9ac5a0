#pragma once

#include <array>
#include <optional>
#include <QByteArrayView>
#include <QCollator>
#include <QLocale>
#include <QStringView>

struct sqlite3;

// Names and codes in the order a reader of the user's language expects: case does not count,
// an accented letter sorts with its base letter and just after it ("Alvarez" < "Álvarez" <
// "Baker"). Plain ASCII texts, the bulk of a register, are compared through a table of the
// collator's own ranks, which is used only where it has been checked to give the collator's order.
class NameCollation
{
public:
    explicit NameCollation(const QLocale& locale);

    // The locale whose order is used: the C locale orders by code point, so English stands in.
    static QLocale orderLocale(const QLocale& locale);

    int compare(QByteArrayView utf8a, QByteArrayView utf8b) const;
    int compare(QStringView a, QStringView b) const;
    // The order by the rank table; nothing when either text holds a character outside it, or
    // when the locale orders ASCII texts otherwise than character by character.
    std::optional<int> asciiCompare(QByteArrayView a, QByteArrayView b) const;
    bool hasAsciiRanks() const { return m_hasRanks; }

    using Ranks = std::array<quint8, 128>;

private:
    QCollator m_collator;
    Ranks m_ranks{};
    bool m_hasRanks = false;
};

// Replaces SQLite's ASCII-only NOCASE on this connection with the name order of the locale. Every
// text column is declared with NOCASE, so each ORDER BY, GROUP BY and = on a text column follows
// it, while the file still names only a collation every SQLite tool knows.
void registerNameCollation(sqlite3* connection, const QLocale& locale);
