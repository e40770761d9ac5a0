#pragma once

#include "ClaimRules.h"
#include "ClaimValues.h"

#include <memory>
#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class TDM;

// The claims read for the yearly registers: a claim at a time where a register lists them, the
// year's figures where it counts them.
namespace Claims {

// One claim of the claims register, with what was paid on it.
struct RegisterLine
{
    QString number;
    QString lastName, firstName, company;
    QDate dateOfDeath;
    Cause cause = Cause::Natural;
    State state = State::Reported;
    Cents payable = 0;
    Total paid = 0;
    QStringList checkNumbers; // of its payments, in the order they were made
};

// The claims reported in a year, in the order of their numbers, read one at a time as they are
// asked for: only the payments of the claim after the one given are read ahead.
class RegisterReader
{
public:
    // Throws DatabaseError when the claims cannot be read.
    RegisterReader(TDM& dm, int year);
    RegisterReader(RegisterReader&&) noexcept;
    RegisterReader& operator=(RegisterReader&&) noexcept;
    ~RegisterReader();

    // The next claim; none after the last. Throws DatabaseError.
    std::optional<RegisterLine> next();

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

// One death of the memorial roll.
struct MemorialLine
{
    QString number;
    QString lastName, firstName, company;
    QDate dateOfDeath;
    QDate countedFrom;     // the joining date the rules count from; null when none is on record
    int yearsOfMembership; // whole years from it to the death
};

// The deaths of the claims that are not void, from one day to the next (both included), in the
// order of the deaths, one at a time.
class MemorialReader
{
public:
    // Throws DatabaseError when the claims or the rules cannot be read.
    MemorialReader(TDM& dm, const QDate& from, const QDate& to);
    MemorialReader(MemorialReader&&) noexcept;
    MemorialReader& operator=(MemorialReader&&) noexcept;
    ~MemorialReader();

    std::optional<MemorialLine> next();

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

// A claim the annual statement names, with the decision or the state it stood in.
struct StatedClaim
{
    QString number;
    QString lastName, firstName;
    State state = State::Reported; // denied or compromised; for an outstanding claim, its state
                                   // at the year's end
    QString reason;                // the decision's reason
    Cents payable = 0;
    Total paid = 0; // by the year's end
};

// What the annual statement counts. Members are the register's regular members (not of a relation
// that marks no member), counted by the joining date the rules count from (a member without one
// counts from always); the archived ones count until the day of their removal, unless they were
// brought back (then the register counts them). A claim's state at the year's end is the last
// one the change history shows by then.
struct YearFigures
{
    int year = 0;
    int membersAtStart = 0; // on January 1
    int joined = 0;
    int removedDeceased = 0; // the archive's reason "Deceased ..."
    int removedOtherwise = 0;
    int membersAtEnd = 0; // on December 31
    int claimsReported = 0;
    int claimsVoided = 0; // of those reported in the year, void now
    int claimsPaid = 0;   // claims with a payment made in the year
    int payments = 0;
    Total paidTotal = 0;                  // the payments made in the year
    std::vector<StatedClaim> denied;      // set denied in the year, by number
    std::vector<StatedClaim> compromised; // set compromised in the year, by number
    std::vector<StatedClaim> outstanding; // reported by the year's end and not settled then
};

// Throws DatabaseError when the register cannot be read.
YearFigures yearFigures(TDM& dm, int year);

} // namespace Claims
