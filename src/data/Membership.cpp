#include "Membership.h"

#include "DatabaseError.h"
#include "uDataModule.h"

namespace Membership {

namespace {
// The columns a member saved right after "Add" holds: the carried-over ones from the non-member,
// empty texts for the rest, today for the three dates, check number 0.
const QString InsertFromNonMember = QStringLiteral(
    "Insert into KivMaster (LastName, FirstName, Address, Town, State, Zip, Company, Status, DOB, "
    "Joined, JoinKiv, MemberNumber, Relation, CheckNumber, KivLast, KivFirst, KivAddress, KivTown, "
    "KivState, KivZip, Phone, EMailAddress, GeneralNotes) "
    "select Last, First, Address, Town, State, Zip, :Param2, :Param2, :Param3, :Param3, :Param3, "
    ":Param2, :Param2, 0, :Param2, :Param2, :Param2, :Param2, :Param2, :Param2, :Param2, :Param2, "
    ":Param2 from NonMembers where ID = :Param1");
const QString DeleteNonMember = QStringLiteral("Delete from NonMembers where ID = :Param1");
} // namespace

int joinAsMember(TDM& dm, int nonMemberId, const QDate& today)
{
    int memberId = 0;
    dm.inTransaction([&] {
        Statement& query = dm.FDActionQuery;
        query.setSql(InsertFromNonMember);
        query.bindInteger(QStringLiteral("Param1"), nonMemberId);
        query.bindText(QStringLiteral("Param2"), QString());
        query.bindDateTime(QStringLiteral("Param3"), QDateTime(today, QTime(0, 0)));
        query.execute();
        if (query.rowsAffected() != 1)
            throw DatabaseError(
                QStringLiteral("The non-member %1 is no longer in the register; nothing was "
                               "changed")
                    .arg(nonMemberId));
        memberId = int(query.lastInsertId());
        query.setSql(DeleteNonMember);
        query.bindInteger(QStringLiteral("Param1"), nonMemberId);
        query.execute();
    });
    return memberId;
}

} // namespace Membership
