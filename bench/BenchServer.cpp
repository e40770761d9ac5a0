/*
 * Gives the benchmarks a PostgreSQL address: either the one passed in, or that of a throwaway
 * cluster made in a fresh temporary folder. If the QPSQL driver or the server programs are absent,
 * the reason goes in m_missing and nothing starts. Otherwise the constructor spawns a watcher
 * holding a pipe's read end, runs the cluster script's start, then reads the address the script
 * left. The destructor closes the pipe and waits while the watcher stops the cluster and deletes
 * the folder.
 */
#include "Bench.h"

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the watcher inherits this process's environment.
extern char** environ;

namespace {
const QString clusterScript = QStringLiteral(KIVARO_CLUSTER_SCRIPT);

// Tries initdb in each versioned folder under /usr/lib/postgresql first, then requires both initdb
// and pg_ctl on PATH.
bool serverProgramsInstalled()
{
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& version : versions)
        if (QFileInfo(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(version))
                .isExecutable())
            return true;
    return !QStandardPaths::findExecutable(QStringLiteral("initdb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pg_ctl")).isEmpty();
}

// Returns the text after the first line starting with KIVARO_TEST_PG_URI=; a missing file or key
// ends the process.
QString clusterAddress(const QString& folder)
{
    QFile facts(QDir(folder).filePath(QStringLiteral("pg-cluster.env")));
    if (!facts.open(QIODevice::ReadOnly))
        qFatal("the throwaway server left no %s", qPrintable(facts.fileName()));
    const QByteArray key = "KIVARO_TEST_PG_URI=";
    for (const QByteArray& line : facts.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLocal8Bit(line.mid(key.size()));
    qFatal("the throwaway server's %s names no address", qPrintable(facts.fileName()));
}
} // namespace

BenchServer::BenchServer(const QString& given)
{
    // A given address is used as is: no checks, no folder, no cluster.
    if (!given.isEmpty()) {
        m_address = given;
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        m_missing = QStringLiteral("Qt's QPSQL driver is not installed (libqt6sql6-psql)");
    else if (!serverProgramsInstalled())
        m_missing = QStringLiteral("PostgreSQL's server programs (initdb, pg_ctl) are not "
                                   "installed (Debian package postgresql)");
    if (!m_missing.isEmpty())
        return;
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable buffer.
    QByteArray folder =
        QDir::temp().filePath(QStringLiteral("kivaro-bench-pg.XXXXXX")).toLocal8Bit();
    if (!mkdtemp(folder.data()))
        qFatal("cannot make a folder for the throwaway server");
    m_folder = QString::fromLocal8Bit(folder);
    // Watching before starting, so that a start that fails half-way is cleaned up too.
    watchForStop();
    startCluster();
    m_address = clusterAddress(m_folder);
}

BenchServer::~BenchServer()
{
    if (m_stopperInput < 0)
        return;
    // Closing the write end lets the watcher's cat reach end of input; waitpid then blocks until
    // the stop and removal finish.
    close(m_stopperInput);
    int status = 0;
    waitpid(m_stopper, &status, 0);
}

// A shell that waits for the end of its input, which comes when this process closes it or ends
// however it ends, and then stops the cluster and removes its folder. In a process group of its
// own, so that an interrupt from the terminal leaves it to do so.
void BenchServer::watchForStop()
{
    int ends[2];
    // O_CLOEXEC keeps both ends out of later children such as the server, whose copy of the write
    // end would keep cat waiting.
    if (pipe2(ends, O_CLOEXEC) != 0)
        qFatal("no pipe");
    const QByteArray script = clusterScript.toLocal8Bit();
    const QByteArray folder = m_folder.toLocal8Bit();
    // The fourth entry fills $0, so $1 is the cluster script and $2 the folder.
    const char* argv[] = {"sh",
                          "-c",
                          "cat >/dev/null; \"$1\" stop \"$2\" >/dev/null; rm -rf \"$2\"",
                          "sh",
                          script.constData(),
                          folder.constData(),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 puts the watcher in a new group led by its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sh", &actions, &attributes, const_cast<char**>(argv), environ) != 0)
        qFatal("cannot start the server's watcher");
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // After this, only the watcher holds the read end.
    close(ends[0]);
    m_stopperInput = ends[1];
    m_stopper = pid;
}

void BenchServer::startCluster()
{
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(clusterScript, {QStringLiteral("start"), m_folder});
    // Waits up to 180 seconds; a timeout, crash or nonzero exit ends the process with the script's
    // merged output.
    if (!start.waitForFinished(180000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0)
        qFatal("the throwaway server did not start:\n%s", start.readAll().constData());
}
