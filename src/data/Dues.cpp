#include "Dues.h"

#include "RegisterWatch.h"
#include "Schema.h"

namespace Dues {

bool changedBy(const QStringList& tables)
{
    // The claim rules name the date a member's first dues year counts from.
    if (RegisterWatch::touches(tables, QStringLiteral("KivMaster")) ||
        RegisterWatch::touches(tables, QStringLiteral("ClaimRules")))
        return true;
    for (const Schema::Table& table : Schema::duesTables())
        if (RegisterWatch::touches(tables, table.name))
            return true;
    return false;
}

} // namespace Dues
