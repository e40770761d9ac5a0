#pragma once

#include <QDateTime>
#include <QLineEdit>

class QCalendarWidget;

// An edit box that holds one whole day or no date, with a drop-down calendar. Day zero and an
// invalid date show as an empty box; a text that is not a complete, valid date yields no date.
class DateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateBox(QWidget* parent = nullptr);

    static QString displayFormat();

    void setDate(const QDateTime& value);
    // The day shown, at midnight; an invalid QDateTime when the box holds no complete date.
    QDateTime date() const;
    // False when the box holds a text that is not a whole, valid date: saving it as "no date"
    // would silently erase a stored date.
    bool holdsDateOrNothing() const;

    void showCalendar();

protected:
    bool event(QEvent* event) override;

private:
    void fitWidestDate();

    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
