#pragma once

#include "DatabaseError.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class TDM;

// The dues ledger: what each member paid for which year, the yearly rates, and the statuses that
// owe nothing. Money is whole cents throughout; every write is one transaction and is recorded in
// the change history.
namespace Dues {

// One payment or rate, as stored.
using Cents = qint64;
// A sum of stored amounts: no register can hold enough of them, each at most the largest Cents,
// to overflow it, so that every total is exact.
__extension__ typedef __int128 Total;

// The largest payment or rate the ledger writes: 1,000,000.00. Amounts a register holds from
// before are read and summed as they are.
constexpr Cents LargestAmount = 100'000'000;

// A value the ledger refuses; the message names the value. Nothing was written.
class DuesError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

enum class Method
{
    Check,
    Cash,
    Transfer
};
// "check", "cash", "transfer": as stored and as typed.
QString methodName(Method method);

// What is typed, read exactly or refused with a DuesError naming it (at most its first 40
// characters). An amount is dollars with at most two decimals ("25", "25.5", "$1,025.00",
// "007.50"), above zero and at most LargestAmount; never rounded.
Cents parseAmount(const QString& text);
// A year from 1900 to next year.
int parseYear(const QString& text);
void checkYear(int year);
// A day in a year from 1900 to next year.
void checkDay(const QDate& day);
// A day as YYYY-MM-DD, in a year from 1900 to next year.
QDate parseDate(const QString& text);
Method parseMethod(const QString& text);
// "25.00", "1025.50": the form parseAmount reads back; any total exactly.
QString formatAmount(Total amount);
// A value as a refusal quotes it: in double quotes, cut after its first 40 characters.
QString quoted(const QString& value);
// The characters of a text as the register's columns count them: Unicode code points, so that an
// emoji is one.
qsizetype characterCount(const QString& text);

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

// The states of the years from the later of the year the member joined Kivaro (0: not known)
// and the first year with a rate, up to lastYear; none without a rate. Payments beyond a year's
// rate count towards the following years. paidByYear: the sum of the payments of each year.
std::vector<YearState> yearStates(const Rates& rates, int joinedKivaro, bool owesNothing,
                                  const std::map<int, Total>& paidByYear, int lastYear);

// Next year: the last year a payment may be for and a member's years are shown to.
int nextYear();

// Whether another user's change of these tables (empty: not known which) may change what the
// ledger gives: its own tables, or the members' (a status, a year joined, a member removed).
bool changedBy(const QStringList& tables);

struct Payment
{
    qint64 id = 0;
    int memberId = 0;
    int year = 0;
    Cents amount = 0;
    QDate paidOn;
    Method method = Method::Check;
    QString checkNumber;
    QString note;
    // Filled in by paymentsBetween: the member's names, empty when the member is archived.
    QString lastName;
    QString firstName;
};

Rates rates(TDM& dm);
// Sets (or changes) the year's rate. Throws DuesError for a bad year or amount.
void setRate(TDM& dm, int year, Cents amount);

// The statuses that owe no dues ("Life" and "Exempt" in a new register), compared without regard
// to case.
QStringList duesFreeStatuses(TDM& dm);
// Adds a status to the list; refused when it is there already or is empty or too long.
void addDuesFreeStatus(TDM& dm, const QString& status);
// Removes a status from the list; refused when it is not in it.
void removeDuesFreeStatus(TDM& dm, const QString& status);

// The member's years from the first counted year to next year. Throws DuesError for a member
// that does not exist or is archived.
std::vector<YearState> yearsOf(TDM& dm, int memberId);
// One year of the member's, as yearsOf would give it; a year outside that range owes nothing and
// is given as paid with its own payments (rate 0).
YearState yearOf(TDM& dm, int memberId, int year);
// The member's payments for the year, in the order they were recorded; all years when year is 0.
std::vector<Payment> paymentsOf(TDM& dm, int memberId, int year = 0);

struct NewPayment
{
    int memberId = 0;
    int year = 0;
    std::optional<Cents> amount; // none: what is missing for the year
    std::optional<QDate> paidOn; // none: today
    Method method = Method::Check;
    QString checkNumber;
    QString note;
};

struct Recorded
{
    qint64 paymentId = 0;
    Cents amount = 0;
    // Non-empty when the amount is more than was missing: it says that the rest is paid ahead.
    QString notice;
};

// Records one payment in one transaction, with its history. Refused with a DuesError naming the
// value (nothing written): a member that does not exist or is archived, a year before 1900 or
// after next year, an amount not above zero or above LargestAmount, nothing missing when no
// amount is given, a check number or note too long.
Recorded addPayment(TDM& dm, const NewPayment& payment);

// What became of one payment of those addPayments is given: recorded, or refused for the reason.
struct Outcome
{
    std::optional<Recorded> recorded;
    QString refusal;
};
// The next payment to record; none after the last. It may refuse a payment it cannot give by
// throwing DuesError, which counts as that payment's refusal; anything else it throws ends it all.
using NextPayment = std::function<std::optional<NewPayment>()>;
// Payments as next() gives them, one at a time and kept nowhere, in ONE transaction, each as
// addPayment checks it (a later one counting the earlier ones); each one's outcome is told as it
// comes. When any is refused, none is written, and PaymentsRefused says how many were, once every
// payment was told.
void addPayments(TDM& dm, const NextPayment& next, const std::function<void(const Outcome&)>& told);
class PaymentsRefused : public DuesError
{
public:
    explicit PaymentsRefused(qint64 count);
    qint64 count() const { return m_count; }

private:
    qint64 m_count;
};
// The identifier of the member with this member # (KivMaster.MemberNumber). Throws DuesError
// when no member, or more than one, has it.
int memberWithNumber(TDM& dm, const QString& memberNumber);
// Removes the payment, with its history, in one transaction. Throws DuesError when it is gone.
void removePayment(TDM& dm, qint64 paymentId);

struct Collected
{
    int memberId = 0;
    QString checkNumber; // may be empty
};
// The annual meeting: a full payment (what is missing) of the year for each member, all with one
// method and date, in ONE transaction. When any member is refused (does not exist, is archived,
// owes nothing for the year) none is written and the DuesError names that member. Returns the
// new payments' identifiers, in the members' order.
std::vector<qint64> collect(TDM& dm, int year, Method method, const QDate& paidOn,
                            const std::vector<Collected>& members);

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
// The payments made from one day to another (both included), by date, then as recorded, with
// the member's names.
std::vector<Payment> paymentsBetween(TDM& dm, const QDate& from, const QDate& to);

} // namespace Dues
