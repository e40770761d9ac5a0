#pragma once

#include "DuesPayments.h"
#include "DuesReaders.h"
#include "DuesTerms.h"
#include "DuesValues.h"
#include "DuesYears.h"

#include <QStringList>

// The dues ledger: what each member paid for which year, the yearly rates, and the statuses that
// owe nothing. Money is whole cents throughout; every write is one transaction and is recorded in
// the change history.
namespace Dues {

// Whether another user's change of these tables (empty: not known which) may change what the
// ledger gives: its own tables, or the members' (a status, a year joined, a member removed).
bool changedBy(const QStringList& tables);

} // namespace Dues
