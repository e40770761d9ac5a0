#pragma once

#include <QSqlDatabase>
#include <QString>

// A database on a PostgreSQL server, opened for this tool's own work. Unlike the program's
// connection it opens one that holds nothing yet, to create a register there or copy one into it.
// The address never carries a password (libpq's password file, service file or environment give
// it), and no message names one.
class ServerDatabase
{
public:
    // Throws CommandError when the address is unusable or the server refuses the connection.
    explicit ServerDatabase(const QString& address);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QSqlDatabase& database() { return m_db; }
    // The address as it may be shown, with the schema the register's tables go into.
    QString shownName();
    // Throws CommandError, naming database and schema, unless the schema holds no table,
    // view or sequence yet: a register is only ever made where nothing is.
    void refuseUnlessEmpty();

private:
    QString m_name;
    QString m_shown;
    QSqlDatabase m_db;
};
