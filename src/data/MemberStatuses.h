#pragma once

#include <QStringList>

class TDM;

namespace Membership {

// The statuses the members hold, to offer when one is chosen: each once, whatever case and spaces
// it was typed with (spelled as most of its members have it), the most held first, then in
// alphabetical order. Throws DatabaseError.
QStringList statusesInUse(TDM& dm);

} // namespace Membership
