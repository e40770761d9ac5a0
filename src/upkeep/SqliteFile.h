#pragma once

#include <functional>
#include <QString>
#include <QStringList>

struct sqlite3;

// A register file opened straight through SQLite, for what Qt's driver does not offer: the online
// backup, the full integrity check, and a replacement that holds the file locked throughout.
class SqliteFile
{
public:
    enum class Mode
    {
        ReadOnly,
        ReadWrite,
        Create
    };
    enum class Lock
    {
        Taken,
        Busy,
        Unreadable
    };

    // Never creates a file unless mode is Create; throws CommandError.
    SqliteFile(const QString& path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    const QString& path() const { return m_path; }

    // What PRAGMA integrity_check finds wrong; empty when the file is sound. A file that is not a
    // database at all gives the driver's message.
    QStringList integrityProblems();

    // For a new file that is synced to the disk together with what is written beside it, or removed
    // whole should anything fail: SQLite neither keeps a journal of its writes nor syncs them.
    void leaveSyncToCaller();

    // Replaces every page of this file by those of source, through SQLite's online backup: the
    // copy is consistent even while the program is using source, and a failure leaves this file
    // as it was. Throws CommandError.
    void copyFrom(SqliteFile& source);

    // Replaces every page of this file by those of source, as copyFrom does, holding this file
    // locked against every other connection, readers included, from before whileLocked runs until
    // the last page is written: what whileLocked finds is exactly what is replaced, and a write of
    // another program waits for the replacement (or gives up), never lands in between. Busy or
    // Unreadable: nothing was done. Throws CommandError for any other failure.
    Lock replaceWith(SqliteFile& source, const std::function<void()>& whileLocked);

    // The file's bytes as they lie on disk, into a new file target; only within replaceWith's
    // whileLocked, where no other connection can be writing them. Throws CommandError.
    void copyBytesTo(const QString& target);

private:
    QString errorMessage() const;
    QString copyFailure(const SqliteFile& source, int rc) const;

    QString m_path;
    sqlite3* m_db = nullptr;
};
