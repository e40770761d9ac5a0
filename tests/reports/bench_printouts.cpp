// Prepares the first-name list and the labels for a register of generated members and writes
// them to PDF, printing pages, seconds and the process's peak memory. Not a test: run it by hand,
// one size per run so that the peak belongs to that size:  bench_printouts 10000

#include "Paint.h"
#include "PrintoutCatalogue.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <psapi.h>
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace {
// The peak is the whole process's, so it includes the register built by addMembers and every
// printout measured earlier in the same run.
double peakMegabytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    // PeakWorkingSetSize is in bytes; dividing by 1024 * 1024 gives megabytes.
    return double(counters.PeakWorkingSetSize) / (1024 * 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
#endif
}

// The inserts run between one begin and one commit, so the rows are written as a single
// transaction. Last names are padded to five digits so they sort in insertion order up to 99999
// members. For i = 1234 the member is Last01234, First237 (1234 % 997), on street number 234 (1234
// % 500), with the third town, zip 11234 and Cards 0 (1234 % 3 is 1).
void addMembers(const TestRegister& reg, int count)
{
    const QStringList towns{"Cedar Hollow", "North Haven", "Port Ellery", "Millbrook"};
    const QStringList companies{"Engine", "Hooks", "Hose", "Salvage", "Rescue", "Bay"};
    reg.exec(QStringLiteral("begin"));
    for (int i = 0; i < count; ++i)
        reg.addMember(QStringLiteral("Last%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("First%1").arg(i % 997),
                      {{"Address", QStringLiteral("%1 Main Street").arg(i % 500)},
                       {"Town", towns.at(i % towns.size())},
                       {"State", "NY"},
                       {"Zip", QStringLiteral("1%1").arg(i % 10000, 4, 10, QLatin1Char('0'))},
                       {"Company", companies.at(i % companies.size())},
                       {"Status", "Active"},
                       {"DOB", "1950-05-01T00:00:00"},
                       {"Joined", "1975-06-01T00:00:00"},
                       {"JoinKiv", "1980-09-15T00:00:00"},
                       {"Relation", "Wife"},
                       {"KivLast", QStringLiteral("Last%1").arg(i)},
                       {"KivFirst", "Mary"},
                       {"Phone", "(516) 555-0100"},
                       {"Cards", i % 3 == 0 ? 1 : 0}});
    reg.exec(QStringLiteral("commit"));
}

// Preparing and writing are timed apart; restart zeroes the timer between them so the PDF time
// excludes preparation, and nanoseconds over 1e9 give seconds.
void measure(TDM& dm, const QString& name, const QString& pdf, QTextStream& out)
{
    QElapsedTimer clock;
    clock.start();
    const report::PreparedReport prepared = preparePrintout(dm, name);
    const double prepareSeconds = clock.nsecsElapsed() / 1e9;
    clock.restart();
    report::writePdf(prepared, pdf);
    const double writeSeconds = clock.nsecsElapsed() / 1e9;
    out << QStringLiteral("%1: %2 pages, prepared in %3 s, PDF written in %4 s\n")
               .arg(name)
               .arg(prepared.pages.size())
               .arg(prepareSeconds, 0, 'f', 2)
               .arg(writeSeconds, 0, 'f', 2);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // With no argument the register gets 1000 members; an argument that is not a number gives
    // toInt's 0, so the register is empty.
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    TestRegister reg;
    addMembers(reg, members);
    TDM dm;
    // DataPath resolves to the test database; every other setting name resolves to the register's
    // root folder.
    dm.OnCreate([&reg](const QString&, const QString& name) {
        return name == QLatin1String("DataPath") ? reg.databasePath() : reg.root();
    });
    out << members << " members\n";
    // Both printouts run against the same register and data module, one after the other.
    for (const char* name : {"frxReportData", "frxRptLabels"})
        measure(dm, QLatin1String(name),
                reg.root() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf"), out);
    out << QStringLiteral("peak memory %1 MB\n").arg(peakMegabytes(), 0, 'f', 1);
    return 0;
}
