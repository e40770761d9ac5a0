#pragma once

#include "ClaimRules.h"
#include "DuesYears.h"

#include <map>
#include <QSet>
#include <QString>
#include <vector>

class TDM;

// What the dues ledger's own files share with one another; nothing outside them includes it.
namespace Dues {

struct Member
{
    int id = 0;
    QString lastName;
    QString firstName;
    QString company;
    QString status;
    // The two dates the first dues year may count from; null when not known.
    QDate joined;  // Joined, shown beside "Date Joined Kivaro"
    QDate joinKiv; // JoinKiv, shown beside "Joined DFD"
};
// The date the member's dues years count from, as the MembershipCountsFrom rule names it.
QDate countedFrom(const Member& member, Claims::MembershipDate countsFrom);
// Its year; 0 when it is not known.
int countedYear(const Member& member, Claims::MembershipDate countsFrom);

// "12 (Last, First)": the member as a refusal names her.
QString shownName(const Member& member);
// The member as the register holds her. Throws DuesError for a member that does not exist or is
// archived.
Member requireMember(TDM& dm, int memberId);
// The sum of the member's payments of each year.
std::map<int, Total> paidByYear(TDM& dm, int memberId);

// Whatever case and spaces the status was typed with.
QString statusKey(const QString& status);
// The statuses that owe no dues, each as statusKey gives it.
QSet<QString> freeStatusKeys(TDM& dm);

// What a member's years are worked out from besides her own payments, read once for all the
// members of one reading or transaction.
struct Terms
{
    Rates rates;
    QSet<QString> free;
    Claims::MembershipDate countsFrom = Claims::MembershipDate::Joined;
};
Terms termsOf(TDM& dm);

// The member's years up to lastYear, from her payments of each year.
std::vector<YearState> statesOf(const Member& member, const Terms& terms,
                                const std::map<int, Total>& paid, int lastYear);
// The year among the states; a year outside them owes nothing and is paid with its own payments.
YearState stateIn(const std::vector<YearState>& states, int year, const std::map<int, Total>& paid);

// "$25.00": an amount as a message shows it.
QString moneyShown(Total amount);
// An amount the ledger may write: above zero and at most the largest.
Cents writable(const QString& what, Total amount);
// Refuses a value longer than its column holds.
void refuseTooLong(const QString& what, const QString& value, int width);

} // namespace Dues
