#include "DateBox.h"

#include "DateValue.h"

#include <QAction>
#include <QCalendarWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Month, day and a four-digit year, as typed (leading zeros optional); anything else is no day.
QDate dayOf(const QString& entered)
{
    static const QRegularExpression whole(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch parts = whole.match(entered);
    if (!parts.hasMatch())
        return {};
    return QDate(parts.captured(3).toInt(), parts.captured(1).toInt(), parts.captured(2).toInt());
}
} // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(10);
    QAction* dropDown =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    dropDown->setObjectName(QStringLiteral("calendarAction"));
    connect(dropDown, &QAction::triggered, this, &DateBox::showCalendar);
}

QString DateBox::displayFormat()
{
    return QStringLiteral("MM/dd/yyyy");
}

void DateBox::setDate(const QDateTime& value)
{
    setText(DateValue::isNoDate(value) ? QString() : value.date().toString(displayFormat()));
}

QDateTime DateBox::date() const
{
    const QDate day = dayOf(text().trimmed());
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

bool DateBox::holdsDateOrNothing() const
{
    const QString entered = text().trimmed();
    return entered.isEmpty() || dayOf(entered).isValid();
}

void DateBox::showCalendar()
{
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_calendar = new QCalendarWidget(m_popup);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
            setDate(QDateTime(day, QTime(0, 0)));
            m_popup->hide();
        });
    }
    const QDateTime current = date();
    m_calendar->setSelectedDate(current.isValid() ? current.date() : QDate::currentDate());
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}
