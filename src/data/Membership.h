#pragma once

#include <QDate>

class TDM;

namespace Membership {

// Makes the non-member a member in one transaction: the member is inserted with the names,
// address, town, state and ZIP carried over and the dates a new member gets (today), and the
// non-member row goes. Returns the new member's identifier. Throws DatabaseError, and then
// neither register has changed.
int joinAsMember(TDM& dm, int nonMemberId, const QDate& today);

} // namespace Membership
