#include "DateValue.h"

#include "DatabaseError.h"

QDateTime DateValue::dayZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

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

QDateTime DateValue::fromStored(const QVariant& stored, const QString& column)
{
    if (stored.isNull())
        return dayZero();
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    const QString text = stored.toString();
    if (text.isEmpty())
        return dayZero();
    QDateTime value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!value.isValid())
        throw DatabaseError(
            QStringLiteral("%1 holds \"%2\", which is not a date").arg(column, text));
    return value;
}
