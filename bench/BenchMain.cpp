// kivaro-bench: Kivaro's work at 1,000, 10,000 and 100,000 members, each row beside a floor doing
// the same work with nothing else, every side run in a process of its own several times.
// Prints the minimum and median milliseconds of each side, the ratio of the medians and each
// side's peak memory. The rows on a PostgreSQL server have Kivaro's same work on the register
// file as their floor. Not a test: run it by hand (see the README).

#include "Bench.h"

#include <algorithm>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Handed to posix_spawnp so the child inherits this process's environment as it stands after the
// qputenv calls just before it, including XDG_CONFIG_HOME and the start time.
extern char** environ;

namespace {
// Carries the spawn moment, in CLOCK_MONOTONIC milliseconds as text with three decimals, from the
// parent to the child; msSinceStarted reads it back on the child's side.
constexpr const char* startedVariable = "KIVARO_BENCH_STARTED";

// What one spawned run cost.
struct Run
{
    // Wall time from just before the spawn to the reaped exit, unless a child side reported its
    // own measurement, which then replaces it.
    double ms = 0;
    // The child's ru_maxrss divided by 1024, which gives megabytes where ru_maxrss counts
    // kilobytes, as it does on Linux.
    double peakMb = 0;
};

// One side of one row over all its repeats; it feeds one line of the printed table.
struct Summary
{
    double minMs = 0;
    double medianMs = 0;
    // The largest peak over the runs, taken regardless of which run was fastest.
    double peakMb = 0;
};

// Concatenates the parts in this fixed order, which is the table's order. child looks a row up by
// name in this same list, so the first row with a given name wins.
std::vector<BenchRow> allRows()
{
    std::vector<BenchRow> rows;
    for (auto part : {listRows, reportRows, adminRows, claimRows, assessmentRows, serverRows})
        for (BenchRow& row : part())
            rows.push_back(std::move(row));
    return rows;
}

// A monotonic clock, so changes to the wall clock cannot skew a run. For example, tv_sec 12 and
// tv_nsec 500000000 give 12500 ms.
double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Starts a program with the register's settings and waits for it: its wall time and peak memory,
// and what it wrote on its standard output when asked.
Run spawn(const QStringList& arguments, const BenchRegister& reg, QString* output = nullptr)
{
    // The byte arrays must outlive the spawn, because argv holds raw pointers into their buffers.
    std::vector<QByteArray> args;
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    // posix_spawnp expects a null-terminated argument vector.
    argv.push_back(nullptr);
    // Set in the benchmark's own environment, from which the child inherits it. Each spawn
    // overwrites it, so the server's settings never leak into the next side.
    qputenv("XDG_CONFIG_HOME", reg.config.toLocal8Bit());
    // Children that build a QApplication need a platform; offscreen spares them a display. A value
    // the user has already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        qFatal("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Points the child's standard output at the pipe's write end.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // The child must not keep the read end open.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const double start = nowMs();
    // Written just before the spawn so the child sees a start time that matches the parent's own
    // start.
    qputenv(startedVariable, QByteArray::number(start, 'f', 3));
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so the read loop gets end-of-file once the child closes its
    // own. Kept open, the loop would block forever.
    close(pipeEnds[1]);
    QByteArray out;
    char buffer[4096];
    // Drained before wait4. A child that filled the pipe's buffer would otherwise block while the
    // parent waited on it.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // Reaps this one child and collects its resource usage, the source of the peak memory.
    wait4(pid, &status, 0, &usage);
    const double wall = nowMs() - start;
    // A signal or a nonzero exit ends the whole benchmark and prints what the child wrote to its
    // standard output; standard error is not captured.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed (status %d):\n%s", qPrintable(arguments.join(QLatin1Char(' '))), status,
               out.constData());
    if (output)
        *output = QString::fromLocal8Bit(out);
    return {wall, usage.ru_maxrss / 1024.0};
}

// Removing and recreating the folder leaves it empty and present, whatever the previous run left
// in it.
void emptyScratch(const BenchRegister& reg)
{
    QDir(reg.scratch).removeRecursively();
    QDir().mkpath(reg.scratch);
}

// Runs one side once. The scratch folder is emptied first, and for writing rows the register is
// restored before the side runs.
Run runSide(const BenchRow& row, const BenchSide& side, const char* which, const BenchRegister& reg,
            const QString& self)
{
    emptyScratch(reg);
    // QFile::copy does not overwrite an existing file, so the used register is removed first.
    // Without that step the copy would fail and stop the run.
    if (row.writes && (!QFile::remove(reg.database) || !QFile::copy(reg.pristine, reg.database)))
        qFatal("cannot put back %s", qPrintable(reg.database));
    // Only the settings folder can differ. It does so only for the kivaro side of a server row,
    // which then reaches the server schema while its floor reads the file.
    BenchRegister settingsOf = reg;
    if (row.onServer && qstrcmp(which, "kivaro") == 0)
        settingsOf.config = reg.serverConfig;
    // A command side is spawned as it stands and keeps its wall time.
    if (side.command)
        return spawn(side.command(reg), settingsOf);
    QString said;
    // A work side reruns this same program in child mode, with the argument layout that child
    // parses.
    Run run = spawn({self, QStringLiteral("--child"), row.name, QLatin1String(which), reg.root,
                     QString::number(reg.members)},
                    settingsOf, &said);
    bool ok = false;
    // Only the last line of standard output counts, so anything the work printed before its number
    // is ignored.
    const double measured = said.trimmed().section(QLatin1Char('\n'), -1).toDouble(&ok);
    if (!ok)
        qFatal("%s %s said \"%s\"", qPrintable(row.name), which, qPrintable(said));
    // A negative report, for example -1, keeps the spawn's wall time. Zero or more replaces it.
    if (measured >= 0)
        run.ms = measured;
    return run;
}

// Takes the runs by value, so sorting them leaves the caller's vector untouched. It needs at least
// one run, which optionsOf guarantees by keeping repeat at 1 or more.
Summary summaryOf(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    Summary s;
    s.minMs = runs.front().ms;
    const size_t n = runs.size();
    // With an odd count the middle run is the median. With four runs of 10, 12, 15 and 40 ms it is
    // (12 + 15) / 2 = 13.5.
    s.medianMs = n % 2 ? runs[n / 2].ms : (runs[n / 2 - 1].ms + runs[n / 2].ms) / 2;
    for (const Run& r : runs)
        s.peakMb = std::max(s.peakMb, r.peakMb);
    return s;
}

// Runs in the spawned process, finds the named row and prints the one number that runSide parses.
int child(const QStringList& args)
{
    // --child ROW SIDE ROOT MEMBERS
    const BenchRegister reg = BenchRegister::at(args.at(4), args.at(5).toInt());
    for (const BenchRow& row : allRows())
        if (row.name == args.at(2)) {
            // Any side name other than "kivaro" selects the floor.
            const BenchSide& side = args.at(3) == QLatin1String("kivaro") ? row.kivaro : row.floor;
            // Only work sides reach this point, because runSide spawns command sides directly.
            QTextStream(stdout) << side.work(reg) << '\n';
            return 0;
        }
    qFatal("no row %s", qPrintable(args.at(2)));
}

} // namespace

// If the variable is absent it reads as 0, and the result becomes the raw monotonic time.
double msSinceStarted()
{
    return nowMs() - qEnvironmentVariable(startedVariable).toDouble();
}

namespace {
// The defaults give a full run: three sizes, three repeats each, every row.
struct Options
{
    QList<int> sizes{1000, 10000, 100000};
    int repeat = 3;
    // Empty means every row.
    QStringList only;
    QString keep;   // a folder to build the registers in and leave them
    QString server; // a PostgreSQL database for the server rows, in libpq's URI form
};

// Reads the arguments as name-value pairs, starting after the program name. An unknown name prints
// the usage and ends the program.
Options optionsOf(const QStringList& args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args.at(i);
        const QString& value = args.at(i + 1);
        if (name == QLatin1String("--sizes")) {
            o.sizes.clear();
            for (const QString& s : value.split(QLatin1Char(',')))
                o.sizes << s.toInt();
        } else if (name == QLatin1String("--repeat")) {
            // Never below 1, so for example "--repeat 0" becomes 1 and summaryOf always has a run.
            o.repeat = std::max(1, value.toInt());
        } else if (name == QLatin1String("--only")) {
            o.only = value.split(QLatin1Char(','));
        } else if (name == QLatin1String("--in")) {
            o.keep = value;
        } else if (name == QLatin1String("--server")) {
            o.server = value;
        } else {
            qFatal("usage: kivaro-bench [--sizes 1000,10000,100000] [--repeat 3] [--only ROW,...] "
                   "[--in FOLDER] [--server postgresql://...]");
        }
    }
    return o;
}

bool selected(const Options& options, const BenchRow& row)
{
    // Rows are chosen only by their exact short name.
    return options.only.isEmpty() || options.only.contains(row.name);
}

// A server only when a row needs one.
std::unique_ptr<BenchServer> serverFor(const Options& options)
{
    // A BenchServer is made only if some selected row needs one. With no --server address it
    // starts its own throwaway cluster.
    for (const BenchRow& row : serverRows())
        if (selected(options, row))
            return std::make_unique<BenchServer>(options.server);
    return nullptr;
}
} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Child mode is recognised by exactly six arguments with --child second. It gets a
    // QApplication because work sides run under one.
    if (args.size() == 6 && args.at(1) == QLatin1String("--child")) {
        QApplication app(argc, argv);
        return child(args);
    }
    QCoreApplication app(argc, argv);
    const Options options = optionsOf(args);
    const QString self = QCoreApplication::applicationFilePath();
    // Removed when main returns, which is why --in is needed to keep the registers.
    QTemporaryDir temporary;
    const QString base = options.keep.isEmpty() ? temporary.path() : options.keep;
    QTextStream out(stdout);
    // Negative widths left-justify, so the "work" column lines up with row.what below it.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("members"), 8)
               .arg(QStringLiteral("work"), -42)
               .arg(QStringLiteral("kivaro min"), 11)
               .arg(QStringLiteral("median"), 9)
               .arg(QStringLiteral("floor min"), 10)
               .arg(QStringLiteral("median"), 9)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("peak MB kivaro / floor"), 24);
    // Flushed so the header appears before the long first register generation.
    out.flush();
    const std::unique_ptr<BenchServer> server = serverFor(options);
    // A BenchServer without an address lacks PostgreSQL; its rows are skipped and the reason is
    // printed.
    const bool onServer = server && !server->address().isEmpty();
    if (server && !onServer)
        out << "The rows on a server are left out: " << server->missing() << ".\n";
    for (const int members : options.sizes) {
        const QString root = QDir(base).filePath(QString::number(members));
        // A folder that already holds a pristine copy, from an earlier run with --in, is reused
        // rather than generated again.
        const BenchRegister reg = QFileInfo::exists(BenchRegister::at(root, members).pristine)
                                      ? BenchRegister::at(root, members)
                                      : makeBenchRegister(root, members);
        // Generated once per size and dropped after that size's rows.
        const QString schema = onServer ? makeServerRegister(reg, server->address()) : QString();
        for (const BenchRow& row : allRows()) {
            if (!selected(options, row) || (row.onServer && !onServer))
                continue;
            std::vector<Run> kivaro, floor;
            // Each repeat runs the kivaro side and then the floor, so slow drift in the machine's
            // load falls on both sides alike.
            for (int r = 0; r < options.repeat; ++r) {
                kivaro.push_back(runSide(row, row.kivaro, "kivaro", reg, self));
                floor.push_back(runSide(row, row.floor, "floor", reg, self));
            }
            const Summary k = summaryOf(kivaro);
            const Summary f = summaryOf(floor);
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 / %9\n")
                       .arg(members, 8)
                       .arg(row.what, -42)
                       .arg(k.minMs, 11, 'f', 1)
                       .arg(k.medianMs, 9, 'f', 1)
                       .arg(f.minMs, 10, 'f', 1)
                       .arg(f.medianMs, 9, 'f', 1)
                       .arg(f.medianMs > 0 ? k.medianMs / f.medianMs : 0.0, 6, 'f', 2)
                       .arg(k.peakMb, 13, 'f', 0)
                       .arg(f.peakMb, 8, 'f', 0);
            out.flush();
        }
        if (onServer)
            dropServerRegister(server->address(), schema);
    }
    return 0;
}
