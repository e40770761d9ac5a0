#include "DateBox.h"

#include "DateValue.h"

#include <QAction>
#include <QCalendarWidget>
#include <QEvent>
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

// A line edit keeps a pixel after its text for the cursor.
constexpr int CursorWidth = 1;

// The widest text the box shows: a date whose every digit is the font's widest.
QString widestDate(const QFontMetrics& metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    QString date = DateBox::displayFormat();
    for (QChar& c : date)
        if (c.isLetter())
            c = widest;
    return date;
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

bool DateBox::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::Polish ||
        (event->type() == QEvent::FontChange && testAttribute(Qt::WA_WState_Polished)))
        fitWidestDate();
    return handled;
}

// The forms give the box a width that a date only just fills at the font's size; the calendar
// button takes its room from the text, and a text wider than what is left scrolls, hiding its
// first digit. So the box is as wide as its widest date needs, the font's own measure, at every
// scale, and no wider.
void DateBox::fitWidestDate()
{
    const QFontMetrics metrics(font());
    // A line edit's smallest size is its widest character with everything around the text: the
    // frame, the calendar button and the margins.
    const int aroundText = QLineEdit::minimumSizeHint().width() - metrics.maxWidth();
    setMinimumWidth(aroundText + metrics.horizontalAdvance(widestDate(metrics)) + CursorWidth);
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
