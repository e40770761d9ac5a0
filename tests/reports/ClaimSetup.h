/*
 * Test helpers that set the claim rules, add a member with a beneficiary and walk a claim through
 * Claims: death recorded, documents received, Review, Approve, then payment. Dates for receiving
 * and paying come from Clock::now(), so at() should fix the clock before a step. Each step rereads
 * the claim by id, so the Claim passed in may be stale and the one returned reflects what is
 * stored.
 */
#pragma once

#include "ClaimRules.h"
#include "Claims.h"
#include "Clock.h"
#include "OpenRegister.h"

#include <QDateTime>

// Claims made through the data layer as an officer makes them, each step at the moment given.
namespace claimsetup {

// Midnight on the given day in ISO form, e.g. 1940-04-02 gives "1940-04-02T00:00:00".
inline QString stored(const QDate& day)
{
    return day.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

// The association as the letters print it, a fixed benefit of 1,250.00.
inline void setRules(TDM& dm)
{
    Claims::setRule(dm, QStringLiteral("AssociationName"),
                    QStringLiteral("Dunveyholt Exempt Firemen's Association"));
    // In C++ the "\\n" is a backslash followed by n, two characters, not a line break.
    Claims::setRule(dm, QStringLiteral("AssociationAddress"),
                    QStringLiteral("PO Box 40\\nKivaro Falls, NY 12500"));
    Claims::setRule(dm, QStringLiteral("AmountMethod"), QStringLiteral("fixed"));
    Claims::setRule(dm, QStringLiteral("FixedAmount"), QStringLiteral("1250.00"));
}

// A member with a beneficiary on file (Mary, of the member's last name, at 12 Elm Street).
inline int addMember(const OpenRegister& open, const QString& last, const QString& first,
                     const QDate& joined, const QVariantMap& more = {})
{
    // Fixed defaults for every member. Joined is added only for a valid date, and entries in more
    // replace defaults of the same name because QVariantMap::insert overwrites.
    QVariantMap columns{{QStringLiteral("DOB"), stored(QDate(1940, 4, 2))},
                        {QStringLiteral("Company"), QStringLiteral("Engine")},
                        {QStringLiteral("Status"), QStringLiteral("Active")},
                        {QStringLiteral("Relation"), QStringLiteral("Wife")},
                        {QStringLiteral("KivFirst"), QStringLiteral("Mary")},
                        {QStringLiteral("KivLast"), last},
                        {QStringLiteral("KivAddress"), QStringLiteral("12 Elm Street")},
                        {QStringLiteral("KivTown"), QStringLiteral("Dunveyholt")},
                        {QStringLiteral("KivState"), QStringLiteral("NY")},
                        {QStringLiteral("KivZip"), QStringLiteral("12588")}};
    if (joined.isValid())
        columns.insert(QStringLiteral("Joined"), stored(joined));
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        columns.insert(it.key(), it.value());
    return open.reg.addMember(last, first, columns);
}

// From now on the clock stands at that moment.
inline void at(const QDate& day, const QTime& time = QTime(10, 0))
{
    // The time defaults to 10:00, and the clock stays at this moment until set again.
    Clock::setFixed(QDateTime(day, time));
}

inline Claims::Claim died(TDM& dm, int memberId, const QDate& died)
{
    Claims::Death death;
    death.died = died;
    death.place = QStringLiteral("Dunveyholt");
    death.reportedBy = QStringLiteral("Chief Ross");
    return Claims::recordDeath(dm, memberId, death);
}

// Both documents the rules require come in today.
inline Claims::Claim documentsIn(TDM& dm, const Claims::Claim& claim)
{
    // Receives each document still outstanding, dated today by the fixed clock, then rereads the
    // claim because the copy passed in predates them.
    for (Claims::DocumentKind kind : Claims::outstandingDocuments(dm, claim.id))
        Claims::receiveDocument(dm, claim.id, kind, Clock::now().date());
    return Claims::claimById(dm, claim.id);
}

inline Claims::Claim step(TDM& dm, const Claims::Claim& claim, Claims::Action action,
                          const QString& reason = {}, std::optional<Claims::Cents> amount = {})
{
    Claims::Decision decision;
    decision.reason = reason;
    decision.amount = amount;
    // The claim is reread so act works on stored state rather than on the caller's copy.
    return Claims::act(dm, Claims::claimById(dm, claim.id), action, decision);
}

inline Claims::Claim approved(TDM& dm, const Claims::Claim& claim)
{
    // The order is documents first, then Review, then Approve, each on the result of the step
    // before.
    return step(dm, step(dm, documentsIn(dm, claim), Claims::Action::Review),
                Claims::Action::Approve);
}

inline Claims::Claim payOut(TDM& dm, const Claims::Claim& claim, Claims::Cents amount,
                            const QString& check, const QString& voucher = {})
{
    // The claim needs at least one payee; the first one is paid.
    const Claims::Payee payee = Claims::payeesOf(dm, claim.id).front();
    Claims::ClaimPayment payment;
    payment.payeeName = payee.name;
    payment.payeeRole = payee.role;
    payment.payeeAddress = payee.address;
    payment.amount = amount;
    // The payment is dated today by the fixed clock.
    payment.paidOn = Clock::now().date();
    payment.checkNumber = check;
    payment.voucherNumber = voucher;
    payment.approver1 = QStringLiteral("Ann Lee");
    payment.approver2 = QStringLiteral("Bob Ray");
    return Claims::pay(dm, Claims::claimById(dm, claim.id), payment);
}

} // namespace claimsetup
