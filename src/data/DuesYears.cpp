/*
 * Works out a member's dues year by year from three inputs: her KivMaster row read by
 * requireMember, her payments summed per year by paidByYear, and the Terms of rates, free statuses
 * and counting rule. statesOf combines them through yearStates, which walks from the first counted
 * year to the last year asked for and carries any overpayment forward. yearsOf and yearOf read
 * everything needed for one member. A member missing from KivMaster is refused, and the history is
 * consulted only to tell an archived member from an id that never existed.
 */
#include "DuesYears.h"

#include "DuesInternal.h"
#include "History.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>

namespace Dues {

namespace {
const QString MemberById = QStringLiteral(
    "Select ID, LastName, Firstname, Company, Status, Joined, JoinKiv from KivMaster where ID = "
    ":Param1");
// Summed in two halves, neither of which any register can make overflow, so that amounts from
// before the largest sum exactly too.
const QString PaidByYearOfMember = QStringLiteral(
    "Select DuesYear, cast(sum(AmountCents / 4294967296) as bigint) as High, "
    "cast(sum(AmountCents % 4294967296) as bigint) as Low from DuesPayments where MemberID = "
    ":Param1 group by DuesYear");

// The names the member had when she was last removed from the register, as its history keeps
// them; none when she never was.
std::optional<Member> removedMember(TDM& dm, int memberId)
{
    // Stays empty until a Remove entry is met; only the name columns are filled in, and the other
    // fields are left empty because shownName uses only the id and names.
    std::optional<Member> removed;
    // Newest first: the last removal's entries come together, before any earlier one's.
    for (const History::Entry& entry :
         History::ofRecord(dm, QStringLiteral("KivMaster"), memberId)) {
        // Entries before the newest removal are skipped, and the first other entry after it ends
        // the walk, so an older removal's names are never mixed in.
        if (entry.action != History::Action::Remove) {
            if (removed)
                break;
            continue;
        }
        if (!removed)
            removed = Member{memberId, {}, {}, {}, {}, {}, {}};
        if (entry.column == QLatin1String("LastName"))
            removed->lastName = entry.before.toString();
        else if (entry.column == QLatin1String("Firstname"))
            removed->firstName = entry.before.toString();
    }
    return removed;
}
} // namespace

QString shownName(const Member& member)
{
    // For example, id 42 with Smith, Ann gives "42 (Smith, Ann)".
    return QStringLiteral("%1 (%2, %3)").arg(member.id).arg(member.lastName, member.firstName);
}

Member requireMember(TDM& dm, int memberId)
{
    Statement query(dm.FDConnection, MemberById);
    query.bindInteger(QStringLiteral("Param1"), memberId);
    query.open();
    // With no row, the history decides between "archived" and "no member"; either way a DuesError
    // is thrown before anything is written.
    if (query.eof()) {
        if (const std::optional<Member> removed = removedMember(dm, memberId))
            throw DuesError(QStringLiteral("The member %1 is archived (removed from the register); "
                                           "nothing was written")
                                .arg(shownName(*removed)));
        throw DuesError(QStringLiteral("There is no member %1; nothing was written").arg(memberId));
    }
    return {memberId,
            query.field(QStringLiteral("LastName")).asString(),
            query.field(QStringLiteral("Firstname")).asString(),
            query.field(QStringLiteral("Company")).asString(),
            query.field(QStringLiteral("Status")).asString(),
            query.field(QStringLiteral("Joined")).asDate(),
            query.field(QStringLiteral("JoinKiv")).asDate()};
}

// Each year's High and Low sums are joined as High * 4294967296 + Low in a Total, which holds the
// combined value without overflow.
std::map<int, Total> paidByYear(TDM& dm, int memberId)
{
    Statement query(dm.FDConnection, PaidByYearOfMember);
    query.bindInteger(QStringLiteral("Param1"), memberId);
    query.open();
    std::map<int, Total> paid;
    for (; !query.eof(); query.next())
        paid[int(query.field(QStringLiteral("DuesYear")).asInteger())] =
            Total(query.field(QStringLiteral("High")).asInteger()) * 4294967296 +
            query.field(QStringLiteral("Low")).asInteger();
    return paid;
}

std::vector<YearState> statesOf(const Member& member, const Terms& terms,
                                const std::map<int, Total>& paid, int lastYear)
{
    // A status counts as free when its statusKey is in terms.free, which freeStatusKeys built with
    // the same folding.
    return yearStates(terms.rates, countedYear(member, terms.countsFrom),
                      terms.free.contains(statusKey(member.status)), paid, lastYear);
}

// A linear search over the states. A year they do not cover, before the first counted year or
// after lastYear, comes back Paid with rate 0, nothing missing and only that year's own payments.
YearState stateIn(const std::vector<YearState>& states, int year, const std::map<int, Total>& paid)
{
    for (const YearState& state : states)
        if (state.year == year)
            return state;
    YearState outside;
    outside.year = year;
    outside.state = State::Paid;
    const auto it = paid.find(year);
    outside.paid = it == paid.end() ? 0 : it->second;
    return outside;
}

std::optional<Cents> rateFor(const Rates& rates, int year)
{
    // upper_bound finds the first rate year after the given year, and the entry before it is the
    // latest at or before it. With rates {2010: 2500, 2015: 3000}, 2012 gives 2500, 2015 gives
    // 3000 and 2009 gives none.
    auto it = rates.upper_bound(year);
    if (it == rates.begin())
        return std::nullopt;
    return std::prev(it)->second;
}

QString stateName(State state)
{
    switch (state) {
    case State::Paid:
        return QStringLiteral("paid");
    case State::PartPaid:
        return QStringLiteral("part-paid");
    case State::Owed:
        return QStringLiteral("owed");
    case State::Exempt:
        return QStringLiteral("exempt");
    }
    return {};
}

QDate countedFrom(const Member& member, Claims::MembershipDate countsFrom)
{
    return countsFrom == Claims::MembershipDate::JoinKiv ? member.joinKiv : member.joined;
}

int countedYear(const Member& member, Claims::MembershipDate countsFrom)
{
    const QDate day = countedFrom(member, countsFrom);
    // An unknown date gives 0, which the max in yearStates turns into the first year with a rate.
    return day.isValid() ? day.year() : 0;
}

std::vector<YearState> yearStates(const Rates& rates, int joinedYear, bool owesNothing,
                                  const std::map<int, Total>& paidByYear, int lastYear)
{
    std::vector<YearState> states;
    if (rates.empty())
        return states;
    Total carried = 0;
    // Starting no earlier than the first rate year means rateFor below always finds a rate, so
    // dereferencing it is defined; a counted year after lastYear gives no states.
    for (int year = std::max(joinedYear, rates.begin()->first); year <= lastYear; ++year) {
        YearState state;
        state.year = year;
        state.rate = *rateFor(rates, year);
        const auto paid = paidByYear.find(year);
        state.paid = paid == paidByYear.end() ? 0 : paid->second;
        state.carried = carried;
        // Worked example with a rate of 2500: 6000 paid in 2020 leaves 3500 ahead; 2021 with
        // nothing paid is still Paid with 1000 ahead; 2022 with nothing paid is PartPaid with 1500
        // missing.
        const Total counted = state.paid + carried;
        if (owesNothing) {
            state.state = State::Exempt;
            // An exempt year owes nothing and passes everything it holds forward.
            state.ahead = counted;
        } else if (counted >= state.rate) {
            state.state = State::Paid;
            state.ahead = counted - state.rate;
        } else {
            state.state = counted > 0 ? State::PartPaid : State::Owed;
            state.missing = state.rate - counted;
        }
        // Only an excess carries forward; a shortfall stays in its own year's missing amount and
        // is not added to the next year.
        carried = state.ahead;
        states.push_back(state);
    }
    return states;
}

// Paid and exempt years add 0, since only the shortfall branch sets missing.
Total totalOwed(const std::vector<YearState>& years)
{
    Total owed = 0;
    for (const YearState& state : years)
        owed += state.missing;
    return owed;
}

std::vector<YearState> yearsOf(TDM& dm, int memberId)
{
    // The range ends at nextYear, so payments already made for next year are included.
    return statesOf(requireMember(dm, memberId), termsOf(dm), paidByYear(dm, memberId), nextYear());
}

YearState yearOf(TDM& dm, int memberId, int year)
{
    const Member member = requireMember(dm, memberId);
    // Payments are read once and passed both to the states and to stateIn, so a year outside the
    // range still shows its own payments.
    const std::map<int, Total> paid = paidByYear(dm, memberId);
    return stateIn(statesOf(member, termsOf(dm), paid, nextYear()), year, paid);
}

} // namespace Dues
