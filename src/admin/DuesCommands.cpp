/*
 * Implements the "dues" group. Each run function reads and parses its arguments, then opens a
 * Ledger, calls into Dues or the import, and prints a short result to out. duesCommands builds the
 * group's table, pairing each command's help text and options with its run function. An import
 * reports progress through a Progress object on err, which redraws one terminal line at most every
 * 200 ms and ends that line when it is destroyed. dues list writes a CSV header and then one
 * record per member and year reached through forEachMemberYears.
 */
#include "CommandGroups.h"

#include "CommonOutput.h"
#include "Csv.h"
#include "Dues.h"
#include "DuesImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// This is used only for messages. The CSV columns of dues list use formatAmount without the sign.
QString money(Dues::Total amount)
{
    return QLatin1Char('$') + Dues::formatAmount(amount);
}

int runRate(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // Both arguments are parsed before the Ledger is made, so the register is opened only after
    // they have been read.
    const int year = Dues::parseYear(line.argument(0));
    const Dues::Cents amount = Dues::parseAmount(line.argument(1));
    Ledger ledger;
    Dues::setRate(ledger.dm(), year, amount);
    // The message echoes the parsed year and amount, not the text typed, so "25" is printed as the
    // formatted amount with its dollar sign.
    out << "The rate for " << year << " is " << money(amount) << ".\n";
    return 0;
}

Dues::NewPayment paymentOf(const CommandLine& line)
{
    // Builds the payment from the three positional arguments and the options. Everything is parsed
    // before any Ledger exists.
    Dues::NewPayment payment;
    payment.memberId = memberIdOf(line.argument(0));
    payment.year = Dues::parseYear(line.argument(1));
    payment.amount = Dues::parseAmount(line.argument(2));
    // date and method are parsed only when given, so otherwise NewPayment's own defaults stand;
    // the help gives these as today and check.
    if (line.isSet(QStringLiteral("date")))
        payment.paidOn = Dues::parseDate(line.value(QStringLiteral("date")));
    if (line.isSet(QStringLiteral("method")))
        payment.method = Dues::parseMethod(line.value(QStringLiteral("method")));
    // check and note are copied whether or not they were given, taking whatever value returns for
    // an absent option.
    payment.checkNumber = line.value(QStringLiteral("check"));
    payment.note = line.value(QStringLiteral("note"));
    return payment;
}

void printRecorded(QTextStream& out, const Dues::NewPayment& payment,
                   const Dues::Recorded& recorded)
{
    out << "Recorded payment " << recorded.paymentId << ": member " << payment.memberId << ", year "
        << payment.year << ", " << money(recorded.amount) << ".\n";
    // addPayment may return a notice alongside the id. It goes on its own line with a period
    // added, and nothing is printed when it is empty.
    if (!recorded.notice.isEmpty())
        out << recorded.notice << ".\n";
}

int runPay(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const Dues::NewPayment payment = paymentOf(line);
    Ledger ledger;
    // The printed member and year come from the parsed request, while the amount comes from what
    // addPayment returns.
    printRecorded(out, payment, Dues::addPayment(ledger.dm(), payment));
    return 0;
}

bool isTerminal(const QTextStream& stream)
{
    // Only a stream written to a QFile can be checked. A stream on any other device, or on none,
    // counts as no terminal, and so does a file whose handle is -1 because it is not open.
    const auto* file = qobject_cast<const QFile*>(stream.device());
#ifdef Q_OS_WIN
    return file && _isatty(file->handle());
#else
    return file && isatty(file->handle());
#endif
}

// "Read 120,000 lines…" on a terminal, written over in place as a file is read, the line ended
// when the reading does, however it ends; nothing when the stream is no terminal.
class Progress
{
public:
    // The timer starts at construction, so the first line appears only after 200 ms. An import
    // that finishes sooner shows nothing and leaves nothing behind.
    explicit Progress(QTextStream& err) : m_err(err), m_onTerminal(isTerminal(err))
    {
        m_sinceShown.start();
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // The destructor runs on a normal return and during exception unwinding alike. Once anything
    // has been shown, it writes the final count and then the newline, so the total stays visible
    // and later output starts on a fresh line.
    ~Progress()
    {
        if (!m_shown)
            return;
        write();
        m_err << '\n';
        m_err.flush();
    }

    void show(qint64 lines)
    {
        // The count is stored on every call, even when nothing is drawn, so the destructor's last
        // write shows the true final number.
        m_lines = lines;
        if (!m_onTerminal || m_sinceShown.elapsed() < 200)
            return;
        write();
        m_sinceShown.restart();
        m_shown = true;
    }

private:
    void write()
    {
        // The leading carriage return sends the cursor back to the start of the line, so each
        // write replaces the last. The English locale groups digits, turning 120000 into "120,000"
        // whatever the system locale is.
        m_err << "\rRead " << QLocale(QLocale::English).toString(m_lines) << " lines\u2026";
        m_err.flush();
    }

    QTextStream& m_err;
    bool m_onTerminal;
    bool m_shown = false;
    qint64 m_lines = 0;
    QElapsedTimer m_sinceShown;
};

// The lines read so far are shown on a terminal, the line ended before anything else is said.
DuesImport importShowingProgress(const QString& path, QTextStream& err)
{
    // progress lives only for the import call. Its destructor ends the progress line before
    // runImport writes anything to out, whether the import returns or throws.
    Progress progress(err);
    return importDuesPayments(path, [&progress](qint64 lines) { progress.show(lines); });
}

int runImport(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream& err)
{
    const QString path = line.argument(0);
    const DuesImport done = importShowingProgress(path, err);
    // The import's notices come first, one per line, and the count of imported payments follows
    // them.
    if (!done.notices.isEmpty())
        out << done.notices.join(QLatin1Char('\n')) << '\n';
    // The path is shown with the platform's separators, for example backslashes on Windows.
    out << "Imported " << done.imported << " payments from " << QDir::toNativeSeparators(path)
        << ".\n";
    return 0;
}

int runList(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const bool oneYear = line.isSet(QStringLiteral("year"));
    // Without --year, year stays 0. The filter below tests oneYear before it compares year, so
    // that 0 is never used.
    const int year = oneYear ? Dues::parseYear(line.value(QStringLiteral("year"))) : 0;
    const bool owedOnly = line.isSet(QStringLiteral("owed"));
    const CsvValues how =
        line.isSet(QStringLiteral("raw")) ? CsvValues::Raw : CsvValues::Neutralised;
    Ledger ledger;
    // The caption is the same for every row, so it is computed once, before the header is written.
    const QString countedFrom = countedFromName(Claims::membershipCountsFrom(ledger.dm()));
    out << csvHeaderLine(
        {QStringLiteral("member"), QStringLiteral("last name"), QStringLiteral("first name"),
         QStringLiteral("company"), QStringLiteral("year"), QStringLiteral("state"),
         QStringLiteral("rate"), QStringLiteral("paid"), QStringLiteral("paid before"),
         QStringLiteral("missing"), QStringLiteral("counted from"), QStringLiteral("joined")});
    // With --year, that year is what forEachMemberYears is given; without it, Dues::nextYear(),
    // which matches the help's "to next year".
    Dues::forEachMemberYears(
        ledger.dm(), oneYear ? year : Dues::nextYear(), [&](const Dues::MemberYears& member) {
            for (const Dues::YearState& state : member.years) {
                // The filter is applied here rather than in the query. A member with no year left
                // after filtering writes no row. owes() decides --owed, and the help says it keeps
                // part-paid years too.
                if ((oneYear && state.year != year) || (owedOnly && !state.owes()))
                    continue;
                // The field order must follow the header above. Only the names, the company and
                // the state are marked as text, so only they can get the apostrophe; numbers and
                // dates are always written as they are.
                out << csvLine({{QString::number(member.memberId), false},
                                {member.lastName, true},
                                {member.firstName, true},
                                {member.company, true},
                                {QString::number(state.year), false},
                                {Dues::stateName(state.state), true},
                                {Dues::formatAmount(state.rate), false},
                                {Dues::formatAmount(state.paid), false},
                                {Dues::formatAmount(state.carried), false},
                                {Dues::formatAmount(state.missing), false},
                                {countedFrom, false},
                                {member.countedFrom.toString(Qt::ISODate), false}},
                               how);
            }
        });
    return 0;
}

int runStatuses(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    Ledger ledger;
    // --add is applied before --remove. Given the same status to both, the command ends with that
    // status removed. With neither option, the command only prints the list.
    if (line.isSet(QStringLiteral("add")))
        Dues::addDuesFreeStatus(ledger.dm(), line.value(QStringLiteral("add")));
    if (line.isSet(QStringLiteral("remove")))
        Dues::removeDuesFreeStatus(ledger.dm(), line.value(QStringLiteral("remove")));
    // The printed list is read back after any change, so it shows the state the command leaves
    // behind.
    out << "Statuses that owe no dues: "
        << Dues::duesFreeStatuses(ledger.dm()).join(QStringLiteral(", ")) << '\n';
    return 0;
}
} // namespace

CommandGroup duesCommands()
{
    // This paragraph begins the descriptions of rate, pay and import, each of which takes amounts
    // or years. Its trailing space separates it from the text that follows.
    const QString amounts = QStringLiteral(
        "An amount is dollars with at most two decimals (25, 25.50, $1,025.00), above zero "
        "and at most 1,000,000.00; it is never rounded. A year runs from 1900 to next year. ");
    return {
        QStringLiteral("dues"),
        QStringLiteral("The dues ledger: the rates of the years, the members' payments, what each "
                       "member owes and the statuses that owe nothing."),
        {
            {QStringLiteral("dues rate"),
             {QStringLiteral("YEAR"), QStringLiteral("AMOUNT")},
             QStringLiteral("Set the dues of a year."),
             amounts + QStringLiteral("A year's rate holds for the years after it until another "
                                      "year sets one. Members owe from the later of the year of "
                                      "the date their years count from (the claim rule "
                                      "MembershipCountsFrom: Joined, the date beside \"Date "
                                      "Joined Kivaro\", unless set to JoinKiv) and the first "
                                      "year with a rate."),
             {},
             runRate},
            {QStringLiteral("dues pay"),
             {QStringLiteral("MEMBER_ID"), QStringLiteral("YEAR"), QStringLiteral("AMOUNT")},
             QStringLiteral("Record a member's dues payment for a year."),
             amounts + QStringLiteral("MEMBER_ID is the member's identifier (ID); a member that "
                                      "does not exist or is archived is refused. An amount above "
                                      "what is missing for the year is recorded all the same, and "
                                      "said: the rest counts towards the following years."),
             {QCommandLineOption(QStringLiteral("date"),
                                 QStringLiteral("The day paid, YYYY-MM-DD (today when not given)."),
                                 QStringLiteral("DATE")),
              QCommandLineOption(QStringLiteral("method"),
                                 QStringLiteral("check (the default), cash or transfer."),
                                 QStringLiteral("METHOD")),
              QCommandLineOption(QStringLiteral("check"), QStringLiteral("The check number."),
                                 QStringLiteral("N")),
              QCommandLineOption(QStringLiteral("note"), QStringLiteral("A note on the payment."),
                                 QStringLiteral("TEXT"))},
             runPay},
            {QStringLiteral("dues import"),
             {QStringLiteral("FILE.csv")},
             QStringLiteral("Record the dues payments listed in a CSV file, all or none."),
             amounts +
                 QStringLiteral(
                     "The first row names the columns: member (the identifier) or member # "
                     "(the member number), year, amount and date (YYYY-MM-DD), and if wanted "
                     "method (check, cash or transfer; check when empty), check and note. "
                     "The rows are written as they are read, in one transaction: when any is "
                     "refused, nothing is written, and the first 20 refused rows are named with "
                     "their line and reason, then how many more were refused. Lines are counted "
                     "as the file has them, a quoted line break included. A file of any size "
                     "is read in little memory; on a terminal, the lines read so far are shown."),
             {},
             runImport},
            {QStringLiteral("dues list"),
             {},
             QStringLiteral("Print every member's dues years as CSV."),
             QStringLiteral(
                 "One row per member and year, in name order: member, last name, first "
                 "name, company, year, state (paid, part-paid, owed or exempt), rate, "
                 "paid (for that year), paid before (paid ahead in earlier years and "
                 "counted towards it), missing, counted from (which date the years count from, "
                 "as the claim rule MembershipCountsFrom names it: Date Joined Kivaro (Joined) "
                 "or Joined DFD (JoinKiv)) and joined (the member's date there). The years run "
                 "from the later of that date's year and the first year with a rate to next "
                 "year. A text beginning with =, +, -, @, a tab or a carriage "
                 "return gets an apostrophe before it, as export-csv writes it, so that a "
                 "spreadsheet shows it instead of running it as a formula (--raw leaves "
                 "it out)."),
             {QCommandLineOption(QStringLiteral("year"), QStringLiteral("Only this year."),
                                 QStringLiteral("Y")),
              QCommandLineOption(QStringLiteral("owed"),
                                 QStringLiteral("Only the years still owed or part-paid.")),
              QCommandLineOption(QStringLiteral("raw"),
                                 QStringLiteral("Write every value exactly as stored, without the "
                                                "apostrophe."))},
             runList},
            {QStringLiteral("dues statuses"),
             {},
             QStringLiteral("List, add or remove the statuses that owe no dues."),
             QStringLiteral("A member whose status is on the list owes no dues (exempt); a new "
                            "register lists Life and Exempt. Statuses are compared without regard "
                            "to case. Each change is recorded in the change history."),
             {QCommandLineOption(QStringLiteral("add"), QStringLiteral("Add this status."),
                                 QStringLiteral("STATUS")),
              QCommandLineOption(QStringLiteral("remove"), QStringLiteral("Remove this status."),
                                 QStringLiteral("STATUS"))},
             runStatuses},
        }};
}
