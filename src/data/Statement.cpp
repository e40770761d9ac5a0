/*
 * Statement keeps a text, the parameter names found in it and their bound values. run() fits the
 * text to the connection's backend, reuses a query the Connection kept for that fitted text or
 * prepares a new one, binds every parameter, and retries once when the Connection says the failure
 * may be run again. open() buffers every row from read() for the cursor methods, while read()
 * streams the rows and bypasses Qt's driver on SQLite when the bound values allow it. execute()
 * records the rows written and the new key, then hands the finished query back to the Connection
 * for reuse.
 */
#include "Statement.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "RowReader.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "SqlFunctions.h"

#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    return m_value.toString();
}

bool Field::asBoolean() const
{
    return !m_value.isNull() && m_value.toBool();
}

QDateTime Field::asDateTime() const
{
    return DateValue::fromStored(m_value, m_name);
}

QDate Field::asDate() const
{
    return DateValue::dayOfStored(m_value, m_name);
}

qint64 Field::asInteger() const
{
    // A missing number is 0; a value that doesn't convert, such as text, throws with the field's
    // name.
    if (m_value.isNull())
        return 0;
    bool ok = false;
    const qint64 number = m_value.toLongLong(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("%1 holds \"%2\", which is not a number")
                                .arg(m_name, m_value.toString()));
    return number;
}

Statement::Statement(Connection& connection, QString text) : m_connection(connection)
{
    setSql(text);
}

void Statement::setSql(const QString& text)
{
    // Closing first and clearing the values keeps the rows and bindings of the previous text from
    // outliving it.
    close();
    m_sql = text;
    m_parameterNames = SqlDialect::parameterNames(text);
    m_values.clear();
}

void Statement::bind(const QString& name, const QVariant& value)
{
    const auto known =
        std::find_if(m_parameterNames.cbegin(), m_parameterNames.cend(),
                     [&](const QString& p) { return p.compare(name, Qt::CaseInsensitive) == 0; });
    if (known == m_parameterNames.cend())
        throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    // The value is stored under the text's own spelling, so execute's exact lookup finds it:
    // bind("id", ...) for :ID stores it under ID. Binding again replaces the value.
    m_values.insert(*known, value);
}

void Statement::bindText(const QString& name, const QString& value)
{
    // An empty text must stay an empty text: a null QString would be sent as NULL.
    bind(name, value.isNull() ? QString(QLatin1String("")) : value);
}

void Statement::bindInteger(const QString& name, qint64 value)
{
    bind(name, value);
}

void Statement::bindDateTime(const QString& name, const QDateTime& value)
{
    bind(name, DateValue::toStored(value));
}

void Statement::bindBoolean(const QString& name, bool value)
{
    // A yes/no value goes to the database as 1 or 0.
    bind(name, value ? 1 : 0);
}

void Statement::bindValue(const QString& name, const QVariant& value)
{
    bind(name, value);
}

namespace {
QSqlDatabase openDatabase(Connection& connection, Connection::Access access)
{
    // The connection gets its chance to reconnect before its state is checked.
    connection.reconnectIfLost(access);
    QSqlDatabase db = connection.database();
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The database is not connected"));
    return db;
}

Connection::Access accessOf(const QString& sql)
{
    // Only a text starting with select is a read; everything else, a "with ... select" included,
    // counts as a write.
    return sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)
               ? Connection::Access::Read
               : Connection::Access::Write;
}

// SQLite's rows are read past Qt's driver, whose cost per value outweighs the reading itself, as
// long as what the driver would give and bind is known exactly: the values it binds by their type,
// and its numbers read as doubles.
bool readsStraightFromSqlite(const QSqlDatabase& db, const QMap<QString, QVariant>& values)
{
    const QSql::NumericalPrecisionPolicy precision = db.numericalPrecisionPolicy();
    return db.driverName() == QLatin1String("QSQLITE") &&
           (precision == QSql::LowPrecisionDouble || precision == QSql::HighPrecision) &&
           std::all_of(values.cbegin(), values.cend(), RowReader::bindsLikeDriver);
}

} // namespace

QSqlQuery Statement::run()
{
    const Connection::Access access = accessOf(m_sql);
    QSqlDatabase db = openDatabase(m_connection, access);
    // m_runText is set first, because both the kept-query lookup and prepare() use it.
    m_runText = SqlDialect::adapt(m_sql, db.driverName());
    std::optional<QSqlQuery> kept = m_connection.takePrepared(m_runText);
    QSqlQuery query = kept ? std::move(*kept) : QSqlQuery(db);
    // A kept query is already prepared, so only a fresh one is prepared before execution.
    if ((kept || prepare(query)) && execute(query))
        return query;
    // Preparing on a server is already a round trip: a connection found gone there is a read
    // that may run again, as much as one found gone by the execution.
    if (m_connection.mayRunAgainAfter(query.lastError(), access)) {
        // The retry prepares a new query on the connection's current database and never reuses the
        // kept one.
        query = QSqlQuery(m_connection.database());
        if (prepare(query) && execute(query))
            return query;
    }
    // Reached when the retry fails as well, or when the error may not be retried.
    throw m_connection.failure(query.lastError(), access);
}

bool Statement::prepare(QSqlQuery& query)
{
    // Forward-only has to be set before prepare to take effect.
    query.setForwardOnly(true);
    const bool done = query.prepare(m_runText);
    Connection::endWait();
    return done;
}

bool Statement::execute(QSqlQuery& query)
{
    for (const QString& name : std::as_const(m_parameterNames)) {
        // Every marker in the text needs a value before anything runs; a missing one throws
        // without touching the database.
        if (!m_values.contains(name))
            throw DatabaseError(QStringLiteral("Parameter '%1' has no value").arg(name));
        query.bindValue(QLatin1Char(':') + name, m_values.value(name));
    }
    const bool executed = query.exec();
    Connection::endWait();
    return executed;
}

void Statement::open()
{
    RowReader rows = read();
    // read() closes the statement first, so the rows of an earlier open are gone. m_open is set
    // only after the last row, so a failing read leaves the statement closed.
    m_columns = rows.columnNames();
    while (rows.next()) {
        QVector<QVariant> row;
        row.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row << rows.value(i);
        m_rows << row;
    }
    m_current = 0;
    m_open = true;
}

RowReader Statement::read()
{
    close();
    QSqlDatabase db = openDatabase(m_connection, accessOf(m_sql));
    // On the straight path the reader gets the SQLite handle, the fitted text and the values, and
    // runs the statement itself; run() and its retry aren't used.
    if (!readsStraightFromSqlite(db, m_values)) {
        QSqlQuery query = run();
        return RowReader(m_connection, std::move(query), m_runText);
    }
    return RowReader(m_connection, sqliteHandle(db), SqlDialect::adapt(m_sql, db.driverName()),
                     m_values, accessOf(m_sql));
}

void Statement::close()
{
    m_open = false;
    m_columns.clear();
    m_rows.clear();
    m_current = 0;
}

void Statement::execute()
{
    close();
    QSqlQuery query = run();
    if (!query.isSelect()) {
        m_rowsAffected = query.numRowsAffected();
        // QPSQL would ask the server for lastval(), whose failure aborts the transaction; a
        // server's inserts return their keys instead.
        m_lastInsertId = m_connection.isServer() ? 0 : query.lastInsertId().toLongLong();
    } else {
        // An insert that returns its keys (on a server): a row per row written.
        m_rowsAffected = 0;
        m_lastInsertId = 0;
        while (query.next())
            if (m_rowsAffected++ == 0)
                m_lastInsertId = query.value(0).toLongLong();
    }
    // finish() releases the results so the query can be kept and run again for the same fitted
    // text. A failed run has already thrown, so only queries that ran are kept.
    query.finish();
    m_connection.keepPrepared(m_runText, std::move(query));
}

void Statement::next()
{
    // next stops one past the last row, where eof() is true.
    if (m_current < m_rows.size())
        ++m_current;
}

int Statement::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Statement::field(const QString& name) const
{
    const int column = columnIndex(name);
    // An unknown column throws even when there is no current row.
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    if (eof())
        throw DatabaseError(QStringLiteral("No current record for field '%1'").arg(name));
    // The Field carries the column's name as it was read, for its error messages.
    return Field(m_columns.at(column), m_rows.at(m_current).at(column));
}
