#pragma once

#include "DatabaseError.h"

#include <QDate>
#include <QString>

// The values the dues ledger takes (money in whole cents, years, days, methods) and the reading of
// them from what is typed.
namespace Dues {

// One payment or rate, as stored.
using Cents = qint64;
// A sum of stored amounts: no register can hold enough of them, each at most the largest Cents,
// to overflow it, so that every total is exact.
__extension__ typedef __int128 Total;

// The largest payment or rate the ledger writes: 1,000,000.00. Amounts a register holds from
// before are read and summed as they are.
constexpr Cents LargestAmount = 100'000'000;

// A value the ledger refuses; the message names the value. Nothing was written.
class DuesError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

enum class Method
{
    Check,
    Cash,
    Transfer
};
// "check", "cash", "transfer": as stored and as typed.
QString methodName(Method method);

// What is typed, read exactly or refused with a DuesError naming it (at most its first 40
// characters). An amount is dollars with at most two decimals ("25", "25.5", "$1,025.00",
// "007.50"), above zero and at most LargestAmount; never rounded.
Cents parseAmount(const QString& text);
// A year from 1900 to next year.
int parseYear(const QString& text);
void checkYear(int year);
// A day in a year from 1900 to next year.
void checkDay(const QDate& day);
// A day as YYYY-MM-DD, in a year from 1900 to next year.
QDate parseDate(const QString& text);
Method parseMethod(const QString& text);
// "25.00", "1025.50": the form parseAmount reads back; any total exactly.
QString formatAmount(Total amount);
// A value as a refusal quotes it: in double quotes, cut after its first 40 characters.
QString quoted(const QString& value);
// The characters of a text as the register's columns count them: Unicode code points, so that an
// emoji is one.
qsizetype characterCount(const QString& text);

// Next year: the last year a payment may be for and a member's years are shown to.
int nextYear();

} // namespace Dues
