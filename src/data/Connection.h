#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

// The register's one database connection. It opens an existing register only: the program
// never creates a database file by accident.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Pointing the connection elsewhere closes it; the same file changes nothing.
    void setDatabase(const QString& path);
    void connect();
    bool isConnected() const;

    void startTransaction();
    void commit();
    void rollback();

    QSqlDatabase database() const;
    static QString messageOf(const QSqlError& error);

private:
    void openSqlite();
    void openAccess();

    QString m_name;
    QString m_path;
};
