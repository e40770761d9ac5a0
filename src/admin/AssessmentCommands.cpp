/*
 * Builds the assessment command group, where each command is a descriptor joining its name,
 * argument names, summary, help text, options and a run function. A run function checks what it
 * can of its arguments and options first, throwing UsageError or an assessment error, then makes a
 * Ledger and calls the Assessments functions on its dm(). It ends by writing a confirmation or CSV
 * to out. The printouts go through printed, which turns a report refusal into a CommandError. The
 * option-name constants are shared by the descriptors and the run functions, so each option is
 * spelled once.
 */
#include "CommandGroups.h"

#include "AssessmentImport.h"
#include "AssessmentPrintouts.h"
#include "Assessments.h"
#include "Claims.h"
#include "Clock.h"
#include "CommonOutput.h"
#include "Dues.h"
#include "DuesImport.h"
#include "MailListOutput.h"
#include "ReportError.h"
#include "uLib.h"

#include <QDir>
#include <QTextStream>

namespace {
// Option names, used both where a descriptor declares an option and where its run function asks
// isSet or value, so the two spellings cannot drift apart.
const QString Due = QStringLiteral("due");
const QString CalledOn = QStringLiteral("called-on");
const QString ClaimOption = QStringLiteral("claim");
const QString MethodOption = QStringLiteral("method");
const QString DateOption = QStringLiteral("date");
const QString Check = QStringLiteral("check");
const QString Amount = QStringLiteral("amount");
const QString On = QStringLiteral("on");
const QString Apply = QStringLiteral("apply");
const QString Reason = QStringLiteral("reason");
const QString StatusOption = QStringLiteral("status");
const QString Raw = QStringLiteral("raw");
const QString Reminder = QStringLiteral("reminder");
const QString PaperOption = QStringLiteral("paper");
const QString Owing = QStringLiteral("owing");
const QString Stock = QStringLiteral("stock");
const QString First = QStringLiteral("first");
const QString Comma = QStringLiteral("comma");
const QString CsvOption = QStringLiteral("csv");

// Money text for the confirmation lines; the CSV columns use Dues::formatAmount instead.
QString money(Assessments::Total amount)
{
    return Claims::amountText(amount);
}

QDate today()
{
    // Today comes from Clock rather than straight from the system date, so every default day
    // follows Clock::now.
    return Clock::now().date();
}

QDate dayOr(const CommandLine& line, const QString& option, const QDate& fallback)
{
    // An absent option gives the fallback; a present one must parse as a date through
    // Dues::parseDate.
    return line.isSet(option) ? Dues::parseDate(line.value(option)) : fallback;
}

qint64 assessmentIdOf(const QString& text)
{
    // Surrounding spaces are allowed, zero and negatives are not: " 12 " gives 12, while "0", "-3"
    // and "12a" are refused, naming the text as given.
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id < 1)
        throw Assessments::AssessmentError(
            QStringLiteral("The assessment %1 is not an assessment's number")
                .arg(Dues::quoted(text)));
    return id;
}

CsvValues valuesOf(const CommandLine& line)
{
    // --raw writes values as stored; otherwise they are neutralised as the Neutralised help text
    // below describes.
    return line.isSet(Raw) ? CsvValues::Raw : CsvValues::Neutralised;
}

int runCall(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // --due is required and is parsed before the Ledger is made, so a missing or bad date fails
    // first.
    const QDate dueOn = Dues::parseDate(
        requiredValue(line, QStringLiteral("assessment call"), Due, QStringLiteral("DATE")));
    // Without --called-on a null QDate is passed on to Assessments::call as it is.
    const QDate calledOn = dayOr(line, CalledOn, QDate());
    Ledger ledger;
    const Claims::Claim claim = Claims::claimByNumber(ledger.dm(), line.argument(0));
    const Assessments::Assessment called =
        Assessments::call(ledger.dm(), claim.id, dueOn, calledOn);
    // The confirmation reports what the call stored, read from its result, not from the options
    // given.
    out << "Called assessment " << called.id << " for claim " << called.claimNumber << " on "
        << dayText(called.calledOn) << ": " << called.calledCount << " member(s), a share of "
        << money(called.share) << " each, due " << dayText(called.dueOn) << ".\n";
    return 0;
}

int runList(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    Ledger ledger;
    // 0 stands for no --claim filter: every assessment is listed.
    const qint64 claimId = line.isSet(ClaimOption)
                               ? Claims::claimByNumber(ledger.dm(), line.value(ClaimOption)).id
                               : 0;
    out << csvHeaderLine({QStringLiteral("assessment"), QStringLiteral("claim"),
                          QStringLiteral("called on"), QStringLiteral("due"),
                          QStringLiteral("share"), QStringLiteral("called"), QStringLiteral("paid"),
                          QStringLiteral("owing"), QStringLiteral("collected"),
                          QStringLiteral("closed on")});
    // Assessments come in the order Assessments::assessments returns them, which the help gives as
    // the order of the deaths; only the claim filter is applied here.
    for (const Assessments::Assessment& one : Assessments::assessments(ledger.dm())) {
        if (claimId != 0 && one.claimId != claimId)
            continue;
        // The flag beside each value is true for the text columns (claim number, names, company)
        // and false for numbers and dates; this list is always neutralised, having no --raw
        // option.
        out << csvLine({{QString::number(one.id), false},
                        {one.claimNumber, true},
                        {dayText(one.calledOn), false},
                        {dayText(one.dueOn), false},
                        {Dues::formatAmount(one.share), false},
                        {QString::number(one.calledCount), false},
                        {QString::number(one.paidCount), false},
                        {QString::number(one.calledCount - one.paidCount), false},
                        {Dues::formatAmount(one.collected), false},
                        {dayText(one.closedOn), false}},
                       CsvValues::Neutralised);
    }
    return 0;
}

int runOwing(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    Ledger ledger;
    // The shares are fetched before the header is written, so a refusal for the assessment leaves
    // out empty.
    const std::vector<Assessments::Share> owing =
        Assessments::sharesOwing(ledger.dm(), assessmentId);
    out << csvHeaderLine({QStringLiteral("member"), QStringLiteral("last name"),
                          QStringLiteral("first name"), QStringLiteral("company"),
                          QStringLiteral("share")});
    for (const Assessments::Share& share : owing)
        out << csvLine({{QString::number(share.memberId), false},
                        {share.lastName, true},
                        {share.firstName, true},
                        {share.company, true},
                        {Dues::formatAmount(share.amount), false}},
                       valuesOf(line));
    return 0;
}

void printStillOwing(QTextStream& out, TDM& dm, qint64 assessmentId)
{
    // Read after the change it follows, so the count already reflects the payment just recorded or
    // imported.
    out << "Assessment " << assessmentId << ": "
        << Assessments::sharesOwing(dm, assessmentId).size() << " share(s) still owing.\n";
}

int runPay(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    // The member is the second positional argument, checked by memberIdOf before anything is
    // recorded.
    const int memberId = memberIdOf(line.argument(1));
    // Check is the method when --method is absent, and the day defaults to today.
    const Dues::Method method = line.isSet(MethodOption)
                                    ? Dues::parseMethod(line.value(MethodOption))
                                    : Dues::Method::Check;
    const QDate paidOn = dayOr(line, DateOption, today());
    // Left empty without --amount, so Assessments::pay gets no amount at all rather than zero; the
    // help says the share is then taken.
    std::optional<Dues::Cents> amount;
    if (line.isSet(Amount))
        amount = Claims::parseAmount(line.value(Amount));
    Ledger ledger;
    Assessments::pay(ledger.dm(), assessmentId, memberId, method, paidOn, line.value(Check),
                     amount);
    out << "Recorded the share of member " << memberId << " on assessment " << assessmentId
        << ", paid " << dayText(paidOn) << " by " << Dues::methodName(method) << ".\n";
    printStillOwing(out, ledger.dm(), assessmentId);
    return 0;
}

int runImport(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // The assessment number is checked first; the file path is read only by
    // importAssessmentPayments.
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    Ledger ledger;
    const qint64 imported = importAssessmentPayments(ledger.dm(), assessmentId, line.argument(1));
    out << "Imported " << imported << " payments from "
        << QDir::toNativeSeparators(line.argument(1)) << ".\n";
    printStillOwing(out, ledger.dm(), assessmentId);
    return 0;
}

int runRemind(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    // The reminder day is today unless --on gives another; the help lists the days that are
    // refused.
    const QDate on = dayOr(line, On, today());
    Ledger ledger;
    Assessments::remind(ledger.dm(), assessmentId, on);
    out << "Assessment " << assessmentId << ": reminder recorded on " << dayText(on) << ".\n";
    printStillOwing(out, ledger.dm(), assessmentId);
    return 0;
}

void printLosing(QTextStream& out, const std::vector<Assessments::Losing>& losing, CsvValues how)
{
    out << csvHeaderLine({QStringLiteral("member"), QStringLiteral("last name"),
                          QStringLiteral("first name"), QStringLiteral("company"),
                          QStringLiteral("owing")});
    for (const Assessments::Losing& member : losing)
        out << csvLine({{QString::number(member.memberId), false},
                        {member.lastName, true},
                        {member.firstName, true},
                        {member.company, true},
                        {Dues::formatAmount(member.owing), false}},
                       how);
}

int runLapse(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    const bool apply = line.isSet(Apply);
    // --apply and --reason are both present or both absent: either one alone makes the two tests
    // differ and is refused as a usage error.
    if (apply != line.isSet(Reason))
        throw UsageError(QStringLiteral("assessment lapse: --apply and --reason TEXT go together "
                                        "(see %1 assessment lapse --help)")
                             .arg(programName));
    Ledger ledger;
    // The list is computed the same way with or without --apply, so a run without it shows exactly
    // who --apply would change.
    const std::vector<Assessments::Losing> losing =
        Assessments::membersLosingStanding(ledger.dm(), assessmentId);
    // Without --apply nothing changes; the list is printed as CSV, honouring --raw.
    if (!apply) {
        printLosing(out, losing, valuesOf(line));
        return 0;
    }
    std::vector<qint64> memberIds;
    for (const Assessments::Losing& member : losing)
        memberIds.push_back(member.memberId);
    // An empty list skips the change entirely, and the summary then reports 0 member(s).
    if (!memberIds.empty())
        Assessments::loseStanding(ledger.dm(), memberIds, line.value(Reason));
    // The per-member lines are written only after loseStanding returns, so a refused change prints
    // none of them.
    for (const Assessments::Losing& member : losing)
        out << "Member " << member.memberId << " (" << member.firstName << ' ' << member.lastName
            << ") lost standing.\n";
    // The new status is named through lostStandingStatus, the same text the lapse help shows.
    out << memberIds.size() << " member(s) lost standing; their status is now "
        << Assessments::lostStandingStatus() << ".\n";
    return 0;
}

int runReinstate(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const QString command = QStringLiteral("assessment reinstate");
    const int memberId = memberIdOf(line.argument(0));
    // Both --status and --reason must be given, and both are read before the Ledger is made.
    const QString status = requiredValue(line, command, StatusOption, QStringLiteral("S"));
    const QString reason = requiredValue(line, command, Reason, QStringLiteral("TEXT"));
    Ledger ledger;
    Assessments::reinstate(ledger.dm(), memberId, status, reason);
    out << "Member " << memberId << " is reinstated; the status is now " << status << ".\n";
    return 0;
}

int runClose(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    Ledger ledger;
    Assessments::close(ledger.dm(), assessmentId);
    // Read back after closing so the line reports the final paid count and sum; the benefit comes
    // from benefitOf, which the help caps at the rules' AssessmentCap.
    const Assessments::Assessment closed = Assessments::assessmentById(ledger.dm(), assessmentId);
    out << "Closed the collection of assessment " << closed.id << " (claim " << closed.claimNumber
        << "): " << closed.paidCount << " of " << closed.calledCount << " shares paid, "
        << money(closed.collected) << " collected; the benefit is "
        << money(Assessments::benefitOf(ledger.dm(), assessmentId)) << ".\n";
    return 0;
}

// A printout's refusal as the commands report one.
template <typename Write> int printed(const Write& write)
{
    // Only report::ReportError is translated: its problems become one CommandError message parted
    // by semicolons, which runAdmin prints as one line with exit code 1.
    try {
        return write();
    } catch (const report::ReportError& e) {
        throw CommandError(e.problems().join(QStringLiteral("; ")));
    }
}

int runNotices(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    const QString path = line.argument(1);
    // --reminder picks the reminder letters to the members still owing instead of the call
    // letters.
    const Letters::Kind kind =
        line.isSet(Reminder) ? Letters::Kind::AssessmentReminder : Letters::Kind::AssessmentCall;
    return printed([&] {
        // Paper comes from --paper, or otherwise from defaultPaper, which the help ties to the
        // system's locale.
        const Paper paper =
            line.isSet(PaperOption) ? parsePaper(line.value(PaperOption)) : defaultPaper();
        Ledger ledger;
        const int pages = writeAssessmentNoticesPdf(ledger.dm(), assessmentId, kind, paper, path);
        out << "Wrote the " << Letters::kindText(kind).toLower() << " letters of assessment "
            << assessmentId << " (" << pages << " page(s)) to " << QDir::toNativeSeparators(path)
            << '\n';
        // Members without an address are named after the write, for the same assessment and letter
        // kind as the PDF.
        for (const QString& name : skippedForAddress(ledger.dm(), assessmentId, kind))
            out << "Left out, no address on record: " << name << '\n';
        return 0;
    });
}

LabelOptions labelOptionsOf(const CommandLine& line)
{
    LabelOptions options;
    // The remembered stock is the default; a named stock replaces it only when it is found.
    options.stock = &rememberedLabelStock();
    if (line.isSet(Stock)) {
        options.stock = labelStockNamed(line.value(Stock).trimmed());
        // An unknown name is a usage error that lists every stock's name.
        if (!options.stock)
            throw UsageError(
                QStringLiteral("assessment labels: unknown stock %1; the stocks are %2")
                    .arg(Dues::quoted(line.value(Stock)),
                         labelStockNames().join(QStringLiteral(", "))));
    }
    if (line.isSet(First)) {
        const QString first = line.value(First).trimmed();
        // --first is checked against the chosen stock, which is why --stock is read first: on a
        // 30-label sheet 1 to 30 pass, and 0 or 31 are refused.
        if (!IsValidNumber(first) || first.toInt() < 1 || first.toInt() > options.stock->count())
            throw UsageError(QStringLiteral("assessment labels: --first must be a number from 1 "
                                            "to %1, the labels of a %2 sheet, not %3")
                                 .arg(options.stock->count())
                                 .arg(options.stock->name, Dues::quoted(line.value(First))));
        options.firstLabel = first.toInt();
    }
    return options;
}

AssessmentGroup groupOf(const CommandLine& line)
{
    // --owing narrows the labels to the members still owing; otherwise every member called gets
    // one.
    return line.isSet(Owing) ? AssessmentGroup::Owing : AssessmentGroup::Called;
}

int runLabels(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    const QString path = line.argument(1);
    // Label options are settled before the Ledger is made, so a bad --stock or --first stops
    // before any printing.
    const LabelOptions options = labelOptionsOf(line);
    return printed([&] {
        Ledger ledger;
        const int pages =
            writeAssessmentLabelsPdf(ledger.dm(), assessmentId, groupOf(line), options, path);
        // The message names the stock and first label actually used, whether default or given.
        out << "Wrote the labels of assessment " << assessmentId << " on " << options.stock->name
            << " from label " << options.firstLabel << " (" << pages << " page(s)) to "
            << QDir::toNativeSeparators(path) << '\n';
        return 0;
    });
}

int runEmails(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream& err)
{
    const qint64 assessmentId = assessmentIdOf(line.argument(0));
    // --csv and --comma are two output forms and cannot be combined; --owing and --raw go with
    // either.
    if (line.isSet(CsvOption) && line.isSet(Comma))
        throw UsageError(QStringLiteral("assessment emails: --csv and --comma do not go together "
                                        "(see %1 assessment emails --help)")
                             .arg(programName));
    Ledger ledger;
    const Assessments::MailList list =
        Assessments::mailOf(ledger.dm(), assessmentId, line.isSet(Owing));
    // err goes along for the members whose address is not usable, which the help says are named on
    // the error output.
    printMailList(list, line.isSet(CsvOption), line.isSet(Comma), valuesOf(line), out, err);
    return 0;
}

QCommandLineOption option(const QString& name, const QString& description,
                          const QString& valueName = {})
{
    // With an empty valueName the option is a flag that takes no value, as --apply, --owing and
    // --raw are.
    return QCommandLineOption(name, description, valueName);
}

QCommandLineOption rawOption()
{
    // One definition of --raw for owing, lapse and emails, whose help texts each end with
    // Neutralised.
    return option(Raw, QStringLiteral("Write every value exactly as stored, without the "
                                      "apostrophe."));
}

// Appended to the help of each command that has --raw, explaining what that flag turns off.
const QString Neutralised = QStringLiteral(
    "A text beginning with =, +, -, @, a tab or a carriage return gets an apostrophe before it, "
    "as export-csv writes it, so that a spreadsheet shows it instead of running it as a formula "
    "(--raw leaves it out).");

AdminCommand callCommand()
{
    // The name's first word must be the group's name, assessment, for commandNamed to find it as a
    // two-word command.
    return {QStringLiteral("assessment call"),
            {QStringLiteral("CLAIM")},
            QStringLiteral("Call the members' shares of an approved claim's benefit."),
            QStringLiteral(
                "CLAIM is the claim's number, YYYY-NNN; the claim must be Approved and its rules' "
                "AmountMethod assessment. In one transaction, every member in good standing on "
                "the call date (as the claim rules count it; not one who lost standing) owes one "
                "share, the rules' AssessmentShare; a member who joins later owes nothing for it. "
                "Prints the assessment's number, how many members were called and the share. "
                "Dates are YYYY-MM-DD."),
            {option(Due, QStringLiteral("The day the shares are due (needed)."),
                    QStringLiteral("DATE")),
             option(CalledOn, QStringLiteral("The day of the call (today when not given)."),
                    QStringLiteral("DATE"))},
            runCall};
}

AdminCommand listCommand()
{
    // No positional arguments; --claim alone narrows the list.
    return {QStringLiteral("assessment list"),
            {},
            QStringLiteral("Print the assessments as CSV."),
            QStringLiteral("One row per assessment, in the order of the deaths: assessment (its "
                           "number), claim, called on, due, share, called, paid and owing (how "
                           "many members), collected (the sum paid) and closed on (empty while "
                           "the collection is open)."),
            {option(ClaimOption, QStringLiteral("Only the assessment of this claim."),
                    QStringLiteral("NUMBER"))},
            runList};
}

AdminCommand owingCommand()
{
    return {QStringLiteral("assessment owing"),
            {QStringLiteral("ASSESSMENT_ID")},
            QStringLiteral("Print the members still owing an assessment as CSV."),
            QStringLiteral("One row per member still owing, in name order: member, last name, "
                           "first name, company and share. ") +
                Neutralised,
            {rawOption()},
            runOwing};
}

AdminCommand payCommand()
{
    // Two positional arguments, read by runPay as argument 0 and argument 1 in this order.
    return {QStringLiteral("assessment pay"),
            {QStringLiteral("ASSESSMENT_ID"), QStringLiteral("MEMBER_ID")},
            QStringLiteral("Record a member's share of an assessment as paid."),
            QStringLiteral("A share is paid whole: an amount other than the share (part-paid or "
                           "overpaid) is refused naming both, and so are a member not called or "
                           "already paid, a closed collection, and a day in the future or before "
                           "the call. An amount is dollars with at most two decimals."),
            {option(MethodOption, QStringLiteral("check (the default), cash or transfer."),
                    QStringLiteral("METHOD")),
             option(DateOption, QStringLiteral("The day paid, YYYY-MM-DD (today when not given)."),
                    QStringLiteral("DATE")),
             option(Check, QStringLiteral("The check number."), QStringLiteral("N")),
             option(Amount, QStringLiteral("What the member paid (the share when not given)."),
                    QStringLiteral("AMOUNT"))},
            runPay};
}

AdminCommand importCommand()
{
    // No options: method, check and amount come per row from the file's columns.
    return {QStringLiteral("assessment import"),
            {QStringLiteral("ASSESSMENT_ID"), QStringLiteral("FILE.csv")},
            QStringLiteral("Record the shares paid listed in a CSV file, all or none."),
            QStringLiteral(
                "The first row names the columns: member (the identifier) or member # (the "
                "member number), and date (YYYY-MM-DD), and if wanted method (check, cash or "
                "transfer; check when empty), check and amount (the share when empty). Each "
                "row is checked as assessment pay checks it, in one transaction: when any is "
                "refused, nothing is written, and the first 20 refused rows are named with their "
                "line and reason, then how many more were refused."),
            {},
            runImport};
}

AdminCommand remindCommand()
{
    // One option, --on; the lapse list counts StandingDays from the day recorded here.
    return {QStringLiteral("assessment remind"),
            {QStringLiteral("ASSESSMENT_ID")},
            QStringLiteral("Record the reminder sent to the members still owing."),
            QStringLiteral("The members still owing the rules' StandingDays after the reminder "
                           "may lose standing (see assessment lapse). Refused on a closed "
                           "collection, and for a day before the due date or in the future."),
            {option(On,
                    QStringLiteral("The day of the reminder, YYYY-MM-DD (today when not "
                                   "given)."),
                    QStringLiteral("DATE"))},
            runRemind};
}

AdminCommand lapseCommand()
{
    // The help is built when the descriptor is made, so it shows the status lostStandingStatus
    // returns at that moment.
    return {QStringLiteral("assessment lapse"),
            {QStringLiteral("ASSESSMENT_ID")},
            QStringLiteral("List the members who lose standing, or apply it."),
            QStringLiteral("Lists as CSV the members still owing when the rules' StandingDays "
                           "have passed since the reminder, in name order: member, last name, "
                           "first name, company and owing. Nothing changes unless --apply and "
                           "--reason are given: then each of them takes the status ") +
                Assessments::lostStandingStatus() +
                QStringLiteral(" in one transaction, the reason in the change history, and is not "
                               "called for the next assessment. ") +
                Neutralised,
            {option(Apply, QStringLiteral("Apply the loss of standing.")),
             option(Reason, QStringLiteral("Why, for the change history (needed with --apply)."),
                    QStringLiteral("TEXT")),
             rawOption()},
            runLapse};
}

AdminCommand reinstateCommand()
{
    // --status and --reason are both marked needed, matching the requiredValue checks in
    // runReinstate.
    return {QStringLiteral("assessment reinstate"),
            {QStringLiteral("MEMBER_ID")},
            QStringLiteral("Bring back the standing of a member who lost it."),
            QStringLiteral("The member's status becomes S, the reason in the change history. "
                           "Refused for a member who has not lost standing."),
            {option(StatusOption, QStringLiteral("The status the member takes (needed)."),
                    QStringLiteral("S")),
             option(Reason, QStringLiteral("Why (needed)."), QStringLiteral("TEXT"))},
            runReinstate};
}

AdminCommand closeCommand()
{
    // No options; the benefit the confirmation prints follows the rule this help describes.
    return {QStringLiteral("assessment close"),
            {QStringLiteral("ASSESSMENT_ID")},
            QStringLiteral("Close the collection of an assessment."),
            QStringLiteral("No share can be paid after. The claim's benefit is the sum "
                           "collected, up to the rules' AssessmentCap; it can be paid once the "
                           "collection is closed or every share is paid."),
            {},
            runClose};
}
AdminCommand noticesCommand()
{
    // --paper takes letter or a4, parsed by parsePaper in runNotices.
    return {QStringLiteral("assessment notices"),
            {QStringLiteral("ASSESSMENT_ID"), QStringLiteral("OUT.pdf")},
            QStringLiteral("Write the call letters, or the reminders, of an assessment to a PDF "
                           "file."),
            QStringLiteral(
                "One letter to each member called (with --reminder: to each member still "
                "owing), in name order, each beginning on a page of its own; their texts are the "
                "register's assessment-call and assessment-reminder letters. The address block "
                "sits where a window envelope shows it: a US #10 on Letter paper, a DL on A4. "
                "A member with no address on record is left out; the file's last page and the "
                "command's output name each one."),
            {option(Reminder, QStringLiteral("The reminders, to the members still owing.")),
             option(PaperOption,
                    QStringLiteral("letter or a4 (the paper of the system's locale when not "
                                   "given)."),
                    QStringLiteral("PAPER"))},
            runNotices};
}

AdminCommand labelsCommand()
{
    // labelStockNames() is called while the help is built, so the help lists the stocks known at
    // that moment.
    return {QStringLiteral("assessment labels"),
            {QStringLiteral("ASSESSMENT_ID"), QStringLiteral("OUT.pdf")},
            QStringLiteral("Write the mailing labels of an assessment's members to a PDF file."),
            QStringLiteral(
                "One label to each member called (with --owing: to each member still owing) who "
                "has an address on record, in name order. The labels print on the stock last "
                "chosen in Kivaro (kivaro-30 when none was) unless --stock names another: ") +
                labelStockNames().join(QStringLiteral(", ")) +
                QStringLiteral(". Labels are counted down each column, then across; those "
                               "before --first stay blank on the first sheet."),
            {option(Owing, QStringLiteral("Only the members still owing.")),
             option(Stock, QStringLiteral("The label sheet."), QStringLiteral("NAME")),
             option(First,
                    QStringLiteral("The first label to use on a partly used sheet, from 1 (the "
                                   "default) to the sheet's count."),
                    QStringLiteral("N"))},
            runLabels};
}

AdminCommand emailsCommand()
{
    // --owing, --comma, --csv and --raw here match the flags runEmails reads.
    return {QStringLiteral("assessment emails"),
            {QStringLiteral("ASSESSMENT_ID")},
            QStringLiteral("Print the e-mail addresses of an assessment's members."),
            QStringLiteral(
                "The addresses of the members called (with --owing: of those still owing), in "
                "name order, one a line, or with --comma on one line parted by commas, to paste "
                "into a mail program's Bcc field; a member without an address of the form "
                "name@domain.tld is named on the error output instead. With --csv, every member, "
                "those without a usable address too: member, "
                "last name, first name, company, email and usable (yes or no), the usable ones "
                "first. ") +
                Neutralised,
            {option(Owing, QStringLiteral("Only the members still owing.")),
             option(Comma, QStringLiteral("The addresses on one line, parted by commas.")),
             option(CsvOption, QStringLiteral("Every member as CSV.")), rawOption()},
            runEmails};
}
} // namespace

CommandGroup assessmentCommands()
{
    // The group name is the first word of every command below, and this list's order is their
    // order in the group's help.
    return {QStringLiteral("assessment"),
            QStringLiteral("Assessments: the members' shares of a death benefit, called, "
                           "collected and followed up."),
            {callCommand(), listCommand(), owingCommand(), payCommand(), importCommand(),
             remindCommand(), lapseCommand(), reinstateCommand(), closeCommand(), noticesCommand(),
             labelsCommand(), emailsCommand()}};
}
