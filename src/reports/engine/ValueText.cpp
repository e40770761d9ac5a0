/*
 * Turns a variant value into the text it prints as, choosing a form by the value's type and
 * falling back to QVariant's own string for every other type.
 */
#include "ValueText.h"

#include <QDateTime>

namespace report {

namespace {
QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString timeText(const QTime& time)
{
    // The 12-hour form: a time of 14:05:09 prints as "2:05:09 PM".
    return time.toString(QStringLiteral("h:mm:ss AP"));
}

QString dateTimeText(const QDateTime& moment)
{
    // A time of exactly midnight counts as no time of day, so such a value prints as its date
    // alone.
    if (moment.time() == QTime(0, 0))
        return dateText(moment.date());
    return dateText(moment.date()) + QLatin1Char(' ') + timeText(moment.time());
}
} // namespace

QString textOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3", not
        // "0.30000000000000004".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace report
