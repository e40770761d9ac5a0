/*
 * Provides the one-word "emails" command. groupOf turns --group into a Groups::Group and turns any
 * parse error into a UsageError. runEmails rejects --csv with --comma, then opens a Ledger and
 * hands Groups::mailOf's result to printMailList with the chosen format. groupCommands returns a
 * group with no name, so "emails" is listed among the one-word commands.
 */
#include "CommandGroups.h"

#include "DuesImport.h"
#include "MailListOutput.h"
#include "MemberGroups.h"

#include <QTextStream>

namespace {
const QString GroupOption = QStringLiteral("group");
const QString Comma = QStringLiteral("comma");
const QString CsvOption = QStringLiteral("csv");
const QString Raw = QStringLiteral("raw");

// This text is appended to the emails help, after its own sentences.
const QString GroupForms = QStringLiteral(
    "GROUP is one of: all (everyone on the register), marked (the card-marked members), "
    "company:CODE (the members of one company), members:ID,ID,... (the members given), "
    "owing-dues:YEAR (the members owing dues for the year, part-paid too) or "
    "owing-assessment:ID (the members whose share of the assessment is unpaid). A company no "
    "member has, or a year without dues, gives no one; an assessment that does not exist is "
    "refused.");

// The group the command line names; read before the register is opened.
Groups::Group groupOf(const CommandLine& line, const QString& command)
{
    // A missing --group is a usage error, not a failure, so the program exits with code 2 and
    // points to the command's help.
    if (!line.isSet(GroupOption))
        throw UsageError(
            QStringLiteral("%1 needs --group GROUP (see %2 %1 --help)").arg(command, programName));
    // Parse errors are rewrapped with the command and option names in front, so a bad group is
    // reported the same way as a bad command line.
    try {
        return Groups::parseGroup(line.value(GroupOption));
    } catch (const Groups::GroupError& e) {
        throw UsageError(QStringLiteral("%1 --group: %2").arg(command, e.message()));
    }
}

int runEmails(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream& err)
{
    const Groups::Group group = groupOf(line, QStringLiteral("emails"));
    // Both usage checks come before the Ledger is made, so a bad command line never opens the
    // register.
    if (line.isSet(CsvOption) && line.isSet(Comma))
        throw UsageError(
            QStringLiteral("emails: --csv and --comma do not go together (see %1 emails --help)")
                .arg(programName));
    Ledger ledger;
    // The raw choice only reaches the CSV branch of printMailList. Plain address output is never
    // neutralised.
    printMailList(Groups::mailOf(ledger.dm(), group), line.isSet(CsvOption), line.isSet(Comma),
                  line.isSet(Raw) ? CsvValues::Raw : CsvValues::Neutralised, out, err);
    return 0;
}

AdminCommand emailsCommand()
{
    return {
        QStringLiteral("emails"),
        {},
        QStringLiteral("Print the e-mail addresses of a group of members."),
        QStringLiteral("The addresses of the group's members, in name order, one a line, or "
                       "with --comma on one line parted by commas, to paste into a mail "
                       "program's Bcc field; a member without an address of the form "
                       "name@domain.tld is named on the error output instead. With --csv, "
                       "every member of the group, those without a usable address too: "
                       "member, last name, first name, company, email and usable (yes or "
                       "no), the usable ones first. A text beginning with =, +, -, @, a tab "
                       "or a carriage return gets an apostrophe before it, as export-csv "
                       "writes it (--raw leaves it out). ") +
            GroupForms,
        {QCommandLineOption(GroupOption, QStringLiteral("The members to list."),
                            QStringLiteral("GROUP")),
         QCommandLineOption(Comma, QStringLiteral("The addresses on one line, parted by commas.")),
         QCommandLineOption(CsvOption, QStringLiteral("Every member as CSV.")),
         QCommandLineOption(Raw, QStringLiteral("Write every value exactly as stored, without "
                                                "the apostrophe."))},
        runEmails};
}
} // namespace

CommandGroup groupCommands()
{
    // With an empty name and summary, the help and the manual page place "emails" under the common
    // COMMANDS heading.
    return {{}, {}, {emailsCommand()}};
}
