/*
 * Moves members from the register (KivMaster) to the archive (Deletions) and back again, keeping
 * the History table in step with each move. A removal writes an archive row, deletes the member
 * and records one history entry per column, tied to the archive id. A restore first reads that
 * history back, or for older rows the archive's own columns. It then reinserts the member and
 * records the restore with the same archive id, and that record later refuses a second restore.
 * Several steps reuse the shared dm.FDActionQuery, so each statement is set, bound and executed
 * before the next replaces it.
 */
#include "Membership.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "History.h"
#include "RecordState.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "uDataModule.h"

namespace Membership {

namespace {
const QString Members = QStringLiteral("KivMaster");
const QString NonMembers = QStringLiteral("NonMembers");

const QString DeleteNonMember = QStringLiteral("Delete from NonMembers where ID = :Param1");
const QString SetCards = QStringLiteral("Update KivMaster set Cards = :Param1 where ID = :Param2");
const QString CountMarked =
    QStringLiteral("Select count(*) as Marked from KivMaster where Cards <> 0");
const QString ArchiveRow = QStringLiteral("Select * from Deletions where id = :Param1");
const QString DeleteMember = QStringLiteral("Delete from KivMaster where ID = :Param1");
// The rows are ordered by HistoryID, so when an archive row was restored more than once,
// broughtBackRows keeps its earliest restore.
const QString RestoresOfArchiveRows = QStringLiteral(
    "Select ArchiveID, ChangedAt from History where TableName = 'KivMaster' and Action = "
    "'restore' and ArchiveID is not null order by HistoryID");
// Only the earliest restore is read, so the date reported is the first time the member came back.
const QString RestoreOfArchiveRow = QStringLiteral(
    "Select ChangedAt from History where TableName = 'KivMaster' and Action = 'restore' and "
    "ArchiveID = :Param1 order by HistoryID limit 1");
// The removal history holds one row per column. Before is the value the column had, and RecordID
// is the member's identifier.
const QString RemovalInHistory =
    QStringLiteral("Select RecordID, ColumnName, Before from History where TableName = "
                   "'KivMaster' and Action = 'remove' and ArchiveID = :Param1 order by HistoryID");

// The archive's columns and the member columns they came from.
const std::pair<const char*, const char*> ArchivedColumns[] = {
    {"firstname", "Firstname"}, {"Lastname", "LastName"}, {"lastaddress", "Address"},
    {"LastTown", "Town"},       {"laststate", "State"},   {"lastzip", "Zip"},
    {"datejoin", "Joined"},     {"lastcomp", "Company"},  {"joinkiv", "JoinKiv"}};

// The columns are keyed by the member table's column names, which is what insertMember looks up.
struct RemovedMember
{
    qint64 id = 0; // 0: removed before the history existed, a new number is given
    QVariantMap columns;
};

// Each history row adds one column, and the RecordID of the last row read is kept. When the
// archive row has no removal history, the id stays 0 and the map stays empty, which callers read
// as a removal made before the history existed.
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

// Renames the archive's columns to the member names. A column missing from the archive row comes
// through as a null value.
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
    // The loop walks the schema rather than the map, so every column is named in the insert,
    // including those the map lacks.
    for (const Schema::Column& column : Schema::table(Members).columns) {
        const bool key = column.kind == Schema::Kind::Identifier;
        // When the key is skipped, the database numbers the new row and lastInsertId below gives
        // that number back.
        if (key && member.id == 0)
            continue;
        QVariant value = key ? QVariant(member.id) : member.columns.value(column.name);
        // A null yes/no column would otherwise be stored as null, so it is stored as 0.
        if (column.kind == Schema::Kind::Boolean && value.isNull())
            value = 0;
        columns << SqlDialect::identifier(column.name, dm.FDConnection.database().driverName());
        // The parameters are numbered in the order the columns are added, and the loop at the bind
        // step pairs them with values by index.
        parameters << QStringLiteral("Param%1").arg(parameters.size() + 1);
        values << value;
    }
    Statement& insert = dm.FDActionQuery;
    // The join adds ":" between parameter names and the template supplies the first one. Two
    // columns therefore give "(ID, Firstname) values (:Param1, :Param2)".
    insert.setSql(
        QStringLiteral("Insert into KivMaster (%1) values (:%2)")
            .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", :"))));
    for (int i = 0; i < parameters.size(); ++i)
        insert.bindValue(parameters.at(i), values.at(i));
    insert.execute();
    return member.id ? member.id : insert.lastInsertId();
}
} // namespace

void takeOverNonMember(TDM& dm, int nonMemberId, const QVariantMap& loaded)
{
    // requireUnchanged returns the row as it now stands, and that row is the one the removal
    // history records.
    const QVariantMap nonMember =
        RecordState::requireUnchanged(dm, NonMembers, QStringLiteral("ID"), nonMemberId, loaded);
    Statement& query = dm.FDActionQuery;
    query.setSql(DeleteNonMember);
    query.bindInteger(QStringLiteral("Param1"), nonMemberId);
    query.execute();
    History::recordRemoval(dm, NonMembers, nonMemberId, nonMember);
}

namespace {
// A column of a row as either kind of register names it (a server's in lower case).
QVariant columnOf(const QVariantMap& row, const QString& column)
{
    // Keys are matched without regard to case and the first match wins. A column absent from the
    // row gives a null QVariant.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// A name the schema does not list is treated as not a date.
bool isDateColumn(const QString& member)
{
    for (const Schema::Column& column : Schema::table(Members).columns)
        if (column.name == member)
            return column.kind == Schema::Kind::DateTime;
    return false;
}
} // namespace

qint64 archiveAndRemove(TDM& dm, qint64 memberId, const QVariantMap& row, const QString& reason,
                        const QVariantMap& archivedAs)
{
    // The column list holds the archived names followed by Reason and DateDeleted. With the nine
    // pairs shown, that gives :Param1 to :Param11.
    QStringList columns;
    for (const auto& [archived, column] : ArchivedColumns)
        columns << QLatin1String(archived);
    columns << QStringLiteral("Reason") << QStringLiteral("DateDeleted");
    QStringList parameters;
    for (int i = 1; i <= columns.size(); ++i)
        parameters << QStringLiteral(":Param%1").arg(i);
    Statement& archive = dm.FDActionQuery;
    archive.setSql(
        QStringLiteral("Insert into Deletions (%1) values (%2)")
            .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))));
    // The binding must follow the same order as the column list built above, so Reason lands on
    // Param10 and DateDeleted on Param11.
    int parameter = 0;
    for (const auto& [archived, column] : ArchivedColumns) {
        const QString name = QStringLiteral("Param%1").arg(++parameter);
        const QString member = QLatin1String(column);
        // A non-empty archivedAs replaces the row completely. Any archived column it lacks is
        // bound from a null value rather than from the row.
        const QVariant value = columnOf(archivedAs.isEmpty() ? row : archivedAs, member);
        if (isDateColumn(member))
            archive.bindDateTime(name, DateValue::fromStored(value, member));
        else
            archive.bindText(name, value.isNull() ? QString() : value.toString());
    }
    archive.bindText(QStringLiteral("Param%1").arg(++parameter), reason);
    archive.bindDateTime(QStringLiteral("Param%1").arg(++parameter), Clock::now());
    archive.execute();
    // The archive id must be read here, before the same shared statement is reused for the delete.
    const qint64 archiveId = archive.lastInsertId();
    Statement& remove = dm.FDActionQuery;
    remove.setSql(DeleteMember);
    remove.bindInteger(QStringLiteral("Param1"), memberId);
    remove.execute();
    // The history records the row itself rather than archivedAs, so a restore brings back the
    // stored values.
    History::recordRemoval(dm, Members, memberId, row, archiveId);
    return archiveId;
}

// The number is taken from the same counter that numbers new members, so no later insert receives
// it.
qint64 reserveMemberNumber(TDM& dm)
{
    Statement query(dm.FDConnection);
    if (dm.FDConnection.isServer()) {
        query.setSql(
            QStringLiteral("Select nextval(pg_get_serial_sequence('kivmaster', 'id')) as Number"));
    } else {
        // SQLite gives a new member the number after the highest this counter ever held.
        query.setSql(QStringLiteral("Update sqlite_sequence set seq = max(seq, (select "
                                    "coalesce(max(ID), 0) from KivMaster)) + 1 where name = "
                                    "'KivMaster'"));
        query.execute();
        // When no row was updated, KivMaster has no counter row yet, so one is created holding the
        // highest ID plus one.
        if (query.rowsAffected() == 0) {
            query.setSql(QStringLiteral("Insert into sqlite_sequence (name, seq) select "
                                        "'KivMaster', coalesce(max(ID), 0) + 1 from KivMaster"));
            query.execute();
        }
        query.setSql(
            QStringLiteral("Select seq as Number from sqlite_sequence where name = 'KivMaster'"));
    }
    query.open();
    return query.field(QStringLiteral("Number")).asInteger();
}

QVariantMap setCardMark(TDM& dm, int memberId, bool marked, const QVariantMap& loaded)
{
    QVariantMap after;
    // The check, the update, the re-read and the history entry all run in one transaction.
    dm.inTransaction([&] {
        const QVariantMap before =
            RecordState::requireUnchanged(dm, Members, QStringLiteral("ID"), memberId, loaded);
        Statement& query = dm.FDActionQuery;
        query.setSql(SetCards);
        query.bindBoolean(QStringLiteral("Param1"), marked);
        query.bindInteger(QStringLiteral("Param2"), memberId);
        query.execute();
        // The row is read back after the update, so the history difference and the returned row
        // show the value as stored rather than as bound.
        after = RecordState::read(dm, Members, QStringLiteral("ID"), memberId);
        History::append(
            dm, History::differences(Members, memberId, History::Action::Change, before, after));
    });
    return after;
}

int markedMemberCount(TDM& dm)
{
    Statement query(dm.FDConnection, CountMarked);
    query.open();
    // Only rows whose Cards value compares unequal to 0 are counted. A null Cards is not counted,
    // because "null <> 0" is not true in SQL.
    return int(query.field(QStringLiteral("Marked")).asInteger());
}

qint64 removedMemberOf(TDM& dm, int deletionId)
{
    return removalOf(dm, deletionId).id;
}

// When the history knows the member, its full columns come back. Otherwise the archive row is
// renamed, which gives no ID. A missing archive row gives an empty map.
QVariantMap archivedColumnsOf(TDM& dm, int deletionId)
{
    const RemovedMember removed = removalOf(dm, deletionId);
    if (removed.id != 0)
        return removed.columns;
    const QVariantMap archived =
        RecordState::read(dm, QStringLiteral("Deletions"), QStringLiteral("id"), deletionId);
    return archived.isEmpty() ? QVariantMap() : fromArchive(archived).columns;
}

namespace {
// The archive row; on a server it is held until the transaction ends, so that two restores of the
// same row follow each other (a file's writer holds the whole file).
QVariantMap heldArchiveRow(TDM& dm, int deletionId)
{
    // The " for update" clause locks the row only on the server. On SQLite nothing is appended.
    const QString lockingRead =
        dm.FDConnection.isServer() ? QStringLiteral(" for update") : QString();
    Statement query(dm.FDConnection, ArchiveRow + lockingRead);
    query.bindInteger(QStringLiteral("Param1"), deletionId);
    query.open();
    return RecordState::ofCurrentRow(query);
}

// The name is "Last First" trimmed, so a missing first name leaves only the last name.
QString nameOf(const QVariantMap& archived)
{
    return QStringLiteral("%1 %2")
        .arg(archived.value(QStringLiteral("Lastname")).toString(),
             archived.value(QStringLiteral("firstname")).toString())
        .trimmed();
}

// What a restore of the archive row brings back; refused when the row is gone, when its member
// was brought back before, or when the member's old number is in use.
struct Restorable
{
    QVariantMap archived;
    RemovedMember member;
};

Restorable restorable(TDM& dm, int deletionId)
{
    // An empty map from this read is taken to mean the archive row is gone.
    const QVariantMap archived = heldArchiveRow(dm, deletionId);
    if (archived.isEmpty())
        throw DatabaseError(QStringLiteral("The archive row %1 is no longer there; nothing was "
                                           "changed")
                                .arg(deletionId));
    // An earlier restore is checked before the number, so a member already brought back is
    // reported with its date rather than as a number in use.
    if (const QDateTime at = broughtBackOn(dm, deletionId); at.isValid())
        throw DatabaseError(QStringLiteral("%1 was brought back on %2; nothing was changed")
                                .arg(nameOf(archived), at.toString(QStringLiteral("MM/dd/yyyy"))));
    RemovedMember member = removalOf(dm, deletionId);
    // Older rows have no known number, so the archive's columns are used and no number check
    // applies, because the insert receives a new number.
    if (member.id == 0)
        member = fromArchive(archived);
    else if (!RecordState::read(dm, Members, QStringLiteral("ID"), member.id).isEmpty())
        throw DatabaseError(
            QStringLiteral("The member number %1 is in use; nothing was changed").arg(member.id));
    return {archived, member};
}
} // namespace

QDateTime broughtBackOn(TDM& dm, int deletionId)
{
    Statement query(dm.FDConnection, RestoreOfArchiveRow);
    query.bindInteger(QStringLiteral("Param1"), deletionId);
    query.open();
    // When no restore is recorded, this returns an invalid QDateTime, which callers read as never.
    return query.eof() ? QDateTime() : query.field(QStringLiteral("ChangedAt")).asDateTime();
}

QHash<int, QDateTime> broughtBackRows(TDM& dm)
{
    Statement query(dm.FDConnection, RestoresOfArchiveRows);
    query.open();
    QHash<int, QDateTime> rows;
    for (; !query.eof(); query.next()) {
        // Only the first restore per archive row is kept, following the query's HistoryID order.
        const int deletionId = int(query.field(QStringLiteral("ArchiveID")).asInteger());
        if (!rows.contains(deletionId))
            rows.insert(deletionId, query.field(QStringLiteral("ChangedAt")).asDateTime());
    }
    return rows;
}

Restoration restorationOf(TDM& dm, int deletionId)
{
    // Runs the same checks as restoreMember but changes nothing, so callers can show the name and
    // number before confirming.
    const Restorable found = restorable(dm, deletionId);
    return {nameOf(found.archived), found.member.id};
}

int restoreMember(TDM& dm, int deletionId)
{
    qint64 memberId = 0;
    dm.inTransaction([&] {
        // The checks run inside the restore's own transaction, so the server's lock on the archive
        // row covers both the check and the insert.
        memberId = insertMember(dm, restorable(dm, deletionId).member);
        // Diffing against an empty map records every column of the reinserted row as a restore.
        std::vector<History::Entry> entries =
            History::differences(Members, memberId, History::Action::Restore, {},
                                 RecordState::read(dm, Members, QStringLiteral("ID"), memberId));
        for (History::Entry& entry : entries)
            entry.archiveId = deletionId;
        History::append(dm, entries);
    });
    return int(memberId);
}

} // namespace Membership
