/*
 * Records a member's death as a claim, either from the live member row (recordDeath) or from a row
 * of the removal archive (openFromArchive). Both entry points do their work inside
 * dm.inTransaction. They load the member, then run checkDeath and the one-claim checks, which
 * throw ClaimError before anything is inserted. They then insert the claim with the next number of
 * its year, store the member's columns under the claim, list the rules' required documents and add
 * the beneficiary as a payee. recordDeath also moves the live member into the archive with a
 * reason that starts with "Deceased". The claim id is set inside the lambda and read back with
 * readClaim after the transaction returns.
 */
#include "Claims.h"

#include "ClaimInternal.h"
#include "DateValue.h"
#include "History.h"
#include "Membership.h"
#include "RecordState.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Statement.h"
#include "uDataModule.h"

// Recording a death: the claim, the member as she stood, the documents still wanted, the
// beneficiary as first payee, and the member's removal into the archive, in one transaction.
namespace Claims {

namespace {
// The live members' table, used for schema lookups and reads. copyMemberRow's SQL names KivMaster
// literally, so the two must change together.
const QString Members = QStringLiteral("KivMaster");
// coalesce turns a year with no claims yet into 0, so that year's first sequence is 1.
const QString HighestSequence = QStringLiteral(
    "Select coalesce(max(ClaimSequence), 0) as Highest from Claims where ClaimYear = :Param1");
// The claims opened from an archive row, by the archive row their addition's history names.
const QString LiveClaimOfArchiveRow = QStringLiteral(
    "Select ClaimNumber from Claims where State <> 'void' and ClaimID in (select RecordID from "
    "History where TableName = 'Claims' and Action = 'add' and ArchiveID = :Param1)");

// A column of a member row as either kind of register names it.
QVariant columnOf(const QVariantMap& row, const QString& column)
{
    // Names are compared case-insensitively, and the first match in the map's key order wins. A
    // missing column gives a null QVariant, which textOf turns into an empty string.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString textOf(const QVariantMap& row, const QString& column)
{
    return columnOf(row, column).toString().trimmed();
}

QDate dayOf(const QVariantMap& row, const QString& column)
{
    return DateValue::dayOfStored(columnOf(row, column), column);
}

// The date of death and the report checked against the member; refused naming the date.
void checkDeath(const Death& death, const QVariantMap& member, const Rules& rules)
{
    // An invalid death date is refused first, because every later check compares against it.
    if (!death.died.isValid())
        throw ClaimError(
            QStringLiteral("The date of death is not a whole date; nothing was written"));
    refuseFuture(QStringLiteral("The date of death"), death.died);
    // A birth or joining date that is missing from the row (invalid) skips its check rather than
    // refusing the death.
    if (const QDate born = dayOf(member, QStringLiteral("DOB"));
        born.isValid() && death.died < born)
        throw ClaimError(QStringLiteral("The date of death %1 is before the date of birth %2; "
                                        "nothing was written")
                             .arg(dayText(death.died), dayText(born)));
    // The joining date checked is the one the rules count membership from: the same choice of
    // column the memorial roll and the yearly figures use.
    const QDate joined = dayOf(member, membershipDateColumn(rules.countsFrom));
    if (joined.isValid() && death.died < joined)
        throw ClaimError(QStringLiteral("The date of death %1 is before the date the member joined "
                                        "the association, %2 (%3); nothing was written")
                             .arg(dayText(death.died), dayText(joined),
                                  membershipDateCaption(rules.countsFrom)));
    // Only a report day that was given is checked here; a missing one becomes today in
    // insertClaim.
    if (death.reportedOn.isValid()) {
        refuseFuture(QStringLiteral("The day the death was reported,"), death.reportedOn);
        if (death.reportedOn < death.died)
            throw ClaimError(QStringLiteral("The death was reported on %1, before the date of "
                                            "death %2; nothing was written")
                                 .arg(dayText(death.reportedOn), dayText(death.died)));
    }
    // The length limits are enforced here, before any row is written.
    refuseTooLong(QStringLiteral("The place of death"), death.place, 50);
    refuseTooLong(QStringLiteral("Who reported the death"), death.reportedBy, 50);
    refuseTooLong(QStringLiteral("The note"), death.note, 255);
}

void refuseSecondClaim(TDM& dm, qint64 memberId)
{
    // An empty number means the member has no claim yet.
    const QString first = claimOfMember(dm, memberId);
    if (!first.isEmpty())
        throw ClaimError(QStringLiteral("The member %1 has the claim %2 already, and a member has "
                                        "one claim; nothing was written")
                             .arg(memberId)
                             .arg(first));
}

// The next number of the year: never one used before, as a claim is never removed.
std::pair<int, int> nextNumber(TDM& dm, int year)
{
    // This reads the year's highest sequence. With 2024-001 to 2024-007 on record it gives 7, so
    // the next number is (2024, 8).
    Statement query(dm.FDConnection, HighestSequence);
    query.bindInteger(QStringLiteral("Param1"), year);
    query.open();
    return {year, int(query.field(QStringLiteral("Highest")).asInteger()) + 1};
}

qint64 insertClaim(TDM& dm, qint64 memberId, const Death& death, qint64 archiveId)
{
    // The claim's year comes from the report day, not from the death. A death late in one year
    // that is reported early in the next is numbered in the next year.
    const QDate reportedOn = death.reportedOn.isValid() ? death.reportedOn : today();
    const auto [year, sequence] = nextNumber(dm, reportedOn.year());
    // The sequence is padded to three digits: year 2024 with sequence 7 gives "2024-007", while
    // sequence 1234 gives "2024-1234".
    const QString number = QStringLiteral("%1-%2").arg(year).arg(sequence, 3, 10, QLatin1Char('0'));
    // archiveId is 0 for a live member and the archive row's id otherwise. LiveClaimOfArchiveRow
    // finds a claim through the ArchiveID in the history of its addition.
    return insertRow(dm, ClaimsTable, ClaimKey,
                     {{QStringLiteral("ClaimNumber"), number},
                      {QStringLiteral("ClaimYear"), year},
                      {QStringLiteral("ClaimSequence"), sequence},
                      {QStringLiteral("MemberID"), memberId},
                      {QStringLiteral("DateOfDeath"), storedDay(death.died)},
                      {QStringLiteral("PlaceOfDeath"), storedText(death.place.trimmed())},
                      {QStringLiteral("Cause"), causeName(death.cause)},
                      {QStringLiteral("ConfirmedBy"), confirmationName(death.confirmedBy)},
                      {QStringLiteral("ReportedOn"), storedDay(reportedOn)},
                      {QStringLiteral("ReportedBy"), storedText(death.reportedBy.trimmed())},
                      {QStringLiteral("State"), stateName(State::Reported)},
                      {QStringLiteral("Note"), storedText(death.note)}},
                     archiveId);
}

// The member row copied whole by the register itself, so that no value passes through a type.
void copyMemberRow(TDM& dm, qint64 claimId, qint64 memberId)
{
    // Each schema column name is quoted for this driver and used in both the insert list and the
    // select list, so values land in the matching columns.
    const QString driver = dm.FDConnection.database().driverName();
    QStringList columns;
    for (const QString& name : Schema::table(Members).columnNames())
        columns << SqlDialect::identifier(name, driver);
    const QString list = columns.join(QStringLiteral(", "));
    Statement copy(dm.FDConnection,
                   QStringLiteral("Insert into ClaimMembers (ClaimID, %1) select :Param1, %1 from "
                                  "KivMaster where ID = :Param2 returning ClaimID")
                       .arg(list));
    copy.bindInteger(QStringLiteral("Param1"), claimId);
    copy.bindInteger(QStringLiteral("Param2"), memberId);
    copy.execute();
    History::recordSave(dm, MembersTable, ClaimKey, claimId, {});
}

// The member as the archive keeps her, written column by column; a yes/no not kept is no.
void writeMemberColumns(TDM& dm, qint64 claimId, qint64 memberId, const QVariantMap& member)
{
    // Each schema column takes the archived value of the same name. The identifier column takes
    // memberId instead, which may be a number reserved just now.
    Values values{{ClaimKey, claimId}};
    for (const Schema::Column& column : Schema::table(Members).columns) {
        QVariant value = column.kind == Schema::Kind::Identifier ? QVariant(memberId)
                                                                 : columnOf(member, column.name);
        if (column.kind == Schema::Kind::Boolean && value.isNull())
            value = 0;
        values.emplace_back(
            SqlDialect::identifier(column.name, dm.FDConnection.database().driverName()), value);
    }
    insertRow(dm, MembersTable, ClaimKey, values);
}

void listRequiredDocuments(TDM& dm, qint64 claimId, const Rules& rules)
{
    // One row is added per kind in the rules, each marked Required = 1; an empty list adds none.
    for (const DocumentKind kind : rules.requiredDocuments)
        insertRow(dm, DocumentsTable, QStringLiteral("DocumentID"),
                  {{ClaimKey, claimId},
                   {QStringLiteral("Kind"), documentName(kind)},
                   {QStringLiteral("Required"), 1}});
}

// The beneficiary on file is the first payee, addressed as the member row holds her address.
void addBeneficiary(TDM& dm, qint64 claimId, const QVariantMap& member)
{
    // The name is first name then last, trimmed. With no first name it is just the last name; with
    // neither, no payee is added.
    const QString name = QStringLiteral("%1 %2")
                             .arg(textOf(member, QStringLiteral("KivFirst")),
                                  textOf(member, QStringLiteral("KivLast")))
                             .trimmed();
    if (name.isEmpty())
        return;
    QStringList place;
    // Town, state and zip, skipping empty parts, form one line joined by spaces. The street, when
    // present, comes before it, so the address has zero to two lines.
    for (const char* column : {"KivTown", "KivState", "KivZip"})
        if (const QString part = textOf(member, QLatin1String(column)); !part.isEmpty())
            place << part;
    QStringList lines;
    if (const QString street = textOf(member, QStringLiteral("KivAddress")); !street.isEmpty())
        lines << street;
    if (!place.isEmpty())
        lines << place.join(QLatin1Char(' '));
    insertRow(dm, PayeesTable, QStringLiteral("PayeeID"),
              {{ClaimKey, claimId},
               {QStringLiteral("Name"), name},
               {QStringLiteral("Role"), roleName(PayeeRole::Beneficiary)},
               {QStringLiteral("Address"), storedText(lines.join(QLatin1Char('\n')))}});
}

// Refused when a live claim was opened from the archive row already.
void refuseClaimOfArchiveRow(TDM& dm, int deletionId)
{
    // Only claims that are not void count, so a voided claim from this archive row does not block
    // a new one.
    Statement query(dm.FDConnection, LiveClaimOfArchiveRow);
    query.bindInteger(QStringLiteral("Param1"), deletionId);
    query.open();
    if (!query.eof())
        throw ClaimError(QStringLiteral("The claim %1 was opened for this archive row already, and "
                                        "a member has one claim; nothing was written")
                             .arg(query.field(QStringLiteral("ClaimNumber")).asString()));
}

// The typed beneficiary, for a member archived before the history kept her whole row.
void addTypedBeneficiary(QVariantMap& member, const Beneficiary& typed)
{
    // The typed values, trimmed, replace whatever beneficiary columns the archive row held. This
    // is called only when the row names no removed member.
    const std::pair<const char*, QString> columns[] = {
        {"KivLast", typed.last},     {"KivFirst", typed.first}, {"KivAddress", typed.address},
        {"KivTown", typed.town},     {"KivState", typed.state}, {"KivZip", typed.zip},
        {"Relation", typed.relation}};
    for (const auto& [column, value] : columns)
        member.insert(QLatin1String(column), value.trimmed());
}
} // namespace

Claim recordDeath(TDM& dm, qint64 memberId, const Death& death, const QVariantMap& loadedMember)
{
    qint64 claimId = 0;
    dm.inTransaction([&] {
        // A row the caller already loaded is used as it is; otherwise the member is read now. An
        // empty result means there is no such member.
        const QVariantMap loaded =
            loadedMember.isEmpty() ? RecordState::read(dm, Members, QStringLiteral("ID"), memberId)
                                   : loadedMember;
        if (loaded.isEmpty())
            throw ClaimError(
                QStringLiteral("There is no member %1; nothing was written").arg(memberId));
        // The checks and writes below use the row that requireUnchanged returns, not the one
        // passed in.
        const QVariantMap member =
            RecordState::requireUnchanged(dm, Members, QStringLiteral("ID"), memberId, loaded);
        const Rules rules = rulesOf(dm);
        // Every check runs before insertClaim, so a refusal comes before any insert.
        checkDeath(death, member, rules);
        refuseSecondClaim(dm, memberId);
        claimId = insertClaim(dm, memberId, death, 0);
        copyMemberRow(dm, claimId, memberId);
        listRequiredDocuments(dm, claimId, rules);
        addBeneficiary(dm, claimId, member);
        // The reason starts with "Deceased", which the yearly figures test to count the removal as
        // a death. This call comes after copyMemberRow, which selects the member's row from
        // KivMaster.
        Membership::archiveAndRemove(dm, memberId, member,
                                     QStringLiteral("Deceased %1").arg(dayText(death.died)));
    });
    // The claim is read after the transaction, using the id set inside it.
    return readClaim(dm, claimId);
}

Claim openFromArchive(TDM& dm, int deletionId, const Death& death, const Beneficiary& typed)
{
    qint64 claimId = 0;
    dm.inTransaction([&] {
        QVariantMap member = Membership::archivedColumnsOf(dm, deletionId);
        if (member.isEmpty())
            throw ClaimError(
                QStringLiteral("The archive row %1 is no longer there; nothing was written")
                    .arg(deletionId));
        // A member who was brought back has a live row again, so her death must be recorded
        // through recordDeath instead.
        if (const QDateTime back = Membership::broughtBackOn(dm, deletionId); back.isValid())
            throw ClaimError(QStringLiteral("This member was brought back on %1: record the death "
                                            "from the member's own row; nothing was written")
                                 .arg(dayText(back.date())));
        // 0 means the archive row names no member. In that case the typed beneficiary fills the
        // row and a new member number is reserved.
        qint64 memberId = Membership::removedMemberOf(dm, deletionId);
        const Rules rules = rulesOf(dm);
        checkDeath(death, member, rules);
        // This runs before a member number is reserved, so a refused second claim reserves none.
        refuseClaimOfArchiveRow(dm, deletionId);
        if (memberId == 0) {
            addTypedBeneficiary(member, typed);
            memberId = Membership::reserveMemberNumber(dm);
        }
        refuseSecondClaim(dm, memberId);
        claimId = insertClaim(dm, memberId, death, deletionId);
        // Unlike recordDeath, the member's columns come from the archive's map and are written one
        // by one rather than copied from KivMaster. No archiving follows.
        writeMemberColumns(dm, claimId, memberId, member);
        listRequiredDocuments(dm, claimId, rules);
        addBeneficiary(dm, claimId, member);
    });
    return readClaim(dm, claimId);
}

} // namespace Claims
