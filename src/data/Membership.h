#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>

class TDM;

namespace Membership {

// The non-member who became the member just inserted leaves her register, inside the member's
// own transaction: refused (ChangedMeanwhileError) when the row is no longer as it was loaded.
void takeOverNonMember(TDM& dm, int nonMemberId, const QVariantMap& loaded);

// Sets or clears one member's card mark in its own transaction, with its history entry; refused
// (ChangedMeanwhileError) when the member is no longer as it was loaded. Returns the member's row
// as it now stands.
QVariantMap setCardMark(TDM& dm, int memberId, bool marked, const QVariantMap& loaded);
// The member's removal into the archive, as Delete does it: the archive row (the member's ten
// columns as the row holds them, the reason, removed now), the member's row gone, and the removal
// in the history tied to the archive row. Call inside the caller's transaction, with the row as
// RecordState::requireUnchanged returned it. archivedAs: the ten archived columns by the member
// table's names when the archive is to keep other values than the row's (the boxes as typed);
// empty: the row's. Returns the archive row's id.
qint64 archiveAndRemove(TDM& dm, qint64 memberId, const QVariantMap& row, const QString& reason,
                        const QVariantMap& archivedAs = {});

// A member number never given before and never to be given to a member: for a member archived
// before the history existed, whose own number is lost, when something must still name her.
qint64 reserveMemberNumber(TDM& dm);

// How many members carry a card mark.
int markedMemberCount(TDM& dm);

// The identifier the archived member had, as the removal's history names it; 0 when it was
// removed before the history existed, and then only the archive's ten columns can come back.
qint64 removedMemberOf(TDM& dm, int deletionId);
// The member's columns as the archive row keeps them: every column as the removal's history holds
// it, or, for a row removed before the history existed, the archive's own columns (and no ID).
// Empty when there is no such archive row.
QVariantMap archivedColumnsOf(TDM& dm, int deletionId);
// When the archived member was brought back, from the history's record of the restore; null when
// never. An archive row stays after its member came back.
QDateTime broughtBackOn(TDM& dm, int deletionId);
// Every archive row whose member was brought back, with when. Throws DatabaseError.
QHash<int, QDateTime> broughtBackRows(TDM& dm);

// What a restore of an archive row brings back: the archived names ("Last First") and the
// identifier the member comes back under (0: a new one, as removedMemberOf gives).
struct Restoration
{
    QString name;
    qint64 memberId = 0;
};
// Throws DatabaseError as restoreMember refuses: the archive row is gone, its member was brought
// back already (saying when), or the member's old number is in use.
Restoration restorationOf(TDM& dm, int deletionId);

// Brings the archived member back under the old identifier, every column as it stood at the
// removal (or the archive's columns), in one transaction; the archive row stays as it is, and the
// history records the restore with it. Returns the member's identifier. Throws DatabaseError (an
// identifier in use, or a row whose member was brought back before, is refused); then nothing has
// changed.
int restoreMember(TDM& dm, int deletionId);

} // namespace Membership
