#pragma once

#include "DuesYears.h"

#include <QStringList>

class TDM;

// What a member's dues years are worked out from besides her own payments, as the ledger keeps
// it: the yearly rates and the statuses that owe nothing.
namespace Dues {

Rates rates(TDM& dm);
// Sets (or changes) the year's rate. Throws DuesError for a bad year or amount.
void setRate(TDM& dm, int year, Cents amount);

// The statuses that owe no dues ("Life" and "Exempt" in a new register), compared without regard
// to case.
QStringList duesFreeStatuses(TDM& dm);
// Adds a status to the list; refused when it is there already or is empty or too long.
void addDuesFreeStatus(TDM& dm, const QString& status);
// Removes a status from the list; refused when it is not in it.
void removeDuesFreeStatus(TDM& dm, const QString& status);

} // namespace Dues
