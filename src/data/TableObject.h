#pragma once

#include <QStringList>

class Connection;

// A table the program relies on: opening it checks that the table and its columns are there.
class TableObject
{
public:
    TableObject(Connection& connection, QString tableName);

    const QString& tableName() const { return m_tableName; }
    bool active() const { return m_active; }
    void open();

private:
    Connection& m_connection;
    QString m_tableName;
    bool m_active = false;
};
