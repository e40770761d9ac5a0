/*
 * Builds the register-making command group: init and demo create a new register, copy moves a
 * whole register between a file and a PostgreSQL server, and import-access makes one from an
 * Access file. init and demo share createRegisterOf and differ only in the RegisterFiller they
 * pass on: one that does nothing for init, and fillDemoRegister for demo. Before a register file
 * is made under a folder, stale partial database files of killed runs are removed and reported;
 * the server path skips that step. Each runner ends by printing what was made, with printCreated
 * or printRowCounts.
 */
#include "CommandGroups.h"

#include "AccessImport.h"
#include "CommandLine.h"
#include "CommonOutput.h"
#include "DemoRegister.h"
#include "NewRegister.h"
#include "RegisterCopy.h"
#include "RegisterLocation.h"
#include "RegisterSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
// The partial databases of earlier runs killed while creating a register under dir go first.
void removeLeftoversOfCreating(const QString& dir, QTextStream& out)
{
    // The database file's path comes from RegisterLayout for dir, so stale partial files are
    // looked for beside the database that is about to be made. printLeftovers reports whatever was
    // removed.
    printLeftovers(out, removeStalePartialFiles(RegisterLayout(dir).databaseFile));
}

// Prints the data path, the three folders of the new register and where the settings were written,
// taken from the settings the creation returned.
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
    // Argument 0 is DIR; --force is passed on to the creation in both branches.
    const QString dir = line.argument(0);
    const bool force = line.isSet(QStringLiteral("force"));
    // The server branch returns before removeLeftoversOfCreating, because its database lives on
    // the server and DIR holds only the folders. createServerRegister hands back the settings
    // directly, whereas createRegister gives a layout whose settings() are printed.
    if (line.isSet(QStringLiteral("server"))) {
        printCreated(out,
                     createServerRegister(line.value(QStringLiteral("server")), dir, force, fill));
        return;
    }
    removeLeftoversOfCreating(dir, out);
    printCreated(out, createRegister(dir, force, fill).settings());
}

int runInit(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // The filler receives the open database, the layout and the new paths; this one leaves them
    // untouched, so the register starts empty.
    createRegisterOf(line, out, [](QSqlDatabase&, const RegisterLayout&, NewPaths&) {});
    return 0;
}

int runDemo(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    createRegisterOf(line, out, fillDemoRegister);
    // Printed after the creation summary, and only when createRegisterOf returned without
    // throwing.
    out << "It holds a fictional demo register.\n";
    return 0;
}

// Names a place for the summary line. A server address is shown through RegisterLocation's
// displayName; anything else becomes an absolute path with native separators, so a relative
// "copy/Kivaro.sqlite" is resolved against the current directory.
QString shownPlace(const QString& place)
{
    return RegisterLocation::isServerAddress(place)
               ? RegisterLocation(place).displayName()
               : QDir::toNativeSeparators(QFileInfo(place).absoluteFilePath());
}

int runCopy(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    const QString source = line.argument(0);
    const QString target = line.argument(1);
    // copyRegister does the whole copy and returns the row counts of every table; nothing is
    // printed until it has returned.
    const RowCounts rows = copyRegister(source, target);
    out << "Copied " << shownPlace(source) << " to " << shownPlace(target)
        << "; rows in each table, counted on both sides:\n";
    printRowCounts(out, rows);
    return 0;
}

// Both options or neither. The two isEmpty results differ exactly when one option is given alone,
// for example --documents-from without --documents-to, and an empty value counts as not given.
// Only the new folder is made absolute; the old one stays as written, since it must match how the
// stored document paths begin.
DocumentsMove documentsMoveOf(const CommandLine& line)
{
    const QString from = line.value(QStringLiteral("documents-from"));
    const QString to = line.value(QStringLiteral("documents-to"));
    if (from.isEmpty() != to.isEmpty())
        throw UsageError(
            QStringLiteral("--documents-from and --documents-to must be given together"));
    return {from, to.isEmpty() ? QString() : QFileInfo(to).absoluteFilePath()};
}

int runImportAccess(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // FILE is argument 0 and must exist; the label is the name existingPath uses for it.
    const QString file = existingPath(line, 0, QStringLiteral("The Access file"));
    const DocumentsMove move = documentsMoveOf(line);
    // --strict refuses an unconvertible date; without it, such a date comes over as no date and is
    // listed.
    const UnconvertibleDates dates = line.isSet(QStringLiteral("strict"))
                                         ? UnconvertibleDates::Refuse
                                         : UnconvertibleDates::AsNoDate;
    // Stale partial files under DIR (argument 1) are removed before the import creates its own
    // database there.
    removeLeftoversOfCreating(line.argument(1), out);
    MdbToolsReader reader(file);
    // importRegister returns the new layout, the import report and the path of the file listing
    // emptied dates, unpacked here into three names.
    const auto [layout, report, datesFile] =
        importRegister(reader, line.argument(1), line.isSet(QStringLiteral("force")), move, dates);
    out << "Imported " << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) << ":\n";
    printRowCounts(out, report.rows);
    // The dates note appears only when some date was emptied; the count is the number of listed
    // entries.
    if (!report.emptiedDates.isEmpty())
        out << "Dates mdbtools could not convert, brought over as no date: "
            << report.emptiedDates.size() << " (listed in " << QDir::toNativeSeparators(datesFile)
            << ")\n";
    // The move summary appears only when --documents-from was given, which documentsMoveOf
    // guarantees comes with --documents-to.
    if (!move.from.isEmpty())
        out << "Document paths moved to " << QDir::toNativeSeparators(move.to) << ": "
            << report.documentPathsMoved << "; not under " << move.from
            << " and left as they were: " << report.documentPathsLeft << '\n';
    // The created register and its settings are printed last, as init does.
    printCreated(out, layout.settings());
    return 0;
}
} // namespace

// The help texts are built once and shared: layout goes into init, demo and import-access, while
// onServer and serverOption go only into init and demo. copy takes no options at all.
CommandGroup registerCommands()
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
        {},
        {},
        {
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
                 "SOURCE and TARGET are each a register file or a postgresql:// address: a file to "
                 "a "
                 "server moves a register up to the server, a server to a file makes a portable "
                 "copy. Every row of every table comes over with its identifier, the change "
                 "history "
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
             layout +
                 QStringLiteral(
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
        }};
}
