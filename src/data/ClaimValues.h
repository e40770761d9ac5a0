#pragma once

#include "DuesValues.h"

#include <optional>
#include <QString>
#include <QStringList>

// The values a death-benefit claim takes: its states and actions, causes, documents and payees,
// as stored (lower-case words joined by hyphens) and as shown.
namespace Claims {

using Dues::Cents;
using Dues::Method;
using Dues::Total;

// A value, action or rule a claim refuses; the message names it. Nothing was written.
class ClaimError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

enum class State
{
    Reported,
    DocumentsOutstanding,
    UnderReview,
    Approved,
    Denied,
    Compromised,
    Paid,
    Closed,
    Void
};
enum class Action
{
    AwaitDocuments, // Reported -> Documents outstanding
    Review,         // runs the rules: -> Under review
    Approve,
    Deny,       // needs a reason
    Compromise, // needs a reason and an amount
    Pay,        // a payment; the claim is Paid when the payments reach the payable amount
    Close,
    Void,  // needs a reason
    Reopen // needs a reason
};
enum class Cause
{
    Natural,
    Accident,
    LineOfDuty
};
enum class Confirmation
{
    DeathCertificate,
    Relative,
    Notice,
    Other
};
enum class DocumentKind
{
    DeathCertificate,
    ClaimantStatement,
    MembershipCertificate,
    ProofOfRelation,
    LettersOfAppointment,
    Assignment,
    Other
};
enum class PayeeRole
{
    Beneficiary,
    Alternate,
    Executor, // executor or administrator
    Guardian,
    FuneralHome, // by assignment
    Other
};

// As stored and typed: "reported", "documents-outstanding", "under-review", "approved", "denied",
// "compromised", "paid", "closed", "void".
QString stateName(State state);
// As shown: "Reported", "Documents outstanding", "Under review", ...
QString stateText(State state);
// "review", "approve", "deny", "compromise", "pay", "close", "void", "reopen", "await-documents".
QString actionName(Action action);
// As shown on a button: "Review", "Approve", ... "Await Documents".
QString actionText(Action action);
// "natural", "accident", "line-of-duty"; shown "Natural", "Accident", "Line of duty".
QString causeName(Cause cause);
QString causeText(Cause cause);
// "death-certificate", "relative", "notice", "other"; shown "Death certificate", ...
QString confirmationName(Confirmation confirmation);
QString confirmationText(Confirmation confirmation);
// "death-certificate", "claimant-statement", "membership-certificate", "proof-of-relation",
// "letters-of-appointment", "assignment", "other"; shown "Death certificate", "Claimant's
// statement", "Membership certificate", "Proof of relation", "Letters of appointment",
// "Assignment", "Other".
QString documentName(DocumentKind kind);
QString documentText(DocumentKind kind);
// "beneficiary", "alternate", "executor", "guardian", "funeral-home", "other"; shown
// "Beneficiary", "Alternate", "Executor or administrator", "Guardian", "Funeral home by
// assignment", "Other".
QString roleName(PayeeRole role);
QString roleText(PayeeRole role);

// Every value of each kind, in the order above (for choosers and checks).
const std::vector<State>& allStates();
const std::vector<Action>& allActions();
const std::vector<Cause>& allCauses();
const std::vector<Confirmation>& allConfirmations();
const std::vector<DocumentKind>& allDocumentKinds();
const std::vector<PayeeRole>& allRoles();

// Read from what is typed or stored: the stored name or the shown text, case-insensitive.
// Refused with a ClaimError naming the value and the values allowed.
State parseState(const QString& text);
Action parseAction(const QString& text);
Cause parseCause(const QString& text);
Confirmation parseConfirmation(const QString& text);
DocumentKind parseDocumentKind(const QString& text);
PayeeRole parseRole(const QString& text);

// An amount typed for a claim: as Dues::parseAmount (at most two decimals, above zero, never
// rounded), refused as a ClaimError. zeroAllowed admits "0" (a deduction or an override of
// nothing).
Cents parseAmount(const QString& text, bool zeroAllowed = false);
// "1,250.00": an amount as letters and printouts show it.
QString amountText(Total amount);
// "One thousand two hundred fifty and 00/100": an amount as a check or voucher writes it.
QString amountInWords(Total amount);

} // namespace Claims
