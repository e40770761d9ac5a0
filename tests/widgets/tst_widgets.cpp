/*
 * Tests the shared widgets, one behavior per slot: how the date box reads typed and pasted text,
 * shows no date as blank and picks a day from its calendar; how the radio group numbers and names
 * its items; the wait cursor's override; and how the list find key folds text. Each slot ending in
 * _data builds the rows that QTest runs the matching slot once for. The slots share no state
 * except the application-wide override cursor, which waitCursorShowsAndGoes expects to be unset on
 * entry and leaves unset.
 */
#include "DateBox.h"
#include "DateValue.h"
#include "ListFind.h"
#include "Look.h"
#include "RadioGroup.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

class WidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateBoxYieldsWholeDayOrNoDate_data();
    void dateBoxYieldsWholeDayOrNoDate();
    void dateBoxTellsPartialDatesFromNoDate_data();
    void dateBoxTellsPartialDatesFromNoDate();
    void dateBoxShowsNothingForNoDate();
    void dateBoxCalendarPicksADay();
    void radioGroupNumbersItems();
    void waitCursorShowsAndGoes();
    void findKeyFoldsAsTheWholeRule_data();
    void findKeyFoldsAsTheWholeRule();
};

void WidgetsTest::dateBoxYieldsWholeDayOrNoDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("day");
    QTest::newRow("complete") << "03/07/2025" << QDate(2025, 3, 7);
    QTest::newRow("short parts") << "3/7/2025" << QDate(2025, 3, 7);
    QTest::newRow("empty") << "" << QDate();
    // A two-digit year is not a whole date, so the box yields no date at all.
    QTest::newRow("incomplete") << "03/07/20" << QDate();
    // February 30 must give no date rather than a day in March.
    QTest::newRow("no such day") << "02/30/2025" << QDate();
    QTest::newRow("letters") << "soon" << QDate();
}

void WidgetsTest::dateBoxYieldsWholeDayOrNoDate()
{
    QFETCH(QString, typed);
    QFETCH(QDate, day);
    DateBox box;
    box.setText(typed);
    // A typed day comes back at midnight, and an invalid expected QDate stands for the null
    // QDateTime the box returns for anything else.
    QCOMPARE(box.date(), day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime());
}

void WidgetsTest::dateBoxTellsPartialDatesFromNoDate_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("sound"); // empty, or a whole valid date
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("whole date") << "12/31/1999" << true;
    QTest::newRow("short parts") << "1/1/1940" << true;
    QTest::newRow("no such day") << "02/30/2020" << false;
    QTest::newRow("two-digit year") << "1/1/40" << false;
    // The text is eleven characters, so the box keeps only the first ten: the leading blank stays
    // and the year loses its last digit.
    QTest::newRow("cut by the box's length") << " 12/31/1999" << false;
    QTest::newRow("letters") << "soon" << false;
    // Digits outside ASCII must not pass as a date.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661/\u0661/1999") << false;
}

void WidgetsTest::dateBoxTellsPartialDatesFromNoDate()
{
    QFETCH(QString, pasted);
    QFETCH(bool, sound);
    DateBox box;
    box.insert(pasted); // as a paste: the box keeps at most 10 characters
    QVERIFY(box.text().size() <= 10);
    QCOMPARE(box.holdsDateOrNothing(), sound);
    // Sound text may be empty or a date, so the date is compared only for unsound text, which must
    // yield no date.
    if (!sound)
        QCOMPARE(box.date(), QDateTime());
}

void WidgetsTest::dateBoxShowsNothingForNoDate()
{
    DateBox box;
    QCOMPARE(box.maxLength(), 10);
    box.setDate(QDateTime(QDate(1998, 12, 31), QTime(17, 45)));
    QCOMPARE(box.text(), QStringLiteral("12/31/1998"));
    QCOMPARE(box.date(), QDateTime(QDate(1998, 12, 31), QTime(0, 0))); // whole day, no time of day
    // Day zero shows as blank, the same as a null date.
    box.setDate(DateValue::dayZero());
    QCOMPARE(box.text(), QString());
    box.setDate(QDateTime());
    QCOMPARE(box.text(), QString());
}

void WidgetsTest::dateBoxCalendarPicksADay()
{
    DateBox box;
    box.show();
    box.setDate(QDateTime(QDate(2024, 6, 1), QTime()));
    box.showCalendar();
    auto* calendar = box.findChild<QCalendarWidget*>();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2024, 6, 1));
    // The click signal is emitted directly, standing for a user's click without needing the
    // calendar's layout.
    Q_EMIT calendar->clicked(QDate(2024, 6, 15));
    QCOMPARE(box.text(), QStringLiteral("06/15/2024"));
    // Picking a day also closes the calendar.
    QVERIFY(!calendar->isVisible());
}

void WidgetsTest::radioGroupNumbersItems()
{
    RadioGroup group;
    group.setObjectName(QStringLiteral("RG"));
    group.setItems({QStringLiteral("Name"), QStringLiteral("Date Joined")});
    // The index is -1 until some item is checked.
    QCOMPARE(group.itemIndex(), -1);
    QCOMPARE(group.items(), QStringList({QStringLiteral("Name"), QStringLiteral("Date Joined")}));
    QSignalSpy changed(&group, &RadioGroup::itemChanged);
    // A click on the second item emits itemChanged once, carrying its index 1.
    group.item(1)->click();
    QCOMPARE(group.itemIndex(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);
    // Item names are the group's objectName followed by "Item" and the index.
    QCOMPARE(group.item(0)->objectName(), QStringLiteral("RGItem0"));
}

void WidgetsTest::waitCursorShowsAndGoes()
{
    // The override cursor is application-wide, so a cursor left over from an earlier slot would
    // fail here.
    QVERIFY(!QGuiApplication::overrideCursor());
    Look::showWaitCursor(true);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Look::showWaitCursor(false);
    // One call with false undoes one call with true and leaves no override.
    QVERIFY(!QGuiApplication::overrideCursor());
}

namespace {
// The rule a find key follows, applied to the text as a whole.
QString foldedAsAWhole(const QString& text)
{
    // Case-folds, decomposes to NFD and drops the marks: "Zoë" folds to "zoë", decomposes to "zoe"
    // plus a combining diaeresis, and leaves "zoe".
    QString result = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    result.removeIf([](QChar c) { return c.isMark(); });
    return result;
}
} // namespace

void WidgetsTest::findKeyFoldsAsTheWholeRule_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("plain") << QStringList{"Smith", "JOHN", "M12", "30", "Port Ellery", "Hose"};
    QTest::newRow("latin accents")
        << QStringList{"Álvarez", "Zoë", "Ñúñez", "Østergaard", "Łódź", "Ébert"};
    QTest::newRow("folds to two letters") << QStringList{"Straße", "İzmir", "ǅemal", "ſ"};
    QTest::newRow("beyond the table") << QStringList{"Ἀθῆναι", "Müller", "Ǻ", "Ωmega"};
    QTest::newRow("already decomposed") << QStringList{"Mu\u0308ller", "Jose\u0301"};
    // The expected key is "\n\nbay\n\n", so every empty column must still add its newline.
    QTest::newRow("empty columns") << QStringList{"", "", "Bay", ""};
    QStringList everyLatin;
    // Code points from 1 up to 0x24F, one per column: 591 columns, so the key is built one column
    // at a time.
    for (char16_t c = 1; c < 0x250; ++c)
        everyLatin << QString(QChar(c));
    QTest::newRow("every latin character") << everyLatin;
}

// The key is made character by character where it can be: it must be what folding the joined
// columns as a whole gives, and a found text must be found in it.
void WidgetsTest::findKeyFoldsAsTheWholeRule()
{
    QFETCH(QStringList, columns);
    QString joined;
    for (const QString& column : columns)
        joined += column + QLatin1Char('\n');
    QString key;
    // Six columns are passed to keyOf together as one record; any other count concatenates the
    // keys of the single columns.
    if (columns.size() == 6)
        key = ListFind::keyOf(
            {columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]});
    else
        for (const QString& column : columns)
            key += ListFind::keyOf({column});
    QCOMPARE(key, foldedAsAWhole(joined));
    // Folding a single column, with no newline added, must follow the same rule.
    for (const QString& column : columns)
        QCOMPARE(ListFind::folded(column), foldedAsAWhole(column));
}

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
