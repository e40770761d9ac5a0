/*
 * Defines the "claim" command group of the admin tool: twelve subcommands that record a member's
 * death, track a claim's documents, review and decide it, record payments, write its letters and
 * read or change the claim rules. Each command is an AdminCommand holding its name, arguments,
 * help texts, options and a run function, and claimCommands gathers them. Every run function first
 * reads and checks its options, then constructs a Ledger and passes ledger.dm() to the Claims
 * functions that read or change the claim, then prints the result. Option errors are thrown as
 * UsageError, and the letter command turns a report::ReportError into a CommandError.
 */
#include "CommandGroups.h"

#include "ClaimPrintouts.h"
#include "Claims.h"
#include "CommonOutput.h"
#include "DuesImport.h"
#include "ReportError.h"
#include "Schema.h"

#include <QDir>
#include <QTextStream>

namespace {
// Option names shared by the help definitions below and the run functions that read them, so a
// command's declared option and the one it looks up have the same spelling.
const QString Died = QStringLiteral("died");
const QString Cause = QStringLiteral("cause");
const QString Place = QStringLiteral("place");
const QString ConfirmedBy = QStringLiteral("confirmed-by");
const QString ReportedOn = QStringLiteral("reported-on");
const QString ReportedBy = QStringLiteral("reported-by");
const QString Year = QStringLiteral("year");
const QString StateOption = QStringLiteral("state");
const QString Raw = QStringLiteral("raw");
const QString Received = QStringLiteral("received");
const QString Note = QStringLiteral("note");
const QString Amount = QStringLiteral("amount");
const QString Reason = QStringLiteral("reason");
const QString Meeting = QStringLiteral("meeting");
const QString Minute = QStringLiteral("minute");
const QString PayeeOption = QStringLiteral("payee");
const QString Role = QStringLiteral("role");
const QString MethodOption = QStringLiteral("method");
const QString Check = QStringLiteral("check");
const QString Voucher = QStringLiteral("voucher");
const QString Approvers = QStringLiteral("approvers");
const QString PaidOn = QStringLiteral("paid-on");
const QString PaperOption = QStringLiteral("paper");
const QString Set = QStringLiteral("set");

// Claim amounts are printed through Claims::amountText so every section shows money the same way.
QString money(Claims::Total amount)
{
    return Claims::amountText(amount);
}

// Gives an invalid QDate when the option is absent, which printDay later shows as an empty field;
// a value that is given but unparsable fails inside Dues::parseDate.
QDate optionalDay(const CommandLine& line, const QString& option)
{
    return line.isSet(option) ? Dues::parseDate(line.value(option)) : QDate();
}

// Joins the display texts of the kinds with ", ", for example two kinds print as "A, B"; an empty
// list gives an empty string.
QString commaList(const std::vector<Claims::DocumentKind>& kinds)
{
    QStringList texts;
    for (const Claims::DocumentKind kind : kinds)
        texts << Claims::documentText(kind);
    return texts.join(QStringLiteral(", "));
}

// Asks Claims which documents of the claim are still outstanding, so callers print this after a
// change that may have ticked one off.
void printOutstanding(QTextStream& out, TDM& dm, qint64 claimId)
{
    const std::vector<Claims::DocumentKind> outstanding = Claims::outstandingDocuments(dm, claimId);
    if (outstanding.empty())
        out << "No documents outstanding.\n";
    else
        out << "Documents outstanding: " << commaList(outstanding) << ".\n";
}

// Reports the state the claim has after a move, using the claim value the Claims call returned
// rather than the one read before it.
void printNowIn(QTextStream& out, const Claims::Claim& claim)
{
    out << "Claim " << claim.number << " is now " << Claims::stateText(claim.state) << ".\n";
}

// "Date Joined Kivaro (Joined) 1998-04-01": which date the years of membership count from.
QString countedFromText(Claims::MembershipDate date, const QDate& day)
{
    // An invalid day prints as "not known" instead of an empty date.
    return countedFromName(date) + QLatin1Char(' ') +
           (day.isValid() ? dayText(day) : QStringLiteral("not known"));
}

// The date and cause are required options and fail with a usage message naming "claim open" when
// missing; the rest are optional.
Claims::Death deathOf(const CommandLine& line)
{
    const QString command = QStringLiteral("claim open");
    Claims::Death death;
    death.died = Dues::parseDate(requiredValue(line, command, Died, QStringLiteral("DATE")));
    death.cause = Claims::parseCause(requiredValue(line, command, Cause, QStringLiteral("CAUSE")));
    death.place = line.value(Place);
    // When --confirmed-by is absent, confirmedBy keeps whatever default Claims::Death gives it.
    if (line.isSet(ConfirmedBy))
        death.confirmedBy = Claims::parseConfirmation(line.value(ConfirmedBy));
    death.reportedOn = optionalDay(line, ReportedOn);
    death.reportedBy = line.value(ReportedBy);
    return death;
}

// All options are parsed before the Ledger is constructed, so a bad date or cause stops the
// command before any ledger is made.
int runOpen(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const int memberId = memberIdOf(line.argument(0));
    const Claims::Death death = deathOf(line);
    Ledger ledger;
    // recordDeath returns the stored claim, whose number and member name are printed from it
    // rather than from the options.
    const Claims::Claim claim = Claims::recordDeath(ledger.dm(), memberId, death);
    out << "Opened claim " << claim.number << " for " << claim.memberName() << " (member "
        << memberId << "), who died on " << dayText(claim.dateOfDeath) << ".\n"
        << "The member is now in the archive, removed as deceased.\n";
    printOutstanding(out, ledger.dm(), claim.id);
    return 0;
}

// Year 0 is passed to claimLines when --year is absent, and state stays empty when --state is
// absent.
int runList(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const int year = line.isSet(Year) ? Dues::parseYear(line.value(Year)) : 0;
    std::optional<Claims::State> state;
    if (line.isSet(StateOption))
        state = Claims::parseState(line.value(StateOption));
    // Neutralised is the default; only --raw asks csvLine to write values unchanged.
    const CsvValues how = line.isSet(Raw) ? CsvValues::Raw : CsvValues::Neutralised;
    Ledger ledger;
    const std::vector<Claims::ClaimLine> claims = Claims::claimLines(ledger.dm(), year, state);
    // The header names are in the same order as the eight values each row writes below.
    out << csvHeaderLine({QStringLiteral("number"), QStringLiteral("last name"),
                          QStringLiteral("first name"), QStringLiteral("company"),
                          QStringLiteral("date of death"), QStringLiteral("state"),
                          QStringLiteral("payable"), QStringLiteral("paid")});
    // The second member of each pair is true only for the last name, first name and company, the
    // free text columns; the number, date, state and amounts are false.
    for (const Claims::ClaimLine& claim : claims)
        out << csvLine({{claim.number, false},
                        {claim.lastName, true},
                        {claim.firstName, true},
                        {claim.company, true},
                        {dayText(claim.dateOfDeath), false},
                        {Claims::stateName(claim.state), false},
                        {Dues::formatAmount(claim.payable), false},
                        {Dues::formatAmount(claim.paid), false}},
                       how);
    return 0;
}

// "Label:" and the value, one a line, the values lined up.
void printField(QTextStream& out, const QString& label, const QString& value)
{
    // The label with its colon is padded to 24 characters; a longer label is not cut, so its value
    // follows it with no space.
    out << (label + QLatin1Char(':')).leftJustified(24) << value << '\n';
}

void printDay(QTextStream& out, const QString& label, const QDate& day)
{
    // An invalid date prints as an empty field rather than a placeholder.
    printField(out, label, day.isValid() ? dayText(day) : QString());
}

// A column of the member's row as the snapshot keeps it, shown by its kind.
QString snapshotText(const QVariant& value, Schema::Kind kind)
{
    // Both a null and an invalid value print as empty, whatever the column's kind.
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case Schema::Kind::DateTime: {
        const QDateTime when = value.toDateTime();
        // A value that cannot be read as a date-time is shown as its own text instead of being
        // dropped.
        if (!when.isValid())
            return value.toString();
        // A time of exactly midnight is treated as a plain date; any other time keeps hours and
        // minutes, as in "2019-03-04 14:30".
        return when.time() == QTime(0, 0) ? dayText(when.date())
                                          : when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    case Schema::Kind::Boolean:
        // True when either reading holds, so both a stored 1 or -1 and a stored true print "yes".
        return value.toInt() != 0 || value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case Schema::Kind::Currency:
        // Always two decimals, so 12.5 prints as "12.50".
        return QString::number(value.toDouble(), 'f', 2);
    default:
        return value.toString();
    }
}

// Prints every field of the claim in a fixed order; empty values still get their labelled line so
// the layout does not shift.
void printClaimFields(QTextStream& out, const Claims::Claim& claim)
{
    printField(out, QStringLiteral("Claim"), claim.number);
    printField(out, QStringLiteral("State"), Claims::stateText(claim.state));
    printField(out, QStringLiteral("State reason"), claim.stateReason);
    printField(out, QStringLiteral("Member"),
               QStringLiteral("%1 (member %2)").arg(claim.memberName()).arg(claim.memberId));
    printDay(out, QStringLiteral("Date of death"), claim.dateOfDeath);
    printField(out, QStringLiteral("Place of death"), claim.placeOfDeath);
    printField(out, QStringLiteral("Cause"), Claims::causeText(claim.cause));
    printField(out, QStringLiteral("Confirmed by"), Claims::confirmationText(claim.confirmedBy));
    printDay(out, QStringLiteral("Reported on"), claim.reportedOn);
    printField(out, QStringLiteral("Reported by"), claim.reportedBy);
    printField(out, QStringLiteral("Computed"), money(claim.computed));
    // An empty override prints an empty field instead of a zero amount.
    printField(out, QStringLiteral("Override"),
               claim.override ? money(*claim.override) : QString());
    printField(out, QStringLiteral("Override reason"), claim.overrideReason);
    printField(out, QStringLiteral("Deductions"), money(claim.deductions));
    printField(out, QStringLiteral("Deductions reason"), claim.deductionsReason);
    printField(out, QStringLiteral("Payable"), money(claim.payable));
    printField(out, QStringLiteral("Paid"), money(claim.paid));
    printDay(out, QStringLiteral("Decided on"), claim.decidedOn);
    printField(out, QStringLiteral("Decision reason"), claim.decisionReason);
    printDay(out, QStringLiteral("Meeting date"), claim.meetingDate);
    printField(out, QStringLiteral("Minute"), claim.minuteRef);
    printField(out, QStringLiteral("Note"), claim.note);
}

void printSnapshot(QTextStream& out, const Claims::Claim& claim)
{
    out << "\nThe member as on the date of death:\n";
    // Walks the columns of the KivMaster table as Schema describes them, so the snapshot shows
    // every column in schema order and each value is formatted by its column's kind.
    for (const Schema::Column& column : Schema::table(QStringLiteral("KivMaster")).columns)
        printField(out, QStringLiteral("  ") + column.name,
                   snapshotText(claim.member.value(column.name), column.kind));
}

void printBeneficiary(QTextStream& out, const Claims::Claim& claim)
{
    out << "\nThe beneficiary as on file:\n";
    printField(out, QStringLiteral("  Name"), claim.beneficiaryName());
    QStringList address;
    // The address is built from four columns of the member's snapshot; empty parts are removed
    // before joining so no doubled commas appear, for example an empty town gives "1 Main St, TX,
    // 75001".
    for (const char* column : {"KivAddress", "KivTown", "KivState", "KivZip"})
        address << claim.member.value(QLatin1String(column)).toString();
    address.removeAll(QString());
    printField(out, QStringLiteral("  Address"), address.join(QStringLiteral(", ")));
    printField(out, QStringLiteral("  Relation"),
               claim.member.value(QStringLiteral("Relation")).toString());
}

void printPayees(QTextStream& out, TDM& dm, const Claims::Claim& claim)
{
    out << "\nPayees:\n";
    // A multi-line address is copied and its line breaks replaced by ", " so each payee stays on
    // one line; an empty address adds nothing after the role.
    for (const Claims::Payee& payee : Claims::payeesOf(dm, claim.id))
        out << "  " << payee.name << " (" << Claims::roleText(payee.role) << ")"
            << (payee.address.isEmpty()
                    ? QString()
                    : QStringLiteral(", ") +
                          QString(payee.address).replace(QLatin1Char('\n'), QStringLiteral(", ")))
            << '\n';
}

void printDocuments(QTextStream& out, TDM& dm, const Claims::Claim& claim)
{
    out << "\nDocuments:\n";
    // Each document shows either its received day or "outstanding", and its note after a semicolon
    // only when there is one.
    for (const Claims::ClaimDocument& document : Claims::documentsOf(dm, claim.id)) {
        out << "  " << Claims::documentText(document.kind)
            << (document.required ? " (required)" : "") << ": "
            << (document.receivedOn.isValid()
                    ? QStringLiteral("received ") + dayText(document.receivedOn)
                    : QStringLiteral("outstanding"));
        if (!document.note.isEmpty())
            out << "; " << document.note;
        out << '\n';
    }
}

void printPayments(QTextStream& out, TDM& dm, const Claims::Claim& claim)
{
    out << "\nPayments:\n";
    for (const Claims::ClaimPayment& payment : Claims::paymentsOf(dm, claim.id)) {
        // One line per payment: day, amount, payee with role and method, then the check, voucher
        // and approvers only when given.
        out << "  " << dayText(payment.paidOn) << "  " << money(payment.amount) << " to "
            << payment.payeeName << " (" << Claims::roleText(payment.payeeRole) << ") by "
            << Dues::methodName(payment.method);
        if (!payment.checkNumber.isEmpty())
            out << ", check " << payment.checkNumber;
        if (!payment.voucherNumber.isEmpty())
            out << ", voucher " << payment.voucherNumber;
        // Empty approver names are dropped, so two names print as "A and B", one as just that name
        // and none leaves the clause out.
        QStringList approvers{payment.approver1, payment.approver2};
        approvers.removeAll(QString());
        if (!approvers.isEmpty())
            out << ", approved by " << approvers.join(QStringLiteral(" and "));
        out << '\n';
    }
}

// Every rule met or not with its figures, the years counted and from which date, and the amount.
void printOutcome(QTextStream& out, TDM& dm, const Claims::Claim& claim)
{
    // The outcome is computed by Claims::reviewOf from the ledger and the claim each time this is
    // printed, not read from stored fields.
    const Claims::Outcome outcome = Claims::reviewOf(dm, claim);
    for (const Claims::RuleOutcome& rule : outcome.rules)
        out << "  " << rule.rule << ": " << (rule.met ? "met" : "not met")
            << (rule.figures.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rule.figures))
            << '\n';
    // The date the years count from comes from the rules setting, and its day from the outcome.
    out << "  Years of membership: " << outcome.yearsOfMembership << ", counted from "
        << countedFromText(Claims::membershipCountsFrom(dm), outcome.countedFrom) << '\n';
    out << "  Amount: " << money(outcome.computed)
        << (outcome.amountFigures.isEmpty() ? QString()
                                            : QStringLiteral(" (%1)").arg(outcome.amountFigures))
        << '\n';
}

// Prints the claim's own fields, then its snapshot, beneficiary, payees, documents and payments,
// then the rules, in that order.
int runShow(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    Ledger ledger;
    const Claims::Claim claim = Claims::claimByNumber(ledger.dm(), line.argument(0));
    printClaimFields(out, claim);
    printSnapshot(out, claim);
    printBeneficiary(out, claim);
    printPayees(out, ledger.dm(), claim);
    printDocuments(out, ledger.dm(), claim);
    printPayments(out, ledger.dm(), claim);
    out << "\nThe rules:\n";
    printOutcome(out, ledger.dm(), claim);
    return 0;
}

// The kind and the received date are parsed before the Ledger is made; the claim is found by the
// number in the first argument.
int runDocument(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const Claims::DocumentKind kind = Claims::parseDocumentKind(line.argument(1));
    const QDate received = Dues::parseDate(
        requiredValue(line, QStringLiteral("claim document"), Received, QStringLiteral("DATE")));
    Ledger ledger;
    const Claims::Claim claim = Claims::claimByNumber(ledger.dm(), line.argument(0));
    // Claims::receiveDocument does the recording; an empty --note passes an empty string.
    Claims::receiveDocument(ledger.dm(), claim.id, kind, received, line.value(Note));
    out << "Claim " << claim.number << ": " << Claims::documentText(kind) << " received on "
        << dayText(received) << ".\n";
    printOutstanding(out, ledger.dm(), claim.id);
    return 0;
}

// The claim read by number is handed straight to Claims::act, and what is printed is the claim act
// returns.
int runReview(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    Ledger ledger;
    const Claims::Claim claim = Claims::act(
        ledger.dm(), Claims::claimByNumber(ledger.dm(), line.argument(0)), Claims::Action::Review);
    printNowIn(out, claim);
    printOutcome(out, ledger.dm(), claim);
    // The payable amount printed is the one stored on the returned claim.
    out << "Payable: " << money(claim.payable) << '\n';
    return 0;
}

// The match is case-insensitive against the names of the three decision actions only, so "Approve"
// works and any other action, such as review, is a usage error.
Claims::Action decisionOf(const QString& word)
{
    for (const Claims::Action action :
         {Claims::Action::Approve, Claims::Action::Deny, Claims::Action::Compromise})
        if (word.compare(Claims::actionName(action), Qt::CaseInsensitive) == 0)
            return action;
    throw UsageError(
        QStringLiteral("claim decide: the decision is approve, deny or compromise, not \"%1\"")
            .arg(word));
}

// Only the --amount rule is checked here, refused with any decision but compromise; the reason,
// meeting and minute are passed on as given.
Claims::Decision decisionDetailsOf(const CommandLine& line, Claims::Action action)
{
    Claims::Decision decision;
    if (line.isSet(Amount)) {
        if (action != Claims::Action::Compromise)
            throw UsageError(QStringLiteral("claim decide: --amount goes with compromise only"));
        decision.amount = Claims::parseAmount(line.value(Amount));
    }
    decision.reason = line.value(Reason);
    // An absent --meeting leaves an invalid date in the decision.
    decision.meetingDate = optionalDay(line, Meeting);
    decision.minuteRef = line.value(Minute);
    return decision;
}

int runDecide(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const Claims::Action action = decisionOf(line.argument(1));
    const Claims::Decision decision = decisionDetailsOf(line, action);
    Ledger ledger;
    const Claims::Claim claim = Claims::act(
        ledger.dm(), Claims::claimByNumber(ledger.dm(), line.argument(0)), action, decision);
    printNowIn(out, claim);
    // A denial prints no payable amount.
    if (action != Claims::Action::Deny)
        out << "Payable: " << money(claim.payable) << '\n';
    return 0;
}

// "A;B": the two who approved the payment.
std::pair<QString, QString> approversOf(const CommandLine& line)
{
    // Splitting on ";" yields one part for an empty or single name, so "A" gives ("A", "") and an
    // absent option gives two empty names.
    const QStringList names = line.value(Approvers).split(QLatin1Char(';'));
    // Three or more parts, including "A;B;", are refused; names.value fills any missing second
    // part with an empty string.
    if (names.size() > 2)
        throw UsageError(QStringLiteral("claim pay: --approvers takes two names parted by \";\", "
                                        "not \"%1\"")
                             .arg(line.value(Approvers)));
    return {names.value(0).trimmed(), names.value(1).trimmed()};
}

// The payee name, role and amount are required; method, check, voucher, approvers and paid day are
// optional.
Claims::ClaimPayment paymentOf(const CommandLine& line)
{
    const QString command = QStringLiteral("claim pay");
    Claims::ClaimPayment payment;
    payment.payeeName = requiredValue(line, command, PayeeOption, QStringLiteral("NAME"));
    payment.payeeRole =
        Claims::parseRole(requiredValue(line, command, Role, QStringLiteral("ROLE")));
    payment.amount =
        Claims::parseAmount(requiredValue(line, command, Amount, QStringLiteral("AMOUNT")));
    // Without --method the payment keeps the method ClaimPayment starts with.
    if (line.isSet(MethodOption))
        payment.method = Dues::parseMethod(line.value(MethodOption));
    payment.checkNumber = line.value(Check);
    payment.voucherNumber = line.value(Voucher);
    std::tie(payment.approver1, payment.approver2) = approversOf(line);
    // An absent --paid-on leaves an invalid date in the payment.
    payment.paidOn = optionalDay(line, PaidOn);
    return payment;
}

// The address of the payee on file by that name and role, for the voucher and the letters.
QString addressOnFile(TDM& dm, qint64 claimId, const Claims::ClaimPayment& payment)
{
    // The role must match exactly and the name case-insensitively after trimming the typed name;
    // the first payee that matches gives the address, and none gives an empty string.
    for (const Claims::Payee& payee : Claims::payeesOf(dm, claimId))
        if (payee.role == payment.payeeRole &&
            payee.name.compare(payment.payeeName.trimmed(), Qt::CaseInsensitive) == 0)
            return payee.address;
    return {};
}

// The payment is parsed before the Ledger is made, so a usage error stops it before the claim is
// looked up.
int runPay(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    Claims::ClaimPayment payment = paymentOf(line);
    Ledger ledger;
    const Claims::Claim before = Claims::claimByNumber(ledger.dm(), line.argument(0));
    // The address is looked up on the claim read before the payment, then stored on the payment
    // passed to Claims::pay.
    payment.payeeAddress = addressOnFile(ledger.dm(), before.id, payment);
    const Claims::Claim claim = Claims::pay(ledger.dm(), before, payment);
    out << "Paid " << money(payment.amount) << " to " << payment.payeeName << " on claim "
        << claim.number << "; " << money(claim.payable - claim.paid) << " still payable.\n";
    // The new state is printed only when the payment moved the claim, as when the payments reach
    // the payable amount.
    if (claim.state != before.state)
        printNowIn(out, claim);
    return 0;
}

// A move of the claim that takes nothing but a reason (or not even that).
int runMove(const CommandLine& line, QTextStream& out, Claims::Action action,
            const QString& reason = {})
{
    // A decision holding only the reason, empty for close, is passed with the action to
    // Claims::act.
    Claims::Decision decision;
    decision.reason = reason;
    Ledger ledger;
    printNowIn(out, Claims::act(ledger.dm(), Claims::claimByNumber(ledger.dm(), line.argument(0)),
                                action, decision));
    return 0;
}

int runVoid(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // The reason is required here and read before runMove makes the Ledger.
    return runMove(
        line, out, Claims::Action::Void,
        requiredValue(line, QStringLiteral("claim void"), Reason, QStringLiteral("TEXT")));
}

int runReopen(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    return runMove(
        line, out, Claims::Action::Reopen,
        requiredValue(line, QStringLiteral("claim reopen"), Reason, QStringLiteral("TEXT")));
}

int runClose(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // Close passes no reason, so the decision's reason is empty.
    return runMove(line, out, Claims::Action::Close);
}

int runLetter(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // The letter kind and output path are read outside the try, so a bad kind is not turned into a
    // CommandError here.
    const Letters::Kind kind = Letters::parseKind(line.argument(1));
    const QString path = line.argument(2);
    try {
        // Without --paper, defaultPaper gives the paper.
        const Paper paper =
            line.isSet(PaperOption) ? parsePaper(line.value(PaperOption)) : defaultPaper();
        Ledger ledger;
        const Claims::Claim claim = Claims::claimByNumber(ledger.dm(), line.argument(0));
        // The returned page count is only reported to the user.
        const int pages = writeClaimLetterPdf(ledger.dm(), claim, kind, paper, path);
        out << "Wrote the " << Letters::kindText(kind).toLower() << " of claim " << claim.number
            << " (" << pages << " page(s)) to " << QDir::toNativeSeparators(path) << '\n';
    } catch (const report::ReportError& e) {
        // Each problem of the report error is joined with "; " into one command error message.
        throw CommandError(e.problems().join(QStringLiteral("; ")));
    }
    return 0;
}

void printRules(QTextStream& out, TDM& dm)
{
    // Prints each name and value that settingsOf gives for the current rules as NAME=VALUE, one a
    // line.
    for (const auto& [name, value] : Claims::settingsOf(Claims::rulesOf(dm)))
        out << name << '=' << value << '\n';
}

// NAME=VALUE as typed.
std::vector<std::pair<QString, QString>> settingsToSet(const CommandLine& line)
{
    std::vector<std::pair<QString, QString>> settings;
    // --set may be given more than once; each value is split at its first "=", so a value may
    // itself hold "=", as in "Schedule=0=1000.00;5=3500.00".
    for (const QString& typed : line.values(Set)) {
        const qsizetype equals = typed.indexOf(QLatin1Char('='));
        // An index of -1, no "=", or 0, "=" first with no name, is refused.
        if (equals < 1)
            throw UsageError(
                QStringLiteral("claim rules: --set needs NAME=VALUE, not \"%1\"").arg(typed));
        // Only the name is trimmed; the value after "=" is kept exactly as typed.
        settings.emplace_back(typed.left(equals).trimmed(), typed.mid(equals + 1));
    }
    return settings;
}

// The settings are checked for form before the Ledger is made, so a malformed --set changes
// nothing.
int runRules(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const std::vector<std::pair<QString, QString>> settings = settingsToSet(line);
    Ledger ledger;
    // Without --set the rules are only printed; with it they are changed first, then printed as
    // they now stand.
    if (!settings.empty())
        Claims::setRules(ledger.dm(), settings);
    printRules(out, ledger.dm());
    return 0;
}

// An empty value name makes a flag that takes no value, as --raw is.
QCommandLineOption option(const QString& name, const QString& description,
                          const QString& valueName = {})
{
    return QCommandLineOption(name, description, valueName);
}

QString joined(const QStringList& words)
{
    return words.join(QStringLiteral(", "));
}

// Turns a list of values into their names joined with ", ", so the help texts list what the Claims
// lists give at the time the command is built.
template <typename Value, typename Name>
QString namesOf(const std::vector<Value>& values, Name name)
{
    QStringList names;
    for (const Value& value : values)
        names << name(value);
    return joined(names);
}

// Each command is given in the order name, arguments, short help, long help, options and run
// function.
AdminCommand openCommand()
{
    return {QStringLiteral("claim open"),
            {QStringLiteral("MEMBER_ID")},
            QStringLiteral("Record a member's death and open the claim."),
            QStringLiteral(
                "MEMBER_ID is the member's identifier (ID). In one transaction, the claim is "
                "numbered YYYY-NNN in the year it was reported, keeps the member's row as on the "
                "date of death, lists the documents its rules require as outstanding and the "
                "beneficiary on file as its first payee, and the member is removed into the "
                "archive as Delete does, with the reason \"Deceased MM/DD/YYYY\". A date of "
                "death in the future or before the member's birth or joining, a member that "
                "does not exist and a second claim for a member are refused, and nothing is "
                "written. Dates are YYYY-MM-DD."),
            {option(Died, QStringLiteral("The date of death (needed)."), QStringLiteral("DATE")),
             option(Cause, QStringLiteral("natural, accident or line-of-duty (needed)."),
                    QStringLiteral("CAUSE")),
             option(Place, QStringLiteral("Where the member died."), QStringLiteral("TEXT")),
             option(ConfirmedBy,
                    namesOf(Claims::allConfirmations(), Claims::confirmationName) +
                        QStringLiteral(" (death-certificate when not given)."),
                    QStringLiteral("HOW")),
             option(ReportedOn,
                    QStringLiteral("The day the death was reported (today when not "
                                   "given)."),
                    QStringLiteral("DATE")),
             option(ReportedBy, QStringLiteral("Who reported it."), QStringLiteral("TEXT"))},
            runOpen};
}

AdminCommand listCommand()
{
    return {QStringLiteral("claim list"),
            {},
            QStringLiteral("Print the claims as CSV."),
            QStringLiteral(
                "One row per claim, newest first: number, last name, first name, company, date "
                "of death, state, payable and paid. The year is the one the claim was reported "
                "in, as its number says. A text beginning with =, +, -, @, a tab or a carriage "
                "return gets an apostrophe before it, as export-csv writes it, so that a "
                "spreadsheet shows it instead of running it as a formula (--raw leaves it out)."),
            {option(Year, QStringLiteral("Only the claims reported in this year."),
                    QStringLiteral("Y")),
             option(StateOption,
                    QStringLiteral("Only the claims in this state: ") +
                        namesOf(Claims::allStates(), Claims::stateName) + QLatin1Char('.'),
                    QStringLiteral("STATE")),
             option(Raw, QStringLiteral("Write every value exactly as stored, without the "
                                        "apostrophe."))},
            runList};
}

AdminCommand showCommand()
{
    return {QStringLiteral("claim show"),
            {QStringLiteral("NUMBER")},
            QStringLiteral("Print everything a claim holds."),
            QStringLiteral("NUMBER is the claim's number, YYYY-NNN. Prints every field of the "
                           "claim, the member as on the date of death (every column of the "
                           "member's row), the beneficiary as on file, the payees, the documents "
                           "with the days they were received, the payments, and every rule met "
                           "or not with its figures, the years of membership with the date they "
                           "count from, and the amount the rules give."),
            {},
            runShow};
}

AdminCommand documentCommand()
{
    return {
        QStringLiteral("claim document"),
        {QStringLiteral("NUMBER"), QStringLiteral("KIND")},
        QStringLiteral("Record a document of a claim as received."),
        QStringLiteral("KIND is one of ") +
            namesOf(Claims::allDocumentKinds(), Claims::documentName) +
            QStringLiteral(". The outstanding document of that kind is ticked as received; a kind "
                           "not asked for is added, received. Refused after the claim was decided, "
                           "and for a day in the future or before the death. Then the documents "
                           "still outstanding are listed."),
        {option(Received, QStringLiteral("The day it came in, YYYY-MM-DD (needed)."),
                QStringLiteral("DATE")),
         option(Note, QStringLiteral("A note on the document."), QStringLiteral("TEXT"))},
        runDocument};
}

AdminCommand reviewCommand()
{
    return {QStringLiteral("claim review"),
            {QStringLiteral("NUMBER")},
            QStringLiteral("Put a claim under review and check it against the rules."),
            QStringLiteral("Moves a Reported claim, or one with documents outstanding, to Under "
                           "review, keeping the amount the rules give as its computed and "
                           "payable amount. Prints every rule met or not met with its figures, "
                           "the years of membership with the date they count from, and the "
                           "amount."),
            {},
            runReview};
}

AdminCommand decideCommand()
{
    return {QStringLiteral("claim decide"),
            {QStringLiteral("NUMBER"), QStringLiteral("DECISION")},
            QStringLiteral("Record the board's decision on a claim under review."),
            QStringLiteral(
                "DECISION is approve, deny or compromise. Approve is refused while a rule is "
                "not met, naming each; deny needs --reason; compromise needs --reason and "
                "--amount, which becomes the amount payable. The decision is dated today."),
            {option(Amount,
                    QStringLiteral("The amount agreed, for compromise: dollars with at most two "
                                   "decimals, above zero."),
                    QStringLiteral("AMOUNT")),
             option(Reason, QStringLiteral("Why the claim is denied or compromised."),
                    QStringLiteral("TEXT")),
             option(Meeting, QStringLiteral("The day of the board's meeting, YYYY-MM-DD."),
                    QStringLiteral("DATE")),
             option(Minute, QStringLiteral("The minute that records it."), QStringLiteral("REF"))},
            runDecide};
}

AdminCommand payCommand()
{
    return {QStringLiteral("claim pay"),
            {QStringLiteral("NUMBER")},
            QStringLiteral("Record a payment on an approved or compromised claim."),
            QStringLiteral(
                "The payments never add up to more than the amount payable: a payment above "
                "what is still payable is refused naming both. The claim is Paid when they "
                "reach it. An amount is dollars with at most two decimals, above zero; it is "
                "never rounded. The payee's address is taken from the claim's payee of that "
                "name and role, when there is one. ROLE is one of ") +
                namesOf(Claims::allRoles(), Claims::roleName) + QLatin1Char('.'),
            {option(PayeeOption, QStringLiteral("Who is paid (needed)."), QStringLiteral("NAME")),
             option(Role, QStringLiteral("The payee's role (needed)."), QStringLiteral("ROLE")),
             option(Amount, QStringLiteral("The amount paid (needed)."), QStringLiteral("AMOUNT")),
             option(MethodOption, QStringLiteral("check (the default), cash or transfer."),
                    QStringLiteral("METHOD")),
             option(Check, QStringLiteral("The check number."), QStringLiteral("N")),
             option(Voucher, QStringLiteral("The voucher number."), QStringLiteral("N")),
             option(Approvers, QStringLiteral("The two who signed, parted by \";\": \"A;B\"."),
                    QStringLiteral("NAMES")),
             option(PaidOn, QStringLiteral("The day paid, YYYY-MM-DD (today when not given)."),
                    QStringLiteral("DATE"))},
            runPay};
}

AdminCommand voidCommand()
{
    return {QStringLiteral("claim void"),
            {QStringLiteral("NUMBER")},
            QStringLiteral("Void a claim that was not paid."),
            QStringLiteral("A claim in any state before Paid can be voided. It keeps its number, "
                           "which is never given again, and no longer counts as the member's "
                           "claim."),
            {option(Reason, QStringLiteral("Why it is voided (needed)."), QStringLiteral("TEXT"))},
            runVoid};
}

AdminCommand reopenCommand()
{
    return {
        QStringLiteral("claim reopen"),
        {QStringLiteral("NUMBER")},
        QStringLiteral("Put a denied or closed claim under review again."),
        QStringLiteral("Only a Denied or Closed claim can be reopened; it goes back to Under "
                       "review."),
        {option(Reason, QStringLiteral("Why it is reopened (needed)."), QStringLiteral("TEXT"))},
        runReopen};
}

AdminCommand closeCommand()
{
    return {QStringLiteral("claim close"),
            {QStringLiteral("NUMBER")},
            QStringLiteral("Close a paid or denied claim."),
            QStringLiteral("Only a Paid or Denied claim can be closed."),
            {},
            runClose};
}

AdminCommand letterCommand()
{
    return {QStringLiteral("claim letter"),
            {QStringLiteral("NUMBER"), QStringLiteral("LETTER"), QStringLiteral("OUT.pdf")},
            QStringLiteral("Write one of a claim's letters to a PDF file."),
            QStringLiteral(
                "LETTER is condolence (to the beneficiary, with the documents still "
                "outstanding), award (the amount, with a receipt to sign and return), denial "
                "(with the reason), voucher (the last payment's voucher, or of what is still "
                "payable) or notice (the death notice for the members). The letters' texts are "
                "those the register keeps. The address block sits where a window envelope "
                "shows it: a US #10 on Letter paper, a DL on A4."),
            {option(PaperOption,
                    QStringLiteral("letter or a4 (the paper of the system's locale when not "
                                   "given)."),
                    QStringLiteral("PAPER"))},
            runLetter};
}

AdminCommand rulesCommand()
{
    return {QStringLiteral("claim rules"),
            {},
            QStringLiteral("Print the claim rules, or change them."),
            QStringLiteral(
                "Prints every setting as NAME=VALUE, one a line: AmountMethod (fixed, "
                "schedule or assessment), FixedAmount, Schedule (whole years of membership = "
                "amount, parted by "
                "\";\": 0=1000.00;5=3500.00), LineOfDutyAmount (empty: none), WaitingMonths, "
                "AccidentWaives and LineOfDutyWaives (yes or no), MostYearsOwing, "
                "NoMemberRelations (parted by \";\"), RequiredDocuments (the kinds' names parted "
                "by \";\"), DocumentMonths, AssociationName, AssociationAddress (lines parted by "
                "\\n), MembershipCountsFrom (Joined, the date beside \"Date Joined Kivaro\", "
                "or JoinKiv, the one beside \"Joined DFD\"), and for the assessment method "
                "AssessmentShare, AssessmentDays, AssessmentCap (empty: none), StandingDays and "
                "CallTogether (yes or no). --set changes settings, as many as "
                "given, all or none: a setting or value that is refused is named and nothing is "
                "written. Each change is recorded in the change history."),
            {option(Set, QStringLiteral("Change a setting; may be given more than once."),
                    QStringLiteral("NAME=VALUE"))},
            runRules};
}
} // namespace

// Gathers the twelve claim commands under "claim", in the order they are listed in help.
CommandGroup claimCommands()
{
    return {QStringLiteral("claim"),
            QStringLiteral("Death-benefit claims: a member's death recorded, the claim's "
                           "documents, review, decision, payments and letters, and the rules "
                           "they follow."),
            {openCommand(), listCommand(), showCommand(), documentCommand(), reviewCommand(),
             decideCommand(), payCommand(), voidCommand(), reopenCommand(), closeCommand(),
             letterCommand(), rulesCommand()}};
}
