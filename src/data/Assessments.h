#pragma once

#include "ClaimValues.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <vector>

class TDM;

// Assessments: the surviving members' share of a death benefit. For an approved claim whose rules
// raise the benefit by assessment, every member in good standing on the call date (the test the
// claim rules use, and not one who lost standing) owes one share (tables Assessments, one row a
// call, and AssessmentShares, one row a member called). Shares are paid whole; a member still
// owing StandingDays after the reminder may lose standing, but only when the secretary applies
// it. Every write is one transaction with its change history; every refusal is an
// AssessmentError naming the value, member or state, and writes nothing.
namespace Assessments {

using Dues::Cents;
using Dues::Method;
using Dues::Total;

class AssessmentError : public Claims::ClaimError
{
public:
    using Claims::ClaimError::ClaimError;
};

struct Assessment
{
    qint64 id = 0;
    qint64 claimId = 0;
    QString claimNumber; // "2026-003"
    QDate calledOn;
    QDate dueOn;
    Cents share = 0;     // what each member called owes
    int calledCount = 0; // how many members were called
    QDate reminderOn;    // null: no reminder yet
    QDate closedOn;      // null: collection still open
    QString note;
    // Read with it: the shares paid and their sum.
    int paidCount = 0;
    Total collected = 0;
    bool closed() const { return closedOn.isValid(); }
};

// Calls the assessment for the claim: one share (the rules' AssessmentShare) for every member in
// good standing on calledOn (null: today), in ONE transaction with its history; dueOn null: the
// rules' AssessmentDays after the call. Refused naming the method when the rules do not raise
// the benefit by assessment, naming the state for a claim not Approved; a claim that has an
// assessment already (one share a death); another death's collection still open unless the
// rules' CallTogether allows several deaths to be called together; a share of 0.00; a due date
// before the call; a call date in the future; no member to call. Returns the new assessment.
Assessment call(TDM& dm, qint64 claimId, const QDate& dueOn, const QDate& calledOn = {});

Assessment assessmentById(TDM& dm, qint64 assessmentId);
// The claim's assessment; none when it has none.
std::optional<Assessment> assessmentOfClaim(TDM& dm, qint64 claimId);
// Every assessment, in the order of the deaths (then of the calls).
std::vector<Assessment> assessments(TDM& dm);

struct Share
{
    qint64 id = 0;
    qint64 assessmentId = 0;
    qint64 memberId = 0;
    QString lastName, firstName, company; // empty when the member is archived
    Cents amount = 0;
    QDate paidOn; // null: owing
    std::optional<Method> method;
    QString checkNumber;
    bool paid() const { return paidOn.isValid(); }
};
// Every share of the assessment, in name order.
std::vector<Share> sharesOf(TDM& dm, qint64 assessmentId);
// The shares still owing, in name order (last, first, then member).
std::vector<Share> sharesOwing(TDM& dm, qint64 assessmentId);

// Records one member's share paid, whole, in one transaction with its history. amount: what the
// member paid (none: the share); refused naming both when it is not the share (part-paid or
// overpaid), a member not called or already paid, a closed collection, a day in the future or
// before the call, a check number over 20 characters.
void pay(TDM& dm, qint64 assessmentId, qint64 memberId, Method method, const QDate& paidOn,
         const QString& checkNumber = {}, std::optional<Cents> amount = {});

struct Collected
{
    qint64 memberId = 0;
    QString checkNumber; // may be empty
};
// The shares of these members paid with one method and date, in ONE transaction: when any is
// refused as pay refuses it, none is written and the AssessmentError names that member.
void collect(TDM& dm, qint64 assessmentId, Method method, const QDate& paidOn,
             const std::vector<Collected>& members);

// One payment of an import: a line of a file.
struct ImportedPayment
{
    qint64 memberId = 0;
    std::optional<Cents> amount; // none: the share
    QDate paidOn;
    Method method = Method::Check;
    QString checkNumber;
};
// What became of one line: paid, or refused for the reason.
struct ImportOutcome
{
    bool paid = false;
    QString refusal;
};
// The next payment to record; none after the last. It may refuse a line it cannot read by
// throwing DuesError or AssessmentError, which counts as that line's refusal; anything else it
// throws ends it all.
using NextImported = std::function<std::optional<ImportedPayment>()>;
// Payments as next() gives them in ONE transaction, each as pay checks it (a member twice is
// refused the second time); each one's outcome is told as it comes. When any is refused none is
// written, and ImportRefused says how many were, once every line was told.
void importPayments(TDM& dm, qint64 assessmentId, const NextImported& next,
                    const std::function<void(const ImportOutcome&)>& told);
class ImportRefused : public AssessmentError
{
public:
    explicit ImportRefused(qint64 count);
    qint64 count() const { return m_count; }

private:
    qint64 m_count;
};

// Records the reminder's date (sent to the members still owing), with its history; refused on a
// closed collection, a day before the due date or in the future.
void remind(TDM& dm, qint64 assessmentId, const QDate& on);

struct Losing
{
    qint64 memberId = 0;
    QString lastName, firstName, company;
    Cents owing = 0;
};
// The members still owing when StandingDays have passed since the reminder, on today (null:
// today), in name order; empty before a reminder or before those days have passed.
std::vector<Losing> membersLosingStanding(TDM& dm, qint64 assessmentId, const QDate& today = {});

// The Status a member who lost standing takes.
QString lostStandingStatus(); // "Lapsed"
// Applies the loss of standing: each member's Status becomes lostStandingStatus(), in ONE
// transaction, each change in the history with the reason. Refused (nothing written): an empty
// reason, a member who does not exist or has lost standing already.
void loseStanding(TDM& dm, const std::vector<qint64>& memberIds, const QString& reason);
// Brings the member's standing back: the Status becomes status, with the reason in the history.
// Refused: a member who has not lost standing, an empty status or reason.
void reinstate(TDM& dm, qint64 memberId, const QString& status, const QString& reason);
// Whether the member lost standing (is not called for the next assessment).
bool hasLostStanding(TDM& dm, qint64 memberId);

// Closes the collection (the secretary's word; the claim can then be paid), with its history.
// Refused when it is closed already.
void close(TDM& dm, qint64 assessmentId);
// The benefit the assessment raises: the sum collected, up to the rules' AssessmentCap.
Cents benefitOf(TDM& dm, qint64 assessmentId);
// Whether the claim's collection allows paying it: closed, or every share paid.
bool collectionDone(TDM& dm, qint64 assessmentId);
// The sum the claim's assessment collected so far (0: none called).
Total collectedForClaim(TDM& dm, qint64 claimId);

} // namespace Assessments
