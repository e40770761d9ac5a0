#pragma once

#include "DatabaseError.h"

#include <functional>
#include <optional>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class QSqlError;
class RegisterLocation;

// The register's one database connection. It opens an existing register only: the program
// never creates a database file by accident.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Pointing the connection elsewhere closes it; the same place changes nothing. The place is a
    // register file or a PostgreSQL server address (see RegisterLocation).
    void setDatabase(const QString& path);
    void connect();
    bool isConnected() const;

    void startTransaction();
    void commit();
    void rollback();

    QSqlDatabase database() const;
    static QString messageOf(const QSqlError& error);
    // The driver's error as the one error type, told apart when the database refused the right.
    static DatabaseError errorOf(const QSqlError& error);
    static DatabaseError::Cause causeOf(const QSqlError& error);

    enum class Access
    {
        Read,
        Write
    };
    // The driver's error as the user needs to hear it: a lock held by another program, a full
    // disk, a register moved away or read-only are said as such, the driver's text after them.
    // On a server, a connection found gone is said as such and reopened at the next action.
    DatabaseError failure(const QSqlError& error, Access access);

    // A register on a PostgreSQL server rather than in a file.
    bool isServer() const;
    // Who writes on a server register: the database user; empty for a register file.
    const QString& serverUser() const { return m_serverUser; }
    // The schema that holds the register on a server; empty for a register file.
    const QString& serverSchema() const { return m_serverSchema; }
    // After a failure that found the server's connection gone: connects again (throwing the
    // refusal when the server is still away), unless a transaction was under way on it.
    void reconnectIfLost(Access access);

    // On a server a statement's text is prepared once and kept for its next run, which is then one
    // round trip instead of three. A prepared query is lent out while in use, never shared;
    // keeping is for a server connection only and ends when the connection closes.
    std::optional<QSqlQuery> takePrepared(const QString& text);
    void keepPrepared(const QString& text, QSqlQuery query);
    // Whether a statement that failed so may be prepared and run again, outside a transaction
    // only, as its failed run did nothing: a kept statement the server can no longer run as it
    // was planned (the register's tables were made anew since, by a restore; every kept statement
    // is given up), or a read that found the connection gone (connected again first).
    bool mayRunAgainAfter(const QSqlError& error, Access access);

    // Asked for the password when a server wants one that libpq's own files and environment do
    // not give; returns it, or empty for none. The password is used once and never kept.
    static void setPasswordPrompt(std::function<QString(const QString& registerName)> prompt);

    // Told true when a statement starts waiting for another program's lock, false once the wait
    // is over; the windows show the wait cursor meanwhile.
    static void setWaitIndicator(std::function<void(bool waiting)> indicator);
    // Ends a wait that a statement's lock started; every statement calls it once it has run.
    static void endWait();

private:
    void openSqlite();
    void openServer(const RegisterLocation& location);
    bool openServerDatabase(QSqlDatabase& db, const RegisterLocation& location);
    void noteLostConnection(const QString& driverText);
    void reconnectIfServerWentAway();
    void forgetPrepared();
    void close();
    void refuseForeignSchema();
    bool fileIsGone() const;
    void openAccess();

    QString m_name;
    QString m_path;
    bool m_writing = false; // within a transaction: whatever fails, nothing was saved
    QString m_serverUser;
    QString m_serverSchema;
    bool m_lost = false;
    QHash<QString, QSqlQuery> m_prepared;
};
