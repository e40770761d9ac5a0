#pragma once

#include "Connection.h"
#include "Statement.h"

#include <memory>
#include <optional>
#include <QMap>
#include <QSqlQuery>

struct sqlite3;
struct sqlite3_stmt;

// A select's rows read one at a time and kept nowhere: for what walks the whole register once,
// such as the member list, a printout or an export. While it reads, the statement it came from
// must stay as it is, and the connection open.
class RowReader
{
public:
    // Rows read through Qt's driver, for any backend. A query prepared for a server is given back
    // to the connection under keepAs once every row was read, for the next run of its text.
    RowReader(Connection& connection, QSqlQuery query, QString keepAs = {});
    // Rows stepped straight from SQLite on the connection's own handle, each value given as Qt's
    // SQLite driver gives it, without the driver's cost per value. The values are bound by
    // parameter name, without regard to case; each must be one that bindsLikeDriver accepts.
    // Throws DatabaseError, as running the statement through the driver would.
    RowReader(Connection& connection, sqlite3* db, const QString& sql,
              const QMap<QString, QVariant>& values, Connection::Access access);
    RowReader(RowReader&&) = default;
    ~RowReader();

    // Whether a value bound straight into SQLite is stored exactly as Qt's driver would store it.
    static bool bindsLikeDriver(const QVariant& value);

    // Moves to the next row; false after the last. Throws DatabaseError when a row cannot be read.
    bool next();

    QStringList columnNames() const { return m_columns; }
    // The index of a column, names compared without regard to case; throws when there is none.
    int column(QStringView name) const;
    QVariant value(int column) const;
    Field field(int column) const { return Field(m_columns.at(column), value(column)); }
    // The value as field(column).asString() gives it; a stored text comes without a QVariant.
    QString text(int column) const;
    // The current row as SQLite holds it, for sqlite3_column_*: for what needs a value's stored
    // bytes. Null when the rows come through Qt's driver.
    sqlite3_stmt* sqliteRow() const { return m_onRow ? m_statement.get() : nullptr; }

private:
    struct Finalize
    {
        void operator()(sqlite3_stmt* statement) const;
    };

    void prepare(const QString& sql, Connection::Access access);
    void bind(const QMap<QString, QVariant>& values);
    void bindValue(int index, const QVariant& value);
    void step(Connection::Access access);
    [[noreturn]] void fail(Connection::Access access) const;
    QVariant sqliteValue(int column) const;
    QString sqliteText(int column) const;

    Connection& m_connection;
    std::optional<QSqlQuery> m_query;
    sqlite3* m_db = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
    // The first row is stepped when the statement runs, as the driver does, so that a statement
    // that cannot run fails there; next() then hands it out.
    bool m_rowAhead = false;
    bool m_onRow = false;
    QStringList m_columns;
    QString m_keepAs;
    bool m_readToEnd = false;
};
