#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;
class RowReader;

// One value of the current row, read by the register's null rules: a missing text is the empty
// text, a missing yes/no is no, a missing date is day zero, a missing number is 0.
class Field
{
public:
    Field(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}

    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }
    QString asString() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    // The day of the date; a null date for no date.
    QDate asDate() const;
    qint64 asInteger() const;

private:
    QString m_name;
    QVariant m_value;
};

// A named SQL statement on the register's connection. Opening reads every row into memory so that
// no query stays active on the connection between two events.
class Statement
{
public:
    Statement(Connection& connection, QString text = {});

    void setSql(const QString& text);
    const QString& sql() const { return m_sql; }

    void bindText(const QString& name, const QString& value);
    void bindInteger(const QString& name, qint64 value);
    void bindDateTime(const QString& name, const QDateTime& value);
    void bindBoolean(const QString& name, bool value);
    // A value as it was read from the register, of whatever type (the history's before and after).
    void bindValue(const QString& name, const QVariant& value);

    void open();
    // Runs the statement and reads its rows one at a time, keeping none; the statement stays
    // closed.
    RowReader read();
    void close();
    void execute();
    // Of the last execute(): how many rows it wrote, and the key of the row it inserted.
    int rowsAffected() const { return m_rowsAffected; }
    qint64 lastInsertId() const { return m_lastInsertId; }

    bool isOpen() const { return m_open; }
    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return !m_open || m_current >= m_rows.size(); }
    void first() { m_current = 0; }
    void next();

    Field field(const QString& name) const;
    QStringList columnNames() const { return m_columns; }
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }

private:
    void bind(const QString& name, const QVariant& value);
    class QSqlQuery run();
    bool prepare(class QSqlQuery& query);
    bool execute(class QSqlQuery& query);
    int columnIndex(const QString& name) const;

    Connection& m_connection;
    QString m_sql;
    QStringList m_parameterNames;
    QMap<QString, QVariant> m_values;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_current = 0;
    bool m_open = false;
    QString m_runText; // the text last run, as fitted to the backend
    int m_rowsAffected = 0;
    qint64 m_lastInsertId = 0;
};
