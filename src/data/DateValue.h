#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// How the register stores dates: ISO 8601 text, no date is NULL. Day zero (30 December 1899) is
// what the old register wrote for "no date", so it counts as no date wherever it turns up.
namespace DateValue {
QDateTime dayZero();
bool isNoDate(const QDateTime& value);
QVariant toStored(const QDateTime& value);
// A value as read from either kind of register, its date (a server gives dates as dates) in the
// stored form; any other value as it is.
QVariant storedFormOf(const QVariant& value);
// Throws DatabaseError naming the column when the stored text is not a date.
QDateTime fromStored(const QVariant& stored, const QString& column);
// The day of a stored date; a null date for no date. Throws as fromStored does.
QDate dayOfStored(const QVariant& stored, const QString& column);
QString isoFormat();
} // namespace DateValue
