/*
 * Lists the distinct statuses held in KivMaster, merging spellings that differ only in case or
 * surrounding spaces. Each spelling's count goes to its folded key. The list is ordered by how
 * many members hold the status, then alphabetically.
 */
#include "MemberStatuses.h"

#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>
#include <map>
#include <vector>

namespace Membership {

namespace {
const QString HeldStatuses = QStringLiteral(
    "Select Status, count(*) as Held from KivMaster where Status is not null group by Status");

struct Held
{
    QString spelling; // as most of its members have it
    qint64 spellingCount = 0;
    qint64 total = 0;
};
} // namespace

QStringList statusesInUse(TDM& dm)
{
    Statement query(dm.FDConnection, HeldStatuses);
    query.open();
    std::map<QString, Held> byKey;
    for (; !query.eof(); query.next()) {
        const QString status = query.field(QStringLiteral("Status")).asString().trimmed();
        if (status.isEmpty())
            continue;
        const qint64 count = query.field(QStringLiteral("Held")).asInteger();
        // The case-folded key merges spellings, so "Active", "active" and " ACTIVE" share one
        // entry.
        Held& held = byKey[status.toCaseFolded()];
        held.total += count;
        // The total has already been added, so replacing the entry keeps it. Ties go to the lower
        // spelling. For example, "active" with 2 rows and then "Active" with 5 rows gives the
        // spelling "Active", a count of 5 and a total of 7.
        if (count > held.spellingCount || (count == held.spellingCount && status < held.spelling))
            held = {status, count, held.total};
    }
    std::vector<Held> statuses;
    for (const auto& entry : byKey)
        statuses.push_back(entry.second);
    // The map iterates in folded-key order, and the sort then puts the highest total first and
    // breaks ties by locale order.
    std::stable_sort(statuses.begin(), statuses.end(), [](const Held& a, const Held& b) {
        return a.total != b.total ? a.total > b.total
                                  : a.spelling.localeAwareCompare(b.spelling) < 0;
    });
    QStringList names;
    for (const Held& held : statuses)
        names << held.spelling;
    return names;
}

} // namespace Membership
