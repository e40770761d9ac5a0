/*
 * Reads, records and removes dues payments, each write inside the data module's transaction. A
 * Session reads the terms once and caches each member's yearly sums. recordPayment checks one
 * payment against the member's year state, and insertPayment writes the row and its history entry.
 * addPayment and addPayments share this path; collect reads the terms itself and pays each member
 * what is missing. removePayment reads the row before deleting it, so the history keeps its
 * values.
 */
#include "DuesPayments.h"

#include "Clock.h"
#include "DuesInternal.h"
#include "History.h"
#include "Statement.h"
#include "uDataModule.h"

namespace Dues {

namespace {
const QString Payments = QStringLiteral("DuesPayments");
// The column widths are checked before inserting, so an over-long value is refused with a
// DuesError naming it.
constexpr int CheckNumberWidth = 20;
constexpr int NoteWidth = 255;

const QString PaymentColumns =
    QStringLiteral("PaymentID, MemberID, DuesYear, AmountCents, PaidOn, Method, CheckNumber, Note");
const QString InsertPayment = QStringLiteral(
    "Insert into DuesPayments (MemberID, DuesYear, AmountCents, PaidOn, Method, CheckNumber, "
    "Note) values (:Param1, :Param2, :Param3, :Param4, :Param5, :Param6, :Param7) returning "
    "PaymentID");
const QString DeletePayment = QStringLiteral("Delete from DuesPayments where PaymentID = :Param1");

Payment paymentOf(const Statement& row)
{
    Payment payment;
    payment.id = row.field(QStringLiteral("PaymentID")).asInteger();
    payment.memberId = int(row.field(QStringLiteral("MemberID")).asInteger());
    payment.year = int(row.field(QStringLiteral("DuesYear")).asInteger());
    payment.amount = row.field(QStringLiteral("AmountCents")).asInteger();
    payment.paidOn = row.field(QStringLiteral("PaidOn")).asDate();
    payment.method = parseMethod(row.field(QStringLiteral("Method")).asString());
    payment.checkNumber = row.field(QStringLiteral("CheckNumber")).asString();
    payment.note = row.field(QStringLiteral("Note")).asString();
    return payment;
}

std::vector<Payment> paymentsOfQuery(Statement& query)
{
    query.open();
    std::vector<Payment> payments;
    for (; !query.eof(); query.next()) {
        payments.push_back(paymentOf(query));
        // Only the joined query of paymentsBetween selects LastName, so only its payments get
        // names; the other queries leave them empty.
        if (query.columnNames().contains(QStringLiteral("LastName"), Qt::CaseInsensitive)) {
            payments.back().lastName = query.field(QStringLiteral("LastName")).asString();
            payments.back().firstName = query.field(QStringLiteral("Firstname")).asString();
        }
    }
    return payments;
}

// The payment's columns as the history records them.
QVariantMap rowOf(const Payment& payment)
{
    // PaidOn is recorded as midnight of the day and Method by its name, the same forms
    // insertPayment binds.
    return {{QStringLiteral("MemberID"), payment.memberId},
            {QStringLiteral("DuesYear"), payment.year},
            {QStringLiteral("AmountCents"), payment.amount},
            {QStringLiteral("PaidOn"), QDateTime(payment.paidOn, QTime(0, 0))},
            {QStringLiteral("Method"), methodName(payment.method)},
            {QStringLiteral("CheckNumber"), payment.checkNumber},
            {QStringLiteral("Note"), payment.note}};
}

// Inside the caller's transaction.
qint64 insertPayment(TDM& dm, const Payment& payment)
{
    // These checks come before any statement runs, so a refused payment writes nothing even inside
    // a batch that carries on.
    refuseTooLong(QStringLiteral("check number"), payment.checkNumber, CheckNumberWidth);
    refuseTooLong(QStringLiteral("note"), payment.note, NoteWidth);
    checkDay(payment.paidOn);
    Statement insert(dm.FDConnection, InsertPayment);
    insert.bindInteger(QStringLiteral("Param1"), payment.memberId);
    insert.bindInteger(QStringLiteral("Param2"), payment.year);
    insert.bindInteger(QStringLiteral("Param3"), payment.amount);
    insert.bindDateTime(QStringLiteral("Param4"), QDateTime(payment.paidOn, QTime(0, 0)));
    insert.bindText(QStringLiteral("Param5"), methodName(payment.method));
    // An empty check number or note is stored as NULL, not as empty text.
    insert.bindValue(QStringLiteral("Param6"),
                     payment.checkNumber.isEmpty() ? QVariant() : QVariant(payment.checkNumber));
    insert.bindValue(QStringLiteral("Param7"),
                     payment.note.isEmpty() ? QVariant() : QVariant(payment.note));
    insert.execute();
    const qint64 id = insert.lastInsertId();
    // History records every column as a difference from an empty old row, keyed by the new
    // PaymentID.
    History::append(dm,
                    History::differences(Payments, id, History::Action::Add, {}, rowOf(payment)));
    return id;
}

// Inside the caller's transaction, which read the terms.
// What the payments of one transaction are checked against: the terms, and what each member
// they are for has paid, read once and kept up to date as they are written, so that a member's
// payments are summed once however many rows of an import are hers.
struct Session
{
    explicit Session(TDM& dm) : terms(termsOf(dm)) {}

    // A member's sums are loaded on first use only. The returned reference is the cached map
    // itself, so recordPayment's addition to it is seen by that member's later payments in the
    // same batch. For example, a second import row for member 7's 2024 is checked against the
    // amount the first row already added.
    std::map<int, Total>& paidBy(TDM& dm, int memberId)
    {
        auto known = paid.find(memberId);
        if (known == paid.end())
            known = paid.emplace(memberId, paidByYear(dm, memberId)).first;
        return known->second;
    }

    Terms terms;
    std::map<int, std::map<int, Total>> paid; // by member
};

Recorded recordPayment(TDM& dm, Session& session, const NewPayment& payment)
{
    // The year is checked before the member is looked up.
    checkYear(payment.year);
    Recorded recorded;
    {
        const Member member = requireMember(dm, payment.memberId);
        std::map<int, Total>& paid = session.paidBy(dm, member.id);
        // States are worked out up to next year, so a payment for next year, the latest allowed,
        // has a state to be checked against.
        const YearState state =
            stateIn(statesOf(member, session.terms, paid, nextYear()), payment.year, paid);
        // With no amount given, the amount is what is missing, so nothing missing means nothing to
        // record. A given amount is still taken even when nothing is missing.
        if (!payment.amount && state.missing == 0)
            throw DuesError(QStringLiteral("The member %1 owes nothing for %2; give the amount "
                                           "to record a payment all the same")
                                .arg(payment.memberId)
                                .arg(payment.year));
        // A given amount of zero or less is refused by writable, not taken as meaning "what is
        // missing".
        recorded.amount = writable(QStringLiteral("amount"),
                                   payment.amount ? Total(*payment.amount) : state.missing);
        // Example: with 2500 cents missing and 4000 given, the notice reads "The payment of $40.00
        // for 2024 is $15.00 more than the $25.00 missing…".
        if (recorded.amount > state.missing)
            recorded.notice =
                QStringLiteral("The payment of %1 for %2 is %3 more than the %4 missing; the "
                               "rest is recorded as paid ahead")
                    .arg(moneyShown(recorded.amount))
                    .arg(payment.year)
                    .arg(moneyShown(recorded.amount - state.missing), moneyShown(state.missing));
        Payment written;
        written.memberId = payment.memberId;
        written.year = payment.year;
        written.amount = recorded.amount;
        written.paidOn = payment.paidOn.value_or(Clock::now().date());
        written.method = payment.method;
        written.checkNumber = payment.checkNumber.trimmed();
        written.note = payment.note.trimmed();
        recorded.paymentId = insertPayment(dm, written);
        // The sums are updated only after the insert succeeds, so a refused row leaves the
        // session's sums as they were.
        paid[payment.year] += recorded.amount;
    }
    return recorded;
}
} // namespace

std::vector<Payment> paymentsOf(TDM& dm, int memberId, int year)
{
    // The DuesYear condition and its parameter are added only for a non-zero year; year 0 lists
    // all years.
    Statement query(
        dm.FDConnection,
        QStringLiteral("Select %1 from DuesPayments where MemberID = :Param1%2 order "
                       "by PaymentID")
            .arg(PaymentColumns, year ? QStringLiteral(" and DuesYear = :Param2") : QString()));
    query.bindInteger(QStringLiteral("Param1"), memberId);
    if (year)
        query.bindInteger(QStringLiteral("Param2"), year);
    return paymentsOfQuery(query);
}

Recorded addPayment(TDM& dm, const NewPayment& payment)
{
    Recorded recorded;
    dm.inTransaction([&] {
        // The session is made inside the transaction, so the terms it reads are those this write
        // is checked under.
        Session session(dm);
        recorded = recordPayment(dm, session, payment);
    });
    return recorded;
}

// A count of 1 reads "1 of the payments was refused"; a count of 3 reads "3 of the payments were
// refused".
PaymentsRefused::PaymentsRefused(qint64 count)
    : DuesError(QStringLiteral("Nothing was written: %1 of the payments %2 refused")
                    .arg(count)
                    .arg(count == 1 ? QStringLiteral("was") : QStringLiteral("were"))),
      m_count(count)
{
}

void addPayments(TDM& dm, const NextPayment& next, const std::function<void(const Outcome&)>& told)
{
    dm.inTransaction([&] {
        Session session(dm);
        qint64 refused = 0;
        for (;;) {
            Outcome outcome;
            // next() is called inside the try, so a DuesError it throws is told and counted like a
            // refusal from recordPayment, and the loop goes on. Any other exception leaves both
            // the loop and the transaction.
            try {
                const std::optional<NewPayment> payment = next();
                if (!payment)
                    break;
                outcome.recorded = recordPayment(dm, session, *payment);
            } catch (const DuesError& e) {
                outcome.refusal = e.message();
                ++refused;
            }
            // Recorded outcomes are told as they come, before it is known whether a later refusal
            // means none is written.
            told(outcome);
        }
        // Throwing here, only after every payment was told, is what keeps the transaction from
        // writing any of them.
        if (refused > 0)
            throw PaymentsRefused(refused);
    });
}

int memberWithNumber(TDM& dm, const QString& memberNumber)
{
    Statement query(dm.FDConnection,
                    QStringLiteral("Select ID from KivMaster where MemberNumber = :Param1"));
    query.bindText(QStringLiteral("Param1"), memberNumber.trimmed());
    query.open();
    // Exactly one row is required. No row and several rows are refused with different messages,
    // the latter giving the count.
    if (query.recordCount() != 1)
        throw DuesError(
            query.recordCount() == 0
                ? QStringLiteral("No member has the member # %1").arg(quoted(memberNumber))
                : QStringLiteral("The member # %1 is held by %2 members")
                      .arg(quoted(memberNumber))
                      .arg(query.recordCount()));
    return int(query.field(QStringLiteral("ID")).asInteger());
}

void removePayment(TDM& dm, qint64 paymentId)
{
    dm.inTransaction([&] {
        Statement query(dm.FDConnection,
                        QStringLiteral("Select %1 from DuesPayments where PaymentID = :Param1")
                            .arg(PaymentColumns));
        query.bindInteger(QStringLiteral("Param1"), paymentId);
        // The payment is read first, both to refuse one that is already gone and to give the
        // history the values being removed.
        const std::vector<Payment> found = paymentsOfQuery(query);
        if (found.empty())
            throw DuesError(QStringLiteral("The payment %1 is no longer in the ledger; nothing "
                                           "was changed")
                                .arg(paymentId));
        Statement remove(dm.FDConnection, DeletePayment);
        remove.bindInteger(QStringLiteral("Param1"), paymentId);
        remove.execute();
        History::recordRemoval(dm, Payments, paymentId, rowOf(found.front()));
    });
}

std::vector<qint64> collect(TDM& dm, int year, Method method, const QDate& paidOn,
                            const std::vector<Collected>& members)
{
    // The year and date are checked before the transaction starts. A member refused inside it
    // throws out of the transaction, so the earlier members' payments from the same call are not
    // kept.
    checkYear(year);
    if (!paidOn.isValid())
        throw DuesError(QStringLiteral("The date paid is not a date; nothing was written"));
    checkDay(paidOn);
    std::vector<qint64> written;
    dm.inTransaction([&] {
        // Unlike the batch path, there is no session here: each member's sums are read from the
        // database afresh for every entry.
        const Terms terms = termsOf(dm);
        for (const Collected& collected : members) {
            const Member member = requireMember(dm, collected.memberId);
            const YearState state =
                stateIn(statesOf(member, terms, paidByYear(dm, member.id), nextYear()), year, {});
            if (!state.owes())
                throw DuesError(QStringLiteral("The member %1 owes nothing for %2 (%3); nothing "
                                               "was written")
                                    .arg(shownName(member))
                                    .arg(year)
                                    .arg(stateName(state.state)));
            Payment payment;
            payment.memberId = member.id;
            payment.year = year;
            // The amount is whatever is missing for the year, and the note is left empty.
            payment.amount = writable(QStringLiteral("amount"), state.missing);
            payment.paidOn = paidOn;
            payment.method = method;
            payment.checkNumber = collected.checkNumber.trimmed();
            written.push_back(insertPayment(dm, payment));
        }
    });
    return written;
}

std::vector<Payment> paymentsBetween(TDM& dm, const QDate& from, const QDate& to)
{
    Statement query(
        dm.FDConnection,
        QStringLiteral("Select p.PaymentID, p.MemberID, p.DuesYear, p.AmountCents, p.PaidOn, "
                       "p.Method, p.CheckNumber, p.Note, m.LastName, m.Firstname from "
                       "DuesPayments p left join KivMaster m on m.ID = p.MemberID where p.PaidOn "
                       ">= :Param1 and p.PaidOn < :Param2 order by p.PaidOn, p.PaymentID"));
    query.bindDateTime(QStringLiteral("Param1"), QDateTime(from, QTime(0, 0)));
    // The end bound is midnight after the last day, exclusive, so all of that day counts: 1 to 31
    // March gives PaidOn >= 1 March 00:00 and < 1 April 00:00.
    query.bindDateTime(QStringLiteral("Param2"), QDateTime(to.addDays(1), QTime(0, 0)));
    return paymentsOfQuery(query);
}

} // namespace Dues
