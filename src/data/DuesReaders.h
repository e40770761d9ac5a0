#pragma once

#include "DuesYears.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QDate>
#include <QString>
#include <vector>

class TDM;

// The dues ledger read member by member for what walks all of it (a listing, a printout): each
// member's years, or only those who owe.
namespace Dues {

struct MemberDues
{
    int memberId = 0;
    QString lastName;
    QString firstName;
    QString company;
    std::vector<YearState> owedYears; // the years that owe, oldest first
    Total owed = 0;                   // their missing amounts together
};

struct MemberYears
{
    int memberId = 0;
    QString lastName;
    QString firstName;
    QString company;
    QString status;
    std::vector<YearState> years;    // as yearsOf gives them, up to the last year asked for
    std::map<int, QDate> lastPaidOn; // the day of each year's last payment, for the years paid in
    // The member's Joined or JoinKiv, as the MembershipCountsFrom claim rule names it, which her
    // years count from (null: not known).
    QDate countedFrom;
};

// Every member with her years up to lastYear, read one at a time as they are asked for and kept
// nowhere: one member's rows are read ahead, no more.
class MemberYearsReader
{
public:
    enum class Order
    {
        ByName,   // last name, first name
        ByCompany // company, then by name
    };
    // Throws DatabaseError when the ledger cannot be read.
    MemberYearsReader(TDM& dm, int lastYear, Order order = Order::ByName);
    MemberYearsReader(MemberYearsReader&&) noexcept;
    MemberYearsReader& operator=(MemberYearsReader&&) noexcept;
    ~MemberYearsReader();

    // The next member; none after the last. Throws DatabaseError when a row cannot be read.
    std::optional<MemberYears> next();

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};
// Every member in name order with her years up to lastYear, one at a time and kept nowhere: for
// what walks the whole ledger (a listing, a printout).
void forEachMemberYears(TDM& dm, int lastYear,
                        const std::function<void(const MemberYears&)>& visit);

// Every member who owes for the year (owed or part-paid), in name order (last name, first name),
// each with that one year in owedYears.
std::vector<MemberDues> owedIn(TDM& dm, int year);
// Every member who owes for any year up to and including the year, by company then name, with
// every owing year and the total; one at a time as MemberYearsReader reads them.
class ArrearsReader
{
public:
    // Throws DatabaseError when the ledger cannot be read.
    ArrearsReader(TDM& dm, int year);
    // The next member who owes; none after the last. Throws DatabaseError.
    std::optional<MemberDues> next();

private:
    std::optional<MemberYearsReader> m_members; // none when no year up to the year has a rate
};

} // namespace Dues
