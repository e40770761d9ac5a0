#include "DateBox.h"
#include "Look.h"

#include <algorithm>
#include <QApplication>
#include <QTest>

namespace {
// The width the member window's form gives its date boxes.
constexpr int FormWidth = 86;

// Where the text's first character stands once the box has painted the text with the cursor after
// its end, as a date is set: left of where a short text starts when the box had to scroll the text
// to show its end, hiding its first digit.
int textStart(DateBox& box, const QString& text)
{
    box.setText(text);
    box.setCursorPosition(int(text.size()));
    box.grab();
    box.setCursorPosition(0);
    return box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

// Whichever digit is the font's widest, one of these is the widest date.
QStringList datesOfOneDigit()
{
    QStringList dates;
    for (char digit = '0'; digit <= '9'; ++digit)
        dates << QStringLiteral("%1%1/%1%1/%1%1%1%1").arg(QLatin1Char(digit));
    return dates;
}

struct Form
{
    QWidget window;
    DateBox* box = new DateBox(&window);

    Form()
    {
        box->setGeometry(130, 124, FormWidth, 21);
        window.resize(400, 200);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the form was not shown");
    }
};
} // namespace

// Run at the display scale QT_SCALE_FACTOR gives, which must be set before the application exists.
class DateBoxScaleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAtTheScaleAsked();
    void everyDateShowsWhole();
    void theBoxIsNoWiderThanItsDatesNeed();
};

void DateBoxScaleTest::runsAtTheScaleAsked()
{
    Form form;
    QCOMPARE(form.box->devicePixelRatioF(),
             qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
}

void DateBoxScaleTest::everyDateShowsWhole()
{
    Form form;
    QVERIFY(form.box->width() >= FormWidth);
    const int start = textStart(*form.box, QStringLiteral("1"));
    const QStringList dates = datesOfOneDigit() << QStringLiteral("12/31/2026");
    for (const QString& date : dates)
        QVERIFY2(
            textStart(*form.box, date) == start,
            qPrintable(
                QStringLiteral("%1 scrolled in a box %2 wide").arg(date).arg(form.box->width())));
}

// Where the box had to grow, one pixel less would scroll some date.
void DateBoxScaleTest::theBoxIsNoWiderThanItsDatesNeed()
{
    Form form;
    const int width = form.box->width();
    if (width == FormWidth)
        return;
    form.box->setMinimumWidth(0);
    form.box->resize(width - 1, form.box->height());
    const int start = textStart(*form.box, QStringLiteral("1"));
    const QStringList dates = datesOfOneDigit();
    QVERIFY2(std::any_of(dates.begin(), dates.end(),
                         [&](const QString& date) { return textStart(*form.box, date) != start; }),
             qPrintable(QStringLiteral("every date fits %1 pixels").arg(width - 1)));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Look::apply(app);
    DateBoxScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datebox_scale.moc"
