/*
 * Reads and writes the two tables that, together with a member's own payments, decide her dues
 * years: the yearly rates in DuesRates and the statuses that owe nothing in DuesFreeStatuses. Each
 * write checks its input first, runs inside dm.inTransaction and appends to History what changed,
 * filed under the table name and row id, so a rate change records the amount before and after.
 * Statuses are matched through statusKey, which trims and case folds them. freeStatusKeys builds
 * the set that termsOf hands to the year reckoning with the same statusKey, so a member's status
 * matches a listed one whatever its case or surrounding spaces.
 */
#include "DuesTerms.h"

#include "DuesInternal.h"
#include "History.h"
#include "Statement.h"
#include "uDataModule.h"

namespace Dues {

namespace {
// These names are used only as the table names History entries are filed under.
const QString RatesTable = QStringLiteral("DuesRates");
const QString FreeStatuses = QStringLiteral("DuesFreeStatuses");
// This is the widest status addDuesFreeStatus accepts, counted in code points by refuseTooLong.
constexpr int StatusWidth = 12;

const QString AllRates =
    QStringLiteral("Select RateID, DuesYear, AmountCents from DuesRates order by DuesYear");
const QString InsertRate = QStringLiteral(
    "Insert into DuesRates (DuesYear, AmountCents) values (:Param1, :Param2) returning RateID");
const QString UpdateRate =
    QStringLiteral("Update DuesRates set AmountCents = :Param2 where RateID = :Param1");
const QString AllFreeStatuses =
    QStringLiteral("Select StatusID, Status from DuesFreeStatuses order by StatusID");
const QString InsertFreeStatus =
    QStringLiteral("Insert into DuesFreeStatuses (Status) values (:Param1) returning StatusID");
const QString DeleteFreeStatus =
    QStringLiteral("Delete from DuesFreeStatuses where StatusID = :Param1");

// Scans every rate row rather than filtering in SQL, and gives the id of the year's row, or none
// when the year has no rate yet; setRate uses this to choose between update and insert.
std::optional<qint64> existingRateId(TDM& dm, int year)
{
    Statement query(dm.FDConnection, AllRates);
    query.open();
    for (; !query.eof(); query.next())
        if (query.field(QStringLiteral("DuesYear")).asInteger() == year)
            return query.field(QStringLiteral("RateID")).asInteger();
    return std::nullopt;
}

struct FreeStatus
{
    qint64 id;
    QString status;
};

// Rows come in StatusID order, and each keeps its id so that removal can delete and record that
// exact row.
std::vector<FreeStatus> freeStatusRows(TDM& dm)
{
    Statement query(dm.FDConnection, AllFreeStatuses);
    query.open();
    std::vector<FreeStatus> rows;
    for (; !query.eof(); query.next())
        rows.push_back({query.field(QStringLiteral("StatusID")).asInteger(),
                        query.field(QStringLiteral("Status")).asString()});
    return rows;
}
} // namespace

// Whatever case and spaces the status was typed with.
QString statusKey(const QString& status)
{
    // For example, " LIFE " and "life" give the same key.
    return status.trimmed().toCaseFolded();
}

// Folded with statusKey so that statesOf can test a member's status against the set with the same
// folding.
QSet<QString> freeStatusKeys(TDM& dm)
{
    QSet<QString> keys;
    for (const QString& status : duesFreeStatuses(dm))
        keys << statusKey(status);
    return keys;
}

Terms termsOf(TDM& dm)
{
    return {rates(dm), freeStatusKeys(dm), Claims::membershipCountsFrom(dm)};
}

// One entry per DuesYear, holding the year's amount in cents as stored, even when it is above
// LargestAmount.
Rates rates(TDM& dm)
{
    Statement query(dm.FDConnection, AllRates);
    query.open();
    Rates all;
    for (; !query.eof(); query.next())
        all[int(query.field(QStringLiteral("DuesYear")).asInteger())] =
            query.field(QStringLiteral("AmountCents")).asInteger();
    return all;
}

// Both checks run before the transaction opens: checkYear bounds the year to 1900 through next
// year, and writable refuses amounts at or below zero or above LargestAmount.
void setRate(TDM& dm, int year, Cents amount)
{
    checkYear(year);
    writable(QStringLiteral("rate"), amount);
    dm.inTransaction([&] {
        const QVariantMap after{{QStringLiteral("DuesYear"), year},
                                {QStringLiteral("AmountCents"), amount}};
        // Read inside the transaction before the update, so the history's before value is the
        // amount being replaced; at(year) is present because existingRateId has just found that
        // year's row in the same table.
        const Rates before = rates(dm);
        if (const std::optional<qint64> id = existingRateId(dm, year)) {
            Statement update(dm.FDConnection, UpdateRate);
            update.bindInteger(QStringLiteral("Param1"), *id);
            update.bindInteger(QStringLiteral("Param2"), amount);
            update.execute();
            History::append(dm,
                            History::differences(RatesTable, *id, History::Action::Change,
                                                 {{QStringLiteral("DuesYear"), year},
                                                  {QStringLiteral("AmountCents"), before.at(year)}},
                                                 after));
            // This returns from the lambda only; the insert below runs just when the year had no
            // row.
            return;
        }
        Statement insert(dm.FDConnection, InsertRate);
        insert.bindInteger(QStringLiteral("Param1"), year);
        insert.bindInteger(QStringLiteral("Param2"), amount);
        insert.execute();
        // An added rate has an empty before side.
        History::append(dm, History::differences(RatesTable, insert.lastInsertId(),
                                                 History::Action::Add, {}, after));
    });
}

QStringList duesFreeStatuses(TDM& dm)
{
    QStringList statuses;
    for (const FreeStatus& row : freeStatusRows(dm))
        statuses << row.status;
    return statuses;
}

// The status is stored trimmed, so the list never holds surrounding spaces; an empty or over-wide
// status throws before any transaction opens.
void addDuesFreeStatus(TDM& dm, const QString& status)
{
    const QString typed = status.trimmed();
    if (typed.isEmpty())
        throw DuesError(QStringLiteral("An empty status cannot be one that owes no dues"));
    refuseTooLong(QStringLiteral("status"), typed, StatusWidth);
    dm.inTransaction([&] {
        // Both sides of the duplicate test are folded, so "exempt" is refused when "Exempt" is
        // already listed.
        for (const FreeStatus& row : freeStatusRows(dm))
            if (statusKey(row.status) == statusKey(typed))
                throw DuesError(QStringLiteral("The status \"%1\" already owes no dues; nothing "
                                               "was written")
                                    .arg(typed));
        Statement insert(dm.FDConnection, InsertFreeStatus);
        insert.bindText(QStringLiteral("Param1"), typed);
        insert.execute();
        History::append(dm, History::differences(FreeStatuses, insert.lastInsertId(),
                                                 History::Action::Add, {},
                                                 {{QStringLiteral("Status"), typed}}));
    });
}

// Matches by statusKey, so the caller's case and spaces do not matter; only the first matching row
// is deleted, and History keeps that row's stored spelling.
void removeDuesFreeStatus(TDM& dm, const QString& status)
{
    dm.inTransaction([&] {
        for (const FreeStatus& row : freeStatusRows(dm)) {
            if (statusKey(row.status) != statusKey(status))
                continue;
            Statement remove(dm.FDConnection, DeleteFreeStatus);
            remove.bindInteger(QStringLiteral("Param1"), row.id);
            remove.execute();
            History::recordRemoval(dm, FreeStatuses, row.id,
                                   {{QStringLiteral("Status"), row.status}});
            return;
        }
        // Reached only when no row matched, so nothing has been deleted.
        throw DuesError(QStringLiteral("The status %1 is not one that owes no dues; nothing "
                                       "was written")
                            .arg(quoted(status)));
    });
}

} // namespace Dues
