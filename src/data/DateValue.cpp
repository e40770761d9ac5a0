/*
 * Converts between dates and their stored form. Dates are written as ISO text, and no date is
 * written as a null that still carries the string type. Reading accepts a null, a date value, the
 * fixed 19-character form (parsed by hand), or any other ISO text. A null or empty text reads back
 * as day zero, which isNoDate counts as no date. dayOfStored reads the fixed form without building
 * a QDateTime at all.
 */
#include "DateValue.h"

#include "DatabaseError.h"

#include <optional>

QDateTime DateValue::dayZero()
{
    // Made once: every local moment made costs a look at the time zone.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

namespace {
struct Moment
{
    QDate date;
    QTime time;
};

// The stored form, "yyyy-MM-ddTHH:mm:ss", read straight from its characters; nothing for any
// other text, which the general reading then takes.
std::optional<Moment> fromStoredForm(QStringView text)
{
    // Fractional seconds or a zone suffix change the length, so such text returns nothing here and
    // goes to the general reading.
    if (text.size() != 19)
        return std::nullopt;
    int fields[6] = {};
    int field = 0;
    // At each separator position the expected character is picked by the count of fields read so
    // far, and digits build up the current field: "2024-03-15T09:30:00" gives 2024, 3, 15, 9, 30,
    // 0. Any other character, or an impossible date such as 2024-02-30, returns nothing.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator) {
            if (c != u"--T::"[field])
                return std::nullopt;
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            fields[field] = fields[field] * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    const Moment moment{QDate(fields[0], fields[1], fields[2]),
                        QTime(fields[3], fields[4], fields[5])};
    if (!moment.date.isValid() || !moment.time.isValid())
        return std::nullopt;
    return moment;
}
} // namespace

bool DateValue::isNoDate(const QDateTime& value)
{
    return !value.isValid() || value == dayZero();
}

QString DateValue::isoFormat()
{
    return QStringLiteral("yyyy-MM-ddTHH:mm:ss");
}

QVariant DateValue::toStored(const QDateTime& value)
{
    if (isNoDate(value))
        return QVariant(QMetaType::fromType<QString>());
    return value.toString(isoFormat());
}

QVariant DateValue::storedFormOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QDateTime ? toStored(value.toDateTime()) : value;
}

QDateTime DateValue::fromStored(const QVariant& stored, const QString& column)
{
    // Null and empty text both read as day zero, so a value toStored wrote for no date reads back
    // as no date.
    if (stored.isNull())
        return dayZero();
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    const QString text = stored.toString();
    if (text.isEmpty())
        return dayZero();
    if (const std::optional<Moment> moment = fromStoredForm(text))
        return QDateTime(moment->date, moment->time);
    QDateTime value = QDateTime::fromString(text, Qt::ISODate);
    // Text with a date but no time is tried as that date at midnight before it is refused.
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!value.isValid())
        throw DatabaseError(
            QStringLiteral("%1 holds \"%2\", which is not a date").arg(column, text));
    return value;
}

// Day zero at midnight gives a null date, matching isNoDate; day zero at any other time keeps its
// day.
QDate DateValue::dayOfStored(const QVariant& stored, const QString& column)
{
    // The stored form is read without a moment in local time, whose making asks the time zone.
    if (stored.typeId() == QMetaType::QString)
        if (const std::optional<Moment> moment = fromStoredForm(stored.toString()))
            return moment->date == dayZero().date() && moment->time == QTime(0, 0) ? QDate()
                                                                                   : moment->date;
    const QDateTime value = fromStored(stored, column);
    return isNoDate(value) ? QDate() : value.date();
}
