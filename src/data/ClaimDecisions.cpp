/*
 * Moves a claim through review, decision, amount setting and payment, with each write checked and
 * done inside one transaction on dm. For review and approval, outcomeOf gathers facts from the
 * register and hands them to checkRules: unpaid dues years, a removal before death that was not
 * undone, another live claim, the first arrival of each required document and, where the rules use
 * one, the assessment's takings. The outcome's computed amount becomes the stored ComputedCents
 * and feeds PayableCents. Each public write first runs unchangedClaim, then validates, then
 * updates the Claims row against the row as loaded, and returns the claim read again after the
 * transaction. A payment first brings an assessment-raised claim's amounts up to date, then
 * inserts a payment row, and moves the state once the payable amount is reached.
 */
#include "Claims.h"

#include "Assessments.h"
#include "ClaimInternal.h"
#include "DateValue.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "Membership.h"
#include "RecordState.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>

// A claim's review, decision, amounts and payments.
namespace Claims {

namespace {
// Any other claim of the same member that is not void; ordering by ClaimID makes otherClaimOf
// report the lowest-numbered one.
const QString OtherLiveClaim = QStringLiteral(
    "Select ClaimNumber from Claims where MemberID = :Param1 and ClaimID <> :Param2 and State "
    "<> 'void' order by ClaimID");
// The archive rows of the member's removals, and the one the claim was opened from.
const QString ArchiveRowsOfMember = QStringLiteral(
    "Select distinct ArchiveID from History where ArchiveID is not null and ((TableName = "
    "'KivMaster' and Action = 'remove' and RecordID = :Param1) or (TableName = 'Claims' and "
    "Action = 'add' and RecordID = :Param2))");

// Reads a day from the member values held on the claim, passing the column name along with the
// stored value to DateValue::dayOfStored.
QDate memberDay(const Claim& claim, const QString& column)
{
    return DateValue::dayOfStored(claim.member.value(column), column);
}

// Both sides are trimmed and compared without case, so a status stored with stray spaces or other
// capitals still matches; an empty dues-free list gives false.
bool owesNothing(TDM& dm, const QString& status)
{
    const QStringList free = Dues::duesFreeStatuses(dm);
    return std::ranges::any_of(free, [&](const QString& s) {
        return s.trimmed().compare(status.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

// The member is archived, so her years are worked out here from the ledger's own readers, up to
// the year before her death.
std::vector<std::pair<int, Total>> yearsOwing(TDM& dm, const Claim& claim, const QDate& counted)
{
    // Sums payments per year, so two payments of 10 and 15 in the same year give 25 for that year.
    std::map<int, Total> paid;
    for (const Dues::Payment& payment : Dues::paymentsOf(dm, int(claim.memberId)))
        paid[payment.year] += payment.amount;
    const QString status = claim.member.value(QStringLiteral("Status")).toString();
    std::vector<std::pair<int, Total>> owing;
    // The start year is 0 when the counted membership day is not valid, and the last year is the
    // one before death, so a death in year Y counts dues up to Y-1; only years whose owes() is
    // true are kept, each with its missing amount.
    for (const Dues::YearState& year :
         Dues::yearStates(Dues::rates(dm), counted.isValid() ? counted.year() : 0,
                          owesNothing(dm, status), paid, claim.dateOfDeath.year() - 1))
        if (year.owes())
            owing.emplace_back(year.year, year.missing);
    return owing;
}

// The latest removal of the member before the death that was not undone.
std::optional<std::pair<QDate, QString>> removedBefore(TDM& dm, const Claim& claim)
{
    // The query returns the archive rows of the member's removals plus the archive row this
    // claim's own add was recorded with.
    Statement query(dm.FDConnection, ArchiveRowsOfMember);
    query.bindInteger(QStringLiteral("Param1"), claim.memberId);
    query.bindInteger(QStringLiteral("Param2"), claim.id);
    query.open();
    std::optional<std::pair<QDate, QString>> removed;
    for (; !query.eof(); query.next()) {
        const int archiveId = int(query.field(QStringLiteral("ArchiveID")).asInteger());
        // A removal the member was brought back from no longer counts.
        if (Membership::broughtBackOn(dm, archiveId).isValid())
            continue;
        Statement row(
            dm.FDConnection,
            QStringLiteral("Select DateDeleted, Reason from Deletions where id = :Param1"));
        row.bindInteger(QStringLiteral("Param1"), archiveId);
        row.open();
        // An archive id with no Deletions row is passed over.
        if (row.eof())
            continue;
        const QDate on = row.field(QStringLiteral("DateDeleted")).asDate();
        // Only a valid day strictly before death counts, so a removal on the day of death is
        // ignored; the latest such day wins, and on a tie the first one read is kept.
        if (on.isValid() && on < claim.dateOfDeath && (!removed || removed->first < on))
            removed = std::pair(on, row.field(QStringLiteral("Reason")).asString());
    }
    return removed;
}

QString otherClaimOf(TDM& dm, const Claim& claim)
{
    // Gives an empty text when the member has no other live claim.
    Statement query(dm.FDConnection, OtherLiveClaim);
    query.bindInteger(QStringLiteral("Param1"), claim.memberId);
    query.bindInteger(QStringLiteral("Param2"), claim.id);
    query.open();
    return query.eof() ? QString() : query.field(QStringLiteral("ClaimNumber")).asString();
}

// Each required kind with the first day one of its kind came in.
std::vector<std::pair<DocumentKind, QDate>> requiredDocuments(TDM& dm, const Claim& claim,
                                                              const Rules& rules)
{
    // The held documents are read once and scanned for each required kind; a kind with nothing
    // received still appears, paired with an invalid day, in the order of rules.requiredDocuments.
    const std::vector<ClaimDocument> held = documentsOf(dm, claim.id);
    std::vector<std::pair<DocumentKind, QDate>> documents;
    for (const DocumentKind kind : rules.requiredDocuments) {
        QDate first;
        for (const ClaimDocument& document : held)
            if (document.kind == kind && document.receivedOn.isValid() &&
                (!first.isValid() || document.receivedOn < first))
                first = document.receivedOn;
        documents.emplace_back(kind, first);
    }
    return documents;
}

// The override replaces the computed amount when set, the deductions come off, and the result
// never goes below zero: computed 500000 with deductions 600000 gives 0, and an override of 300000
// with deductions 50000 gives 250000.
Cents payableOf(const std::optional<Cents>& override, Cents computed, Cents deductions)
{
    return std::max<Cents>(0, override.value_or(computed) - deductions);
}

// The rules' outcome for the claim as the register stands (inside a write's transaction too).
Outcome outcomeOf(TDM& dm, const Claim& claim, const Rules& rules)
{
    ClaimFacts facts;
    facts.dateOfDeath = claim.dateOfDeath;
    facts.cause = claim.cause;
    facts.joined = memberDay(claim, QStringLiteral("Joined"));
    facts.joinKiv = memberDay(claim, QStringLiteral("JoinKiv"));
    facts.relation = claim.member.value(QStringLiteral("Relation")).toString();
    // The rules' countsFrom picks which membership day the dues years are counted from.
    facts.yearsOwing = yearsOwing(
        dm, claim, rules.countsFrom == MembershipDate::JoinKiv ? facts.joinKiv : facts.joined);
    facts.removedBefore = removedBefore(dm, claim);
    facts.otherClaim = otherClaimOf(dm, claim);
    facts.documents = requiredDocuments(dm, claim, rules);
    facts.today = today();
    // The collected amount is read only for assessment-raised benefits; otherwise the facts keep
    // their default.
    if (rules.method == AmountMethod::Assessment)
        facts.collected = Assessments::collectedForClaim(dm, claim.id);
    return checkRules(rules, facts);
}

// Joins each unmet rule as "rule (figures)" with "; "; the text is empty when every rule is met.
QString unmetRules(const Outcome& outcome)
{
    QStringList unmet;
    for (const RuleOutcome& rule : outcome.rules)
        if (!rule.met)
            unmet << QStringLiteral("%1 (%2)").arg(rule.rule, rule.figures);
    return unmet.join(QStringLiteral("; "));
}

// A missing decision day becomes today, and any future day is refused. A missing meeting day is
// allowed and is stored as NULL through storedDay. The reason and the minute's reference are
// trimmed and held to 255 and 30 characters.
Values decisionValues(const Decision& decision)
{
    const QDate decidedOn = decision.decidedOn.isValid() ? decision.decidedOn : today();
    refuseFuture(QStringLiteral("The day of the decision,"), decidedOn);
    if (decision.meetingDate.isValid())
        refuseFuture(QStringLiteral("The day of the meeting,"), decision.meetingDate);
    refuseTooLong(QStringLiteral("The reason"), decision.reason.trimmed(), 255);
    refuseTooLong(QStringLiteral("The minute's reference"), decision.minuteRef.trimmed(), 30);
    return {{QStringLiteral("DecidedOn"), storedDay(decidedOn)},
            {QStringLiteral("DecisionReason"), storedText(decision.reason.trimmed())},
            {QStringLiteral("MeetingDate"), storedDay(decision.meetingDate)},
            {QStringLiteral("MinuteRef"), storedText(decision.minuteRef.trimmed())}};
}

// What the action writes besides the state, refused naming what is missing.
Values valuesOf(TDM& dm, const Claim& claim, Action action, const Decision& decision)
{
    // The reason is checked before anything is read, so a missing reason is refused before the
    // rules are worked out.
    if (needsReason(action) && decision.reason.trimmed().isEmpty())
        throw ClaimError(
            QStringLiteral("%1 needs a reason; nothing was written").arg(actionText(action)));
    Values values;
    switch (action) {
    case Action::Review:
    case Action::Approve: {
        // Review and Approve both work the rules out again; Review stores the amounts even while
        // rules are unmet, but Approve is refused.
        const Outcome outcome = outcomeOf(dm, claim, rulesOf(dm));
        if (action == Action::Approve && !outcome.allMet())
            throw ClaimError(QStringLiteral("The claim %1 cannot be approved while a rule is not "
                                            "met: %2; nothing was written")
                                 .arg(claim.number, unmetRules(outcome)));
        // The payable amount keeps the claim's existing override and deductions, so a review
        // changes only what the rules compute.
        values = {{QStringLiteral("ComputedCents"), outcome.computed},
                  {QStringLiteral("PayableCents"),
                   payableOf(claim.override, outcome.computed, claim.deductions)}};
        if (action == Action::Approve)
            for (auto& value : decisionValues(decision))
                values.push_back(value);
        return values;
    }
    // A compromise amount is stored as the override and the payable amount is worked out from it:
    // 400000 with deductions of 50000 gives 350000.
    case Action::Compromise:
        if (!decision.amount || *decision.amount <= 0)
            throw ClaimError(QStringLiteral("Compromise needs an amount above zero; nothing was "
                                            "written"));
        values = {{QStringLiteral("OverrideCents"), *decision.amount},
                  {QStringLiteral("OverrideReason"), decision.reason.trimmed()},
                  {QStringLiteral("PayableCents"),
                   payableOf(decision.amount, claim.computed, claim.deductions)}};
        for (auto& value : decisionValues(decision))
            values.push_back(value);
        return values;
    // A denial writes only the decision's columns.
    case Action::Deny:
        return decisionValues(decision);
    case Action::Void:
    case Action::Reopen:
        // Void and Reopen store only their trimmed reason, which is also held to 255 characters.
        refuseTooLong(QStringLiteral("The reason"), decision.reason.trimmed(), 255);
        return {{QStringLiteral("StateReason"), decision.reason.trimmed()}};
    // Any other action writes nothing besides the state.
    default:
        return values;
    }
}

void refuseAfterPaid(const Claim& claim, const QString& what)
{
    // Paid, Closed and Void claims are refused, naming the part that was to change and the state.
    if (claim.state == State::Paid || claim.state == State::Closed || claim.state == State::Void)
        throw ClaimError(QStringLiteral("The %1 of a claim that is %2 are kept as they are; "
                                        "nothing was written")
                             .arg(what, stateText(claim.state)));
}

void checkPayment(const Claim& claim, const ClaimPayment& payment, const QDate& paidOn)
{
    if (payment.amount <= 0)
        throw ClaimError(QStringLiteral("A payment must be above zero; nothing was written"));
    // Remaining is payable less paid: with 500000 payable and 300000 paid, 200000 remains, and a
    // payment of 250000 is refused.
    const Total remaining = Total(claim.payable) - claim.paid;
    if (payment.amount > remaining)
        throw ClaimError(QStringLiteral("The payment of %1 is more than the %2 still payable on "
                                        "the claim %3; nothing was written")
                             .arg(amountText(payment.amount), amountText(remaining), claim.number));
    if (payment.payeeName.trimmed().isEmpty())
        throw ClaimError(QStringLiteral("A payment needs the payee's name; nothing was written"));
    refuseTooLong(QStringLiteral("The payee's name"), payment.payeeName.trimmed(), 60);
    refuseTooLong(QStringLiteral("The payee's address"), payment.payeeAddress.trimmed(), 255);
    refuseTooLong(QStringLiteral("The check number"), payment.checkNumber.trimmed(), 20);
    refuseTooLong(QStringLiteral("The voucher number"), payment.voucherNumber.trimmed(), 20);
    refuseTooLong(QStringLiteral("The first approver"), payment.approver1.trimmed(), 50);
    refuseTooLong(QStringLiteral("The second approver"), payment.approver2.trimmed(), 50);
    // The caller has already replaced a missing payment day with today before this check.
    refuseFuture(QStringLiteral("The day of the payment,"), paidOn);
}

// The claim as the write's transaction sees it, refused when someone else changed it since it
// was loaded; what was loaded beyond the Claims row is read again.
Claim unchangedClaim(TDM& dm, const Claim& loaded)
{
    // Throws when the Claims row changed since loading; otherwise the claim is read again so the
    // checks that follow see the register as it stands.
    requireUnchanged(dm, loaded);
    return readClaim(dm, loaded.id);
}

// A benefit raised by assessment is paid once its collection is done (closed, or every share
// paid), at what it collected up to the cap: the claim's amounts follow the collection first.
Claim withAssessedAmount(TDM& dm, const Claim& claim)
{
    // Claims under any other amount method pass through untouched.
    if (rulesOf(dm).method != AmountMethod::Assessment)
        return claim;
    const std::optional<Assessments::Assessment> assessment =
        Assessments::assessmentOfClaim(dm, claim.id);
    if (!assessment)
        throw ClaimError(QStringLiteral("Claim %1 is raised by an assessment and none was called; "
                                        "nothing was written")
                             .arg(claim.number));
    // The refusal names how many shares are paid out of how many were called.
    if (!Assessments::collectionDone(dm, assessment->id))
        throw ClaimError(QStringLiteral("The assessment for claim %1 is still being collected "
                                        "(%2 of %3 shares paid) and is not closed; nothing was "
                                        "written")
                             .arg(claim.number)
                             .arg(assessment->paidCount)
                             .arg(assessment->calledCount));
    const Cents computed = Assessments::benefitOf(dm, assessment->id);
    // When the collected benefit equals the stored computed amount, nothing is written and the
    // claim is returned as it came.
    if (computed == claim.computed)
        return claim;
    // The row is written against the claim's loaded row and then read back, so the payment check
    // sees the new payable amount.
    updateRow(
        dm, ClaimsTable, ClaimKey, claim.id,
        {{QStringLiteral("ComputedCents"), computed},
         {QStringLiteral("PayableCents"), payableOf(claim.override, computed, claim.deductions)}},
        claim.loaded);
    return readClaim(dm, claim.id);
}
} // namespace

// Works the rules out without writing and outside any transaction.
Outcome reviewOf(TDM& dm, const Claim& claim)
{
    return outcomeOf(dm, claim, rulesOf(dm));
}

Claim act(TDM& dm, const Claim& claim, Action action, const Decision& decision)
{
    // Payments carry payee and amount details, so they go through pay and never through act.
    if (action == Action::Pay)
        throw ClaimError(QStringLiteral("A payment is recorded with its payee and amount; "
                                        "nothing was written"));
    dm.inTransaction([&] {
        const Claim current = unchangedClaim(dm, claim);
        // requireAllowed refuses an action the current state does not allow and gives the state
        // that follows.
        const State next = requireAllowed(current.state, action);
        Values values = valuesOf(dm, current, action, decision);
        // The state goes last among the columns, since Values are written in order.
        values.emplace_back(QStringLiteral("State"), stateName(next));
        updateRow(dm, ClaimsTable, ClaimKey, claim.id, values, current.loaded);
    });
    return readClaim(dm, claim.id);
}

// An absent override is stored as NULL, and each reason is stored only while its amount is in use.
// For example, with computed 500000, no override and deductions of 100000, the payable amount is
// 400000; that is refused if 450000 has been paid already.
Claim setAmounts(TDM& dm, const Claim& claim, std::optional<Cents> override,
                 const QString& overrideReason, Cents deductions, const QString& deductionsReason)
{
    dm.inTransaction([&] {
        const Claim current = unchangedClaim(dm, claim);
        refuseAfterPaid(current, QStringLiteral("amounts"));
        if ((override && *override < 0) || deductions < 0)
            throw ClaimError(
                QStringLiteral("An amount below zero is refused; nothing was written"));
        if (override && overrideReason.trimmed().isEmpty())
            throw ClaimError(
                QStringLiteral("An amount set in place of the computed one needs a reason; "
                               "nothing was written"));
        if (deductions > 0 && deductionsReason.trimmed().isEmpty())
            throw ClaimError(QStringLiteral("Deductions need a reason; nothing was written"));
        refuseTooLong(QStringLiteral("The amount's reason"), overrideReason.trimmed(), 255);
        refuseTooLong(QStringLiteral("The deductions' reason"), deductionsReason.trimmed(), 255);
        // The override, when set, replaces the computed amount as the base the deductions come
        // off.
        const Cents base = override.value_or(current.computed);
        if (deductions > base)
            throw ClaimError(QStringLiteral("The deductions of %1 are more than the amount of %2; "
                                            "nothing was written")
                                 .arg(amountText(deductions), amountText(base)));
        // No floor is needed here, because deductions above the base were refused just before.
        const Cents payable = base - deductions;
        if (payable < current.paid)
            throw ClaimError(QStringLiteral("The payable amount %1 would be below the %2 paid "
                                            "already; nothing was written")
                                 .arg(amountText(payable), amountText(current.paid)));
        updateRow(dm, ClaimsTable, ClaimKey, claim.id,
                  {{QStringLiteral("OverrideCents"), override ? QVariant(*override) : QVariant()},
                   {QStringLiteral("OverrideReason"),
                    storedText(override ? overrideReason.trimmed() : QString())},
                   {QStringLiteral("DeductionsCents"), deductions},
                   {QStringLiteral("DeductionsReason"),
                    storedText(deductions > 0 ? deductionsReason.trimmed() : QString())},
                   {QStringLiteral("PayableCents"), payable}},
                  current.loaded);
    });
    return readClaim(dm, claim.id);
}

Claim pay(TDM& dm, const Claim& claim, const ClaimPayment& payment)
{
    // The state is checked before the assessment is brought up to date, so a claim that cannot be
    // paid is refused before its amounts are rewritten.
    dm.inTransaction([&] {
        const Claim loaded = unchangedClaim(dm, claim);
        const State paid = requireAllowed(loaded.state, Action::Pay);
        const Claim current = withAssessedAmount(dm, loaded);
        const QDate paidOn = payment.paidOn.isValid() ? payment.paidOn : today();
        checkPayment(current, payment, paidOn);
        insertRow(dm, PaymentsTable, QStringLiteral("PaymentID"),
                  {{ClaimKey, claim.id},
                   {QStringLiteral("PayeeName"), payment.payeeName.trimmed()},
                   {QStringLiteral("PayeeRole"), roleName(payment.payeeRole)},
                   {QStringLiteral("PayeeAddress"), storedText(payment.payeeAddress.trimmed())},
                   {QStringLiteral("AmountCents"), payment.amount},
                   {QStringLiteral("PaidOn"), storedDay(paidOn)},
                   {QStringLiteral("Method"), Dues::methodName(payment.method)},
                   {QStringLiteral("CheckNumber"), storedText(payment.checkNumber.trimmed())},
                   {QStringLiteral("VoucherNumber"), storedText(payment.voucherNumber.trimmed())},
                   {QStringLiteral("Approver1"), storedText(payment.approver1.trimmed())},
                   {QStringLiteral("Approver2"), storedText(payment.approver2.trimmed())}});
        // The state moves only when the payments sum exactly to the payable amount: with 500000
        // payable and 300000 paid, a payment of 200000 moves it, while a smaller one leaves the
        // state as it is.
        if (current.paid + payment.amount == current.payable)
            updateRow(dm, ClaimsTable, ClaimKey, claim.id,
                      {{QStringLiteral("State"), stateName(paid)}}, current.loaded);
    });
    return readClaim(dm, claim.id);
}

// The note is allowed in every state and is stored untrimmed, up to 255 characters.
Claim setNote(TDM& dm, const Claim& claim, const QString& note)
{
    dm.inTransaction([&] {
        const Claim current = unchangedClaim(dm, claim);
        refuseTooLong(QStringLiteral("The note"), note, 255);
        updateRow(dm, ClaimsTable, ClaimKey, claim.id, {{QStringLiteral("Note"), storedText(note)}},
                  current.loaded);
    });
    return readClaim(dm, claim.id);
}

} // namespace Claims
