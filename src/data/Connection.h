#pragma once

#include "DatabaseError.h"

#include <functional>
#include <QSqlDatabase>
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

    enum class Access
    {
        Read,
        Write
    };
    // The driver's error as the user needs to hear it: a lock held by another program, a full
    // disk, a register moved away or read-only are said as such, the driver's text after them.
    DatabaseError failure(const QSqlError& error, Access access) const;

    // Told true when a statement starts waiting for another program's lock, false once the wait
    // is over; the windows show the wait cursor meanwhile.
    static void setWaitIndicator(std::function<void(bool waiting)> indicator);
    // Ends a wait that a statement's lock started; every statement calls it once it has run.
    static void endWait();

private:
    void openSqlite();
    void openServer(const RegisterLocation& location);
    void refuseForeignSchema();
    bool fileIsGone() const;
    void openAccess();

    QString m_name;
    QString m_path;
    bool m_writing = false; // within a transaction: whatever fails, nothing was saved
};
