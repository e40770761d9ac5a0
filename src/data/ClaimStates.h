#pragma once

#include "ClaimValues.h"

#include <optional>
#include <vector>

// A claim's life as one table of (state, action) -> next state. The Claims window and
// kivaro-admin ask it what is allowed, so that the two can never disagree.
namespace Claims {

struct Transition
{
    State from;
    Action action;
    State to;
};

// Every allowed step:
//   Reported -AwaitDocuments-> Documents outstanding;
//   Reported, Documents outstanding -Review-> Under review;
//   Under review -Approve-> Approved, -Deny-> Denied, -Compromise-> Compromised;
//   Approved, Compromised -Pay-> Paid (once the payments reach the payable amount; a part
//     payment leaves the state as it is);
//   Paid, Denied -Close-> Closed;
//   any state before Paid -Void-> Void;
//   Denied, Closed -Reopen-> Under review.
const std::vector<Transition>& transitions();

// The state the action leads to from this state; none when the state does not allow it.
std::optional<State> nextState(State from, Action action);
// The actions this state allows, in the order of allActions().
std::vector<Action> allowedActions(State from);
// Void, Reopen, Deny and Compromise need a reason.
bool needsReason(Action action);
// The refusal of an action the state does not allow, naming both: "A claim that is Paid cannot
// be voided."
QString refusal(State from, Action action);
// Throws ClaimError with refusal() when the state does not allow the action; else the next state.
State requireAllowed(State from, Action action);

} // namespace Claims
