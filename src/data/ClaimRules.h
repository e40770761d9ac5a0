#pragma once

#include "ClaimValues.h"

#include <map>
#include <optional>
#include <QDate>
#include <QStringList>
#include <utility>
#include <vector>

class TDM;

// The claim rules, kept in the register (table ClaimRules, one row a setting) so that every
// officer works by the same; and the one function that checks a claim against them.
namespace Claims {

enum class AmountMethod
{
    Fixed,     // one sum for every claim
    Schedule,  // whole years of membership at the date of death -> amount
    Assessment // the sum the members' shares of the claim's assessment raise, up to a cap
};

// Which date the years of membership and the first dues year count from: the date shown beside
// "Date Joined Kivaro" (column Joined, the default) or the one beside "Joined DFD" (JoinKiv).
enum class MembershipDate
{
    Joined,
    JoinKiv
};
// "Joined", "JoinKiv": the column, as stored in the setting.
QString membershipDateColumn(MembershipDate date);
// "Date Joined Kivaro", "Joined DFD": the caption the main window shows beside it.
QString membershipDateCaption(MembershipDate date);

struct Rules
{
    AmountMethod method = AmountMethod::Fixed;
    Cents fixedAmount = 0;
    std::map<int, Cents> schedule;   // from so many whole years -> amount
    std::optional<Cents> lineOfDuty; // a line-of-duty death's own amount
    int waitingMonths = 0;           // after the counted joining date
    bool accidentWaives = true;      // an accidental death needs no waiting period
    bool lineOfDutyWaives = true;    // nor one in the line of duty
    int mostYearsOwing = 0;          // dues years owing before the year of death, at most
    QStringList noMemberRelations{QStringLiteral("****")};
    std::vector<DocumentKind> requiredDocuments{DocumentKind::DeathCertificate,
                                                DocumentKind::ClaimantStatement};
    int documentMonths = 12; // the deadline for them after the death
    QString associationName;
    QString associationAddress; // lines parted by "\n"
    MembershipDate countsFrom = MembershipDate::Joined;
    Cents assessmentShare = 0;          // each member's share of an assessment
    int assessmentDays = 30;            // days from the call to the due date
    std::optional<Cents> assessmentCap; // the most an assessment's benefit is (none: no cap)
    int standingDays = 30;              // days after a reminder before standing is lost
    bool callTogether = false;          // several deaths may be called at once
};

// The settings as `kivaro-admin claim rules` shows them and `--set NAME=VALUE` takes them, in
// this order: AmountMethod (fixed|schedule), FixedAmount (25.00), Schedule ("0=1000.00;5=3500.00"),
// LineOfDutyAmount (empty: none), WaitingMonths, AccidentWaives (yes|no), LineOfDutyWaives
// (yes|no), MostYearsOwing, NoMemberRelations ("****", several parted by ";"), RequiredDocuments
// (kinds' names parted by ";"), DocumentMonths, AssociationName, AssociationAddress (lines parted
// by "\n" as typed: a backslash and an n), MembershipCountsFrom (Joined|JoinKiv).
std::vector<std::pair<QString, QString>> settingsOf(const Rules& rules);
// One setting read into the rules; refused with a ClaimError naming the setting and the value.
void applySetting(Rules& rules, const QString& name, const QString& value);

// The rules as the register keeps them (a setting it does not hold keeps its default above).
Rules rulesOf(TDM& dm);
// Changes one setting, in one transaction with its history; refused (ClaimError) naming the
// setting or the value, and then nothing is written.
void setRule(TDM& dm, const QString& name, const QString& value);
// Changes several settings at once, in ONE transaction with their history, every one checked
// before anything is written; refused (ClaimError) naming the first bad setting or value, and
// then nothing is written.
void setRules(TDM& dm, const std::vector<std::pair<QString, QString>>& settings);
// Only the date the years count from, for the dues ledger.
MembershipDate membershipCountsFrom(TDM& dm);

// What the rules look at, gathered from the register by the claim's reader.
struct ClaimFacts
{
    QDate dateOfDeath;
    Cause cause = Cause::Natural;
    QDate joined;  // the member's Joined
    QDate joinKiv; // the member's JoinKiv
    QString relation;
    // The dues years the ledger shows owing before the year of death, with what each still wants.
    std::vector<std::pair<int, Total>> yearsOwing;
    // Removed from the register before the death other than by this death's record: the removal's
    // date and reason.
    std::optional<std::pair<QDate, QString>> removedBefore;
    // Another claim of the same member that is not void: its number.
    QString otherClaim;
    // The documents the rules require, with the day each came in (null: outstanding).
    std::vector<std::pair<DocumentKind, QDate>> documents;
    QDate today;
    // With the assessment method: the sum the claim's assessment collected so far.
    Total collected = 0;
};

struct RuleOutcome
{
    QString rule; // "Waiting period", "Good standing", "Regular member", "Not removed",
                  // "One claim per member", "Documents"
    bool met = false;
    QString figures; // "member 4 months, waiting period 6", "dues owing for 2024: 30.00", ...
};

struct Outcome
{
    std::vector<RuleOutcome> rules; // every rule, in the order above
    Cents computed = 0;             // the amount the rules give
    QString amountFigures;          // "schedule: 7 whole years, from 5 years 3,500.00"
    int yearsOfMembership = 0;      // whole years from the counted date to the death
    QDate countedFrom;              // that date
    bool allMet() const;
};

// Every rule's outcome with its figures, and the amount: the one result that the review, approve
// and the window's panel all show.
Outcome checkRules(const Rules& rules, const ClaimFacts& facts);

// The good standing and regular-member tests of checkRules, for whoever else asks them (the
// members an assessment calls): within the dues years the rules allow owing, and a relation that
// does not mark a record as no regular member.
bool inGoodStanding(const Rules& rules, int yearsOwing);
bool isRegularMember(const Rules& rules, const QString& relation);

// Whole years and whole months from one day to another (0 when to is before from).
int wholeYears(const QDate& from, const QDate& to);
int wholeMonths(const QDate& from, const QDate& to);

} // namespace Claims
