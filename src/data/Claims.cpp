/*
 * Reads death-benefit claims from the Claims table together with their member snapshot and
 * payments sum, and lists the register with optional year, state and word filters. It also holds
 * the helpers the claim writers share: date and text conversion, length and future-date checks,
 * and the insert and update of rows with history. A read claim keeps a RecordState of its row, so
 * requireUnchanged can refuse a save when the row changed since. insertRow and updateRow each run
 * one statement and then record History from the row as stored.
 */
#include "Claims.h"

#include "ClaimInternal.h"
#include "Clock.h"
#include "DateValue.h"
#include "FindFold.h"
#include "History.h"
#include "RecordState.h"
#include "RowReader.h"
#include "Schema.h"
#include "Statement.h"
#include "uDataModule.h"

namespace Claims {

namespace {
const QString ClaimRow = QStringLiteral("Select * from Claims where ClaimID = :Param1");
const QString ClaimNumbered =
    QStringLiteral("Select ClaimID from Claims where ClaimNumber = :Param1");
const QString SnapshotRow = QStringLiteral("Select * from ClaimMembers where ClaimID = :Param1");
// coalesce makes a claim with no payments sum to 0 instead of null.
const QString PaidOnClaim = QStringLiteral(
    "Select cast(coalesce(sum(AmountCents), 0) as bigint) as Paid from ClaimPayments where "
    "ClaimID = :Param1");
// Void claims are skipped and the lowest ClaimID comes first, so claimOfMember reports the
// member's oldest claim that is not void.
const QString LiveClaimOfMember = QStringLiteral(
    "Select ClaimNumber from Claims where MemberID = :Param1 and State <> 'void' order by ClaimID");
// The trailing "where 1 = 1" lets OfYear and InState each append with " and" in any combination;
// claimLines reads the columns by these positions, 0 to 8, so their order must not change.
const QString Lines = QStringLiteral(
    "Select c.ClaimID, c.ClaimNumber, c.DateOfDeath, c.State, c.PayableCents, m.LastName, "
    "m.Firstname, m.Company, (select cast(coalesce(sum(p.AmountCents), 0) as bigint) from "
    "ClaimPayments p where p.ClaimID = c.ClaimID) as Paid from Claims c join ClaimMembers m on "
    "m.ClaimID = c.ClaimID where 1 = 1");
const QString OfYear = QStringLiteral(" and c.ClaimYear = :Year");
const QString InState = QStringLiteral(" and c.State = :State");
const QString NewestFirst = QStringLiteral(" order by c.ClaimYear desc, c.ClaimSequence desc");

QString columnText(const QVariantMap& member, const char* column)
{
    // A column the map lacks gives an empty string.
    return member.value(QLatin1String(column)).toString().trimmed();
}

std::optional<Cents> optionalCents(const Field& field)
{
    // A null column gives no value, which keeps an absent override apart from an override of zero.
    if (field.isNull())
        return std::nullopt;
    return field.asInteger();
}

// The member as the claim keeps her, every column by the member table's own name.
QVariantMap snapshotOf(TDM& dm, qint64 claimId)
{
    Statement query(dm.FDConnection, SnapshotRow);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.open();
    QVariantMap member;
    // A claim without a snapshot row gets an empty map, so memberName and beneficiaryName come out
    // empty.
    if (query.eof())
        return member;
    // The snapshot is read column by column by the KivMaster schema's names, each passed through
    // DateValue::storedFormOf.
    for (const Schema::Column& column : Schema::table(QStringLiteral("KivMaster")).columns)
        member.insert(column.name, DateValue::storedFormOf(query.field(column.name).value()));
    return member;
}

Total paidOn(TDM& dm, qint64 claimId)
{
    Statement query(dm.FDConnection, PaidOnClaim);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.open();
    return query.field(QStringLiteral("Paid")).asInteger();
}

Claim claimOfRow(const Statement& row)
{
    auto text = [&](const char* column) { return row.field(QLatin1String(column)).asString(); };
    auto day = [&](const char* column) { return row.field(QLatin1String(column)).asDate(); };
    auto cents = [&](const char* column) { return row.field(QLatin1String(column)).asInteger(); };
    Claim claim;
    claim.id = cents("ClaimID");
    claim.number = text("ClaimNumber");
    claim.memberId = cents("MemberID");
    // parseState, parseCause and parseConfirmation throw ClaimError on stored text they do not
    // know, so one bad row fails the whole read.
    claim.state = parseState(text("State"));
    claim.stateReason = text("StateReason");
    claim.dateOfDeath = day("DateOfDeath");
    claim.placeOfDeath = text("PlaceOfDeath");
    claim.cause = parseCause(text("Cause"));
    claim.confirmedBy = parseConfirmation(text("ConfirmedBy"));
    claim.reportedOn = day("ReportedOn");
    claim.reportedBy = text("ReportedBy");
    claim.computed = cents("ComputedCents");
    claim.override = optionalCents(row.field(QStringLiteral("OverrideCents")));
    claim.overrideReason = text("OverrideReason");
    claim.deductions = cents("DeductionsCents");
    claim.deductionsReason = text("DeductionsReason");
    claim.payable = cents("PayableCents");
    claim.decidedOn = day("DecidedOn");
    claim.decisionReason = text("DecisionReason");
    claim.meetingDate = day("MeetingDate");
    claim.minuteRef = text("MinuteRef");
    claim.note = text("Note");
    // The row's state as loaded, which requireUnchanged later compares against the stored row.
    claim.loaded = RecordState::ofCurrentRow(row);
    return claim;
}

QString parameters(int count, int from = 1)
{
    QStringList names;
    for (int i = from; i < from + count; ++i)
        names << QStringLiteral(":Param%1").arg(i);
    return names.join(QStringLiteral(", "));
}
} // namespace

QString Claim::memberName() const
{
    // Trimmed so a missing first name leaves "Smith" rather than " Smith".
    return QStringLiteral("%1 %2")
        .arg(columnText(member, "Firstname"), columnText(member, "LastName"))
        .trimmed();
}

QString Claim::beneficiaryName() const
{
    return QStringLiteral("%1 %2")
        .arg(columnText(member, "KivFirst"), columnText(member, "KivLast"))
        .trimmed();
}

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("MM/dd/yyyy"));
}

QVariant storedDay(const QDate& day)
{
    // An invalid date is stored as a null QDateTime, and a valid one as that day at midnight.
    return DateValue::toStored(day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime());
}

QVariant storedText(const QString& text)
{
    // Only a null string is replaced, by an empty non-null one; other text passes unchanged.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QDate today()
{
    return Clock::now().date();
}

void refuseTooLong(const QString& what, const QString& value, int width)
{
    // Counts with Dues::characterCount rather than QString::size; a value of exactly width
    // characters passes.
    if (Dues::characterCount(value) > width)
        throw ClaimError(QStringLiteral("%1 is longer than %2 characters; nothing was written")
                             .arg(what)
                             .arg(width));
}

void refuseFuture(const QString& what, const QDate& day)
{
    // Only a day after today is refused; today itself passes.
    if (day > today())
        throw ClaimError(
            QStringLiteral("%1 %2 is in the future; nothing was written").arg(what, dayText(day)));
}

Claim readClaim(TDM& dm, qint64 claimId)
{
    Statement query(dm.FDConnection, ClaimRow);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.open();
    if (query.eof())
        throw ClaimError(QStringLiteral("There is no claim %1").arg(claimId));
    // The claim row, snapshot and payments sum come from three separate queries.
    Claim claim = claimOfRow(query);
    claim.member = snapshotOf(dm, claimId);
    claim.paid = paidOn(dm, claimId);
    return claim;
}

QVariantMap requireUnchanged(TDM& dm, const Claim& claim)
{
    // Compares against claim.loaded, captured when the claim was read.
    return RecordState::requireUnchanged(dm, ClaimsTable, ClaimKey, claim.id, claim.loaded);
}

State stateOfRow(const QVariantMap& row)
{
    // Matches the key State in any letter case, taking the first such key.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(QLatin1String("State"), Qt::CaseInsensitive) == 0)
            return parseState(it.value().toString());
    throw ClaimError(QStringLiteral("The claim row holds no state"));
}

qint64 insertRow(TDM& dm, const QString& table, const QString& key, const Values& values,
                 qint64 archiveId)
{
    QStringList columns;
    // Columns and parameters follow the order of values, so the ith value binds :Param(i) in the
    // ith column.
    for (const auto& [column, value] : values)
        columns << column;
    Statement insert(dm.FDConnection, QStringLiteral("Insert into %1 (%2) values (%3) returning %4")
                                          .arg(table, columns.join(QStringLiteral(", ")),
                                               parameters(int(values.size())), key));
    for (size_t i = 0; i < values.size(); ++i)
        insert.bindValue(QStringLiteral("Param%1").arg(i + 1), values[i].second);
    insert.execute();
    // A row whose key is given (the member's snapshot) returns that key.
    qint64 id = insert.lastInsertId();
    for (const auto& [column, value] : values)
        if (column == key)
            id = value.toLongLong();
    // History compares an empty before with the row as read back after the insert, and each
    // resulting entry is stamped with archiveId before it is appended.
    std::vector<History::Entry> entries = History::differences(
        table, id, History::Action::Add, {}, RecordState::read(dm, table, key, id));
    for (History::Entry& entry : entries)
        entry.archiveId = archiveId;
    History::append(dm, std::move(entries));
    return id;
}

void updateRow(TDM& dm, const QString& table, const QString& key, qint64 id, const Values& values,
               const QVariantMap& before)
{
    QStringList settings;
    for (size_t i = 0; i < values.size(); ++i)
        settings << QStringLiteral("%1 = :Param%2").arg(values[i].first).arg(i + 1);
    // The key takes the next number after the values, so two values give "Update T set A =
    // :Param1, B = :Param2 where K = :Param3".
    const QString keyParameter = QStringLiteral("Param%1").arg(values.size() + 1);
    Statement update(dm.FDConnection,
                     QStringLiteral("Update %1 set %2 where %3 = :%4")
                         .arg(table, settings.join(QStringLiteral(", ")), key, keyParameter));
    for (size_t i = 0; i < values.size(); ++i)
        update.bindValue(QStringLiteral("Param%1").arg(i + 1), values[i].second);
    update.bindInteger(keyParameter, id);
    update.execute();
    // History is recorded after the update, from the before map the caller passes in.
    History::recordSave(dm, table, key, id, before);
}

Claim claimById(TDM& dm, qint64 claimId)
{
    return readClaim(dm, claimId);
}

Claim claimByNumber(TDM& dm, const QString& number)
{
    Statement query(dm.FDConnection, ClaimNumbered);
    // The number is trimmed for the lookup, but the refusal quotes it as given.
    query.bindText(QStringLiteral("Param1"), number.trimmed());
    query.open();
    if (query.eof())
        throw ClaimError(QStringLiteral("There is no claim %1").arg(Dues::quoted(number)));
    // A second query reads the claim by its id.
    return readClaim(dm, query.field(QStringLiteral("ClaimID")).asInteger());
}

QString claimOfMember(TDM& dm, qint64 memberId)
{
    Statement query(dm.FDConnection, LiveClaimOfMember);
    query.bindInteger(QStringLiteral("Param1"), memberId);
    query.open();
    // An empty string means the member has no claim other than void ones.
    return query.eof() ? QString() : query.field(QStringLiteral("ClaimNumber")).asString();
}

std::vector<int> claimYears(TDM& dm)
{
    RowReader rows =
        Statement(dm.FDConnection, QStringLiteral("Select distinct ClaimYear from Claims order "
                                                  "by ClaimYear desc"))
            .read();
    std::vector<int> years;
    while (rows.next())
        years.push_back(int(rows.field(0).asInteger()));
    return years;
}

std::vector<ClaimLine> claimLines(TDM& dm, int year, std::optional<State> state,
                                  const QString& words)
{
    // A year of 0 and no state each leave out their filter; the binds below follow the same tests,
    // so every placeholder in the text gets a value.
    Statement query(dm.FDConnection, Lines + (year ? OfYear : QString()) +
                                         (state ? InState : QString()) + NewestFirst);
    if (year)
        query.bindInteger(QStringLiteral("Year"), year);
    if (state)
        query.bindText(QStringLiteral("State"), stateName(*state));
    // Read a row at a time by the columns' places in Lines: the list is the whole register's.
    RowReader rows = query.read();
    const QStringList wanted = FindFold::wordsOf(words);
    std::vector<ClaimLine> lines;
    while (rows.next()) {
        ClaimLine line;
        line.id = rows.field(0).asInteger();
        line.number = rows.text(1);
        line.lastName = rows.text(5);
        line.firstName = rows.text(6);
        line.company = rows.text(7);
        // The word filter runs here, not in SQL, and only over number, last name, first name and
        // company; the remaining columns are read only for rows that pass.
        if (!wanted.isEmpty() &&
            !FindFold::holdsAll(
                FindFold::keyOf({line.number, line.lastName, line.firstName, line.company}),
                wanted))
            continue;
        line.dateOfDeath = rows.field(2).asDate();
        line.state = parseState(rows.text(3));
        line.payable = rows.field(4).asInteger();
        line.paid = rows.field(8).asInteger();
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace Claims
