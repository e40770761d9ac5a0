/*
 * Reads a select's rows one at a time by one of two routes: a QSqlQuery on Qt's driver, or a
 * statement prepared, bound and stepped straight on a SQLite handle. Whether m_statement is set
 * decides the route in next(), value() and text(). The direct route prepares, binds and steps once
 * in its constructor, and next() hands out that first row before stepping again. Column names are
 * gathered once at construction for column(). A named driver query that was read to the end goes
 * back to the connection when the reader is destroyed.
 */
#include "RowReader.h"

#include "SqlDialect.h"

#include "DatabaseError.h"

#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {
// ORs all bytes together so one pass shows whether any has its top bit set: bytes 0x41 0xC3 give
// 0xC3, not below 0x80, so false. With size 0 nothing is read and the text counts as ASCII.
bool isAscii(const unsigned char* text, int size)
{
    unsigned char seen = 0;
    for (int i = 0; i < size; ++i)
        seen |= text[i];
    return seen < 0x80;
}

// The statement's parameter of that name (":Name"), bound to the value of the same name without
// regard to case.
const QVariant* valueOf(const QMap<QString, QVariant>& values, const char* parameter)
{
    // mid(1) drops the prefix character SQLite keeps in the name, so ':Name' is looked up as
    // 'Name'; when keys differ only by case, the first in the map's order wins.
    const QString name = QString::fromUtf8(parameter).mid(1);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}
} // namespace

void RowReader::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

RowReader::RowReader(Connection& connection, QSqlQuery query, QString keepAs)
    : m_connection(connection), m_query(std::move(query)), m_keepAs(std::move(keepAs))
{
    const QSqlRecord record = m_query->record();
    // On a server connection each name goes through SqlDialect::columnSpelling with the query's
    // text; otherwise the record's names are kept as they stand.
    const bool lowerCased = connection.isServer();
    for (int i = 0; i < record.count(); ++i)
        m_columns << (lowerCased
                          ? SqlDialect::columnSpelling(record.fieldName(i), m_query->lastQuery())
                          : record.fieldName(i));
}

RowReader::RowReader(Connection& connection, sqlite3* db, const QString& sql,
                     const QMap<QString, QVariant>& values, Connection::Access access)
    : m_connection(connection), m_db(db)
{
    // Prepare, bind and step must run in this order; if any throws, m_statement still finalizes
    // what was prepared.
    prepare(sql, access);
    bind(values);
    step(access);
    // Set even when the step found no row: the first next() then clears it and returns m_onRow,
    // which is false.
    m_rowAhead = true;
    const int count = sqlite3_column_count(m_statement.get());
    for (int i = 0; i < count; ++i)
        m_columns << QString(reinterpret_cast<const QChar*>(
                                 sqlite3_column_name16(m_statement.get(), i)))
                         .remove(QLatin1Char('"'));
}

bool RowReader::bindsLikeDriver(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

void RowReader::prepare(const QString& sql, Connection::Access access)
{
    // From the UTF-16 text, as the driver prepares it, so that its literals convert alike.
    sqlite3_stmt* statement = nullptr;
    const void* tail = nullptr;
    // The length is in bytes and counts the terminating null: a 10-character text passes 22. The
    // statement is owned before rc is checked, so it is finalized however prepare ends.
    const int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int((sql.size() + 1) * sizeof(QChar)),
                                        &statement, &tail);
    m_statement.reset(statement);
    Connection::endWait();
    if (rc != SQLITE_OK)
        fail(access);
    const auto* rest = static_cast<const QChar*>(tail);
    // tail points just past the first statement; anything but blanks after it is a second
    // statement, refused with SQLITE_MISUSE's code.
    if (rest && !QStringView(rest, sql.constData() + sql.size()).trimmed().isEmpty())
        throw m_connection.failure(
            QSqlError(QStringLiteral("Unable to execute multiple statements at a time"),
                      QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                      QString::number(SQLITE_MISUSE)),
            access);
}

void RowReader::bind(const QMap<QString, QVariant>& values)
{
    const int count = sqlite3_bind_parameter_count(m_statement.get());
    // SQLite numbers parameters from 1. A nameless one, such as a bare '?', has nothing to look up
    // and throws as a missing value; values no parameter uses are ignored.
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(m_statement.get(), index);
        const QVariant* value = name ? valueOf(values, name) : nullptr;
        if (!value)
            throw DatabaseError(QStringLiteral("Parameter '%1' has no value")
                                    .arg(name ? QString::fromUtf8(name + 1) : QString()));
        bindValue(index, *value);
    }
}

void RowReader::bindValue(int index, const QVariant& value)
{
    sqlite3_stmt* statement = m_statement.get();
    // A null QString or QByteArray is sent as NULL, as the driver sends it.
    const bool null = value.isNull() ||
                      (value.typeId() == QMetaType::QString && value.toString().isNull()) ||
                      (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull());
    // In Qt 6 a QVariant holding a null QString or QByteArray is not itself null, so those two
    // cases are tested apart.
    if (null) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because the local copy is gone when
        // this case ends; the same holds for the text below.
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int(statement, index, value.toInt());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // UInt goes through int64 so large values keep their sign: 4000000000 is bound as that
        // positive number rather than wrapping.
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        sqlite3_bind_text16(statement, index, text.unicode(), int(text.size() * sizeof(QChar)),
                            SQLITE_TRANSIENT);
        break;
    }
    default:
        throw DatabaseError(QStringLiteral("A value of type %1 cannot be bound here")
                                .arg(QLatin1String(value.typeName())));
    }
}

void RowReader::step(Connection::Access access)
{
    // Cleared before stepping so that after a failure sqliteRow() gives null and next() returns
    // false without stepping again.
    m_onRow = false;
    const int rc = sqlite3_step(m_statement.get());
    Connection::endWait();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(access);
    m_onRow = rc == SQLITE_ROW;
}

void RowReader::fail(Connection::Access access) const
{
    throw m_connection.failure(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)),
                                         QSqlError::StatementError,
                                         QString::number(sqlite3_extended_errcode(m_db))),
                               access);
}

bool RowReader::next()
{
    if (m_statement) {
        // Once the statement reports SQLITE_DONE, m_onRow stays false and it is never stepped
        // again.
        if (m_rowAhead)
            m_rowAhead = false;
        else if (m_onRow)
            step(Connection::Access::Read);
        return m_onRow;
    }
    if (m_query->next())
        return true;
    // Qt's next() gives false both at the end and on an error, so lastError tells them apart;
    // m_readToEnd is set only on a clean end.
    Connection::endWait();
    if (m_query->lastError().isValid())
        throw m_connection.failure(m_query->lastError(), Connection::Access::Read);
    m_readToEnd = true;
    return false;
}

RowReader::~RowReader()
{
    // Kept only with a name, all rows read and a query held, which the direct route never has;
    // finish() releases the result set first.
    if (m_keepAs.isEmpty() || !m_readToEnd || !m_query)
        return;
    m_query->finish();
    m_connection.keepPrepared(m_keepAs, std::move(*m_query));
}

QVariant RowReader::value(int column) const
{
    return m_statement ? sqliteValue(column) : m_query->value(column);
}

QVariant RowReader::sqliteValue(int column) const
{
    sqlite3_stmt* statement = m_statement.get();
    // INTEGER becomes qlonglong, FLOAT double, BLOB a copied QByteArray, since SQLite's buffer
    // lasts only until the next step.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QByteArray(bytes, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_NULL:
        // NULL comes back as a null QVariant of type QString rather than an invalid one.
        return QVariant(QMetaType::fromType<QString>());
    default:
        return sqliteText(column);
    }
}

QString RowReader::sqliteText(int column) const
{
    sqlite3_stmt* statement = m_statement.get();
    const unsigned char* utf8 = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // For ASCII bytes Latin-1 and UTF-8 decode alike, so the cheaper Latin-1 conversion gives the
    // same text.
    if (isAscii(utf8, size))
        return QString::fromLatin1(reinterpret_cast<const char*>(utf8), size);
    // Anything else as SQLite itself turns it into UTF-16, invalid sequences included.
    const auto* utf16 = static_cast<const QChar*>(sqlite3_column_text16(statement, column));
    // Each size is read after its own text call, so it measures that form: 12 bytes of UTF-16 make
    // 6 QChars.
    return QString(utf16, sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
}

QString RowReader::text(int column) const
{
    // Only a value stored as TEXT skips the QVariant; every other value, and every value on the
    // driver route, goes through field().
    if (m_statement && sqlite3_column_type(m_statement.get(), column) == SQLITE_TEXT)
        return sqliteText(column);
    return field(column).asString();
}

int RowReader::column(QStringView name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (name.compare(m_columns.at(i), Qt::CaseInsensitive) == 0)
            return i;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}
