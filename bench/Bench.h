#pragma once

#include <functional>
#include <QString>
#include <QStringList>
#include <vector>

// The benchmark's pieces: a register of generated members, and the rows of its table, each a
// piece of Kivaro's work beside a floor doing the same work with nothing else.

struct BenchRegister
{
    int members = 0;
    QString root;      // holds everything below
    QString database;  // the register file
    QString documents; // its Documents folder
    QString config;    // an XDG_CONFIG_HOME whose settings name this register
    QString scratch;   // for outputs; emptied before every run of a side
    QString pristine;  // the register as generated, put back before every run of a row that writes
    QString serverConfig; // an XDG_CONFIG_HOME whose settings name the same register on a server

    // The same paths for the same root, so that a child process finds what its parent built.
    static BenchRegister at(const QString& root, int members);
};

// The years of the generated dues ledger: a rate for each, about one payment a member a year.
constexpr int firstDuesYear = 2019;
constexpr int lastDuesYear = 2026;

// The years the generated claims were reported in.
constexpr int firstClaimYear = 2000;
constexpr int lastClaimYear = 2026;

// Builds the register under root: members with ~30 % card-marked and ~3 % with a document,
// members / 10 deletions and members / 20 non-members, a dues ledger of the years above with
// some members owing nothing, members / 10 death-benefit claims of former members over the claim
// years above (their documents, payees, payments and the history of their states), and the
// settings naming it.
BenchRegister makeBenchRegister(const QString& root, int members);

// Generates the same rows as the register file's into a schema of its own in the server's
// database at address (documents left as the file's), checks them by counts against the file,
// and writes the settings naming it. Returns the schema's name, for dropServerRegister.
QString makeServerRegister(const BenchRegister& reg, const QString& address);
void dropServerRegister(const QString& address, const QString& schema);

// One side of a row, run in a process of its own so that its peak memory is its own.
// Either work, run in a child of the benchmark under a QApplication, which returns the
// milliseconds it measured itself (or a negative number to be timed from start to exit), or a
// command run as it stands with the register's settings, timed from start to exit.
struct BenchSide
{
    std::function<double(const BenchRegister&)> work;
    std::function<QStringList(const BenchRegister&)> command;
};

struct BenchRow
{
    QString name; // short, no spaces: it names the row on the command line
    QString what; // as the table prints it
    BenchSide kivaro;
    BenchSide floor;
    bool writes = false; // the register is put back as generated before each run
    // Kivaro's side works on the register on a server and the floor is the same work on the file.
    bool onServer = false;
};

std::vector<BenchRow> listRows();
std::vector<BenchRow> reportRows();
std::vector<BenchRow> adminRows();
std::vector<BenchRow> claimRows();
std::vector<BenchRow> assessmentRows();
// The rows of list and report work that are measured on a server too, as the server's time
// beside the file's.
std::vector<BenchRow> serverRows();

// The server the server rows run on: the address given, or else a throwaway cluster started
// with the repository's script and stopped when this is destroyed or, should the benchmark die
// first, by a watcher that outlives it. Without PostgreSQL installed there is none: address()
// is empty and missing() says what is missing.
class BenchServer
{
public:
    explicit BenchServer(const QString& given);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    const QString& address() const { return m_address; }
    const QString& missing() const { return m_missing; }

private:
    void watchForStop();
    void startCluster();

    QString m_address;
    QString m_missing;
    QString m_folder;        // the throwaway cluster's, removed when it is stopped
    int m_stopperInput = -1; // the watcher stops the cluster once this closes
    int m_stopper = 0;       // its process
};

// In a child: the milliseconds since the benchmark started this process.
double msSinceStarted();

// The folder of the benchmark program, where the program's own binaries are found.
QString benchBinaryDir();
