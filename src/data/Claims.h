#pragma once

#include "ClaimRules.h"
#include "ClaimStates.h"
#include "ClaimValues.h"

#include <optional>
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <vector>

class TDM;

// Death-benefit claims: one a member, numbered "YYYY-NNN" consecutively within the year it was
// reported and never reused (a claim is never removed; a voided one keeps its number). A claim
// keeps the member as on the date of death (every column of the member's row, table
// ClaimMembers), its documents, payees and payments. Every write is one transaction with its
// change history, and is refused (ChangedMeanwhileError) when the claim is no longer as it was
// loaded; every refusal is a ClaimError naming the value, rule or state, and writes nothing.
namespace Claims {

struct Claim
{
    qint64 id = 0;
    QString number;      // "2026-003"
    qint64 memberId = 0; // the member's former ID
    State state = State::Reported;
    QString stateReason; // why it was voided or reopened, the last time
    QDate dateOfDeath;
    QString placeOfDeath;
    Cause cause = Cause::Natural;
    Confirmation confirmedBy = Confirmation::DeathCertificate;
    QDate reportedOn;
    QString reportedBy;
    Cents computed = 0;
    std::optional<Cents> override;
    QString overrideReason;
    Cents deductions = 0;
    QString deductionsReason;
    Cents payable = 0; // the override, else the computed amount, less the deductions
    QDate decidedOn;
    QString decisionReason;
    QDate meetingDate;
    QString minuteRef;
    QString note;
    Total paid = 0; // the payments so far
    // The member as on the date of death: every column of KivMaster by its name.
    QVariantMap member;
    // The Claims row as it was read, for refusing a write over someone else's.
    QVariantMap loaded;

    QString memberName() const;      // "First Last"
    QString beneficiaryName() const; // "KivFirst KivLast"
};

// What the secretary knows of the death.
struct Death
{
    QDate died;
    Cause cause = Cause::Natural;
    QString place;
    Confirmation confirmedBy = Confirmation::DeathCertificate;
    QDate reportedOn; // null: today
    QString reportedBy;
    QString note;
};

// Record Death: in ONE transaction, the claim with the member's snapshot, the outstanding
// documents its rules require, the beneficiary as its first payee, and the member's removal into
// the archive exactly as Delete does (the Deletions row with reason "Deceased MM/DD/YYYY", the
// removal's history). loadedMember is the member's row as the window loaded it (empty: as it
// stands now). Refused: no such member, a date of death not a whole date, in the future, before
// the date of birth or before the date the member joined the association; a second claim for the
// member (naming the first); a member changed meanwhile. Returns the new claim.
Claim recordDeath(TDM& dm, qint64 memberId, const Death& death,
                  const QVariantMap& loadedMember = {});

// A beneficiary typed in for a member archived without one on record.
struct Beneficiary
{
    QString last, first, address, town, state, zip, relation;
};
// Open Claim for a member removed earlier: the snapshot from the removal's history when it has
// one, otherwise the archive row's columns with the beneficiary as typed. The archive row stays.
// Refused as recordDeath, and for an archive row whose member was brought back.
Claim openFromArchive(TDM& dm, int deletionId, const Death& death, const Beneficiary& typed = {});

Claim claimById(TDM& dm, qint64 claimId);
// Refused (ClaimError) naming the number when there is no such claim.
Claim claimByNumber(TDM& dm, const QString& number);
// The number of the member's claim that is not void; empty when none.
QString claimOfMember(TDM& dm, qint64 memberId);

// The years claims were reported in, newest first.
std::vector<int> claimYears(TDM& dm);

// One line of the Claims window and of `claim list`.
struct ClaimLine
{
    qint64 id = 0;
    QString number;
    QString lastName, firstName, company;
    QDate dateOfDeath;
    State state = State::Reported;
    Cents payable = 0;
    Total paid = 0;
};
// Newest first (by year, then number, descending). year 0: every year (the year the claim was
// reported, as its number says); words: every word found, folded as the member find folds, in
// the number, names or company.
std::vector<ClaimLine> claimLines(TDM& dm, int year = 0, std::optional<State> state = {},
                                  const QString& words = {});

struct ClaimDocument
{
    qint64 id = 0;
    DocumentKind kind = DocumentKind::DeathCertificate;
    bool required = false;
    QDate receivedOn; // null: outstanding
    QString note;
};
std::vector<ClaimDocument> documentsOf(TDM& dm, qint64 claimId);
// The documents still outstanding, as a letter lists them.
std::vector<DocumentKind> outstandingDocuments(TDM& dm, qint64 claimId);
// Ticks the kind received on the day (the outstanding row of that kind, or a new row); refused in
// a state after a decision, for a day in the future or before the death.
void receiveDocument(TDM& dm, qint64 claimId, DocumentKind kind, const QDate& receivedOn,
                     const QString& note = {});
// Unticks a received document (a tick in error).
void unreceiveDocument(TDM& dm, qint64 documentId);

struct Payee
{
    qint64 id = 0; // 0: a payee still to be added
    QString name;
    PayeeRole role = PayeeRole::Beneficiary;
    QString address; // lines parted by "\n"
};
std::vector<Payee> payeesOf(TDM& dm, qint64 claimId);
// The payees as the window edits them: added, changed and removed to match, in one transaction.
// Refused in a state after Paid, a payee without a name.
void savePayees(TDM& dm, qint64 claimId, const std::vector<Payee>& payees);

// The rules checked against the claim as the register stands now; writes nothing.
Outcome reviewOf(TDM& dm, const Claim& claim);

// Moves the claim by the action and returns it as it now stands. Review stores the computed and
// payable amounts; Approve is refused naming every rule not met; Deny needs a reason; Compromise a
// reason and an amount (which becomes the override); Void and Reopen need a reason (kept in
// stateReason); Pay is not taken here (see pay). Refused naming the state when it does not allow
// the action.
struct Decision
{
    QString reason;
    std::optional<Cents> amount; // Compromise
    QDate decidedOn;             // null: today
    QDate meetingDate;
    QString minuteRef;
};
Claim act(TDM& dm, const Claim& claim, Action action, const Decision& decision = {});

// The override (none: the computed amount stands) and the deductions, each with its reason;
// refused after Paid, an amount below zero or with three decimals, a reason missing, a payable
// amount below what was paid already.
Claim setAmounts(TDM& dm, const Claim& claim, std::optional<Cents> override,
                 const QString& overrideReason, Cents deductions, const QString& deductionsReason);

struct ClaimPayment
{
    qint64 id = 0;
    QString payeeName;
    PayeeRole payeeRole = PayeeRole::Beneficiary;
    QString payeeAddress;
    Cents amount = 0;
    QDate paidOn; // null (new): today
    Method method = Method::Check;
    QString checkNumber;
    QString voucherNumber;
    QString approver1, approver2;
};
std::vector<ClaimPayment> paymentsOf(TDM& dm, qint64 claimId);
// Records a payment; the claim is Paid when the payments reach the payable amount. Refused: a
// state that does not allow Pay (naming it), an amount above what is still payable (naming both),
// not above zero, a payee without a name, a day in the future.
Claim pay(TDM& dm, const Claim& claim, const ClaimPayment& payment);

// The Note, saved as typed (up to 255 characters).
Claim setNote(TDM& dm, const Claim& claim, const QString& note);

} // namespace Claims
