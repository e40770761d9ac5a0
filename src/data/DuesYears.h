#pragma once

#include "DuesValues.h"

#include <map>
#include <optional>
#include <vector>

class TDM;

// A member's dues years: what each year's rate asks, what was paid for it and what is owed.
namespace Dues {

// The yearly rates: a year's rate holds for the years after it until another year sets one.
using Rates = std::map<int, Cents>;
// The rate for the year; nothing before the first year with a rate.
std::optional<Cents> rateFor(const Rates& rates, int year);

enum class State
{
    Paid,     // its payments (and what was paid ahead before it) reach the year's rate
    PartPaid, // some paid, missing() still owed
    Owed,     // nothing paid
    Exempt    // the member's status owes nothing
};
// "paid", "part-paid", "owed", "exempt".
QString stateName(State state);

struct YearState
{
    int year = 0;
    State state = State::Owed;
    Cents rate = 0;
    Total paid = 0;    // the payments made for this year
    Total carried = 0; // paid ahead in earlier years, counted towards this one
    Total missing = 0; // still owed for this year
    Total ahead = 0;   // paid beyond this year's rate, carried on to the next
    bool owes() const { return state == State::Owed || state == State::PartPaid; }
};

// The states of the years from the later of the year of the member's counted joining date (the
// date the MembershipCountsFrom claim rule names; 0: not known) and the first year with a rate,
// up to lastYear; none without a rate. Payments beyond a year's rate count towards the following
// years. paidByYear: the sum of the payments of each year.
std::vector<YearState> yearStates(const Rates& rates, int joinedYear, bool owesNothing,
                                  const std::map<int, Total>& paidByYear, int lastYear);

// What the years still want together: the sum of their missing amounts (none for a year paid or
// exempt).
Total totalOwed(const std::vector<YearState>& years);

// The member's years from the first counted year to next year. Throws DuesError for a member
// that does not exist or is archived.
std::vector<YearState> yearsOf(TDM& dm, int memberId);
// One year of the member's, as yearsOf would give it; a year outside that range owes nothing and
// is given as paid with its own payments (rate 0).
YearState yearOf(TDM& dm, int memberId, int year);

} // namespace Dues
