#pragma once

#include "DuesValues.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <vector>

class TDM;

// The payments of the dues ledger: what each member paid for which year, read, recorded and
// removed. Every write is one transaction and is recorded in the change history.
namespace Dues {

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

// The payments made from one day to another (both included), by date, then as recorded, with
// the member's names.
std::vector<Payment> paymentsBetween(TDM& dm, const QDate& from, const QDate& to);

} // namespace Dues
