#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// A register file opened straight through SQLite, for what Qt's driver does not offer: the online
// backup, the full integrity check, and a write lock that is either free or refused.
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

    // Replaces every page of this file by those of source, through SQLite's online backup: the
    // copy is consistent even while the program is using source, and a failure leaves this file
    // as it was. Throws CommandError.
    void copyFrom(SqliteFile& source);

    // Takes the write lock (BEGIN IMMEDIATE) within the busy timeout, so that nobody else can
    // change the file until unlock().
    Lock lockForWriting();
    void unlock();

private:
    QString errorMessage() const;

    QString m_path;
    sqlite3* m_db = nullptr;
};
