#include "AdminCommands.h"

#include "AccessImport.h"
#include "Backups.h"
#include "CommandError.h"
#include "CsvExport.h"
#include "DatabaseError.h"
#include "DemoRegister.h"
#include "DuesCommands.h"
#include "HistoryCsv.h"
#include "NewRegister.h"
#include "OwnerOnly.h"
#include "RegisterCheck.h"
#include "RegisterCopy.h"
#include "RegisterLocation.h"
#include "RegisterSettings.h"
#include "ReportCommand.h"
#include "ReportError.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {
const QString programName = QStringLiteral("kivaro-admin");

QString existingPath(const CommandLine& line, int index, const QString& what)
{
    const QString path = line.argument(index);
    if (!QFileInfo::exists(path))
        throw UsageError(QStringLiteral("%1 \"%2\" does not exist").arg(what, path));
    return path;
}

void printRowCounts(QTextStream& out, const QVector<QPair<QString, int>>& rows)
{
    for (const auto& [table, count] : rows)
        out << "  " << table.leftJustified(12) << QString::number(count).rightJustified(8) << '\n';
}

void printLeftovers(QTextStream& out, const QStringList& removed)
{
    for (const QString& leftover : removed)
        out << "Removed what an interrupted run left: " << leftover << '\n';
}

// The partial databases of earlier runs killed while creating a register under dir go first.
void removeLeftoversOfCreating(const QString& dir, QTextStream& out)
{
    printLeftovers(out, removeStalePartialFiles(RegisterLayout(dir).databaseFile));
}

void printCreated(QTextStream& out, const TPermissions& settings)
{
    out << "Created the register " << settings.DataPath << '\n'
        << "  Documents: " << settings.Documents << '\n'
        << "  Reports:   " << settings.Reports << '\n'
        << "  Backups:   " << settings.Backups << '\n'
        << "Settings written to " << RegisterSettings::location() << '\n';
}

// A register file under DIR, or with --server a register on the server and its folders under DIR.
void createRegisterOf(const CommandLine& line, QTextStream& out, const RegisterFiller& fill)
{
    const QString dir = line.argument(0);
    const bool force = line.isSet(QStringLiteral("force"));
    if (line.isSet(QStringLiteral("server"))) {
        printCreated(out,
                     createServerRegister(line.value(QStringLiteral("server")), dir, force, fill));
        return;
    }
    removeLeftoversOfCreating(dir, out);
    printCreated(out, createRegister(dir, force, fill).settings());
}

int runInit(const CommandLine& line, QTextStream& out, QTextStream&)
{
    createRegisterOf(line, out, [](QSqlDatabase&, const RegisterLayout&, NewPaths&) {});
    return 0;
}

int runDemo(const CommandLine& line, QTextStream& out, QTextStream&)
{
    createRegisterOf(line, out, fillDemoRegister);
    out << "It holds a fictional demo register.\n";
    return 0;
}

QString shownPlace(const QString& place)
{
    return RegisterLocation::isServerAddress(place)
               ? RegisterLocation(place).displayName()
               : QDir::toNativeSeparators(QFileInfo(place).absoluteFilePath());
}

int runCopy(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const QString source = line.argument(0);
    const QString target = line.argument(1);
    const RowCounts rows = copyRegister(source, target);
    out << "Copied " << shownPlace(source) << " to " << shownPlace(target)
        << "; rows in each table, counted on both sides:\n";
    printRowCounts(out, rows);
    return 0;
}

DocumentsMove documentsMoveOf(const CommandLine& line)
{
    const QString from = line.value(QStringLiteral("documents-from"));
    const QString to = line.value(QStringLiteral("documents-to"));
    if (from.isEmpty() != to.isEmpty())
        throw UsageError(
            QStringLiteral("--documents-from and --documents-to must be given together"));
    return {from, to.isEmpty() ? QString() : QFileInfo(to).absoluteFilePath()};
}

int runImportAccess(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const QString file = existingPath(line, 0, QStringLiteral("The Access file"));
    const DocumentsMove move = documentsMoveOf(line);
    const UnconvertibleDates dates = line.isSet(QStringLiteral("strict"))
                                         ? UnconvertibleDates::Refuse
                                         : UnconvertibleDates::AsNoDate;
    removeLeftoversOfCreating(line.argument(1), out);
    MdbToolsReader reader(file);
    const auto [layout, report, datesFile] =
        importRegister(reader, line.argument(1), line.isSet(QStringLiteral("force")), move, dates);
    out << "Imported " << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) << ":\n";
    printRowCounts(out, report.rows);
    if (!report.emptiedDates.isEmpty())
        out << "Dates mdbtools could not convert, brought over as no date: "
            << report.emptiedDates.size() << " (listed in " << QDir::toNativeSeparators(datesFile)
            << ")\n";
    if (!move.from.isEmpty())
        out << "Document paths moved to " << QDir::toNativeSeparators(move.to) << ": "
            << report.documentPathsMoved << "; not under " << move.from
            << " and left as they were: " << report.documentPathsLeft << '\n';
    printCreated(out, layout.settings());
    return 0;
}

void printBackup(QTextStream& out, const BackupReport& report)
{
    printLeftovers(out, report.leftoversRemoved);
    out << "Backup written to " << QDir::toNativeSeparators(report.folder)
        << " (integrity check passed)\n";
    if (report.documents < 0)
        out << "There was no documents folder to copy.\n";
    else
        out << "Documents copied: " << report.documents << '\n';
    for (const QString& removed : report.removed)
        out << "Removed the old backup " << removed << '\n';
}

int runBackup(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const int keep = line.positiveNumber(QStringLiteral("keep"), defaultBackupsKept);
    printBackup(out, backupRegister(RegisterSettings::read(), keep));
    return 0;
}

int runUpgrade(const CommandLine&, QTextStream& out, QTextStream&)
{
    const TPermissions settings = RegisterSettings::read();
    const UpgradeReport report = upgradeRegister(settings);
    if (!report.upgraded) {
        out << "The register " << settings.DataPath << " is of version " << report.fromVersion
            << ", the current one; nothing was changed.\n";
        return 0;
    }
    if (report.backup.folder.isEmpty())
        out << "The upgrade on the server is one transaction: should it fail, nothing changes.\n";
    else
        printBackup(out, report.backup);
    out << "Upgraded the register " << settings.DataPath << " from version " << report.fromVersion
        << " to version " << Schema::CurrentVersion << ".\n";
    return 0;
}

int runRestore(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const QString backup = existingPath(line, 0, QStringLiteral("The backup"));
    const TPermissions settings = RegisterSettings::read();
    const RestoreReport report = restoreRegister(settings, backup);
    printLeftovers(out, report.leftoversRemoved);
    out << "Restored " << QDir::toNativeSeparators(backup) << " to " << settings.DataPath << '\n';
    if (!report.keptAside.isEmpty())
        out << "The register as it was is kept in " << QDir::toNativeSeparators(report.keptAside)
            << '\n';
    if (report.version < Schema::CurrentVersion)
        out << "It is " << olderVersionNote(report.version) << ".\n";
    out << "Documents brought back: " << report.documentsAdded << '\n';
    for (const QString& file : report.documentsDiffering)
        out << "Left as it is (differs from the backup's copy): " << file << '\n';
    return 0;
}

int runExportCsv(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const QString folder = line.argument(0);
    const auto rows =
        exportRegister(RegisterSettings::read(), folder, line.isSet(QStringLiteral("force")),
                       line.isSet(QStringLiteral("raw")) ? CsvValues::Raw : CsvValues::Neutralised);
    out << "Exported to " << QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())
        << ":\n";
    printRowCounts(out, rows);
    return 0;
}

QDate sinceOf(const CommandLine& line)
{
    const QString given = line.value(QStringLiteral("since"));
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = QDate::fromString(given, Qt::ISODate);
    if (!isoDay.match(given).hasMatch() || !day.isValid())
        throw UsageError(
            QStringLiteral("--since needs a day as YYYY-MM-DD, not \"%1\"").arg(given));
    return day;
}

int runHistory(const CommandLine& line, QTextStream& out, QTextStream&)
{
    HistoryFilter filter;
    if (line.isSet(QStringLiteral("member")))
        filter.member = line.positiveNumber(QStringLiteral("member"), 0);
    if (line.isSet(QStringLiteral("since")))
        filter.since = sinceOf(line);
    out << historyCsv(RegisterSettings::read(), filter,
                      line.isSet(QStringLiteral("raw")) ? CsvValues::Raw : CsvValues::Neutralised);
    return 0;
}

void printFindings(QTextStream& out, const QString& heading, const QStringList& findings)
{
    out << heading << ": "
        << (findings.isEmpty() ? QStringLiteral("none") : QString::number(findings.size())) << '\n';
    for (const QString& finding : findings)
        out << "  " << finding << '\n';
}

bool confirmed(const QString& question, QTextStream& out, QTextStream& in)
{
    out << question << " [y/N] ";
    out.flush();
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// Removes what check found in the documents folder that no row names, after asking unless told
// not to.
void repairDocumentsFolder(const CheckReport& report, bool askFirst, QTextStream& out,
                           QTextStream& in)
{
    const DocumentsRepair repair = documentsRepairOf(report);
    for (const QString& file : repair.leftAlone)
        out << "Left alone, as an attach may be writing it just now: " << file << '\n';
    if (repair.removable.isEmpty()) {
        out << "Nothing to remove.\n";
        return;
    }
    if (askFirst && !confirmed(QStringLiteral("Remove these %1 files from the documents folder?")
                                   .arg(repair.removable.size()),
                               out, in)) {
        out << "Nothing was removed.\n";
        return;
    }
    removeFiles(repair.removable,
                [&out](const QString& file) { out << "Removed " << file << '\n'; });
}

int runCheck(const CommandLine& line, QTextStream& out, QTextStream& in)
{
    const TPermissions settings = RegisterSettings::read();
    const CheckReport report = checkRegister(settings);
    out << "Register " << settings.DataPath << '\n';
    if (!report.readable()) {
        printFindings(out, QStringLiteral("Cannot be read"), report.unreadable);
        out << "Nothing is known to be wrong with the register itself: look at the setting "
               "DataPath, the password and this user's rights.\n";
        return 2;
    }
    if (report.newer()) {
        printFindings(out, QStringLiteral("Not for this Kivaro"), report.damage);
        return 1;
    }
    if (report.damaged()) {
        printFindings(out, QStringLiteral("DAMAGED"), report.damage);
        out << "Restore the newest sound backup with kivaro-admin restore.\n";
        return 1;
    }
    out << "Integrity: ok\n";
    if (report.older()) {
        out << "Version: " << olderVersionNote(report.version) << '\n'
            << "Its documents and certificates are looked over once it is upgraded.\n";
        return 0;
    }
    printFindings(out, QStringLiteral("Documents rows whose file is missing"),
                  report.missingDocuments);
    printFindings(out, QStringLiteral("Files in the documents folder that no row names"),
                  report.strayFiles);
    printFindings(out, QStringLiteral("Temporary copies left by an attach that never finished"),
                  report.temporaryFiles);
    printFindings(out, QStringLiteral("Certificate numbers held by more than one member"),
                  report.sharedCertificates);
    printFindings(out, QStringLiteral("Ranges of change history entries removed outside Kivaro"),
                  report.historyGaps);
    if (line.isSet(QStringLiteral("repair")))
        repairDocumentsFolder(report, !line.isSet(QStringLiteral("yes")), out, in);
    return report.historyGaps.isEmpty() ? 0 : 1;
}

QCommandLineOption forceOption(const QString& what)
{
    return QCommandLineOption(QStringLiteral("force"), what);
}

int runReport(const CommandLine& line, QTextStream& out, QTextStream&)
{
    ReportRequest request;
    request.name = line.argument(0);
    request.output = line.argument(1);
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
    if (const QString problem = usageProblemOf(request); !problem.isEmpty())
        throw UsageError(problem);
    try {
        writeReport(request, RegisterSettings::read(), out);
    } catch (const report::ReportError& e) {
        throw CommandError(e.problems().join(QStringLiteral("; ")));
    }
    return 0;
}

std::vector<AdminCommand> buildCommands();

std::vector<AdminCommand> allCommands()
{
    std::vector<AdminCommand> commands = buildCommands();
    for (AdminCommand& command : duesCommands())
        commands.push_back(std::move(command));
    return commands;
}

std::vector<AdminCommand> buildCommands()
{
    const QString layout = QStringLiteral(
        "The register is DIR/Database/Kivaro.sqlite, with the folders DIR/Documents, DIR/Reports "
        "and DIR/Backups, each readable by its owner only. An existing database file is never "
        "overwritten, not even with --force. Partial files that an interrupted run left in "
        "DIR/Database are removed once nothing has written them for an hour.");
    const QString replaceSettings =
        QStringLiteral("Replace settings that already exist (they then name the new register).");
    const QString onServer = QStringLiteral(
        "\nWith --server URI the register is made on a PostgreSQL server instead, in the "
        "database (and the schema first on its search path) that the libpq address names, "
        "for example postgresql://kivaro_admin@db.example.org/kivaro?sslmode=verify-full; DIR "
        "then holds the folders Documents, Reports and Backups, and DataPath names the address. "
        "The address never holds a password: libpq's password file (~/.pgpass), service file "
        "or PGPASSWORD gives it. A database whose schema already holds a table is refused and "
        "left as it is. The tables and their rows are made in one transaction: a failure leaves "
        "nothing on the server.");
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("Make the register on this PostgreSQL server (postgresql://...)."),
        QStringLiteral("URI"));
    return {
        {QStringLiteral("init"),
         {QStringLiteral("DIR")},
         QStringLiteral("Create an empty register under DIR and point the settings at it."),
         layout + onServer,
         {forceOption(replaceSettings), serverOption},
         runInit},
        {QStringLiteral("demo"),
         {QStringLiteral("DIR")},
         QStringLiteral("The same as init, filled with a fictional demo register."),
         layout + onServer,
         {forceOption(replaceSettings), serverOption},
         runDemo},
        {QStringLiteral("copy"),
         {QStringLiteral("SOURCE"), QStringLiteral("TARGET")},
         QStringLiteral("Copy a whole register between a file and a PostgreSQL server."),
         QStringLiteral(
             "SOURCE and TARGET are each a register file or a postgresql:// address: a file to a "
             "server moves a register up to the server, a server to a file makes a portable "
             "copy. Every row of every table comes over with its identifier, the change history "
             "included, and so do the counters of the numbers given, so that no number is ever "
             "given again. The source is read as one state, while Kivaro may go on using it. "
             "Afterwards the rows of every table are counted on both sides and said; when any "
             "count differs nothing is kept.\n"
             "TARGET must be new: a file that does not exist yet (written beside its place and "
             "given its name only once complete, removed should anything fail), or a database "
             "whose schema holds no table (the register is made there in one transaction with "
             "its rows). The settings are not changed: point DataPath at the copy to use it. "
             "Neither address holds a password (libpq's password file, service file or "
             "PGPASSWORD gives it)."),
         {},
         runCopy},
        {QStringLiteral("import-access"),
         {QStringLiteral("FILE"), QStringLiteral("DIR")},
         QStringLiteral("Make a register under DIR from an Access register (.accdb or .mdb)."),
         layout + QStringLiteral(
                      "\nFILE is read with mdbtools and must hold the six tables of the register "
                      "with their columns. Every row comes over with its identifier; nothing is "
                      "kept unless every table came over in full. A text longer than its column "
                      "or a missing table stops the import, naming table, row and column; so does "
                      "a column the register has no place for, whose values would be lost.\n"
                      "A date mdbtools cannot convert (day zero, which the old program saved for "
                      "an emptied date box, or a date before 1900 or in the year 9999) comes over "
                      "as no date; each one is listed, by table, identifier and column, in "
                      "DIR/Database/import-dates.txt, and counted on the terminal."),
         {forceOption(replaceSettings),
          QCommandLineOption(QStringLiteral("strict"),
                             QStringLiteral("Stop the import at the first date mdbtools cannot "
                                            "convert instead.")),
          QCommandLineOption(
              QStringLiteral("documents-from"),
              QStringLiteral("The old documents folder, as the Document_Name paths "
                             "begin (for example C:\\ProgramData\\Kivaro\\Documents)."),
              QStringLiteral("OLD")),
          QCommandLineOption(QStringLiteral("documents-to"),
                             QStringLiteral("The folder the documents are in now."),
                             QStringLiteral("NEW"))},
         runImportAccess},
        {QStringLiteral("backup"),
         {},
         QStringLiteral("Back up the register and its documents into the Backups folder."),
         QStringLiteral("Writes Backups/Kivaro-yyyyMMdd-HHmmss with a consistent copy of the "
                        "register (safe while Kivaro is open) and a copy of the documents folder, "
                        "readable by their owner only, checks the copy, then removes the oldest "
                        "backups beyond --keep; the copies kept aside by restore count among them. "
                        "Partial backups (Backups/.partial-*) that an interrupted run left are "
                        "removed once nothing has written them for an hour. A register made by a "
                        "newer Kivaro is refused.\n"
                        "A register on a server is backed up as a register file (Kivaro.sqlite), "
                        "copied as kivaro-admin copy makes it: one state of every table, checked "
                        "by counting each table's rows on both sides and by SQLite's integrity "
                        "check, and restorable onto the server or into a file."),
         {QCommandLineOption(QStringLiteral("keep"),
                             QStringLiteral("How many backups to keep (default 10)."),
                             QStringLiteral("N"))},
         runBackup},
        {QStringLiteral("restore"),
         {QStringLiteral("BACKUP")},
         QStringLiteral("Put a backup in place of the register."),
         QStringLiteral(
             "BACKUP is a backup folder or a database file. It is checked first and "
             "refused, naming each foreign object, unless its schema is exactly the one "
             "Kivaro makes (no trigger, view or index of anyone else's). The register "
             "as it is now is kept as a backup of its own (Kivaro-...-before-restore), "
             "under the same lock as the replacement, so that a save in Kivaro meanwhile "
             "waits and is never lost. Refused while the register is being written. "
             "Documents of the backup missing from the documents folder are copied "
             "back; none is replaced. Partial copies that an interrupted run left are "
             "removed once nothing has written them for an hour.\n"
             "A backup made by an older Kivaro is put in place as it is, and said so: Kivaro "
             "offers to upgrade it when it opens it, kivaro-admin upgrade brings it up at once. "
             "A backup made by a newer Kivaro is refused.\n"
             "On a server the register's tables are locked against writes, kept aside as a "
             "backup of their own, then made anew with the backup's rows, counters and the "
             "rights other roles had on them, all in one transaction: a failure changes "
             "nothing. A database that holds no register yet simply takes the backup. A backup "
             "of an older Kivaro must be upgraded in a file first."),
         {},
         runRestore},
        {QStringLiteral("upgrade"),
         {},
         QStringLiteral("Bring a register made by an older Kivaro up to this version."),
         QStringLiteral("First backs the register up exactly as kivaro-admin backup does (a "
                        "checked copy in the Backups folder; the newest 10 backups are kept), "
                        "then brings its schema up to this version in one transaction; every row "
                        "is kept. A register of this version is left as it is. One made by a "
                        "newer Kivaro, or not exactly as an older Kivaro made it, is refused and "
                        "left as it is. Kivaro offers the same when it opens an older register."),
         {},
         runUpgrade},
        {QStringLiteral("export-csv"),
         {QStringLiteral("DIR")},
         QStringLiteral("Write each table of the register and its history to DIR/<table>.csv."),
         QStringLiteral("UTF-8 with a byte-order mark, RFC 4180 quoting, a header row, ISO dates, "
                        "CRLF line ends. Texts are always quoted, so that an empty text differs "
                        "from no value. A text beginning with =, +, -, @, a tab or a carriage "
                        "return gets an apostrophe before it, so that a spreadsheet shows it "
                        "instead of running it as a formula (--raw leaves it out). The change "
                        "history goes to History.csv, its before and after values as texts. The "
                        "files are readable by their owner only."),
         {forceOption(QStringLiteral("Replace CSV files that already exist.")),
          QCommandLineOption(QStringLiteral("raw"),
                             QStringLiteral("Write every value exactly as stored, without the "
                                            "apostrophe."))},
         runExportCsv},
        {QStringLiteral("check"),
         {},
         QStringLiteral("Look the register over; exit code 1 when the database is damaged, 2 "
                        "when it cannot be read."),
         QStringLiteral("Reports the integrity of the database and every object in it that "
                        "Kivaro did not make (exit code 1, like damage), Documents rows whose "
                        "file is missing, files in the documents folder that no row names, "
                        "temporary copies left by an attach that never finished, and certificate "
                        "numbers held by more than one member. Changes nothing, unless --repair "
                        "is given.\n"
                        "On a register file, entries removed from the change history (which is "
                        "only ever added to) are named by their numbers (exit code 1).\n"
                        "A register that cannot be read (no such file or database, an unknown "
                        "host, no password, a right the user lacks) is said as such, with exit "
                        "code 2: that says nothing of the register itself.\n"
                        "A register made by an older Kivaro is named with its version (exit code "
                        "0): kivaro-admin upgrade brings it up, and its documents and certificates "
                        "are looked over once it is. One made by a newer Kivaro is refused (exit "
                        "code 1).\n"
                        "On a server, which keeps its own storage sound, the database is looked "
                        "over as Kivaro makes the register: every object in its schema, the "
                        "version, and every table read as Kivaro reads it."),
         {QCommandLineOption(QStringLiteral("repair"),
                             QStringLiteral("Remove the files that no row names and the leftover "
                                            "temporary copies, after asking.")),
          QCommandLineOption(QStringLiteral("yes"),
                             QStringLiteral("With --repair: remove without asking."))},
         runCheck},
        {QStringLiteral("history"),
         {},
         QStringLiteral("Print the register's change history as CSV."),
         QStringLiteral("Prints the entries of the change history, newest first, as CSV: a header "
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
         QStringLiteral("NAME is the printout's layout: frxReportData, frxLastNameReport, "
                        "frxRptCompanies (with --company), frxRptLabels, frxRpt20192025, "
                        "frxRPT20262032, frxDuplicates, frxNonMembers, frxDeleted, DuesArrears "
                        "(with --year), DuesReceived (with --from and --to) or DuesSheetFilled "
                        "(with --year 2019 or 2026).\n"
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
          QCommandLineOption(QStringLiteral("stock"),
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
          QCommandLineOption(QStringLiteral("year"),
                             QStringLiteral("DuesArrears: who owes for any year up to and "
                                            "including YEAR. DuesSheetFilled: the sheet's first "
                                            "year, 2019 or 2026."),
                             QStringLiteral("YEAR")),
          QCommandLineOption(QStringLiteral("from"),
                             QStringLiteral("DuesReceived: the first day of the payments "
                                            "(YYYY-MM-DD)."),
                             QStringLiteral("DATE")),
          QCommandLineOption(QStringLiteral("to"),
                             QStringLiteral("DuesReceived: the last day of the payments "
                                            "(YYYY-MM-DD)."),
                             QStringLiteral("DATE"))},
         runReport},
    };
}

// A command of two words ("dues pay") is named by the first two arguments.
const AdminCommand& commandNamed(const QString& name, const QString& second)
{
    const QString twoWords = name + QLatin1Char(' ') + second;
    for (const AdminCommand& command : adminCommands())
        if (command.name == twoWords)
            return command;
    QStringList following;
    for (const AdminCommand& command : adminCommands()) {
        if (command.name == name)
            return command;
        if (command.name.startsWith(name + QLatin1Char(' ')))
            following << command.name.section(QLatin1Char(' '), 1);
    }
    if (!following.isEmpty())
        throw UsageError(QStringLiteral("%1 needs one of %2 (see %3 --help)")
                             .arg(name, following.join(QStringLiteral(", ")), programName));
    throw UsageError(
        QStringLiteral("unknown command \"%1\" (see %2 --help)").arg(name, programName));
}

QString usageOf(const AdminCommand& command)
{
    QString usage = programName + QLatin1Char(' ') + command.name;
    if (!command.options.isEmpty())
        usage += QStringLiteral(" [options]");
    for (const QString& argument : command.arguments)
        usage += QLatin1Char(' ') + argument;
    return usage;
}

QString optionHelp(const QCommandLineOption& option)
{
    QString names = QStringLiteral("--") + option.names().first();
    if (!option.valueName().isEmpty())
        names += QLatin1Char(' ') + option.valueName();
    return QStringLiteral("  %1  %2\n").arg(names.leftJustified(22), option.description());
}

// Paragraphs broken into lines that fit a terminal.
QString wrapped(const QString& text)
{
    constexpr int width = 78;
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString helpOf(const AdminCommand& command)
{
    QString help = QStringLiteral("Usage: %1\n\n%2\n%3\n")
                       .arg(usageOf(command), command.summary, wrapped(command.description));
    help += QStringLiteral("\nOptions:\n");
    for (const QCommandLineOption& option : command.options)
        help += optionHelp(option);
    help +=
        optionHelp(QCommandLineOption(QStringLiteral("help"), QStringLiteral("Show this help.")));
    return help;
}

QString overview()
{
    QString help = QStringLiteral("Usage: %1 COMMAND [options] [arguments]\n"
                                  "Creates, imports, backs up and checks the Kivaro register.\n\n"
                                  "Commands:\n")
                       .arg(programName);
    for (const AdminCommand& command : adminCommands())
        help +=
            QStringLiteral("  %1  %2\n")
                .arg((command.name + QLatin1Char(' ') + command.arguments.join(QLatin1Char(' ')))
                         .leftJustified(24),
                     command.summary);
    help += QStringLiteral("\n%1 COMMAND --help tells more about one command.\n").arg(programName);
    return help;
}

QString oneLine(QString message)
{
    return message.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& in)
{
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("no command given (see %1 --help)").arg(programName));
    const QString& first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        out << overview();
        return 0;
    }
    const AdminCommand& command = commandNamed(first, arguments.value(1));
    const CommandLine line(command, arguments.mid(int(command.name.count(QLatin1Char(' '))) + 1));
    if (line.helpWanted()) {
        out << helpOf(command);
        return 0;
    }
    return command.run(line, out, in);
}
} // namespace

const std::vector<AdminCommand>& adminCommands()
{
    static const std::vector<AdminCommand> commands = allCommands();
    return commands;
}

namespace {
bool takesValue(const QString& argument, const QList<QCommandLineOption>& options)
{
    if (argument.contains(QLatin1Char('=')))
        return false;
    QString name = argument;
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    for (const QCommandLineOption& option : options)
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    return false;
}

// A negative amount ("-3") is an argument, to be refused as an amount, not an unknown option: no
// option's name begins with a digit. The options go first, then every argument after "--".
QStringList withNegativeNumbersAsArguments(const QStringList& arguments,
                                           const QList<QCommandLineOption>& options)
{
    static const QRegularExpression negative(QStringLiteral("^-[\\d.$]"));
    QStringList flags;
    QStringList given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            given << arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || negative.match(argument).hasMatch()) {
            given << argument;
            continue;
        }
        flags << argument;
        if (takesValue(argument, options) && i + 1 < arguments.size())
            flags << arguments.at(++i);
    }
    return flags + QStringList(QStringLiteral("--")) + given;
}
} // namespace

CommandLine::CommandLine(const AdminCommand& command, const QStringList& arguments)
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."))
{
    m_parser.addOptions(command.options);
    m_parser.addOption(m_help);
    if (!m_parser.parse(QStringList(programName) +
                        withNegativeNumbersAsArguments(arguments, command.options)))
        throw UsageError(QStringLiteral("%1: %2").arg(command.name, m_parser.errorText()));
    if (helpWanted())
        return;
    const QStringList given = m_parser.positionalArguments();
    if (given.size() < command.arguments.size())
        throw UsageError(QStringLiteral("%1 needs %2 (see %3 %1 --help)")
                             .arg(command.name,
                                  command.arguments.mid(given.size()).join(QLatin1Char(' ')),
                                  programName));
    if (given.size() > command.arguments.size())
        throw UsageError(QStringLiteral("%1: unexpected argument \"%2\"")
                             .arg(command.name, given.at(command.arguments.size())));
    for (int i = 0; i < given.size(); ++i)
        if (given.at(i).isEmpty())
            throw UsageError(
                QStringLiteral("%1: %2 is empty").arg(command.name, command.arguments.at(i)));
}

bool CommandLine::helpWanted() const
{
    return m_parser.isSet(m_help);
}

QString CommandLine::argument(int index) const
{
    return m_parser.positionalArguments().at(index);
}

bool CommandLine::isSet(const QString& option) const
{
    return m_parser.isSet(option);
}

QString CommandLine::value(const QString& option) const
{
    return m_parser.value(option);
}

int CommandLine::positiveNumber(const QString& option, int fallback) const
{
    if (!isSet(option))
        return fallback;
    bool ok = false;
    const int number = value(option).toInt(&ok);
    if (!ok || number < 1)
        throw UsageError(QStringLiteral("--%1 needs a whole number of at least 1, not \"%2\"")
                             .arg(option, value(option)));
    return number;
}

int runAdmin(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err)
{
    const OwnerOnly::CreationScope ownerOnly;
    int code = 1;
    try {
        code = runCommandLine(arguments, out, in);
    } catch (const UsageError& e) {
        err << programName << ": " << oneLine(e.message()) << '\n';
        code = 2;
    } catch (const CommandError& e) {
        err << programName << ": " << oneLine(e.message()) << '\n';
    } catch (const OlderRegisterError& e) {
        err << programName << ": " << oneLine(e.message()) << "; " << programName
            << " upgrade brings it up\n";
    } catch (const DatabaseError& e) {
        err << programName << ": " << oneLine(e.message()) << '\n';
    }
    out.flush();
    err.flush();
    return code;
}
