/*
 * Answers whether a claim in one state may take an action by looking the pair up in one static
 * transition table. The list of allowed actions, the refusal text and the throwing check all come
 * from that same table. nextState is the single lookup that allowedActions and requireAllowed go
 * through, so changing a row changes every answer at once. No row leaves Void, and Paid leads only
 * to Closed.
 */
#include "ClaimStates.h"

#include <algorithm>

namespace Claims {

namespace {
// What the refusal says the claim cannot be: "voided", "paid", ...; in the order of the actions.
const char* const Refused[] = {"set to await documents",
                               "reviewed",
                               "approved",
                               "denied",
                               "compromised",
                               "paid",
                               "closed",
                               "voided",
                               "reopened"};
} // namespace

const std::vector<Transition>& transitions()
{
    using enum State;
    // Built once on first call and shared by reference; each (from, action) pair appears in at
    // most one row, so a lookup never has two answers.
    static const std::vector<Transition> all{
        {Reported, Action::AwaitDocuments, DocumentsOutstanding},
        {Reported, Action::Review, UnderReview},
        {DocumentsOutstanding, Action::Review, UnderReview},
        {UnderReview, Action::Approve, Approved},
        {UnderReview, Action::Deny, Denied},
        {UnderReview, Action::Compromise, Compromised},
        {Approved, Action::Pay, Paid},
        {Compromised, Action::Pay, Paid},
        {Paid, Action::Close, Closed},
        {Denied, Action::Close, Closed},
        // Every state before Paid may be voided.
        {Reported, Action::Void, Void},
        {DocumentsOutstanding, Action::Void, Void},
        {UnderReview, Action::Void, Void},
        {Approved, Action::Void, Void},
        {Denied, Action::Void, Void},
        {Compromised, Action::Void, Void},
        {Denied, Action::Reopen, UnderReview},
        {Closed, Action::Reopen, UnderReview},
    };
    return all;
}

std::optional<State> nextState(State from, Action action)
{
    const std::vector<Transition>& all = transitions();
    // A linear scan for the row matching both the state and the action.
    const auto found = std::find_if(all.begin(), all.end(), [&](const Transition& step) {
        return step.from == from && step.action == action;
    });
    if (found == all.end())
        return std::nullopt;
    return found->to;
}

std::vector<Action> allowedActions(State from)
{
    std::vector<Action> allowed;
    // Tries every action through nextState, so for UnderReview the result is Approve, Deny,
    // Compromise, Void, in allActions() order; for Void it is empty.
    for (Action action : allActions())
        if (nextState(from, action))
            allowed.push_back(action);
    return allowed;
}

bool needsReason(Action action)
{
    return action == Action::Void || action == Action::Reopen || action == Action::Deny ||
           action == Action::Compromise;
}

QString refusal(State from, Action action)
{
    // Refused is indexed by the action's enum value, so its nine phrases must stay in Action's
    // order: refusal(Paid, Void) gives the shown text of Paid and row 7, "voided".
    return QStringLiteral("A claim that is %1 cannot be %2.")
        .arg(stateText(from), QString::fromUtf8(Refused[std::size_t(action)]));
}

State requireAllowed(State from, Action action)
{
    const std::optional<State> next = nextState(from, action);
    if (!next)
        throw ClaimError(refusal(from, action));
    return *next;
}

} // namespace Claims
