#pragma once

#include <functional>
#include <QString>
#include <QStringList>

class Connection;
struct sqlite3;
struct sqlite3_stmt;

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

// A select's rows read straight from SQLite on the register's connection, one at a time and kept
// nowhere, each value as SQLite holds it: for what reads whole tables and needs their bytes, where
// turning every value into a Qt value would cost more than the reading itself.
class SqliteRows
{
public:
    // Throws DatabaseError.
    SqliteRows(Connection& connection, const QString& sql);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    void bindInteger(const char* name, qint64 value);
    void bindText(const char* name, const QString& value);

    // Moves to the next row; false after the last. Throws DatabaseError.
    bool next();

    // The current row, for sqlite3_column_*.
    sqlite3_stmt* statement() const { return m_statement; }

private:
    [[noreturn]] void fail() const;
    int parameter(const char* name) const;

    Connection& m_connection;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
