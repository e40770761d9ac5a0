#include "Membership.h"

#include "DatabaseError.h"
#include "History.h"
#include "RecordState.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "uDataModule.h"

namespace Membership {

namespace {
const QString Members = QStringLiteral("KivMaster");
const QString NonMembers = QStringLiteral("NonMembers");
const QString Archive = QStringLiteral("Deletions");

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
const QString DeleteArchiveRow = QStringLiteral("Delete from Deletions where id = :Param1");
const QString RemovalInHistory =
    QStringLiteral("Select RecordID, ColumnName, Before from History where TableName = "
                   "'KivMaster' and Action = 'remove' and ArchiveID = :Param1 order by HistoryID");

// The archive's columns and the member columns they came from.
const std::pair<const char*, const char*> ArchivedColumns[] = {
    {"firstname", "Firstname"}, {"Lastname", "LastName"}, {"lastaddress", "Address"},
    {"LastTown", "Town"},       {"laststate", "State"},   {"lastzip", "Zip"},
    {"datejoin", "Joined"},     {"lastcomp", "Company"},  {"joinkiv", "JoinKiv"}};

struct RemovedMember
{
    qint64 id = 0; // 0: removed before the history existed, a new number is given
    QVariantMap columns;
};

RemovedMember removalOf(TDM& dm, int deletionId)
{
    Statement query(dm.FDConnection, RemovalInHistory);
    query.bindInteger(QStringLiteral("Param1"), deletionId);
    query.open();
    RemovedMember removed;
    for (; !query.eof(); query.next()) {
        removed.id = query.field(QStringLiteral("RecordID")).asInteger();
        removed.columns.insert(query.field(QStringLiteral("ColumnName")).asString(),
                               query.field(QStringLiteral("Before")).value());
    }
    return removed;
}

RemovedMember fromArchive(const QVariantMap& archived)
{
    RemovedMember removed;
    for (const auto& [from, to] : ArchivedColumns)
        removed.columns.insert(QLatin1String(to), archived.value(QLatin1String(from)));
    return removed;
}

// Every column of the member, named from the schema; the key only when the old one is known. A
// yes/no the archive never held is no.
qint64 insertMember(TDM& dm, const RemovedMember& member)
{
    QStringList columns;
    QStringList parameters;
    QVariantList values;
    for (const Schema::Column& column : Schema::table(Members).columns) {
        const bool key = column.kind == Schema::Kind::Identifier;
        if (key && member.id == 0)
            continue;
        QVariant value = key ? QVariant(member.id) : member.columns.value(column.name);
        if (column.kind == Schema::Kind::Boolean && value.isNull())
            value = 0;
        columns << SqlDialect::identifier(column.name, dm.FDConnection.database().driverName());
        parameters << QStringLiteral("Param%1").arg(parameters.size() + 1);
        values << value;
    }
    Statement& insert = dm.FDActionQuery;
    insert.setSql(
        QStringLiteral("Insert into KivMaster (%1) values (:%2)")
            .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", :"))));
    for (int i = 0; i < parameters.size(); ++i)
        insert.bindValue(parameters.at(i), values.at(i));
    insert.execute();
    return member.id ? member.id : insert.lastInsertId();
}
} // namespace

int joinAsMember(TDM& dm, int nonMemberId, const QDate& today)
{
    int memberId = 0;
    dm.inTransaction([&] {
        const QVariantMap nonMember =
            RecordState::read(dm, NonMembers, QStringLiteral("ID"), nonMemberId);
        Statement& query = dm.FDActionQuery;
        query.setSql(InsertFromNonMember);
        query.bindInteger(QStringLiteral("Param1"), nonMemberId);
        query.bindText(QStringLiteral("Param2"), QString());
        query.bindDateTime(QStringLiteral("Param3"), QDateTime(today, QTime(0, 0)));
        query.execute();
        if (query.rowsAffected() != 1 || nonMember.isEmpty())
            throw DatabaseError(
                QStringLiteral("The non-member %1 is no longer in the register; nothing was "
                               "changed")
                    .arg(nonMemberId));
        memberId = int(query.lastInsertId());
        query.setSql(DeleteNonMember);
        query.bindInteger(QStringLiteral("Param1"), nonMemberId);
        query.execute();
        History::recordSave(dm, Members, QStringLiteral("ID"), memberId, {});
        History::recordRemoval(dm, NonMembers, nonMemberId, nonMember);
    });
    return memberId;
}

bool removalIsInHistory(TDM& dm, int deletionId)
{
    return removedMemberOf(dm, deletionId) != 0;
}

qint64 removedMemberOf(TDM& dm, int deletionId)
{
    return removalOf(dm, deletionId).id;
}

int restoreMember(TDM& dm, int deletionId)
{
    qint64 memberId = 0;
    dm.inTransaction([&] {
        const QVariantMap archived =
            RecordState::read(dm, Archive, QStringLiteral("id"), deletionId);
        if (archived.isEmpty())
            throw DatabaseError(QStringLiteral("The archive row %1 is no longer there; nothing "
                                               "was changed")
                                    .arg(deletionId));
        RemovedMember member = removalOf(dm, deletionId);
        if (member.id == 0)
            member = fromArchive(archived);
        else if (!RecordState::read(dm, Members, QStringLiteral("ID"), member.id).isEmpty())
            throw DatabaseError(QStringLiteral("The member number %1 is in use; nothing was "
                                               "changed")
                                    .arg(member.id));
        memberId = insertMember(dm, member);
        Statement& remove = dm.FDActionQuery;
        remove.setSql(DeleteArchiveRow);
        remove.bindInteger(QStringLiteral("Param1"), deletionId);
        remove.execute();
        std::vector<History::Entry> entries =
            History::differences(Members, memberId, History::Action::Restore, {},
                                 RecordState::read(dm, Members, QStringLiteral("ID"), memberId));
        for (History::Entry& entry :
             History::differences(Archive, deletionId, History::Action::Remove, archived, {}))
            entries.push_back(entry);
        for (History::Entry& entry : entries)
            entry.archiveId = deletionId;
        History::append(dm, entries);
    });
    return int(memberId);
}

} // namespace Membership
