/*
 * Adds the scalar functions Year and left to an SQLite connection, reached through the native
 * handle that Qt's SQLite driver exposes. Year reads a stored date's digits directly when the text
 * has the plain date layout, and otherwise parses it by Qt's ISO rules. Either way, day zero and
 * anything that isn't a date give NULL. Failures of the driver or of SQLite become DatabaseError.
 */
#include "SqlFunctions.h"

#include "DatabaseError.h"
#include "DateValue.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {
QString textOf(sqlite3_value* value)
{
    // The text is fetched before its byte count, so the length is that of the UTF-8 form just
    // read.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
}

// The day of a stored date, read straight from its "YYYY-MM-DD..." bytes: no time zone is looked
// at, which the start-up's list would otherwise do once for every member.
QDate storedDay(const unsigned char* text, int size)
{
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // Only YYYY-MM-DD, alone or followed by T, gets through. A space before the time, or any other
    // layout, returns an invalid date and goes the slower way in yearFunction.
    if (size < 10 || text[4] != '-' || text[7] != '-' || (size > 10 && text[10] != 'T'))
        return {};
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    // Digits that make no real day, such as month 13, also give an invalid date.
    return QDate(year, month, day);
}

// Year of a stored date; no date (NULL, empty, day zero or not a date) gives NULL.
void yearFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    static const QDate dayZero = DateValue::dayZero().date();
    const QDate day = storedDay(sqlite3_value_text(args[0]), sqlite3_value_bytes(args[0]));
    if (day.isValid() && day != dayZero) {
        sqlite3_result_int(context, day.year());
        return;
    }
    if (day.isValid()) {
        sqlite3_result_null(context);
        return;
    }
    // The fallback accepts a full ISO date-time first, then a bare ISO date taken at midnight, and
    // lets DateValue::isNoDate judge the result.
    QDateTime value = QDateTime::fromString(textOf(args[0]), Qt::ISODate);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(textOf(args[0]), Qt::ISODate), QTime(0, 0));
    if (DateValue::isNoDate(value))
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, value.date().year());
}

void leftFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // A negative count is clamped to 0 and gives the empty text. The count is in UTF-16 units of
    // the QString, not in bytes.
    const QByteArray result = textOf(args[0]).left(qMax(0, sqlite3_value_int(args[1]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because result is destroyed when the function
    // returns.
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}
} // namespace

sqlite3* sqliteHandle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // A QSQLITE driver's handle holds an sqlite3*, named so in the QVariant; any other driver
    // fails this test.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("The SQLite driver gave no connection handle"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

void registerSqlFunctions(QSqlDatabase& db)
{
    sqlite3* sqlite = sqliteHandle(db);
    // SQLITE_DETERMINISTIC tells SQLite that equal arguments always give equal results.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function(sqlite, "Year", 1, flags, nullptr, yearFunction, nullptr,
                                nullptr) != SQLITE_OK ||
        sqlite3_create_function(sqlite, "left", 2, flags, nullptr, leftFunction, nullptr,
                                nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite)));
}
