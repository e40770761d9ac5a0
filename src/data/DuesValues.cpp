/*
 * Turns typed text into ledger values and back, refusing anything out of range with a DuesError
 * whose message shows the offending text through quoted. Money is held in whole cents: parseAmount
 * reads dollars exactly, writable bounds a computed Total before it is stored, and formatAmount
 * prints any Total, including sums wider than 64 bits. Years and days share one range, from
 * FirstYear to nextYear, and that range moves with Clock. Lengths are counted in code points by
 * characterCount, which both quoting and refuseTooLong's width checks rely on.
 */
#include "DuesValues.h"

#include "Clock.h"
#include "DuesInternal.h"

#include <algorithm>
#include <QRegularExpression>

namespace Dues {

namespace {
constexpr int FirstYear = 1900;
} // namespace

QString methodName(Method method)
{
    switch (method) {
    case Method::Check:
        return QStringLiteral("check");
    case Method::Cash:
        return QStringLiteral("cash");
    case Method::Transfer:
        return QStringLiteral("transfer");
    }
    // Reached only for a value outside the three enumerators, and gives an empty name.
    return {};
}

Cents parseAmount(const QString& text)
{
    const QString typed = text.trimmed();
    // The pattern takes whole dollars either in correct thousands groups or as plain digits, then
    // an optional point with any number of decimals in capture 4; "1,00" and ".5" do not match,
    // while "12." does and reads as 12.00.
    static const QRegularExpression amount(
        QStringLiteral("^\\$?(\\d{1,3}(,\\d{3})+|\\d+)(\\.(\\d*))?$"));
    // Tested first, so a leading minus gets the "not above zero" message rather than "not an
    // amount of money".
    static const QRegularExpression negative(QStringLiteral("^-\\$?[\\d.,]+$"));
    if (negative.match(typed).hasMatch())
        throw DuesError(QStringLiteral("The amount %1 is not above zero").arg(quoted(text)));
    const QRegularExpressionMatch match = amount.match(typed);
    if (!match.hasMatch())
        throw DuesError(
            QStringLiteral("The amount %1 is not an amount of money").arg(quoted(text)));
    const QString decimals = match.captured(4);
    if (decimals.size() > 2)
        throw DuesError(QStringLiteral("The amount %1 has more than two decimals; money is "
                                       "never rounded")
                            .arg(quoted(text)));
    // Leading zeros say nothing: "007.50" is 7.50.
    static const QRegularExpression significant(QStringLiteral("[1-9]"));
    const QString digits = match.captured(1).remove(QLatin1Char(','));
    // Leading zeros are dropped so that the width test counts only significant digits; for all
    // zeros indexOf gives -1 and the whole string is kept, which reads as 0.
    const QString dollars = digits.mid(std::max<qsizetype>(digits.indexOf(significant), 0));
    // This is the digit count of the largest dollar amount (1000000, so 7). A longer dollar part
    // becomes LargestAmount + 1, so it fails the bound below without toLongLong overflowing. For
    // example, "$1,025.5" gives dollars "1025" and decimals "5", padded to "50", for 102550 cents.
    const qsizetype largestDigits = QString::number(LargestAmount / 100).size();
    const Cents cents =
        dollars.size() > largestDigits
            ? LargestAmount + 1
            : dollars.toLongLong() * 100 + QString(decimals + QStringLiteral("00")).left(2).toInt();
    // "0" and "0.00" reach this check as 0.
    if (cents <= 0)
        throw DuesError(QStringLiteral("The amount %1 is not above zero").arg(quoted(text)));
    if (cents > LargestAmount)
        throw DuesError(QStringLiteral("The amount %1 is above %2, the largest the ledger takes")
                            .arg(quoted(text), moneyShown(LargestAmount)));
    return cents;
}

QString quoted(const QString& value)
{
    constexpr qsizetype shown = 40;
    const qsizetype characters = characterCount(value);
    if (characters <= shown)
        return QLatin1Char('"') + value + QLatin1Char('"');
    // The text is cut by code points, not UTF-16 units, so a surrogate pair is never split; the
    // count shown is the full length.
    const QList<uint> codePoints = value.toUcs4();
    return QStringLiteral("\"%1\"\u2026 (%2 characters)")
        .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), shown))
        .arg(characters);
}

qsizetype characterCount(const QString& text)
{
    // Each surrogate pair has exactly one low surrogate, so subtracting those counts the pair
    // once: "a" followed by an emoji is 3 units but 2 characters.
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

int nextYear()
{
    // Follows Clock, so the accepted range of years moves with the current date.
    return Clock::now().date().year() + 1;
}

void checkDay(const QDate& day)
{
    // Uses the same range as checkYear, with one message that names both bounds.
    if (day.year() < FirstYear || day.year() > nextYear())
        throw DuesError(QStringLiteral("The date %1 is not in a year from %2 to next year (%3)")
                            .arg(day.toString(Qt::ISODate))
                            .arg(FirstYear)
                            .arg(nextYear()));
}

void checkYear(int year)
{
    if (year < FirstYear)
        throw DuesError(QStringLiteral("The year %1 is before %2").arg(year).arg(FirstYear));
    if (year > nextYear())
        throw DuesError(
            QStringLiteral("The year %1 is after next year (%2)").arg(year).arg(nextYear()));
}

int parseYear(const QString& text)
{
    // Allows one to four digits after trimming, so signs, inner spaces and longer numbers are
    // refused before toInt, which therefore cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    if (!digits.match(text.trimmed()).hasMatch())
        throw DuesError(QStringLiteral("The year %1 is not a year").arg(quoted(text)));
    const int year = text.trimmed().toInt();
    checkYear(year);
    return year;
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    // Both checks are needed: the pattern fixes the exact YYYY-MM-DD shape, and isValid refuses a
    // well-shaped but impossible day such as 2023-02-30.
    if (!isoDay.match(text.trimmed()).hasMatch() || !day.isValid())
        throw DuesError(QStringLiteral("The date %1 is not a date (YYYY-MM-DD)").arg(quoted(text)));
    checkDay(day);
    return day;
}

Method parseMethod(const QString& text)
{
    // Compared with the stored names without regard to case, so " CASH " reads as Cash.
    for (Method method : {Method::Check, Method::Cash, Method::Transfer})
        if (methodName(method).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return method;
    throw DuesError(
        QStringLiteral("The method %1 is not check, cash or transfer").arg(quoted(text)));
}

QString formatAmount(Total amount)
{
    // Worked out digit by digit: Qt has no text of a number this wide.
    __extension__ typedef unsigned __int128 Magnitude;
    // Negating in unsigned 128-bit arithmetic gives the magnitude even for the most negative
    // Total, which has no positive counterpart.
    Magnitude left = amount < 0 ? Magnitude(0) - Magnitude(amount) : Magnitude(amount);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + char16_t(left % 10)));
        left /= 10;
    } while (left > 0);
    // Padding to three digits leaves at least one dollar digit: 5 becomes "005", shown as 0.05,
    // and -12345 gives "-123.45".
    digits = digits.rightJustified(3, QLatin1Char('0'));
    return (amount < 0 ? QStringLiteral("-") : QString()) + digits.chopped(2) + QLatin1Char('.') +
           digits.right(2);
}

QString moneyShown(Total amount)
{
    return QLatin1Char('$') + formatAmount(amount);
}

Cents writable(const QString& what, Total amount)
{
    if (amount <= 0)
        throw DuesError(
            QStringLiteral("The %1 %2 is not above zero").arg(what, moneyShown(amount)));
    if (amount > LargestAmount)
        throw DuesError(QStringLiteral("The %1 %2 is above %3, the largest the ledger takes")
                            .arg(what, moneyShown(amount), moneyShown(LargestAmount)));
    // The narrowing loses nothing here, because the value is now between 1 and LargestAmount.
    return Cents(amount);
}

void refuseTooLong(const QString& what, const QString& value, int width)
{
    // The width is counted in code points, the same way characterCount and quoted count.
    if (characterCount(value) > width)
        throw DuesError(QStringLiteral("The %1 %2 is longer than %3 characters; nothing was "
                                       "written")
                            .arg(what, quoted(value))
                            .arg(width));
}

} // namespace Dues
