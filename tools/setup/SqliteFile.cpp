/*
 * Opens register files directly through SQLite's C API and wraps its integrity check, online
 * backup and write lock. Each SqliteFile owns one handle, which its destructor closes. The
 * constructor throws CommandError when the open fails, and otherwise sets a busy timeout of 2000
 * ms. copyFrom retries a busy backup a bounded number of times. lockForWriting starts an immediate
 * transaction, which unlock rolls back, so unlock belongs after a lock that was Taken.
 */
#include "SqliteFile.h"

#include "CommandError.h"

#include <sqlite3.h>

namespace {
// Long enough for the program to finish a save, short enough that a stuck lock is reported.
constexpr int busyTimeoutMs = 2000;
// Retries share the timeout: 2000 / 5 gives 400 ms between backup attempts.
constexpr int busyRetries = 5;

int openFlags(SqliteFile::Mode mode)
{
    switch (mode) {
    case SqliteFile::Mode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case SqliteFile::Mode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case SqliteFile::Mode::Create:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    // Reached only for a value outside the enum, which then opens without creating or writing.
    return SQLITE_OPEN_READONLY;
}

bool isBusy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}
} // namespace

SqliteFile::SqliteFile(const QString& path, Mode mode) : m_path(path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, openFlags(mode), nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails; its message is more specific
        // than the generic text for rc, and the handle must still be closed.
        const QString message = m_db ? errorMessage() : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CommandError(QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

QString SqliteFile::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

QStringList SqliteFile::integrityProblems()
{
    sqlite3_stmt* statement = nullptr;
    // A file that is not a database fails here, and the driver's message becomes the single
    // problem.
    if (sqlite3_prepare_v2(m_db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return {errorMessage()};
    QStringList problems;
    int rc = SQLITE_ROW;
    // Each row is one finding; a sound file yields the single line "ok", which leaves problems
    // empty.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const QString line =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    // A step that ends in an error instead of SQLITE_DONE adds the driver's message after any rows
    // already read.
    if (rc != SQLITE_DONE)
        problems << errorMessage();
    sqlite3_finalize(statement);
    return problems;
}

void SqliteFile::copyFrom(SqliteFile& source)
{
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!backup)
        throw CommandError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(source.m_path, m_path, errorMessage()));
    // -1 copies all pages in one step; a busy or locked source is retried up to 5 times, about 2 s
    // in all.
    int rc = sqlite3_backup_step(backup, -1);
    for (int retry = 0; isBusy(rc) && retry < busyRetries; ++retry) {
        sqlite3_sleep(busyTimeoutMs / busyRetries);
        rc = sqlite3_backup_step(backup, -1);
    }
    // Finish always releases the backup; the result reported is the step's, not finish's.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw CommandError(QStringLiteral("Cannot copy %1 to %2: %3")
                               .arg(source.m_path, m_path, QString::fromUtf8(sqlite3_errstr(rc))));
}

SqliteFile::Lock SqliteFile::lockForWriting()
{
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout; a lock still held
    // elsewhere gives Busy, and any other error gives Unreadable.
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return Lock::Taken;
    return isBusy(rc) ? Lock::Busy : Lock::Unreadable;
}

void SqliteFile::unlock()
{
    // Ending the transaction releases the lock and discards anything written inside it; the result
    // is ignored.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}
