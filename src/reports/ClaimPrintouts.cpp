/*
 * Builds the claim letters and the three claim registers (the claims register of a year, the
 * annual statement and the memorial roll), each handed as a layout with a cursor of text rows to a
 * printoutrun Use that prepares, writes or shows it. A letter is read once into LetterFacts,
 * turned into a table of placeholder values by valuesOf, then laid out row by row in LetterRows:
 * the first page's head and address, a heading, subject or voucher facts, the filled body, and end
 * fields copied onto every row. The claims register and the memorial roll stream rows from a
 * reader through a PulledCursor that calls their restart, next and stop. The annual statement and
 * the letters hold all their rows before the layout is used. withLetter and withRegister refuse a
 * request they cannot print by throwing report::ReportError.
 */
#include "ClaimPrintouts.h"

#include "ClaimLayouts.h"
#include "ClaimReaders.h"
#include "Clock.h"
#include "DateValue.h"
#include "PrintoutRun.h"
#include "ReportError.h"
#include "TextMeasure.h"
#include "TextRowsCursor.h"
#include "ValueText.h"

#include <algorithm>
#include <map>
#include <QLocale>

using namespace Claims;
using layouts::LetterEnd;
using Letters::Kind;

namespace {
// withRegister tells the register printouts apart by these names, and claimRegisterNames lists
// them.
const QString claimsRegisterName = QStringLiteral("ClaimsRegister");
const QString annualStatementName = QStringLiteral("AnnualStatement");
const QString memorialRollName = QStringLiteral("MemorialRoll");
// Every claim letter, whatever its kind, uses this one name for its layout and its shown window.
const QString letterName = QStringLiteral("ClaimLetter");

using printoutrun::countOf;
using printoutrun::guarded;
using printoutrun::nameOf;
using printoutrun::prepared;
using printoutrun::show;
using printoutrun::Use;
using printoutrun::written;

// "March 3, 2026": a day as a letter writes it; nothing for no day.
QString longDate(const QDate& day)
{
    // QLocale::c() keeps the month names in English whatever the user's locale is. An invalid day
    // gives an empty string, so a placeholder for a date not on record prints blank.
    return day.isValid() ? QLocale::c().toString(day, QStringLiteral("MMMM d, yyyy")) : QString();
}

// ---- Letters -------------------------------------------------------------------------------

// The claim's member as on the date of death, a column by its name in any case.
QVariant memberValue(const Claim& claim, const QString& column)
{
    // Each column is checked in turn and the first name that matches in any case is returned. A
    // column not on record gives an invalid QVariant, which memberText turns into an empty string.
    for (auto it = claim.member.cbegin(); it != claim.member.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString memberText(const Claim& claim, const char* column)
{
    return memberValue(claim, QLatin1String(column)).toString().trimmed();
}

// "Town, ST 12345", leaving out what is not on record.
QString townLine(const QString& town, const QString& state, const QString& zip)
{
    // State and zip are joined by a space and trimmed, so a missing one leaves no stray space. For
    // example, town "Salem", no state and zip "97301" give "Salem, 97301", and all three empty
    // give an empty line.
    const QString stateZip =
        QStringList{state.trimmed(), zip.trimmed()}.join(QLatin1Char(' ')).trimmed();
    QStringList parts;
    for (const QString& part : {town.trimmed(), stateZip})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

QStringList nonEmptyLines(const QStringList& lines)
{
    QStringList kept;
    // Kept lines are trimmed as well, so both blank lines and surrounding spaces are dropped.
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    return kept;
}

// Recipient: the name a letter is addressed to and the address lines printed under it.
struct Recipient
{
    QString name;
    QStringList address;
};

Recipient beneficiaryOf(const Claim& claim)
{
    // This is the default recipient, the beneficiary at the member's Kiv address columns. factsOf
    // replaces it with the first payee, or for a voucher with the payment's payee, when one is
    // recorded.
    return {claim.beneficiaryName(),
            nonEmptyLines({memberText(claim, "KivAddress"),
                           townLine(memberText(claim, "KivTown"), memberText(claim, "KivState"),
                                    memberText(claim, "KivZip"))})};
}

// The states a letter goes with; a letter of another state is refused.
std::vector<State> statesFor(Kind kind)
{
    // Every kind that breaks out of the switch goes with a claim in any state except Void.
    switch (kind) {
    case Kind::Award:
        return {State::Approved, State::Compromised, State::Paid};
    case Kind::Voucher:
        return {State::Approved, State::Compromised, State::Paid, State::Closed};
    case Kind::Denial:
        return {State::Denied};
    case Kind::Condolence:
    case Kind::Notice:
    case Kind::AssessmentCall:
    case Kind::AssessmentReminder:
        break;
    }
    std::vector<State> states = allStates();
    std::erase(states, State::Void);
    return states;
}

void requireSuitableState(const Claim& claim, Kind kind)
{
    const std::vector<State> states = statesFor(kind);
    if (std::find(states.begin(), states.end(), claim.state) != states.end())
        return;
    // The allowed states are listed for the message. Three states A, B and C read "A, B or C", and
    // a single state reads as its name alone.
    QStringList shown;
    for (State state : states)
        shown << stateText(state);
    const QString last = shown.takeLast();
    const QString allowed =
        shown.isEmpty() ? last : shown.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    throw report::ReportError(
        QStringLiteral("Claim %1 is %2: a claim that is %2 has no %3; it "
                       "goes with a claim that is %4")
            .arg(claim.number, stateText(claim.state), Letters::kindText(kind).toLower(), allowed));
}

// What a letter is written from, read once.
struct LetterFacts
{
    // LetterFacts holds the claim by reference, so the facts must not outlive the Claim passed to
    // factsOf. withLetter keeps both within one call.
    const Claim& claim;
    Kind kind;
    Paper paper;
    Rules rules;
    Recipient recipient;
    std::optional<ClaimPayment> payment;
    // This starts as claim.payable. A voucher changes it to the payment's amount, or to what is
    // still owed when there is no payment.
    Total amount = 0; // the award, or the payment's
    QString role;     // the payee's
};

std::optional<ClaimPayment> paymentOf(TDM& dm, const Claim& claim, std::optional<qint64> id)
{
    // With no id, the last payment in paymentsOf's order is taken, or none when the claim has no
    // payments. An id that matches no payment throws instead of falling back.
    std::vector<ClaimPayment> payments = paymentsOf(dm, claim.id);
    if (!id)
        return payments.empty() ? std::nullopt : std::optional(payments.back());
    for (ClaimPayment& payment : payments)
        if (payment.id == *id)
            return payment;
    throw report::ReportError(
        QStringLiteral("Claim %1 has no payment %2").arg(claim.number).arg(*id));
}

LetterFacts factsOf(TDM& dm, const Claim& claim, Kind kind, Paper paper,
                    std::optional<qint64> paymentId)
{
    // The facts start from the beneficiary, the award and the Beneficiary role. The first recorded
    // payee, and only the first, then replaces the recipient and the role.
    LetterFacts facts{claim,
                      kind,
                      paper,
                      rulesOf(dm),
                      beneficiaryOf(claim),
                      {},
                      claim.payable,
                      roleText(PayeeRole::Beneficiary)};
    if (const std::vector<Payee> payees = payeesOf(dm, claim.id); !payees.empty()) {
        facts.recipient = {payees.front().name.trimmed(),
                           nonEmptyLines(payees.front().address.split(QLatin1Char('\n')))};
        facts.role = roleText(payees.front().role);
    }
    // Only a voucher reads a payment. Every other letter keeps an empty payment and the award as
    // its amount.
    if (kind != Kind::Voucher)
        return facts;
    facts.payment = paymentOf(dm, claim, paymentId);
    if (facts.payment) {
        facts.recipient = {facts.payment->payeeName.trimmed(),
                           nonEmptyLines(facts.payment->payeeAddress.split(QLatin1Char('\n')))};
        facts.role = roleText(facts.payment->payeeRole);
        facts.amount = facts.payment->amount;
    } else {
        // A voucher with no payment shows what is still owed, never below zero. With payable 5000,
        // paid 2000 gives 3000 and paid 6000 gives 0.
        facts.amount = std::max<Total>(0, Total(claim.payable) - claim.paid);
    }
    return facts;
}

int yearsOfMembership(const Claim& claim, const Rules& rules)
{
    // rules.countsFrom picks which member date the years count from. A value that does not read as
    // a valid day gives 0 years and does not throw.
    const QString column = membershipDateColumn(rules.countsFrom);
    const QDate counted =
        DateValue::dayOfStored(DateValue::storedFormOf(memberValue(claim, column)), column);
    return counted.isValid() ? wholeYears(counted, claim.dateOfDeath) : 0;
}

QString documentsShown(const std::vector<DocumentKind>& documents)
{
    // An empty list prints "none", so a letter never shows a blank where the documents go.
    // Otherwise each document gets its own bulleted line.
    if (documents.empty())
        return QStringLiteral("none");
    QStringList lines;
    for (DocumentKind kind : documents)
        lines << QStringLiteral("\u2022 ") + documentText(kind);
    return lines.join(QLatin1Char('\n'));
}

// Every placeholder of every letter with the claim's value.
QHash<QString, QString> valuesOf(TDM& dm, const LetterFacts& facts)
{
    // A missing payment is read as a default ClaimPayment, so the check and voucher placeholders
    // need no separate branch.
    const Claim& claim = facts.claim;
    const ClaimPayment payment = facts.payment.value_or(ClaimPayment{});
    // Every placeholder is computed for every letter kind, even when its body uses only a few.
    // BeneficiaryAddress is always the beneficiary's address, while PayeeName follows whoever the
    // letter is addressed to. Deadline is the date of death moved on by rules.documentMonths
    // months. Today is read from Clock when the letter is built.
    return {
        {QStringLiteral("ClaimNumber"), claim.number},
        {QStringLiteral("MemberName"), claim.memberName()},
        {QStringLiteral("MemberFirst"), memberText(claim, "Firstname")},
        {QStringLiteral("MemberLast"), memberText(claim, "LastName")},
        {QStringLiteral("Company"), memberText(claim, "Company")},
        {QStringLiteral("DateOfDeath"), longDate(claim.dateOfDeath)},
        {QStringLiteral("Cause"), causeText(claim.cause)},
        {QStringLiteral("YearsOfMembership"),
         QString::number(yearsOfMembership(claim, facts.rules))},
        {QStringLiteral("BeneficiaryName"), claim.beneficiaryName()},
        {QStringLiteral("BeneficiaryAddress"),
         beneficiaryOf(claim).address.join(QStringLiteral(", "))},
        {QStringLiteral("PayeeName"), facts.recipient.name},
        {QStringLiteral("Amount"), amountText(facts.amount)},
        {QStringLiteral("AmountInWords"), amountInWords(facts.amount)},
        {QStringLiteral("DocumentsOutstanding"),
         documentsShown(outstandingDocuments(dm, claim.id))},
        {QStringLiteral("Deadline"),
         longDate(claim.dateOfDeath.addMonths(facts.rules.documentMonths))},
        {QStringLiteral("Reason"), claim.decisionReason.trimmed()},
        {QStringLiteral("DecidedOn"), longDate(claim.decidedOn)},
        {QStringLiteral("MeetingDate"), longDate(claim.meetingDate)},
        {QStringLiteral("MinuteRef"), claim.minuteRef.trimmed()},
        {QStringLiteral("CheckNumber"), payment.checkNumber.trimmed()},
        {QStringLiteral("VoucherNumber"), payment.voucherNumber.trimmed()},
        {QStringLiteral("AssociationName"), facts.rules.associationName.trimmed()},
        {QStringLiteral("AssociationAddress"), facts.rules.associationAddress.trimmed()},
        {QStringLiteral("Today"), longDate(Clock::now().date())},
    };
}

// Every letter row is emitted in this column order by LetterRows::cursor, and the values are
// looked up by these names.
const QStringList letterFields{"head",      "headAddress", "returnLine", "address",   "info",
                               "heading",   "subject",     "label",      "value",     "line",
                               "continued", "receipt",     "payee",      "approver1", "approver2"};

// A letter's rows, one a line, as the layout's fields name them.
class LetterRows
{
public:
    // The paper sets the widths that text is wrapped to and the heights that downTo pads to.
    explicit LetterRows(Paper paper) : m_paper(paper) {}

    // This must be called first. cursor() treats row 0 as the only row without the continued text.
    void firstPage(const QHash<QString, QString>& parts) { m_rows.push_back(parts); }
    // Empty rows down to the row at that height of the sheet.
    void downTo(double top)
    {
        // Blank rows are added until the count reaches letterRowsBefore for that height. Rows
        // already past it are kept, because nothing is ever removed.
        while (qsizetype(m_rows.size()) < layouts::letterRowsBefore(m_paper, top))
            blank();
    }
    void blank() { m_rows.push_back({}); }
    void add(const QString& field, const QString& text) { m_rows.push_back({{field, text}}); }
    // The text wrapped as the letter's lines, a row each; an empty line stays an empty row.
    void text(const QString& text)
    {
        for (const QString& line : wrapped(text, layouts::letterTextWidth(m_paper)))
            add(QStringLiteral("line"), line);
    }
    // A label with its value, the value wrapped under itself.
    void fact(const QString& label, const QString& value)
    {
        // A value that wraps to three lines gives three rows. Only the first of them carries the
        // label, so the label is not repeated.
        const QStringList lines = wrapped(value, layouts::letterValueWidth(m_paper));
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_rows.push_back({{QStringLiteral("label"), i == 0 ? label : QString()},
                              {QStringLiteral("value"), lines.at(i)}});
    }
    // On every row: the pages after the first are headed by it, the letter's end reads them.
    void onEveryRow(const QHash<QString, QString>& values) { m_everyRow = values; }
    // This text goes into the "continued" field of every row after the first.
    void continued(const QString& text) { m_continued = text; }

    textrows::HeldCursor cursor() const
    {
        // Each stored row is widened to all letterFields, and a field a row never set becomes an
        // empty string. The every-row values overwrite keys of the same name. For example, with an
        // award's payee and receipt, all rows carry both, and every row but row 0 also carries the
        // continued text.
        QList<QStringList> rows;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            QHash<QString, QString> row = m_rows[i];
            row.insert(m_everyRow);
            if (i > 0)
                row.insert(QStringLiteral("continued"), m_continued);
            QStringList values;
            for (const QString& field : letterFields)
                values << row.value(field);
            rows << values;
        }
        return {letterFields, rows};
    }

private:
    QStringList wrapped(const QString& text, double width)
    {
        // The height is effectively unlimited, so wrap never cuts text short. Only the lines are
        // kept.
        constexpr double unlimited = 1e6;
        return m_measure.wrap(text, layouts::letterFont(), width, unlimited).lines;
    }

    Paper m_paper;
    report::TextMeasurer m_measure;
    // Each row is a hash keyed by field name and holds only the fields it set.
    std::vector<QHash<QString, QString>> m_rows;
    QHash<QString, QString> m_everyRow;
    QString m_continued;
};

QString subjectOf(const LetterFacts& facts, const QHash<QString, QString>& values)
{
    const QString number = facts.claim.number;
    // Only condolence, award and denial letters get a subject. Every other kind gives an empty
    // string, which still takes a row when withLetter adds it.
    switch (facts.kind) {
    case Kind::Condolence:
        return QStringLiteral("Death benefit claim %1: %2").arg(number, values["MemberName"]);
    case Kind::Award:
        return QStringLiteral("Award of the death benefit, claim %1").arg(number);
    case Kind::Denial:
        return QStringLiteral("Death benefit claim %1: the board's decision").arg(number);
    case Kind::Voucher:
    case Kind::Notice:
    case Kind::AssessmentCall:
    case Kind::AssessmentReminder:
        break;
    }
    return {};
}

void firstPage(LetterRows& rows, const LetterFacts& facts, const QHash<QString, QString>& values)
{
    const QString name = values["AssociationName"];
    const QStringList address = nonEmptyLines(values["AssociationAddress"].split('\n'));
    // The association's head and address appear on every letter. A notice stops after them and
    // pads to the address position.
    QHash<QString, QString> parts{{QStringLiteral("head"), name},
                                  {QStringLiteral("headAddress"), address.join(QLatin1Char('\n'))}};
    const layouts::LetterSheet sheet = layouts::letterSheet(facts.paper);
    // The notice goes to the members, not by post: its heading stands where an address would.
    if (facts.kind == Kind::Notice) {
        rows.firstPage(parts);
        rows.downTo(sheet.address.top());
        return;
    }
    // Letters other than a notice add the date and claim, the recipient's name over the address
    // lines, and on A4 a one-line return address. They then pad down to where the body begins.
    parts.insert(QStringLiteral("info"),
                 QStringLiteral("Date: %1\nClaim: %2").arg(values["Today"], facts.claim.number));
    parts.insert(QStringLiteral("address"),
                 (QStringList{facts.recipient.name} + facts.recipient.address).join('\n'));
    // Only A4 sheets get a return line: the association's name and address lines joined by commas.
    if (facts.paper == Paper::A4)
        parts.insert(QStringLiteral("returnLine"),
                     nonEmptyLines(QStringList{name} + address).join(QStringLiteral(", ")));
    rows.firstPage(parts);
    rows.downTo(sheet.bodyTop);
}

void voucherFacts(LetterRows& rows, const LetterFacts& facts, const QHash<QString, QString>& values)
{
    const std::optional<ClaimPayment>& payment = facts.payment;
    rows.add(QStringLiteral("heading"), QStringLiteral("Payment Voucher"));
    rows.blank();
    rows.blank();
    rows.fact(QStringLiteral("Voucher number:"), values["VoucherNumber"]);
    rows.fact(QStringLiteral("Claim number:"), facts.claim.number);
    rows.fact(QStringLiteral("Member:"), values["MemberName"]);
    rows.fact(QStringLiteral("Payee:"),
              QStringLiteral("%1 (%2)").arg(facts.recipient.name, facts.role));
    rows.fact(QStringLiteral("Amount:"), values["Amount"]);
    rows.fact(QStringLiteral("Amount in words:"), values["AmountInWords"]);
    // Without a payment, "Paid on" and "Method" print blank. The amount then shows what is still
    // owed, as set in factsOf.
    rows.fact(QStringLiteral("Paid on:"), payment ? longDate(payment->paidOn) : QString());
    rows.fact(QStringLiteral("Method:"), payment ? Dues::methodName(payment->method) : QString());
    rows.fact(QStringLiteral("Check number:"), values["CheckNumber"]);
    rows.blank();
}

QHash<QString, QString> endOf(const LetterFacts& facts, const QHash<QString, QString>& values)
{
    // The award's receipt names the recipient and states the amount both in figures and in words.
    // A voucher carries its approvers only when it has a payment. Every other case returns
    // nothing, so those fields print empty.
    if (facts.kind == Kind::Award)
        return {{QStringLiteral("payee"), facts.recipient.name},
                {QStringLiteral("receipt"),
                 QStringLiteral("I, %1, acknowledge receipt of $%2 (%3 dollars), the death "
                                "benefit payable under claim %4 on the death of %5, from %6.")
                     .arg(facts.recipient.name, values["Amount"], values["AmountInWords"],
                          facts.claim.number, values["MemberName"], values["AssociationName"])}};
    if (facts.kind == Kind::Voucher && facts.payment)
        return {{QStringLiteral("approver1"), facts.payment->approver1.trimmed()},
                {QStringLiteral("approver2"), facts.payment->approver2.trimmed()}};
    return {};
}

LetterEnd letterEndOf(Kind kind)
{
    // These closings match endOf: the award's receipt and the voucher's approvals. All other kinds
    // have no closing.
    switch (kind) {
    case Kind::Award:
        return LetterEnd::Receipt;
    case Kind::Voucher:
        return LetterEnd::Approvals;
    case Kind::Condolence:
    case Kind::Denial:
    case Kind::Notice:
    case Kind::AssessmentCall:
    case Kind::AssessmentReminder:
        break;
    }
    return LetterEnd::None;
}

void withLetter(TDM& dm, const Claim& claim, Kind kind, Paper paper,
                std::optional<qint64> paymentId, const Use& use)
{
    // The kind is checked before the state, so a letter that is not a claim letter is refused
    // whatever state the claim is in.
    if (!Letters::isClaimLetter(kind))
        throw report::ReportError(
            QStringLiteral("The %1 is written to the members an assessment calls, not from "
                           "claim %2; print it from the claim's assessment")
                .arg(Letters::kindText(kind).toLower(), claim.number));
    requireSuitableState(claim, kind);
    const LetterFacts facts = factsOf(dm, claim, kind, paper, paymentId);
    const QHash<QString, QString> values = valuesOf(dm, facts);
    LetterRows rows(paper);
    firstPage(rows, facts, values);
    // The body comes after a kind-specific opening: the voucher's facts, the notice's heading, or
    // a subject line for other kinds.
    if (kind == Kind::Voucher)
        voucherFacts(rows, facts, values);
    else if (kind == Kind::Notice) {
        rows.add(QStringLiteral("heading"), QStringLiteral("Death Notice"));
        rows.blank();
        rows.blank();
    } else {
        rows.add(QStringLiteral("subject"), subjectOf(facts, values));
        rows.blank();
    }
    // The kind's body text from bodyOf has its placeholders filled from values, then is wrapped
    // into rows.
    rows.text(Letters::fill(Letters::bodyOf(dm, kind), values));
    // The end values and continued text are set last. cursor() applies them to all rows at once,
    // whenever they are set.
    rows.onEveryRow(endOf(facts, values));
    rows.continued(
        QStringLiteral("%1, claim %2, page ").arg(Letters::kindText(kind), claim.number));
    textrows::HeldCursor cursor = rows.cursor();
    // The cursor lives on this stack frame and is passed by pointer, so use must finish with it
    // before withLetter returns.
    use(layouts::ClaimLetter(letterName,
                             QStringLiteral("%1 %2").arg(Letters::kindText(kind), claim.number),
                             paper, letterEndOf(kind)),
        &cursor);
}

// ---- Registers -----------------------------------------------------------------------------

const QStringList registerFields{"number", "member",     "company",      "died",
                                 "cause",  "state",      "payable",      "paid",
                                 "checks", "totalLabel", "totalPayable", "totalPaid"};

// What the board decided to pay on the claim: nothing yet before a decision, nothing on a denied or
// void claim; a claim closed after its payment keeps its amount.
std::optional<Cents> decidedPayable(const RegisterLine& claim)
{
    // A closed claim keeps its amount only if something was paid on it. A closed claim with
    // nothing paid shows no payable and adds nothing to the payable total.
    switch (claim.state) {
    case State::Approved:
    case State::Compromised:
    case State::Paid:
        return claim.payable;
    case State::Closed:
        if (claim.paid > 0)
            return claim.payable;
        break;
    case State::Reported:
    case State::DocumentsOutstanding:
    case State::UnderReview:
    case State::Denied:
    case State::Void:
        break;
    }
    return std::nullopt;
}

// The claims of the year a row each, the totals so far on every row.
class RegisterRows
{
public:
    RegisterRows(TDM& dm, int year) : m_dm(dm), m_year(year) {}

    // A fresh reader is opened and the totals are zeroed, so each restart counts from the start.
    // The returned row has empty claim columns and zero totals.
    QStringList restart()
    {
        m_reader.emplace(m_dm, m_year);
        m_count = 0;
        m_payable = 0;
        m_paid = 0;
        return lineOf({});
    }
    void stop() { m_reader.reset(); }
    // This must only be called between restart and stop, since it dereferences the reader those
    // two set and clear.
    std::optional<QStringList> next()
    {
        std::optional<RegisterLine> claim = m_reader->next();
        if (!claim)
            return std::nullopt;
        const std::optional<Cents> payable = decidedPayable(*claim);
        // Every claim is counted and its paid amount added. Only a decided amount adds to the
        // payable total, and an undecided claim shows an empty payable column rather than zero.
        ++m_count;
        m_payable += payable.value_or(0);
        m_paid += claim->paid;
        return lineOf({claim->number, nameOf(claim->lastName, claim->firstName), claim->company,
                       report::textOf(claim->dateOfDeath), causeText(claim->cause),
                       stateText(claim->state), payable ? amountText(*payable) : QString(),
                       amountText(claim->paid), claim->checkNumbers.join(QStringLiteral(", "))});
    }

private:
    // The claim columns are padded to nine, then the count label and the totals so far are
    // appended. For example, after a claim payable 1000 with 0 paid and an undecided claim with
    // 500 paid, the totals read 1000 and 500.
    QStringList lineOf(QStringList claim) const
    {
        while (claim.size() < 9)
            claim << QString();
        return claim << QStringLiteral("Total of %1:").arg(countOf(m_count, "claim", "claims"))
                     << amountText(m_payable) << amountText(m_paid);
    }

    TDM& m_dm;
    int m_year;
    std::optional<RegisterReader> m_reader;
    qsizetype m_count = 0;
    Total m_payable = 0;
    Total m_paid = 0;
};

void withClaimsRegister(TDM& dm, int year, const Use& use)
{
    RegisterRows rows(dm, year);
    // The cursor reaches the rows only through these lambdas. Both the rows and the cursor live on
    // this frame and last until use returns.
    textrows::PulledCursor cursor(registerFields,
                                  {[&rows] { return rows.restart(); },
                                   [&rows] { return rows.next(); }, [&rows] { rows.stop(); }},
                                  guarded);
    use(layouts::ClaimsRegister(year), &cursor);
}

const QStringList memorialFields{"died", "member", "company", "years", "count"};

class MemorialRows
{
public:
    MemorialRows(TDM& dm, const QDate& from, const QDate& to) : m_dm(dm), m_from(from), m_to(to) {}

    // As in RegisterRows, each restart opens a fresh reader and resets the count. The first row
    // has only the count column filled.
    QStringList restart()
    {
        m_reader.emplace(m_dm, m_from, m_to);
        m_count = 0;
        QStringList before(memorialFields.size() - 1, QString());
        return before << countShown();
    }
    void stop() { m_reader.reset(); }
    std::optional<QStringList> next()
    {
        const std::optional<MemorialLine> death = m_reader->next();
        if (!death)
            return std::nullopt;
        // The row carries the running count with the period. Years print blank when no date to
        // count from is on record.
        ++m_count;
        return QStringList{report::textOf(death->dateOfDeath),
                           nameOf(death->lastName, death->firstName), death->company,
                           death->countedFrom.isValid() ? QString::number(death->yearsOfMembership)
                                                        : QString(),
                           countShown()};
    }

private:
    QString countShown() const
    {
        return QStringLiteral("%1 from %2 to %3")
            .arg(countOf(m_count, "death", "deaths"), report::textOf(m_from), report::textOf(m_to));
    }

    TDM& m_dm;
    QDate m_from;
    QDate m_to;
    std::optional<MemorialReader> m_reader;
    qsizetype m_count = 0;
};

void withMemorialRoll(TDM& dm, const QDate& from, const QDate& to, const Use& use)
{
    MemorialRows rows(dm, from, to);
    // The same pull arrangement as the claims register is used, with rows read from the dates
    // given.
    textrows::PulledCursor cursor(memorialFields,
                                  {[&rows] { return rows.restart(); },
                                   [&rows] { return rows.next(); }, [&rows] { rows.stop(); }},
                                  guarded);
    use(layouts::MemorialRoll(from, to), &cursor);
}

const QStringList statementFields{"section", "label", "value", "detail"};

// The statement's rows, a figure or a claim each.
class StatementRows
{
public:
    // A blank row separates sections but never comes before the first one.
    void section(const QString& title)
    {
        if (!m_rows.isEmpty())
            m_rows << QStringList(statementFields.size(), QString());
        m_rows << QStringList{title, QString(), QString(), QString()};
    }
    void figure(const QString& label, const QString& value)
    {
        m_rows << QStringList{QString(), label, value, QString()};
    }
    // The claim's line, wrapped over as many rows as it takes.
    void detail(const QString& text)
    {
        // A long claim line wraps onto further rows in the detail column, with the other columns
        // left empty.
        constexpr double unlimited = 1e6;
        for (const QString& line : m_measure
                                       .wrap(text, layouts::statementDetailFont(),
                                             layouts::statementDetailWidth, unlimited)
                                       .lines)
            m_rows << QStringList{QString(), QString(), QString(), line};
    }

    textrows::HeldCursor cursor() const { return {statementFields, m_rows}; }

private:
    report::TextMeasurer m_measure;
    QList<QStringList> m_rows;
};

QString claimShown(const StatedClaim& claim)
{
    return QStringLiteral("%1  %2").arg(claim.number, nameOf(claim.lastName, claim.firstName));
}

void decisions(StatementRows& rows, const char* what, const std::vector<StatedClaim>& claims,
               bool withAmount)
{
    // The count of claims comes first. Each claim's line follows it, with its payable amount only
    // when withAmount is set, and "no reason recorded" when the reason is blank.
    rows.figure(QStringLiteral("%1 in the year").arg(QLatin1String(what)),
                QString::number(claims.size()));
    for (const StatedClaim& claim : claims) {
        QString shown = claimShown(claim);
        if (withAmount)
            shown += QStringLiteral(", payable %1").arg(amountText(claim.payable));
        rows.detail(shown + QStringLiteral(": ") +
                    (claim.reason.trimmed().isEmpty() ? QStringLiteral("no reason recorded")
                                                      : claim.reason.trimmed()));
    }
}

void withAnnualStatement(TDM& dm, int year, const Use& use)
{
    // The year's figures are read once, and every row is held before the layout is used.
    const YearFigures figures = yearFigures(dm, year);
    const QString first = report::textOf(QDate(year, 1, 1));
    const QString last = report::textOf(QDate(year, 12, 31));
    StatementRows rows;
    rows.section(QStringLiteral("Members"));
    rows.figure(QStringLiteral("Members on %1").arg(first),
                QString::number(figures.membersAtStart));
    rows.figure(QStringLiteral("Joined"), QString::number(figures.joined));
    rows.figure(QStringLiteral("Removed as deceased"), QString::number(figures.removedDeceased));
    rows.figure(QStringLiteral("Removed otherwise"), QString::number(figures.removedOtherwise));
    rows.figure(QStringLiteral("Members on %1").arg(last), QString::number(figures.membersAtEnd));
    rows.section(QStringLiteral("Claims"));
    rows.figure(QStringLiteral("Claims reported"), QString::number(figures.claimsReported));
    rows.figure(QStringLiteral("Of them void"), QString::number(figures.claimsVoided));
    rows.figure(
        QStringLiteral("Claims paid (%1)").arg(countOf(figures.payments, "payment", "payments")),
        QString::number(figures.claimsPaid));
    rows.figure(QStringLiteral("Paid in the year"), amountText(figures.paidTotal));
    decisions(rows, "Denied", figures.denied, false);
    decisions(rows, "Compromised", figures.compromised, true);
    // Each outstanding claim then gets its own line with its state, payable amount and paid
    // amount.
    rows.figure(QStringLiteral("Outstanding on %1").arg(last),
                QString::number(figures.outstanding.size()));
    for (const StatedClaim& claim : figures.outstanding)
        rows.detail(QStringLiteral("%1: %2, payable %3, paid %4")
                        .arg(claimShown(claim), stateText(claim.state), amountText(claim.payable),
                             amountText(claim.paid)));
    textrows::HeldCursor cursor = rows.cursor();
    use(layouts::AnnualStatement(year), &cursor);
}

void withRegister(TDM& dm, const ClaimRegisterPrintout& printout, const Use& use)
{
    // Only the two yearly printouts check the year, which must lie from 1900 to 9999. An unknown
    // name skips this check and is refused at the end.
    const bool forYear =
        printout.name == claimsRegisterName || printout.name == annualStatementName;
    if (forYear && (printout.year < 1900 || printout.year > 9999))
        throw report::ReportError(
            QStringLiteral("%1 needs a year, not %2").arg(printout.name).arg(printout.year));
    if (printout.name == claimsRegisterName)
        withClaimsRegister(dm, printout.year, use);
    else if (printout.name == annualStatementName)
        withAnnualStatement(dm, printout.year, use);
    else if (printout.name == memorialRollName) {
        // The memorial roll needs two valid days. A range of a single day, where to equals from,
        // is allowed.
        if (!printout.from.isValid() || !printout.to.isValid() || printout.to < printout.from)
            throw report::ReportError(
                QStringLiteral("%1 needs a first day and a last day not before it")
                    .arg(memorialRollName));
        withMemorialRoll(dm, printout.from, printout.to, use);
    } else
        throw report::ReportError(
            QStringLiteral("There is no printout named %1").arg(printout.name));
}

} // namespace

QString paperName(Paper paper)
{
    // These lower-case names are what parsePaper matches, in any case.
    return paper == Paper::A4 ? QStringLiteral("a4") : QStringLiteral("letter");
}

Paper parsePaper(const QString& text)
{
    // The text is trimmed before it is compared, so " A4 " is read as A4. The error message quotes
    // the text as it was given.
    for (Paper paper : {Paper::Letter, Paper::A4})
        if (text.trimmed().compare(paperName(paper), Qt::CaseInsensitive) == 0)
            return paper;
    throw report::ReportError(
        QStringLiteral("The paper \"%1\" is not known; the papers are letter and a4").arg(text));
}

QString letterDate(const QDate& day)
{
    return longDate(day);
}

QString addressTownLine(const QString& town, const QString& state, const QString& zip)
{
    return townLine(town, state, zip);
}

Paper defaultPaper()
{
    // The default locale's territory decides the paper: Letter for the United States and Canada,
    // and A4 everywhere else.
    const QLocale::Territory territory = QLocale().territory();
    return territory == QLocale::UnitedStates || territory == QLocale::Canada ? Paper::Letter
                                                                              : Paper::A4;
}

report::PreparedReport prepareClaimLetter(TDM& dm, const Claim& claim, Kind kind, Paper paper,
                                          std::optional<qint64> paymentId)
{
    // The three letter entry points differ only in the printoutrun function they hand withLetter
    // to: prepared, written or show.
    return prepared([&](const Use& use) { withLetter(dm, claim, kind, paper, paymentId, use); });
}

int writeClaimLetterPdf(TDM& dm, const Claim& claim, Kind kind, Paper paper, const QString& path,
                        std::optional<qint64> paymentId)
{
    return written(path,
                   [&](const Use& use) { withLetter(dm, claim, kind, paper, paymentId, use); });
}

void showClaimLetter(TDM& dm, const Claim& claim, Kind kind, Paper paper,
                     std::optional<qint64> paymentId)
{
    show(letterName, [&](const Use& use) { withLetter(dm, claim, kind, paper, paymentId, use); });
}

QStringList claimRegisterNames()
{
    return {claimsRegisterName, annualStatementName, memorialRollName};
}

report::PreparedReport prepareClaimRegister(TDM& dm, const ClaimRegisterPrintout& printout)
{
    return prepared([&](const Use& use) { withRegister(dm, printout, use); });
}

int writeClaimRegisterPdf(TDM& dm, const ClaimRegisterPrintout& printout, const QString& path)
{
    return written(path, [&](const Use& use) { withRegister(dm, printout, use); });
}

void showClaimRegister(TDM& dm, const ClaimRegisterPrintout& printout)
{
    // Unlike the letters, a register is shown under its own printout name.
    show(printout.name, [&](const Use& use) { withRegister(dm, printout, use); });
}
