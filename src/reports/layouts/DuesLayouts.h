#pragma once

#include "Layout.h"

#include <QDate>
#include <vector>

// The printouts of the dues ledger. Their rows come ready to print: every value is text.
namespace layouts {

// The name the layouts' expressions give their rows.
inline const QString duesLink = QStringLiteral("dues");

// A line of a printout's end: what is counted and its amount.
struct TotalLine
{
    QString label;
    QString amount;
};

// Who owes dues for any year up to and including the year, company by company. A row's fields:
// "company" (on a company's first row), "member", "years", "owed", and on the row after a
// company's members "totalLabel" and "total"; on every row "overallLabel" and "overall", the
// totals up to and including it, so that the last row's end the printout.
report::Layout DuesArrears(int year);

// The payments made from one day to another, by date. A row's fields: "date", "member", "year",
// "method", "check", "amount". A line per method and one for all end the printout.
report::Layout DuesReceived(const QDate& from, const QDate& to,
                            const std::vector<TotalLine>& totals);

// The dues sheet of the seven years from firstYear, as the blank sheet prints them, filled in
// from the ledger: a row per member with the fields "member" and "year1" to "year7", each the
// date the year was paid, "exempt" or empty. The rules between the columns run down the rows.
report::Layout DuesSheetFilled(int firstYear);
inline constexpr int duesSheetYears = 7;

} // namespace layouts
