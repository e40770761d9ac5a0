/*
 * Builds the safety command group: backup, restore, upgrade, export-csv and check. Each runner
 * reads the register settings with RegisterSettings::read, hands them to one operation
 * (backupRegister, restoreRegister, upgradeRegister, exportRegister or checkRegister) and prints
 * the report it returns. printBackup is shared by backup and upgrade, since an upgrade of a
 * register file reports a backup first. check maps its findings to exit codes and, with --repair,
 * removes stray documents after asking on the input stream; the other runners return 0 once their
 * operation returns.
 */
#include "CommandGroups.h"

#include "Backups.h"
#include "CommonOutput.h"
#include "CsvExport.h"
#include "RegisterCheck.h"
#include "RegisterSettings.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
// Prints the removed leftovers first, then the backup folder, the documents count and each old
// backup removed. A negative documents count means there was no documents folder, while 0 still
// prints "Documents copied: 0".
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

int runBackup(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // --keep is read through positiveNumber, with defaultBackupsKept as its default.
    const int keep = line.positiveNumber(QStringLiteral("keep"), defaultBackupsKept);
    printBackup(out, backupRegister(RegisterSettings::read(), keep));
    return 0;
}

int runUpgrade(const CommandLine&, QTextStream& out, QTextStream&, QTextStream&)
{
    const TPermissions settings = RegisterSettings::read();
    // When report.upgraded is false, the register's version is printed as the current one and 0 is
    // returned, with no backup printed.
    const UpgradeReport report = upgradeRegister(settings);
    if (!report.upgraded) {
        out << "The register " << settings.DataPath << " is of version " << report.fromVersion
            << ", the current one; nothing was changed.\n";
        return 0;
    }
    // An empty backup folder is taken as the server case, where the one-transaction note takes the
    // place of a printed backup.
    if (report.backup.folder.isEmpty())
        out << "The upgrade on the server is one transaction: should it fail, nothing changes.\n";
    else
        printBackup(out, report.backup);
    // The version printed as the target is Schema::CurrentVersion.
    out << "Upgraded the register " << settings.DataPath << " from version " << report.fromVersion
        << " to version " << Schema::CurrentVersion << ".\n";
    return 0;
}

int runRestore(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // BACKUP is argument 0 and must exist; the label is the name existingPath uses for it.
    const QString backup = existingPath(line, 0, QStringLiteral("The backup"));
    const TPermissions settings = RegisterSettings::read();
    const RestoreReport report = restoreRegister(settings, backup);
    printLeftovers(out, report.leftoversRemoved);
    out << "Restored " << QDir::toNativeSeparators(backup) << " to " << settings.DataPath << '\n';
    // keptAside is empty when no copy of the earlier register was kept, and then nothing is said
    // of it.
    if (!report.keptAside.isEmpty())
        out << "The register as it was is kept in " << QDir::toNativeSeparators(report.keptAside)
            << '\n';
    // A backup of an older version is named with its version through olderVersionNote; nothing is
    // printed for a current one.
    if (report.version < Schema::CurrentVersion)
        out << "It is " << olderVersionNote(report.version) << ".\n";
    out << "Documents brought back: " << report.documentsAdded << '\n';
    // Documents that differ from the backup's copies stay in place and are listed one per line,
    // after the count of those brought back.
    for (const QString& file : report.documentsDiffering)
        out << "Left as it is (differs from the backup's copy): " << file << '\n';
    return 0;
}

int runExportCsv(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const QString folder = line.argument(0);
    // exportRegister writes the CSV files into the folder and returns the row counts printed
    // afterwards. --force lets it replace existing files, and --raw chooses CsvValues::Raw as
    // history does.
    const auto rows =
        exportRegister(RegisterSettings::read(), folder, line.isSet(QStringLiteral("force")),
                       line.isSet(QStringLiteral("raw")) ? CsvValues::Raw : CsvValues::Neutralised);
    out << "Exported to " << QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())
        << ":\n";
    printRowCounts(out, rows);
    return 0;
}

// Prints the heading with "none" or the number of findings, then each finding indented by two
// spaces. A list of two gives "Heading: 2" followed by two indented lines.
void printFindings(QTextStream& out, const QString& heading, const QStringList& findings)
{
    out << heading << ": "
        << (findings.isEmpty() ? QStringLiteral("none") : QString::number(findings.size())) << '\n';
    for (const QString& finding : findings)
        out << "  " << finding << '\n';
}

// Asks a yes/no question with No as the default. The flush makes the prompt appear before readLine
// waits for input. Only "y" or "yes" agree, in any case and with surrounding blanks ignored, so
// Enter alone, any other word or the end of input mean no.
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
    // documentsRepairOf splits the check's findings into files that may be removed and files left
    // alone. The files left alone are listed whether or not anything is removed.
    const DocumentsRepair repair = documentsRepairOf(report);
    for (const QString& file : repair.leftAlone)
        out << "Left alone, as an attach may be writing it just now: " << file << '\n';
    if (repair.removable.isEmpty()) {
        out << "Nothing to remove.\n";
        return;
    }
    // askFirst is false with --yes. Otherwise the question names the number of files, and any
    // answer but yes stops here.
    if (askFirst && !confirmed(QStringLiteral("Remove these %1 files from the documents folder?")
                                   .arg(repair.removable.size()),
                               out, in)) {
        out << "Nothing was removed.\n";
        return;
    }
    // Each file is reported through the callback as removeFiles removes it.
    removeFiles(repair.removable,
                [&out](const QString& file) { out << "Removed " << file << '\n'; });
}

// The order of the tests decides the exit code. An unreadable register returns 2, a newer one 1
// and damage 1. An older but intact register returns 0 before any document or certificate finding
// is printed, since those are looked over only after an upgrade. --repair is therefore reached
// only on a current, intact register.
int runCheck(const CommandLine& line, QTextStream& out, QTextStream& in, QTextStream&)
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
        // A newer register's reasons come in the damage list and are printed under their own
        // heading.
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
    // The five lists are printed in full, each with its count or "none".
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
    // Repair comes after every finding has been printed, so the files it acts on were listed
    // above.
    if (line.isSet(QStringLiteral("repair")))
        repairDocumentsFolder(report, !line.isSet(QStringLiteral("yes")), out, in);
    // Only history gaps make the exit code 1 here. Missing documents, stray files, temporary
    // copies and shared certificate numbers are reported but leave it at 0.
    return report.historyGaps.isEmpty() ? 0 : 1;
}
} // namespace

// Each command entry lists its name, positional arguments, summary, longer help, options and
// runner; restore and upgrade take no options.
CommandGroup safetyCommands()
{
    return {
        {},
        {},
        {
            {QStringLiteral("backup"),
             {},
             QStringLiteral("Back up the register and its documents into the Backups folder."),
             QStringLiteral(
                 "Writes Backups/Kivaro-yyyyMMdd-HHmmss with a consistent copy of the "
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
                 "offers to upgrade it when it opens it, kivaro-admin upgrade brings it up at "
                 "once. "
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
             QStringLiteral(
                 "First backs the register up exactly as kivaro-admin backup does (a "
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
             QStringLiteral(
                 "UTF-8 with a byte-order mark, RFC 4180 quoting, a header row, ISO dates, "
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
             QStringLiteral(
                 "Reports the integrity of the database and every object in it that "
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
             {QCommandLineOption(
                  QStringLiteral("repair"),
                  QStringLiteral("Remove the files that no row names and the leftover "
                                 "temporary copies, after asking.")),
              QCommandLineOption(QStringLiteral("yes"),
                                 QStringLiteral("With --repair: remove without asking."))},
             runCheck},
        }};
}
