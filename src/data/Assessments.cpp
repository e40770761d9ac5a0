/*
 * Keeps the assessments raised for approved death claims. A call picks the members in good
 * standing on the day and inserts one share for each. Payments then mark shares paid, one member
 * at a time, in a batch, or from an import. A reminder and a closing date the assessment, and
 * members still owing well after the reminder can be made to lose standing, then be reinstated.
 * Every write runs inside dm.inTransaction, and each check that refuses with AssessmentError runs
 * before the write it guards. Changed rows are recorded for the history through Claims::updateRow
 * and History.
 */
#include "Assessments.h"

#include "ClaimInternal.h"
#include "DuesTerms.h"
#include "History.h"
#include "RecordState.h"
#include "RowReader.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>
#include <map>
#include <set>

namespace Assessments {

namespace {
using Claims::dayText;
using Claims::storedDay;
using Claims::storedText;
using Claims::today;

const QString AssessmentsTable = QStringLiteral("Assessments");
const QString AssessmentKey = QStringLiteral("AssessmentID");
const QString SharesTable = QStringLiteral("AssessmentShares");
const QString ShareKey = QStringLiteral("ShareID");
const QString MembersTable = QStringLiteral("KivMaster");
const QString MemberKey = QStringLiteral("ID");
// The longest check number accepted, counted by Dues::characterCount after trimming.
constexpr int CheckNumberWidth = 20;
// The longest reason accepted for a change of standing, tested on the trimmed text.
constexpr int ReasonWidth = 255;

// PaidCount and Collected are worked out from the paid shares on each read, so they follow the
// shares as they stand then. coalesce makes Collected 0 when nothing is paid. The inner join to
// Claims leaves out an assessment whose claim row is missing.
const QString AssessmentColumns = QStringLiteral(
    "Select a.AssessmentID, a.ClaimID, c.ClaimNumber, a.CalledOn, a.DueOn, a.ShareCents, "
    "a.CalledCount, a.ReminderOn, a.ClosedOn, a.Note, (Select count(*) from AssessmentShares s "
    "where s.AssessmentID = a.AssessmentID and s.PaidOn is not null) as PaidCount, (Select "
    "coalesce(sum(s.ShareCents), 0) from AssessmentShares s where s.AssessmentID = "
    "a.AssessmentID and s.PaidOn is not null) as Collected from Assessments a join Claims c on "
    "c.ClaimID = a.ClaimID");
// The left join keeps a share whose member row is gone, with null names and company;
// membersLosingStanding relies on that to spot such shares.
const QString ShareColumns = QStringLiteral(
    "Select s.ShareID, s.AssessmentID, s.MemberID, m.LastName, m.Firstname, m.Company, "
    "s.ShareCents, s.PaidOn, s.Method, s.CheckNumber from AssessmentShares s left join KivMaster "
    "m on m.ID = s.MemberID where s.AssessmentID = :Param1");
// This is appended after any extra condition, so such a condition must start with " and ".
const QString NameOrder = QStringLiteral(" order by m.LastName, m.Firstname, s.MemberID");

Assessment assessmentOfRow(const Statement& row)
{
    Assessment a;
    a.id = row.field(AssessmentKey).asInteger();
    a.claimId = row.field(QStringLiteral("ClaimID")).asInteger();
    a.claimNumber = row.field(QStringLiteral("ClaimNumber")).asString();
    a.calledOn = row.field(QStringLiteral("CalledOn")).asDate();
    a.dueOn = row.field(QStringLiteral("DueOn")).asDate();
    a.share = row.field(QStringLiteral("ShareCents")).asInteger();
    a.calledCount = int(row.field(QStringLiteral("CalledCount")).asInteger());
    a.reminderOn = row.field(QStringLiteral("ReminderOn")).asDate();
    a.closedOn = row.field(QStringLiteral("ClosedOn")).asDate();
    a.note = row.field(QStringLiteral("Note")).asString();
    a.paidCount = int(row.field(QStringLiteral("PaidCount")).asInteger());
    a.collected = row.field(QStringLiteral("Collected")).asInteger();
    return a;
}

// The condition is appended as it stands: a where clause, an order by, or both. An id of 0 binds
// nothing, so a condition that uses :Param1 must come with a nonzero id.
std::vector<Assessment> assessmentsWhere(TDM& dm, const QString& condition, qint64 id)
{
    Statement query(dm.FDConnection, AssessmentColumns + condition);
    if (id != 0)
        query.bindInteger(QStringLiteral("Param1"), id);
    query.open();
    std::vector<Assessment> found;
    for (; !query.eof(); query.next())
        found.push_back(assessmentOfRow(query));
    return found;
}

std::vector<Share> sharesWhere(TDM& dm, qint64 assessmentId, const QString& condition)
{
    // The order by comes last, after the share condition, so owing and all shares are both listed
    // in name order.
    Statement query(dm.FDConnection, ShareColumns + condition + NameOrder);
    query.bindInteger(QStringLiteral("Param1"), assessmentId);
    query.open();
    std::vector<Share> shares;
    for (; !query.eof(); query.next()) {
        Share share;
        share.id = query.field(ShareKey).asInteger();
        share.assessmentId = assessmentId;
        share.memberId = query.field(QStringLiteral("MemberID")).asInteger();
        share.lastName = query.field(QStringLiteral("LastName")).asString();
        share.firstName = query.field(QStringLiteral("Firstname")).asString();
        share.company = query.field(QStringLiteral("Company")).asString();
        share.amount = query.field(QStringLiteral("ShareCents")).asInteger();
        share.paidOn = query.field(QStringLiteral("PaidOn")).asDate();
        // A null Method leaves share.method as Share starts it; parseMethod only ever sees stored
        // text.
        if (!query.field(QStringLiteral("Method")).isNull())
            share.method = Dues::parseMethod(query.field(QStringLiteral("Method")).asString());
        share.checkNumber = query.field(QStringLiteral("CheckNumber")).asString();
        shares.push_back(share);
    }
    return shares;
}

bool isLostStanding(const QString& status)
{
    // Compared trimmed and without regard to case, so " lapsed " counts as lost standing just as
    // "Lapsed" does.
    return status.trimmed().compare(lostStandingStatus(), Qt::CaseInsensitive) == 0;
}

// Whether the status is one of those that owe no dues (compared as the ledger compares them,
// without regard to case).
bool isDuesFree(const QStringList& freeStatuses, const QString& status)
{
    return std::any_of(freeStatuses.begin(), freeStatuses.end(), [&](const QString& free) {
        return free.trimmed().compare(status.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

// Every member with what the call tests her by: her status and relation, the date her years
// count from (the column the rules name), and the sum paid for each dues year from firstYear to
// lastYear. One statement in the order of the members' keys, which needs no sorting: each
// member's payments are found by the index on member and year, and summed here (a join on a
// subquery summing them would be scanned whole for every member).
const QString MembersWithPayments = QStringLiteral(
    "Select m.ID, m.Status, m.Relation, m.%1, p.DuesYear, p.AmountCents from KivMaster m left "
    "join DuesPayments p on p.MemberID = m.ID and p.DuesYear between :Param1 and :Param2 order "
    "by m.ID");

struct MemberToTest
{
    qint64 id = 0;
    QString status, relation;
    QDate countedFrom;
    std::map<int, Dues::Total> paid;
};

// Called on the day: joined by then (by the date the rules count from), not lapsed, a regular
// member in good standing as the claim rules test it: the dues years the ledger finds owing
// before the year of the call (its own yearStates, paid ahead carried on) within those allowed.
bool isCalled(const Claims::Rules& rules, const Dues::Rates& rates, const QStringList& free,
              const MemberToTest& member, const QDate& calledOn)
{
    // Having no valid membership date does not exclude a member; joining after the call day does.
    if (member.countedFrom.isValid() && member.countedFrom > calledOn)
        return false;
    if (isLostStanding(member.status) || !Claims::isRegularMember(rules, member.relation))
        return false;
    // With no valid date, 0 is handed to yearStates as the year counted from.
    const int countedYear = member.countedFrom.isValid() ? member.countedFrom.year() : 0;
    // Only years up to the one before the call are looked at: a call in year Y weighs dues owing
    // through Y-1, and dues of the call's own year count for nothing.
    const std::vector<Dues::YearState> years = Dues::yearStates(
        rates, countedYear, isDuesFree(free, member.status), member.paid, calledOn.year() - 1);
    const auto owing = std::count_if(years.begin(), years.end(),
                                     [](const Dues::YearState& y) { return y.owes(); });
    // The rules judge by the number of owing years alone, not by which years they are.
    return Claims::inGoodStanding(rules, int(owing));
}

// The members called on the day, by key. The ledger's years are worked out in C++, so this is
// no SQL condition; the rows are read in one pass.
std::vector<qint64> membersToCall(TDM& dm, const Claims::Rules& rules, const QDate& calledOn)
{
    const Dues::Rates rates = Dues::rates(dm);
    const QStringList free = Dues::duesFreeStatuses(dm);
    const int lastYear = calledOn.year() - 1;
    Statement query(dm.FDConnection,
                    MembersWithPayments.arg(Claims::membershipDateColumn(rules.countsFrom)));
    // Payments are read from the first year that has a rate, or only for the last year when no
    // rate exists. The upper end is the same last year yearStates uses.
    query.bindInteger(QStringLiteral("Param1"), rates.empty() ? lastYear : rates.begin()->first);
    query.bindInteger(QStringLiteral("Param2"), lastYear);
    RowReader rows = query.read();
    std::vector<qint64> called;
    std::optional<MemberToTest> member;
    // test runs for a finished member when the id changes, and once more after the loop so the
    // last member is tested too. With no rows at all, member stays empty and nothing is called.
    const auto test = [&] {
        if (member && isCalled(rules, rates, free, *member, calledOn))
            called.push_back(member->id);
    };
    while (rows.next()) {
        const qint64 id = rows.field(0).asInteger();
        // The rows come ordered by m.ID, so a member's rows are adjacent, and a new id means the
        // previous member is complete.
        if (!member || member->id != id) {
            test();
            member = MemberToTest{id, rows.text(1), rows.text(2), rows.field(3).asDate(), {}};
        }
        // A member with no payment in the range has a single row with a null DuesYear from the
        // left join, and it adds nothing. Payments for the same year add up: 300 and 200 cents
        // give 500.
        if (!rows.field(4).isNull())
            member->paid[int(rows.field(4).asInteger())] += rows.field(5).asInteger();
    }
    test();
    return called;
}

// Shares are written a few to a statement: one statement a row costs a round of the statement's
// machinery each, and binding grows dearer per value as the values grow many, so a couple of
// dozen rows does best.
constexpr size_t SharesPerStatement = 25;

// The shares inserted a few rows to a statement; each size is prepared once.
void insertShares(TDM& dm, qint64 assessmentId, Cents share, const std::vector<qint64>& members)
{
    for (size_t first = 0; first < members.size(); first += SharesPerStatement) {
        // 60 members give three statements of 25, 25 and 10 rows.
        const size_t count = std::min(SharesPerStatement, members.size() - first);
        QStringList rows;
        // Each row takes three parameters: row i uses Param(3i+1) to Param(3i+3). The 25th row, i
        // = 24, uses Param73 to Param75.
        for (size_t i = 0; i < count; ++i)
            rows << QStringLiteral("(:Param%1, :Param%2, :Param%3)")
                        .arg(3 * i + 1)
                        .arg(3 * i + 2)
                        .arg(3 * i + 3);
        Statement insert(dm.FDConnection,
                         QStringLiteral("Insert into AssessmentShares (AssessmentID, MemberID, "
                                        "ShareCents) values ") +
                             rows.join(QStringLiteral(", ")));
        for (size_t i = 0; i < count; ++i) {
            insert.bindInteger(QStringLiteral("Param%1").arg(3 * i + 1), assessmentId);
            insert.bindInteger(QStringLiteral("Param%1").arg(3 * i + 2), members[first + i]);
            insert.bindInteger(QStringLiteral("Param%1").arg(3 * i + 3), share);
        }
        insert.execute();
    }
}

void refuseIfOpenCallElsewhere(TDM& dm, qint64 claimId)
{
    // An open assessment of another claim blocks the call only while it still has unpaid shares.
    // One that is fully paid but not closed does not block it.
    for (const Assessment& open : assessmentsWhere(
             dm, QStringLiteral(" where a.ClosedOn is null order by a.AssessmentID"), 0))
        if (open.claimId != claimId && open.paidCount < open.calledCount)
            throw AssessmentError(
                QStringLiteral("The assessment for claim %1 is still being collected, and the "
                               "rules (CallTogether no) call one death at a time")
                    .arg(open.claimNumber));
}

QString memberText(qint64 memberId)
{
    return QStringLiteral("member %1").arg(memberId);
}

// A member's share as the register holds it, every column kept as it stood for the history.
struct ShareRow
{
    qint64 id = 0;
    Cents cents = 0;
    QDate paidOn; // null: owing
    QVariantMap before;
};

ShareRow shareRowOf(const QVariantMap& row, const Field& id, const Field& cents,
                    const Field& paidOn)
{
    // row is the whole stored row, kept unchanged as the "before" for the history.
    return {id.asInteger(), cents.asInteger(), paidOn.asDate(), row};
}

// Refused as pay says; share: the member's (none: she was not called).
void refuseUnpayable(const Assessment& assessment, qint64 memberId, const ShareRow* share,
                     const QDate& paidOn, const QString& checkNumber, std::optional<Cents> amount)
{
    // The checks run in this order: closed, not called, paid already, wrong amount, day, check
    // number. The first that fails throws, so later ones are not reported.
    if (assessment.closed())
        throw AssessmentError(QStringLiteral("The assessment for claim %1 was closed on %2")
                                  .arg(assessment.claimNumber, dayText(assessment.closedOn)));
    if (!share)
        throw AssessmentError(QStringLiteral("%1 was not called for the assessment for claim %2")
                                  .arg(memberText(memberId), assessment.claimNumber));
    if (share->paidOn.isValid())
        throw AssessmentError(QStringLiteral("%1 paid the share on %2 already")
                                  .arg(memberText(memberId), dayText(share->paidOn)));
    // This check applies only when an amount is given, and no amount is taken as the whole share.
    // 250 cents offered against a 500-cent share is refused.
    if (amount && *amount != share->cents)
        throw AssessmentError(QStringLiteral("%1 paid %2, but a share is paid whole: %3")
                                  .arg(memberText(memberId), Dues::formatAmount(*amount),
                                       Dues::formatAmount(share->cents)));
    // The paid day must lie from the call day to today, both ends included; an invalid date is
    // refused here too.
    if (!paidOn.isValid() || paidOn > today() || paidOn < assessment.calledOn)
        throw AssessmentError(
            QStringLiteral("%1: the day paid %2 is not from the call (%3) to "
                           "today")
                .arg(memberText(memberId), dayText(paidOn), dayText(assessment.calledOn)));
    if (Dues::characterCount(checkNumber.trimmed()) > CheckNumberWidth)
        throw AssessmentError(QStringLiteral("%1: the check number %2 is longer than %3 characters")
                                  .arg(memberText(memberId), Dues::quoted(checkNumber))
                                  .arg(CheckNumberWidth));
}

// What a share paid holds.
Claims::Values paidValues(Method method, const QDate& paidOn, const QString& checkNumber)
{
    return {{QStringLiteral("PaidOn"), storedDay(paidOn)},
            {QStringLiteral("Method"), Dues::methodName(method)},
            {QStringLiteral("CheckNumber"), storedText(checkNumber.trimmed())}};
}

// Inside the write's transaction: the member's share marked paid, refused as pay says.
void payShare(TDM& dm, const Assessment& assessment, qint64 memberId, Method method,
              const QDate& paidOn, const QString& checkNumber, std::optional<Cents> amount)
{
    Statement query(dm.FDConnection,
                    QStringLiteral("Select * from AssessmentShares where AssessmentID = :Param1 "
                                   "and MemberID = :Param2"));
    query.bindInteger(QStringLiteral("Param1"), assessment.id);
    query.bindInteger(QStringLiteral("Param2"), memberId);
    query.open();
    std::optional<ShareRow> share;
    // No row means the member was not called. share stays empty, and refuseUnpayable throws before
    // share-> is reached below.
    if (!query.eof())
        share = shareRowOf(RecordState::ofCurrentRow(query), query.field(ShareKey),
                           query.field(QStringLiteral("ShareCents")),
                           query.field(QStringLiteral("PaidOn")));
    refuseUnpayable(assessment, memberId, share ? &*share : nullptr, paidOn, checkNumber, amount);
    // Only the three payment columns are set; share->before goes with them as the row as it stood.
    Claims::updateRow(dm, SharesTable, ShareKey, share->id, paidValues(method, paidOn, checkNumber),
                      share->before);
}

// The assessment's shares of these members as they stand (every column), by member: one pass
// over the assessment's shares, keeping only theirs.
std::map<qint64, ShareRow> sharesOfMembers(TDM& dm, qint64 assessmentId,
                                           const std::set<qint64>& memberIds)
{
    Statement query(dm.FDConnection,
                    QStringLiteral("Select * from AssessmentShares where AssessmentID = :Param1"));
    query.bindInteger(QStringLiteral("Param1"), assessmentId);
    // A single pass over the assessment's shares, with the wanted members picked out in C++ rather
    // than by an SQL list of ids.
    RowReader rows = query.read();
    const QStringList columns = rows.columnNames();
    // Column positions are looked up by name once, so the order of the columns that "Select *"
    // returns does not matter.
    const int id = rows.column(ShareKey);
    const int member = rows.column(u"MemberID");
    const int cents = rows.column(u"ShareCents");
    const int paidOn = rows.column(u"PaidOn");
    std::map<qint64, ShareRow> shares;
    while (rows.next()) {
        const qint64 memberId = rows.field(member).asInteger();
        if (!memberIds.count(memberId))
            continue;
        QVariantMap row;
        // The whole row is copied, so that it can serve as the history's "before" for any column
        // that changes.
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), rows.value(i));
        // emplace keeps the first row found for a member and ignores any later one.
        shares.emplace(memberId,
                       shareRowOf(row, rows.field(id), rows.field(cents), rows.field(paidOn)));
    }
    return shares;
}

// The shares given the values of a payment, a few to a statement (as the call inserts them);
// each size is prepared once.
void markPaid(TDM& dm, const Claims::Values& values, const std::vector<qint64>& shareIds)
{
    for (size_t first = 0; first < shareIds.size(); first += SharesPerStatement) {
        const size_t count = std::min(SharesPerStatement, shareIds.size() - first);
        QStringList keys;
        for (size_t i = 0; i < count; ++i)
            keys << QStringLiteral(":Param%1").arg(values.size() + i + 1);
        QStringList settings;
        for (size_t i = 0; i < values.size(); ++i)
            settings << QStringLiteral("%1 = :Param%2").arg(values[i].first).arg(i + 1);
        Statement update(dm.FDConnection, QStringLiteral("Update AssessmentShares set %1 where "
                                                         "ShareID in (%2)")
                                              .arg(settings.join(QStringLiteral(", ")),
                                                   keys.join(QStringLiteral(", "))));
        for (size_t i = 0; i < values.size(); ++i)
            update.bindValue(QStringLiteral("Param%1").arg(i + 1), values[i].second);
        for (size_t i = 0; i < count; ++i)
            update.bindInteger(QStringLiteral("Param%1").arg(values.size() + i + 1),
                               shareIds[first + i]);
        update.execute();
    }
}

// Inside the write's transaction: the members' shares marked paid, every one checked first as
// pay checks it (a member named twice is refused the second time), then written a few to a
// statement by check number, and their history appended together, each share's row against
// how it stood.
void payShares(TDM& dm, const Assessment& assessment, Method method, const QDate& paidOn,
               const std::vector<Collected>& members)
{
    std::set<qint64> memberIds;
    for (const Collected& member : members)
        memberIds.insert(member.memberId);
    std::map<qint64, ShareRow> shares = sharesOfMembers(dm, assessment.id, memberIds);
    // Every member is checked before anything is written, so one refusal leaves every share of the
    // batch unwritten.
    for (const Collected& member : members) {
        const auto share = shares.find(member.memberId);
        refuseUnpayable(assessment, member.memberId,
                        share == shares.end() ? nullptr : &share->second, paidOn,
                        member.checkNumber, {});
        // Marking the in-memory copy paid makes a member named a second time fail the "paid
        // already" check. The find cannot be end() here, because refuseUnpayable threw for that.
        share->second.paidOn = paidOn;
    }
    // Members are grouped by trimmed check number, because the check number is one of the values
    // set. Five members paying with one check take a single update.
    std::map<QString, std::vector<qint64>> byCheckNumber;
    for (const Collected& member : members)
        byCheckNumber[member.checkNumber.trimmed()].push_back(shares.at(member.memberId).id);
    for (const auto& [checkNumber, shareIds] : byCheckNumber)
        markPaid(dm, paidValues(method, paidOn, checkNumber), shareIds);
    std::vector<History::Entry> entries;
    // The shares are read again after the updates, so each history entry compares the row before
    // with what the register now holds.
    const std::map<qint64, ShareRow> written = sharesOfMembers(dm, assessment.id, memberIds);
    for (const Collected& member : members) {
        const ShareRow& share = shares.at(member.memberId);
        for (History::Entry& entry :
             History::differences(SharesTable, share.id, History::Action::Change, share.before,
                                  written.at(member.memberId).before))
            entries.push_back(std::move(entry));
    }
    // The history entries of the whole batch are appended in one call.
    History::append(dm, std::move(entries));
}

QVariantMap memberRow(TDM& dm, qint64 memberId)
{
    const QVariantMap row = RecordState::read(dm, MembersTable, MemberKey, memberId);
    // An empty row means no member has this id.
    if (row.isEmpty())
        throw AssessmentError(
            QStringLiteral("There is no %1 in the register").arg(memberText(memberId)));
    return row;
}

// Inside the write's transaction: the member's Status changed, and the reason beside it in the
// history.
void changeStatus(TDM& dm, qint64 memberId, const QVariantMap& row, const QString& status,
                  const QString& reason)
{
    // Status goes through updateRow with the row as read. The reason is a separate history entry
    // named StatusReason, whose old value is empty.
    Claims::updateRow(dm, MembersTable, MemberKey, memberId, {{QStringLiteral("Status"), status}},
                      row);
    History::append(dm, {History::entry(MembersTable, memberId, History::Action::Change,
                                        QStringLiteral("StatusReason"), {}, reason.trimmed())});
}

void refuseBadReason(const QString& reason)
{
    // A reason made only of blanks is refused like an empty one.
    if (reason.trimmed().isEmpty())
        throw AssessmentError(QStringLiteral("A change of standing needs a reason"));
    Claims::refuseTooLong(QStringLiteral("The reason"), reason.trimmed(), ReasonWidth);
}
} // namespace

// count is the number of refused lines; the exception keeps it beside its message.
ImportRefused::ImportRefused(qint64 count)
    : AssessmentError(
          QStringLiteral("%1 of the payments were refused; none was recorded").arg(count)),
      m_count(count)
{
}

Assessment call(TDM& dm, qint64 claimId, const QDate& dueOn, const QDate& calledOn)
{
    // An invalid call date means today.
    const QDate day = calledOn.isValid() ? calledOn : today();
    qint64 assessmentId = 0;
    // Every check and insert runs in one transaction. The new id is carried out, so the assessment
    // can be read back afterwards.
    dm.inTransaction([&] {
        // The claim is read before anything else, so every refusal below can name its number.
        const Claims::Claim claim = Claims::readClaim(dm, claimId);
        const Claims::Rules rules = Claims::rulesOf(dm);
        if (rules.method != Claims::AmountMethod::Assessment)
            throw AssessmentError(
                QStringLiteral("The rules' AmountMethod is %1, not assessment: claim %2 is not "
                               "raised by an assessment")
                    .arg(Claims::settingsOf(rules).front().second, claim.number));
        if (claim.state != Claims::State::Approved)
            throw AssessmentError(
                QStringLiteral("Claim %1 is %2; an assessment is called for an approved claim")
                    .arg(claim.number, Claims::stateText(claim.state)));
        // One assessment per claim: any earlier one, open or closed, is refused.
        if (const std::optional<Assessment> earlier = assessmentOfClaim(dm, claimId))
            throw AssessmentError(QStringLiteral("Claim %1 was assessed on %2 already; one "
                                                 "share a death")
                                      .arg(claim.number, dayText(earlier->calledOn)));
        // Without CallTogether, only one death is collected at a time (see
        // refuseIfOpenCallElsewhere).
        if (!rules.callTogether)
            refuseIfOpenCallElsewhere(dm, claimId);
        if (rules.assessmentShare <= 0)
            throw AssessmentError(QStringLiteral("The rules' AssessmentShare is 0.00: set the "
                                                 "share before calling an assessment"));
        // A call day in the past is accepted, which allows a call to be entered late.
        if (day > today())
            throw AssessmentError(
                QStringLiteral("The call date %1 is in the future").arg(dayText(day)));
        // The due date defaults to assessmentDays after the call day: 30 days gives a due date 30
        // days on. A given due date equal to the call day is accepted; an earlier one is refused.
        const QDate due = dueOn.isValid() ? dueOn : day.addDays(rules.assessmentDays);
        if (due < day)
            throw AssessmentError(QStringLiteral("The due date %1 is before the call date %2")
                                      .arg(dayText(due), dayText(day)));
        // The members are chosen inside the transaction, so CalledCount equals the number of
        // shares inserted below.
        const std::vector<qint64> members = membersToCall(dm, rules, day);
        if (members.empty())
            throw AssessmentError(QStringLiteral("No member is in good standing on %1 to be "
                                                 "called")
                                      .arg(dayText(day)));
        // CalledCount is stored because the tests for an open call, and collectionDone, compare
        // the paid count against it.
        assessmentId = Claims::insertRow(dm, AssessmentsTable, AssessmentKey,
                                         {{QStringLiteral("ClaimID"), claimId},
                                          {QStringLiteral("CalledOn"), storedDay(day)},
                                          {QStringLiteral("DueOn"), storedDay(due)},
                                          {QStringLiteral("ShareCents"), rules.assessmentShare},
                                          {QStringLiteral("CalledCount"), qint64(members.size())},
                                          {QStringLiteral("Note"), storedText({})}});
        insertShares(dm, assessmentId, rules.assessmentShare, members);
    });
    // Read back once the transaction is done; a new assessment has PaidCount 0 and Collected 0.
    return assessmentById(dm, assessmentId);
}

Assessment assessmentById(TDM& dm, qint64 assessmentId)
{
    const std::vector<Assessment> found =
        assessmentsWhere(dm, QStringLiteral(" where a.AssessmentID = :Param1"), assessmentId);
    if (found.empty())
        throw AssessmentError(QStringLiteral("There is no assessment %1").arg(assessmentId));
    // The first row found is returned.
    return found.front();
}

std::optional<Assessment> assessmentOfClaim(TDM& dm, qint64 claimId)
{
    const std::vector<Assessment> found =
        assessmentsWhere(dm, QStringLiteral(" where a.ClaimID = :Param1"), claimId);
    if (found.empty())
        return std::nullopt;
    // A call refuses a second assessment for a claim, so the first row found is the claim's
    // assessment.
    return found.front();
}

std::vector<Assessment> assessments(TDM& dm)
{
    // Ordered by the claim's date of death, then by assessment id.
    return assessmentsWhere(dm, QStringLiteral(" order by c.DateOfDeath, a.AssessmentID"), 0);
}

std::vector<Share> sharesOf(TDM& dm, qint64 assessmentId)
{
    return sharesWhere(dm, assessmentId, {});
}

std::vector<Share> sharesOwing(TDM& dm, qint64 assessmentId)
{
    return sharesWhere(dm, assessmentId, QStringLiteral(" and s.PaidOn is null"));
}

void pay(TDM& dm, qint64 assessmentId, qint64 memberId, Method method, const QDate& paidOn,
         const QString& checkNumber, std::optional<Cents> amount)
{
    dm.inTransaction([&] {
        // The assessment is read inside the transaction, so its closed state is tested against
        // what the write sees.
        payShare(dm, assessmentById(dm, assessmentId), memberId, method, paidOn, checkNumber,
                 amount);
    });
}

void collect(TDM& dm, qint64 assessmentId, Method method, const QDate& paidOn,
             const std::vector<Collected>& members)
{
    dm.inTransaction(
        [&] { payShares(dm, assessmentById(dm, assessmentId), method, paidOn, members); });
}

void importPayments(TDM& dm, qint64 assessmentId, const NextImported& next,
                    const std::function<void(const ImportOutcome&)>& told)
{
    // The whole import is one transaction. Each line's refusal is caught, told and counted, so
    // every refused line is reported, not just the first. Any other exception, such as
    // DatabaseError, is not caught here and ends the import at once.
    dm.inTransaction([&] {
        const Assessment assessment = assessmentById(dm, assessmentId);
        qint64 refused = 0;
        for (;;) {
            ImportOutcome outcome;
            try {
                // A refusal thrown by next() itself is caught, counted and told like a refused
                // payment.
                const std::optional<ImportedPayment> payment = next();
                // The end of the input breaks out before told, so told is called once per line
                // read and never for the end.
                if (!payment)
                    break;
                payShare(dm, assessment, payment->memberId, payment->method, payment->paidOn,
                         payment->checkNumber, payment->amount);
                outcome.paid = true;
            } catch (const Dues::DuesError& e) {
                outcome.refusal = e.message();
                ++refused;
            } catch (const AssessmentError& e) {
                outcome.refusal = e.message();
                ++refused;
            }
            told(outcome);
        }
        // Once every line has been told, any refusal throws ImportRefused out of the transaction
        // with the count.
        if (refused > 0)
            throw ImportRefused(refused);
    });
}

void remind(TDM& dm, qint64 assessmentId, const QDate& on)
{
    dm.inTransaction([&] {
        const Assessment assessment = assessmentById(dm, assessmentId);
        if (assessment.closed())
            throw AssessmentError(QStringLiteral("The assessment for claim %1 was closed on %2")
                                      .arg(assessment.claimNumber, dayText(assessment.closedOn)));
        // The reminder day must come after the due day and not after today: with due day D, D is
        // refused and D+1 is accepted, unless it is still in the future.
        if (!on.isValid() || on <= assessment.dueOn || on > today())
            throw AssessmentError(
                QStringLiteral("A reminder on %1 is not after the due date %2 and by today")
                    .arg(dayText(on), dayText(assessment.dueOn)));
        Claims::updateRow(dm, AssessmentsTable, AssessmentKey, assessmentId,
                          {{QStringLiteral("ReminderOn"), storedDay(on)}},
                          RecordState::read(dm, AssessmentsTable, AssessmentKey, assessmentId));
    });
}

std::vector<Losing> membersLosingStanding(TDM& dm, qint64 assessmentId, const QDate& today)
{
    const Assessment assessment = assessmentById(dm, assessmentId);
    // The parameter named today hides Claims::today, which is why that function is named in full
    // here.
    const QDate day = today.isValid() ? today : Claims::today();
    const Claims::Rules rules = Claims::rulesOf(dm);
    std::vector<Losing> losing;
    // Without a reminder nobody is listed. Otherwise nobody is listed until standingDays after the
    // reminder: with 14, from the 14th day after it on.
    if (!assessment.reminderOn.isValid() || day < assessment.reminderOn.addDays(rules.standingDays))
        return losing;
    for (const Share& share : sharesOwing(dm, assessmentId)) {
        // A share with no names and no company can come from a member row that is gone. The row is
        // read to confirm that, so a member whose names happen to be blank is still listed.
        if (share.lastName.isEmpty() && share.firstName.isEmpty() && share.company.isEmpty() &&
            RecordState::read(dm, MembersTable, MemberKey, share.memberId).isEmpty())
            continue;
        // Members who have lost standing already are left out.
        if (hasLostStanding(dm, share.memberId))
            continue;
        losing.push_back(
            {share.memberId, share.lastName, share.firstName, share.company, share.amount});
    }
    return losing;
}

QString lostStandingStatus()
{
    return QStringLiteral("Lapsed");
}

void loseStanding(TDM& dm, const std::vector<qint64>& memberIds, const QString& reason)
{
    // The reason is checked before the transaction starts, so a bad reason writes nothing.
    refuseBadReason(reason);
    dm.inTransaction([&] {
        std::set<qint64> done;
        for (const qint64 memberId : memberIds) {
            const QVariantMap row = memberRow(dm, memberId);
            // A member already lapsed, or named a second time in the list, is refused, and the
            // whole change is refused with it.
            if (isLostStanding(row.value(QStringLiteral("Status")).toString()) ||
                done.count(memberId))
                throw AssessmentError(
                    QStringLiteral("%1 has lost standing already").arg(memberText(memberId)));
            changeStatus(dm, memberId, row, lostStandingStatus(), reason);
            done.insert(memberId);
        }
    });
}

void reinstate(TDM& dm, qint64 memberId, const QString& status, const QString& reason)
{
    refuseBadReason(reason);
    // The new status must be neither blank nor Lapsed, in any case or with any spacing.
    if (status.trimmed().isEmpty() || isLostStanding(status))
        throw AssessmentError(QStringLiteral("Reinstatement needs a status other than %1, not %2")
                                  .arg(lostStandingStatus(), Dues::quoted(status)));
    // A status is at most 12 characters once trimmed.
    Claims::refuseTooLong(QStringLiteral("The status"), status.trimmed(), 12);
    dm.inTransaction([&] {
        const QVariantMap row = memberRow(dm, memberId);
        // Only a member who has lost standing can be reinstated.
        if (!isLostStanding(row.value(QStringLiteral("Status")).toString()))
            throw AssessmentError(
                QStringLiteral("%1 has not lost standing").arg(memberText(memberId)));
        changeStatus(dm, memberId, row, status.trimmed(), reason);
    });
}

bool hasLostStanding(TDM& dm, qint64 memberId)
{
    return isLostStanding(RecordState::read(dm, MembersTable, MemberKey, memberId)
                              .value(QStringLiteral("Status"))
                              .toString());
}

void close(TDM& dm, qint64 assessmentId)
{
    dm.inTransaction([&] {
        const Assessment assessment = assessmentById(dm, assessmentId);
        if (assessment.closed())
            throw AssessmentError(QStringLiteral("The assessment for claim %1 was closed on %2")
                                      .arg(assessment.claimNumber, dayText(assessment.closedOn)));
        // ClosedOn is always set to today; no other closing day can be given.
        Claims::updateRow(dm, AssessmentsTable, AssessmentKey, assessmentId,
                          {{QStringLiteral("ClosedOn"), storedDay(today())}},
                          RecordState::read(dm, AssessmentsTable, AssessmentKey, assessmentId));
    });
}

Cents benefitOf(TDM& dm, qint64 assessmentId)
{
    // Collected is narrowed from Total to Cents. With 120000 collected and a cap of 100000 the
    // benefit is 100000; with no cap it is all that was collected.
    const Cents collected = Cents(assessmentById(dm, assessmentId).collected);
    const std::optional<Cents> cap = Claims::rulesOf(dm).assessmentCap;
    return cap && collected > *cap ? *cap : collected;
}

bool collectionDone(TDM& dm, qint64 assessmentId)
{
    const Assessment assessment = assessmentById(dm, assessmentId);
    // Collection is done once the assessment is closed or every called share is paid.
    return assessment.closed() || assessment.paidCount == assessment.calledCount;
}

Total collectedForClaim(TDM& dm, qint64 claimId)
{
    const std::optional<Assessment> assessment = assessmentOfClaim(dm, claimId);
    // A claim without an assessment has collected 0.
    return assessment ? assessment->collected : 0;
}

} // namespace Assessments
