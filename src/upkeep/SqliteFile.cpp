/*
 * Wraps one sqlite3 connection on a register file, opened in the mode asked for with a busy
 * timeout, and closed on destruction. It offers an integrity check and whole-file copies through
 * SQLite's online backup: copyFrom in one go, and replaceWith in two steps that hold the target's
 * lock while a callback runs. copyBytesTo copies the raw bytes through SQLite's own file handle.
 * leaveSyncToCaller turns off journaling and syncing for a target whose durability the caller
 * handles.
 */
#include "SqliteFile.h"

#include "CommandError.h"
#include "OwnerOnly.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
// Long enough for the program to finish a save, short enough that a stuck lock is reported.
constexpr int busyTimeoutMs = 2000;
// Each retry sleeps 2000 / 5 = 400 ms, so stepPatiently sleeps at most 2000 ms in all.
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
    // Reached only for a value outside the three modes.
    return SQLITE_OPEN_READONLY;
}

bool isBusy(int rc)
{
    // Both codes mean another connection's lock is in the way, which is worth waiting for.
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// One step of the backup, asked again while another connection holds a lock it needs.
int stepPatiently(sqlite3_backup* backup, int pages)
{
    int rc = sqlite3_backup_step(backup, pages);
    // Example: a step that stays busy is tried 6 times, with 5 sleeps of 400 ms between them, and
    // then its busy code is returned.
    for (int retry = 0; isBusy(rc) && retry < busyRetries; ++retry) {
        sqlite3_sleep(busyTimeoutMs / busyRetries);
        rc = sqlite3_backup_step(backup, pages);
    }
    return rc;
}

// Byte 18 of the header: 2 when the file keeps recent changes in a write-ahead log beside it.
bool isWriteAheadLog(const QByteArray& header)
{
    return header.size() > 18 && header.at(18) == 2;
}
} // namespace

SqliteFile::SqliteFile(const QString& path, Mode mode) : m_path(path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, openFlags(mode), nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle that carries the detailed message; without
        // one, SQLite's generic text for the code is used. sqlite3_close accepts a null handle, so
        // both cases are closed the same way.
        const QString message = m_db ? errorMessage() : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CommandError(QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    // Waits up to 2000 ms for another connection's lock before an operation reports busy.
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
    // A failed prepare is itself reported as the only problem.
    if (sqlite3_prepare_v2(m_db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return {errorMessage()};
    QStringList problems;
    int rc = SQLITE_ROW;
    // A sound file yields the single line ok; every other line is a problem, and an empty list
    // means sound.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const QString line =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << errorMessage();
    sqlite3_finalize(statement);
    return problems;
}

QString SqliteFile::copyFailure(const SqliteFile& source, int rc) const
{
    // rc & 0xff drops the extended bits, so any extended form of SQLITE_FULL is reported as a full
    // disk, naming the target's folder.
    const QString why = (rc & 0xff) == SQLITE_FULL
                            ? QStringLiteral("the disk that holds %1 is full")
                                  .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()))
                            : QString::fromUtf8(sqlite3_errstr(rc));
    return QStringLiteral("Cannot copy %1 to %2: %3").arg(source.m_path, m_path, why);
}

void SqliteFile::leaveSyncToCaller()
{
    // With no journal and no sync, a write cut short can leave this file damaged; this is meant
    // only for a file the caller syncs and checks itself.
    if (sqlite3_exec(m_db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        throw CommandError(QStringLiteral("Cannot write %1: %2").arg(m_path, errorMessage()));
}

void SqliteFile::copyFrom(SqliteFile& source)
{
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!backup)
        throw CommandError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(source.m_path, m_path, errorMessage()));
    // -1 copies every page in one step. Anything but SQLITE_DONE is a failure, and finish runs in
    // either case to free the backup.
    const int rc = stepPatiently(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw CommandError(copyFailure(source, rc));
}

SqliteFile::Lock SqliteFile::replaceWith(SqliteFile& source,
                                         const std::function<void()>& whileLocked)
{
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!backup)
        throw CommandError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(source.m_path, m_path, errorMessage()));
    // A step of no pages takes this file's exclusive lock and keeps it until the backup is done.
    int rc = stepPatiently(backup, 0);
    if (rc != SQLITE_OK) {
        sqlite3_backup_finish(backup);
        // No page has been copied yet, so the target is unchanged. Busy means the lock could not
        // be taken within the retries; any other code means Unreadable.
        return isBusy(rc) ? Lock::Busy : Lock::Unreadable;
    }
    try {
        whileLocked();
    } catch (...) {
        // Finishing after a step of no pages releases the lock and leaves the target as it was.
        sqlite3_backup_finish(backup);
        throw;
    }
    rc = stepPatiently(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw CommandError(copyFailure(source, rc));
    return Lock::Taken;
}

void SqliteFile::copyBytesTo(const QString& target)
{
    // Through SQLite's own handle: opening and closing a second one on the file would release the
    // locks that SQLite holds on it.
    sqlite3_file* file = nullptr;
    // The file's methods come from SQLite's own handle, so the reads below go through the locks it
    // already holds.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        throw CommandError(QStringLiteral("Cannot read %1").arg(m_path));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw CommandError(QStringLiteral("Cannot read %1").arg(m_path));
    QFile copy(target);
    // NewOnly refuses a target that already exists; the new file is readable and writable by its
    // owner only.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CommandError(QStringLiteral("Cannot write %1: %2")
                               .arg(target, OwnerOnly::writeFailure(target, copy)));
    constexpr int block = 64 * 1024;
    QByteArray data(block, Qt::Uninitialized);
    // Example: a 150 KiB file is read in blocks of 64, 64 and 22 KiB, each amount being min(block,
    // size - offset).
    for (sqlite3_int64 offset = 0; offset < size; offset += block) {
        const int amount = int(std::min<sqlite3_int64>(block, size - offset));
        if (file->pMethods->xRead(file, data.data(), amount, offset) != SQLITE_OK)
            throw CommandError(QStringLiteral("Cannot read %1").arg(m_path));
        // Only the first block holds the header.
        if (offset == 0 && isWriteAheadLog(data))
            throw CommandError(QStringLiteral("%1 keeps changes in a write-ahead log, which Kivaro "
                                              "never does; nothing was changed")
                                   .arg(m_path));
        // Flushing each block makes a failed write, such as a full disk, surface at the block
        // where it happens.
        if (copy.write(data.constData(), amount) != amount || !copy.flush())
            throw CommandError(QStringLiteral("Cannot write %1: %2")
                                   .arg(target, OwnerOnly::writeFailure(target, copy)));
    }
}
