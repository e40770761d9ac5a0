#include "Dues.h"

#include "RegisterWatch.h"
#include "Schema.h"

namespace Dues {

bool changedBy(const QStringList& tables)
{
    if (RegisterWatch::touches(tables, QStringLiteral("KivMaster")))
        return true;
    for (const Schema::Table& table : Schema::duesTables())
        if (RegisterWatch::touches(tables, table.name))
            return true;
    return false;
}

} // namespace Dues
