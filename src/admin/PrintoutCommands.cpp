/*
 * Builds the printout command group: history writes the register's change history as CSV, and
 * report writes one named printout to a PDF file. Each runner turns the parsed command line into a
 * request (a HistoryFilter or a ReportRequest), reads the register settings with
 * RegisterSettings::read, and passes both to historyCsv or writeReport, which write to the output
 * stream. Bad option values surface as UsageError, and failures of the report itself as
 * CommandError. printoutCommands pairs each command name with its positional arguments, help
 * texts, options and runner.
 */
#include "CommandGroups.h"

#include "CommandLine.h"
#include "HistoryCsv.h"
#include "RegisterSettings.h"
#include "ReportCommand.h"
#include "ReportError.h"

#include <optional>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// Turns --since into a day and is called only when the option is set. The pattern requires exactly
// four, two and two digits, and the parse must also give a real day. For example, "2024-02-30"
// matches the pattern but yields an invalid QDate, and "2024-2-3" fails the pattern, so both throw
// a UsageError that quotes what was given.
QDate sinceOf(const CommandLine& line)
{
    const QString given = line.value(QStringLiteral("since"));
    // Static, so the expression is built once and reused by every call.
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = QDate::fromString(given, Qt::ISODate);
    if (!isoDay.match(given).hasMatch() || !day.isValid())
        throw UsageError(
            QStringLiteral("--since needs a day as YYYY-MM-DD, not \"%1\"").arg(given));
    return day;
}

// The input and error streams go unused. A filter field is set only when its option is given;
// otherwise it keeps the value HistoryFilter starts with.
int runHistory(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    HistoryFilter filter;
    if (line.isSet(QStringLiteral("member")))
        filter.member = line.positiveNumber(QStringLiteral("member"), 0);
    if (line.isSet(QStringLiteral("since")))
        filter.since = sinceOf(line);
    // --raw selects CsvValues::Raw. Without it, values go out as CsvValues::Neutralised, which the
    // help text describes as the apostrophe put before a text a spreadsheet would run. The whole
    // CSV is written to out in one insertion.
    out << historyCsv(RegisterSettings::read(), filter,
                      line.isSet(QStringLiteral("raw")) ? CsvValues::Raw : CsvValues::Neutralised);
    return 0;
}

// Argument 0 is the layout name and argument 1 the PDF path. Every option is carried over as
// given, and checking them against the chosen layout is left to usageProblemOf and writeReport.
int runReport(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    ReportRequest request;
    request.name = line.argument(0);
    request.output = line.argument(1);
    // Keeps an absent option apart from one given with an empty value. Without --year the field is
    // std::nullopt, and with --year= it holds an empty string, so the later checks can tell the
    // two apart.
    const auto optional = [&line](const char* option) -> std::optional<QString> {
        if (!line.isSet(QLatin1String(option)))
            return std::nullopt;
        return line.value(QLatin1String(option));
    };
    request.company = optional("company");
    request.stock = optional("stock");
    request.start = optional("start");
    request.whom = optional("whom");
    request.year = optional("year");
    request.from = optional("from");
    request.to = optional("to");
    request.assessment = optional("assessment");
    // Any non-empty problem text stops the command as a usage error, before the register settings
    // are read or a file is written.
    if (const QString problem = usageProblemOf(request); !problem.isEmpty())
        throw UsageError(problem);
    // The report's own ReportError is rethrown as a CommandError whose text joins all its
    // problems; two problems "a" and "b" give "a; b".
    try {
        writeReport(request, RegisterSettings::read(), out);
    } catch (const report::ReportError& e) {
        throw CommandError(e.problems().join(QStringLiteral("; ")));
    }
    return 0;
}
} // namespace

// Each command entry lists, in order, its name, its positional argument names, a one-line summary,
// the longer help, its options and the function that runs it.
CommandGroup printoutCommands()
{
    return {
        {},
        {},
        {
            {QStringLiteral("history"),
             {},
             QStringLiteral("Print the register's change history as CSV."),
             QStringLiteral(
                 "Prints the entries of the change history, newest first, as CSV: a header "
                 "row, then when (local date and time), who, table, record (its "
                 "identifier), action (add, change, remove, restore, mark, unmark, attach "
                 "or detach), column, before, after and archive (the Deletions row of a "
                 "removal). The same rules as export-csv, without the byte-order mark."),
             {QCommandLineOption(QStringLiteral("member"),
                                 QStringLiteral("Only the entries of this member and of its "
                                                "documents."),
                                 QStringLiteral("ID")),
              QCommandLineOption(QStringLiteral("since"),
                                 QStringLiteral("Only the entries from this day (YYYY-MM-DD) on."),
                                 QStringLiteral("DATE")),
              QCommandLineOption(QStringLiteral("raw"),
                                 QStringLiteral("Write every value exactly as stored, without the "
                                                "apostrophe."))},
             runHistory},
            {QStringLiteral("report"),
             {QStringLiteral("NAME"), QStringLiteral("OUT.pdf")},
             QStringLiteral("Write one printout of the register to a PDF file."),
             QStringLiteral(
                 "NAME is the printout's layout: frxReportData, frxLastNameReport, "
                 "frxRptCompanies (with --company), frxRptLabels, frxRpt20192025, "
                 "frxRPT20262032, frxDuplicates, frxNonMembers, frxDeleted, DuesArrears "
                 "(with --year), DuesReceived (with --from and --to), DuesSheetFilled "
                 "(with --year 2019 or 2026), ClaimsRegister and AnnualStatement (with "
                 "--year), MemorialRoll (with --from and --to), AssessmentRegister (every "
                 "assessment, or with --year those called in the year), CollectionByCompany "
                 "(with --assessment) or MembersOwing.\n"
                 "The labels print on the stock last chosen in Kivaro (kivaro-30 when none "
                 "was) unless --stock names another: kivaro-30 (Kivaro sheet, 30 labels), "
                 "letter-30 (US Letter, 30 labels 2 5/8 x 1 in), a4-21 (A4, 21 labels "
                 "63.5 x 38.1 mm), a4-24 (A4, 24 labels 64 x 33.9 mm) or a4-14 (A4, 14 "
                 "labels 99.1 x 38.1 mm). Labels are counted down each column, then "
                 "across; those before --start stay blank on the first sheet."),
             {QCommandLineOption(QStringLiteral("company"),
                                 QStringLiteral("The company code for frxRptCompanies, or for "
                                                "frxRptLabels with --whom company (Engine, Hooks, "
                                                "Hose, Salvage, Rescue or Bay)."),
                                 QStringLiteral("CODE")),
              QCommandLineOption(
                  QStringLiteral("stock"),
                  QStringLiteral("frxRptLabels: the label sheet (kivaro-30, letter-30, "
                                 "a4-21, a4-24 or a4-14)."),
                  QStringLiteral("NAME")),
              QCommandLineOption(QStringLiteral("start"),
                                 QStringLiteral("frxRptLabels: the first label to use on a partly "
                                                "used sheet, from 1 (the default) to the sheet's "
                                                "count."),
                                 QStringLiteral("N")),
              QCommandLineOption(QStringLiteral("whom"),
                                 QStringLiteral("frxRptLabels: all (the default), marked (the "
                                                "card-marked members) or company (one company, "
                                                "with --company)."),
                                 QStringLiteral("WHO")),
              QCommandLineOption(
                  QStringLiteral("year"),
                  QStringLiteral("DuesArrears: who owes for any year up to and "
                                 "including YEAR. DuesSheetFilled: the sheet's first "
                                 "year, 2019 or 2026. ClaimsRegister: the claims reported "
                                 "in YEAR. AnnualStatement: the year's figures. "
                                 "AssessmentRegister: the assessments called in YEAR."),
                  QStringLiteral("YEAR")),
              QCommandLineOption(QStringLiteral("from"),
                                 QStringLiteral("DuesReceived: the first day of the payments; "
                                                "MemorialRoll: of the deaths (YYYY-MM-DD)."),
                                 QStringLiteral("DATE")),
              QCommandLineOption(QStringLiteral("to"),
                                 QStringLiteral("DuesReceived: the last day of the payments; "
                                                "MemorialRoll: of the deaths (YYYY-MM-DD)."),
                                 QStringLiteral("DATE")),
              QCommandLineOption(QStringLiteral("assessment"),
                                 QStringLiteral("CollectionByCompany: the assessment's number "
                                                "(as assessment list shows it)."),
                                 QStringLiteral("ID"))},
             runReport},
        }};
}
