/*
 * Reads members' dues standing. StandingReader runs one query that numbers the members in the
 * chosen order, left joins their payments within a year range, and folds each member's rows into a
 * Standing. MemberYearsReader turns each Standing into year states, using the rates, free statuses
 * and counting rule it reads once when made. owedIn reduces the states to what is owed for one
 * year; ArrearsReader reduces them to what is owed over all years up to it.
 */
#include "DuesReaders.h"

#include "DuesInternal.h"
#include "DuesTerms.h"
#include "RowReader.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>

namespace Dues {

namespace {
struct Standing
{
    Member member;
    std::map<int, Total> paid;
    std::map<int, QDate> lastPaidOn;
};

// Every member with the sums of the payments of each year from firstYear to lastYear and the day
// of each year's last payment, one member at a time in the order given (columns of KivMaster);
// only the first row of the member after the one given is read ahead.
class StandingReader
{
public:
    StandingReader(TDM& dm, int firstYear, int lastYear, const QString& order)
        : m_statement(std::make_unique<Statement>(dm.FDConnection, sqlOf(order))),
          m_rows(readFrom(*m_statement, firstYear, lastYear))
    {
        // m_more tells whether a row not yet consumed is waiting; the first one is fetched here.
        m_more = m_rows.next();
    }

    std::optional<Standing> next()
    {
        if (!m_more)
            return std::nullopt;
        // A member's rows are adjacent because the query sorts by Place. Rows are folded into this
        // member until Place changes, which leaves the reader on the next member's first row.
        const qint64 place = m_rows.field(0).asInteger();
        Standing standing{{int(m_rows.field(1).asInteger()), m_rows.text(2), m_rows.text(3),
                           m_rows.text(4), m_rows.text(5), m_rows.field(6).asDate(),
                           m_rows.field(7).asDate()},
                          {},
                          {}};
        do {
            // A member with no payments in the range still has one row from the left join, with a
            // null DuesYear, and so gets empty maps.
            if (!m_rows.field(8).isNull()) {
                const int year = int(m_rows.field(8).asInteger());
                standing.paid[year] += m_rows.field(9).asInteger();
                const QDate paidOn = m_rows.field(10).asDate();
                QDate& last = standing.lastPaidOn[year];
                last = std::max(last, paidOn);
            }
            m_more = m_rows.next();
        } while (m_more && m_rows.field(0).asInteger() == place);
        return standing;
    }

private:
    // The members are numbered in their order first, so that the payments joined to them sort by
    // that number alone and not by the names again, row after row.
    static QString sqlOf(const QString& order)
    {
        // ID is the last sort key, so members with equal names still get distinct places. The year
        // range sits in the join condition rather than a where clause, so members with no payments
        // in it are still listed.
        return QStringLiteral(
                   "Select m.Place, m.ID, m.LastName, m.Firstname, m.Company, m.Status, "
                   "m.Joined, m.JoinKiv, p.DuesYear, p.AmountCents, p.PaidOn from (Select ID, "
                   "LastName, Firstname, Company, Status, Joined, JoinKiv, row_number() over "
                   "(order by %1, ID) as Place from KivMaster) m left join DuesPayments p on "
                   "p.MemberID = m.ID and "
                   "p.DuesYear between :Param1 and :Param2 order by m.Place")
            .arg(order);
    }

    static RowReader readFrom(Statement& statement, int firstYear, int lastYear)
    {
        statement.bindInteger(QStringLiteral("Param1"), firstYear);
        statement.bindInteger(QStringLiteral("Param2"), lastYear);
        return statement.read();
    }

    // The row reader reads through the statement, which must outlive it.
    std::unique_ptr<Statement> m_statement;
    // Members are built in declaration order and destroyed in reverse, so this must stay after
    // m_statement. Holding the statement by pointer keeps its address fixed when the reader is
    // moved.
    RowReader m_rows;
    bool m_more = false;
};

// Each member as StandingReader gives them; visit(standing) for each.
template <typename Visit>
void forEachMember(TDM& dm, int firstYear, int lastYear, const QString& order, Visit visit)
{
    StandingReader reader(dm, firstYear, lastYear, order);
    while (const std::optional<Standing> standing = reader.next())
        visit(*standing);
}

// Sums the missing amounts of the states that owe and keeps those states: owing states missing
// 2500 and 3000 give owed 5500 and two owed years.
MemberDues duesOf(Member member, std::vector<YearState> owing)
{
    MemberDues dues{member.id,
                    std::move(member.lastName),
                    std::move(member.firstName),
                    std::move(member.company),
                    {},
                    0};
    for (YearState& state : owing)
        if (state.owes()) {
            dues.owed += state.missing;
            dues.owedYears.push_back(state);
        }
    return dues;
}
} // namespace

struct MemberYearsReader::Rows
{
    // With no rates, the range shrinks to lastYear alone. standings is declared last, so all is
    // already built when its initializer reads it.
    Rows(TDM& dm, int lastYear, Order order, Rates rates)
        : all(std::move(rates)), free(freeStatusKeys(dm)),
          countsFrom(Claims::membershipCountsFrom(dm)), lastYear(lastYear),
          standings(dm, all.empty() ? lastYear : all.begin()->first, lastYear, columnsOf(order))
    {
    }

    static QString columnsOf(Order order)
    {
        return order == Order::ByCompany ? QStringLiteral("Company, LastName, Firstname")
                                         : QStringLiteral("LastName, Firstname");
    }

    Rates all;
    QSet<QString> free;
    Claims::MembershipDate countsFrom;
    int lastYear;
    StandingReader standings;
};

MemberYearsReader::MemberYearsReader(TDM& dm, int lastYear, Order order)
    : m_rows(std::make_unique<Rows>(dm, lastYear, order, rates(dm)))
{
}

// These are defined here, where Rows is complete, because the unique_ptr's deleter needs its full
// type.
MemberYearsReader::MemberYearsReader(MemberYearsReader&&) noexcept = default;
MemberYearsReader& MemberYearsReader::operator=(MemberYearsReader&&) noexcept = default;
MemberYearsReader::~MemberYearsReader() = default;

std::optional<MemberYears> MemberYearsReader::next()
{
    std::optional<Standing> standing = m_rows->standings.next();
    if (!standing)
        return std::nullopt;
    Member& member = standing->member;
    // The braced list is evaluated left to right. The names are moved out first; status is copied
    // because statusKey reads it afterwards; countedYear and countedFrom read only the dates,
    // which no move touches.
    return MemberYears{member.id,
                       std::move(member.lastName),
                       std::move(member.firstName),
                       std::move(member.company),
                       member.status,
                       yearStates(m_rows->all, countedYear(member, m_rows->countsFrom),
                                  m_rows->free.contains(statusKey(member.status)), standing->paid,
                                  m_rows->lastYear),
                       std::move(standing->lastPaidOn),
                       countedFrom(member, m_rows->countsFrom)};
}

void forEachMemberYears(TDM& dm, int lastYear, const std::function<void(const MemberYears&)>& visit)
{
    MemberYearsReader reader(dm, lastYear);
    while (const std::optional<MemberYears> member = reader.next())
        visit(*member);
}

std::vector<MemberDues> owedIn(TDM& dm, int year)
{
    const Terms terms = termsOf(dm);
    std::vector<MemberDues> owing;
    // No rates, or a year before the first rate's year, means nothing is owed.
    if (terms.rates.empty() || year < terms.rates.begin()->first)
        return owing;
    forEachMember(dm, terms.rates.begin()->first, year, QStringLiteral("LastName, Firstname"),
                  [&](const Standing& standing) {
                      const std::vector<YearState> states =
                          statesOf(standing.member, terms, standing.paid, year);
                      // Only the member's state for the year itself counts; unlike ArrearsReader,
                      // earlier years are not summed.
                      if (!states.empty() && states.back().year == year && states.back().owes())
                          owing.push_back(duesOf(standing.member, {states.back()}));
                  });
    return owing;
}

ArrearsReader::ArrearsReader(TDM& dm, int year)
{
    const Rates all = rates(dm);
    // m_members is left empty when the year is before the first rate, so next gives nothing at
    // once.
    if (!all.empty() && year >= all.begin()->first)
        m_members.emplace(dm, year, MemberYearsReader::Order::ByCompany);
}

std::optional<MemberDues> ArrearsReader::next()
{
    if (!m_members)
        return std::nullopt;
    while (std::optional<MemberYears> member = m_members->next()) {
        // The dates are left null because duesOf reads only the ID and the names; members owing
        // nothing are skipped.
        MemberDues dues =
            duesOf({member->memberId, std::move(member->lastName), std::move(member->firstName),
                    std::move(member->company), std::move(member->status), {}, {}},
                   std::move(member->years));
        if (dues.owed > 0)
            return dues;
    }
    return std::nullopt;
}

} // namespace Dues
