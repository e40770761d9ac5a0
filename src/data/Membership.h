#pragma once

#include <QDate>

class TDM;

namespace Membership {

// Makes the non-member a member in one transaction: the member is inserted with the names,
// address, town, state and ZIP carried over and the dates a new member gets (today), and the
// non-member row goes. Returns the new member's identifier. Throws DatabaseError, and then
// neither register has changed.
int joinAsMember(TDM& dm, int nonMemberId, const QDate& today);

// Whether the history holds the whole row of the archived member (removed since the history
// exists); otherwise only the archive's ten columns can come back.
bool removalIsInHistory(TDM& dm, int deletionId);
// The identifier the archived member had, as the removal's history names it; 0 when it was
// removed before the history existed.
qint64 removedMemberOf(TDM& dm, int deletionId);
// Brings the archived member back under the old identifier, every column as it stood at the
// removal (or the archive's columns), and removes the archive row, with its history entries, in
// one transaction. Returns the member's identifier. Throws DatabaseError (an identifier in use is
// refused); then neither table has changed.
int restoreMember(TDM& dm, int deletionId);

} // namespace Membership
