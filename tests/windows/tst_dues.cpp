/*
 * Qt Test cases that drive the Dues window over one member and the Collect Dues window over
 * several through their widgets, found by object name, and check what they show, what they write
 * to the register and what they say. DuesFixture and CollectFixture add members to a test
 * register, start the data module, set the two rates and record the starting payments before any
 * window is built, so each window reads that state as it opens. Grids are read back as " |
 * "-joined lines and the DuesPayments table as one "; "-joined string, so a case compares whole
 * rows as text. Dialogs go through the fixture's dialogs object, which keeps what was said and
 * gives answers set beforehand. Payments by "another user" are written straight into the table,
 * and the cases wait, within a bound, for the windows to show them.
 */
#include "Dues.h"
#include "MainFormFixture.h"
#include "PageText.h"
#include "RecordingPresenter.h"
#include "uCollectDues.h"
#include "uDues.h"
#include "uDuesPrint.h"

#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

// The clock stands at 2025-03-07: the years run to next year, 2026. Dues are 25.00 from 2022 and
// 30.00 from 2024.
namespace {
// Earlier than the first rate year, so the years run from 2022: the first case shows five rows,
// 2022 to 2026.
const QString JoinedEarly = QStringLiteral("2021-05-01T00:00:00");

// Amounts are in cents. A year takes the latest rate at or before it: 2023 shows 25.00 and 2025
// shows 30.00 in the grids.
void setRates(TDM& dm)
{
    Dues::setRate(dm, 2022, 2500);
    Dues::setRate(dm, 2024, 3000);
}

// A payment as the treasurer would have recorded it before, on a day of its own.
void pay(TDM& dm, int member, int year, Dues::Cents amount)
{
    // Method and check number keep NewPayment's defaults, which the grids and payments() show as
    // "check" and an empty number.
    Dues::NewPayment payment;
    payment.memberId = member;
    payment.year = year;
    payment.amount = amount;
    payment.paidOn = QDate(year, 1, 15);
    Dues::addPayment(dm, payment);
}

// "2023:1000 2022:2500": the payments a case starts with.
void payAll(TDM& dm, int member, const QString& payments)
{
    // Pairs are written in the order given, so "2023:1000 2023:500" leaves two 2023 rows with the
    // 10.00 one first; an empty string writes nothing.
    for (const QString& payment : payments.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = payment.split(QLatin1Char(':'));
        pay(dm, member, parts.at(0).toInt(), parts.at(1).toLongLong());
    }
}

// Each row's cells joined with " | ".
QStringList gridLines(const QTableWidget& grid)
{
    // Every cell of the grids read here has an item, empty ones included, which is why a paid
    // year's line ends in " | " with nothing after it.
    QStringList lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells << grid.item(row, column)->text();
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}

// Each text of the grid, headings included, that its column is too narrow to show whole: the
// view draws an item's text inside a margin on either side, a heading inside the header's.
QStringList textsCut(const QTableWidget& grid)
{
    // PM_FocusFrameHMargin plus one, on each side: a metric of 2 gives 6 pixels in all.
    const int itemMargins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const QHeaderView& header = *grid.horizontalHeader();
    // The header margin counts on both sides of a heading, like the item margin.
    const int headingMargins = 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin);
    QStringList cut;
    for (int column = 0; column < grid.columnCount(); ++column) {
        const int width = grid.columnWidth(column);
        const QString heading = grid.horizontalHeaderItem(column)->text();
        // A text exactly as wide as its column, margins included, counts as whole; only one wider
        // is cut.
        if (header.fontMetrics().horizontalAdvance(heading) + headingMargins > width)
            cut << heading;
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QString text = grid.item(row, column)->text();
            // A cut cell is listed with its column's width, as in "part-paid (10.00 paid ahead
            // before) (120 wide)", so the failure shows by how much to widen.
            if (grid.fontMetrics().horizontalAdvance(text) + itemMargins > width)
                cut << QStringLiteral("%1 (%2 wide)").arg(text).arg(width);
        }
    }
    return cut;
}

// One entry per payment in PaymentID order, so the last entry after a split on "; " is the newest.
// PaidOn is cut to its ISO date and the check number put in brackets: "7 2023 1500 2025-03-07
// check []" is member 7, a 15.00 payment with no number. The note is not part of it.
QString payments(const TestRegister& reg)
{
    QStringList rows;
    for (const QVariantMap& row :
         reg.rows(QStringLiteral("select MemberID, DuesYear, AmountCents, PaidOn, Method, "
                                 "CheckNumber from DuesPayments order by PaymentID")))
        rows << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                    .arg(row.value(QStringLiteral("MemberID")).toInt())
                    .arg(row.value(QStringLiteral("DuesYear")).toInt())
                    .arg(row.value(QStringLiteral("AmountCents")).toLongLong())
                    .arg(row.value(QStringLiteral("PaidOn"))
                             .toDateTime()
                             .date()
                             .toString(Qt::ISODate),
                         row.value(QStringLiteral("Method")).toString(),
                         row.value(QStringLiteral("CheckNumber")).toString());
    return rows.join(QStringLiteral("; "));
}

// Another user's payment, written through a connection of its own.
void payElsewhere(const TestRegister& reg, int member, int year, Dues::Cents amount)
{
    // The row skips Dues::addPayment and the data module, so a window learns of it only by
    // noticing the table change itself. It is dated 2025-02-01 and paid in cash.
    reg.exec(QStringLiteral("INSERT INTO DuesPayments (MemberID, DuesYear, AmountCents, PaidOn, "
                            "Method) VALUES (%1, %2, %3, '2025-02-01T00:00:00', 'cash')")
                 .arg(member)
                 .arg(year)
                 .arg(amount));
}

// Another user's change shows "within a few seconds"; the wait only bounds a failing test.
constexpr int ShowsWithin = 20000;

int paymentCount(const TestRegister& reg)
{
    // Counts the fixture's own payments too, so cases compare against a count taken before they
    // act.
    return reg.scalar(QStringLiteral("select count(*) from DuesPayments")).toInt();
}

// The Dues window over a member with the rates set, built from its form as the main window
// builds it.
struct DuesFixture : MainFormFixture
{
    // The id the register gave Smith, used as the window's member and in expected texts.
    int member = 0;
    // Built only by openDues, so a case can change the register first and the window opens on that
    // state.
    std::unique_ptr<TfrmDues> dues;

    // The member goes into the register before startDataModule; the rates and payments are written
    // through dm, which exists only after it.
    explicit DuesFixture(const QString& status = QStringLiteral("Active"),
                         const QString& joined = JoinedEarly, const QString& paid = {})
    {
        // joined: Joined, the date the dues years count from by default.
        member =
            reg.addMember(QStringLiteral("Smith"), QStringLiteral("Ann"),
                          {{QStringLiteral("Joined"), joined}, {QStringLiteral("Status"), status}});
        // Must come before setRates and payAll, which both use dm.
        startDataModule();
        setRates(*dm);
        payAll(*dm, member, paid);
    }
    // Members are destroyed after this body and bases after members, so resetting here closes the
    // window before the base fixture's own teardown.
    ~DuesFixture() { dues.reset(); }

    void openDues()
    {
        // The subject is passed without the member id; the main window's Dues button passes
        // "Member <id> Smith Ann" instead.
        dues = std::make_unique<TfrmDues>(member, QStringLiteral("Member Smith Ann"));
        dues->show();
    }
    // qFatal stops the whole run when a name is not found, so a renamed widget fails by name.
    template <typename T = QWidget> T* in(const char* name) const
    {
        T* widget = dues->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QStringList years() const { return gridLines(*in<QTableWidget>("YearsGrid")); }
    QString totalOwed() const { return in<QLabel>("sLabelTotalOwed")->text(); }
    QStringList shownPayments() const { return gridLines(*in<QTableWidget>("PaymentsGrid")); }
    // Matches the first column's text; a year not in the grid selects nothing and the chosen year
    // stays as it was.
    void chooseYear(int year) const
    {
        auto* grid = in<QTableWidget>("YearsGrid");
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == QString::number(year))
                grid->selectRow(row);
    }
    // A real mouse click: a hidden or disabled button does not emit clicked, so the case also
    // checks that the button can be used.
    void click(const char* name) const { QTest::mouseClick(in<QPushButton>(name), Qt::LeftButton); }
    void type(const char* box, const QString& text) const
    {
        // Cleared and typed key by key, so the box changes as a user's typing would. The refresh
        // case depends on a typed amount counting as typed.
        in<QLineEdit>(box)->clear();
        QTest::keyClicks(in<QLineEdit>(box), text);
    }
};

// Five members owing for 2025 in different ways, the Collect Dues window over them.
struct CollectFixture : WindowFixture<TfrmCollectDues>
{
    // Members are created in declaration order, after the base fixture has built reg and before
    // the constructor body runs.
    int zane = member(QStringLiteral("Zane"), QStringLiteral("Amy"));
    int carter = member(QStringLiteral("Carter"), QStringLiteral("Cy"));
    int adams = member(QStringLiteral("Adams"), QStringLiteral("Bob"));
    // Dunn has status Life. With Carter paid 30.00 and Evans 10.00 for 2025, the 2025 list holds
    // Adams (30.00), Evans (20.00) and Zane (30.00).
    int dunn = member(QStringLiteral("Dunn"), QStringLiteral("Di"), QStringLiteral("Life"));
    int evans = member(QStringLiteral("Evans"), QStringLiteral("Eve"));

    // open() comes last, so the window reads the rates and payments written above.
    CollectFixture()
    {
        startDataModule();
        setRates(*dm);
        pay(*dm, carter, 2025, 3000);
        pay(*dm, evans, 2025, 1000);
        open();
    }
    // All joined 2024-02-01, so the dues years start at 2024. All share the company "Engine 2",
    // which the find case matches in lower case.
    int member(const QString& last, const QString& first,
               const QString& status = QStringLiteral("Active")) const
    {
        return reg.addMember(last, first,
                             {{QStringLiteral("Joined"), QStringLiteral("2024-02-01T00:00:00")},
                              {QStringLiteral("Status"), status},
                              {QStringLiteral("Company"), QStringLiteral("Engine 2")}});
    }
    // Compares listLineId of each line's text with the id. A member missing from the list stops
    // the run instead of returning null.
    QListWidgetItem* lineOf(int memberId) const
    {
        for (int row = 0; row < list()->count(); ++row)
            if (listLineId(list()->item(row)->text()) == memberId)
                return list()->item(row);
        qFatal("member %d is not listed", memberId);
    }
    // Sets the state on the item directly, as clicking its box would.
    void tick(int memberId) const { lineOf(memberId)->setCheckState(Qt::Checked); }
    // The check number box belongs to the current line, so the line is made current first.
    // keyClicks adds to what is already in the box.
    void giveCheckNumber(int memberId, const QString& number) const
    {
        list()->setCurrentItem(lineOf(memberId));
        QTest::keyClicks(edit("sEdtCheckNumber"), number);
    }
    // Reads only the lines listed now, so a narrowed find box hides ticks; cases clear it before
    // counting them.
    QStringList ticked() const
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row)
            if (list()->item(row)->checkState() == Qt::Checked)
                names << list()->item(row)->text();
        return names;
    }
};
} // namespace

class DuesWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memberYearsAreShown_data();
    void memberYearsAreShown();
    void gridsShowEveryTextWhole();
    void printShowsTheChosenPrintout_data();
    void printShowsTheChosenPrintout();
    void printRefusesWhatCannotBePrinted_data();
    void printRefusesWhatCannotBePrinted();
    void addPaymentTakesWhatIsMissingAndToday();
    void paymentBeyondWhatIsMissingIsSaid();
    void refusedValueWritesNothing_data();
    void refusedValueWritesNothing();
    void removePaymentAsksFirst();
    void duesButtonsFollowTheMemberOnView();
    void duesWindowFollowsOthersKeepingWhatIsTyped();

    void collectListsWhoOwesInNameOrder();
    void findBoxNarrowsAndKeepsTicks();
    void recordWritesEveryTickedMember();
    void recordRefusedForOneWritesNone();
    void collectListFollowsOthersKeepingTicks();
};

// One row per member state: status, join date and starting payments in, the years grid, chosen
// year and total owed out.
void DuesWindowsTest::memberYearsAreShown_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("owed");

    // 2023 misses 25.00 - 10.00 = 15.00. The total is 15 + 30 + 30 + 30 = 105.00, and 2023 is
    // chosen as the first year that owes.
    QTest::newRow("paid, part-paid, owed")
        << "Active" << JoinedEarly << "2022:2500 2023:1000"
        << QStringList{"2022 | 25.00 | 25.00 | paid | ", "2023 | 25.00 | 10.00 | part-paid | 15.00",
                       "2024 | 30.00 | 0.00 | owed | 30.00", "2025 | 30.00 | 0.00 | owed | 30.00",
                       "2026 | 30.00 | 0.00 | owed | 30.00"}
        << 2023 << "105.00";
    // Status Life makes every year exempt. Nothing owes, so this year, 2025, is chosen and the
    // total is 0.00.
    QTest::newRow("exempt status")
        << "Life" << JoinedEarly << ""
        << QStringList{"2022 | 25.00 | 0.00 | exempt | ", "2023 | 25.00 | 0.00 | exempt | ",
                       "2024 | 30.00 | 0.00 | exempt | ", "2025 | 30.00 | 0.00 | exempt | ",
                       "2026 | 30.00 | 0.00 | exempt | "}
        << 2025 << "0.00";
    // Joined in 2025, so the years start at 2025. 2025 is paid and 2026 is the first that owes,
    // hence chosen with 30.00.
    QTest::newRow("joined after the first rate")
        << "Active"
        << "2025-01-10T00:00:00"
        << "2025:3000"
        << QStringList{"2025 | 30.00 | 30.00 | paid | ", "2026 | 30.00 | 0.00 | owed | 30.00"}
        << 2026 << "30.00";
    // 60.00 for 2025 covers 2026 too, by the 30.00 over the due. No year owes, so 2025, this year,
    // is chosen.
    QTest::newRow("paid ahead")
        << "Active"
        << "2025-01-10T00:00:00"
        << "2025:6000"
        << QStringList{"2025 | 30.00 | 60.00 | paid | ",
                       "2026 | 30.00 | 0.00 | paid (30.00 paid ahead before) | "}
        << 2025 << "0.00";
}

// The chosen year starts at the first that owes (this year when none does), with its payments
// and what it misses in the amount box. Under the years, what they still want together.
void DuesWindowsTest::memberYearsAreShown()
{
    QFETCH(QString, status);
    QFETCH(QString, joined);
    QFETCH(QString, paid);
    QFETCH(QStringList, years);
    QFETCH(int, chosen);
    QFETCH(QString, owed);
    DuesFixture f(status, joined, paid);
    f.openDues();
    QCOMPARE(f.years(), years);
    QCOMPARE(f.totalOwed(), QStringLiteral("Total owed: ") + owed);
    QCOMPARE(f.dues->chosenYear(), chosen);
    // The expected line for the chosen year. Its fifth column, still owed, is what the amount box
    // should hold; it is empty for a paid or exempt year, so the box should then be empty.
    const QString chosenLine = years.filter(QStringLiteral("%1 | ").arg(chosen)).value(0);
    QCOMPARE(f.in<QLineEdit>("sEdtAmount")->text(), chosenLine.section(QStringLiteral(" | "), 4));
    // Only the count is compared, against what Dues::paymentsOf returns, so the expected rows are
    // not written twice.
    QCOMPARE(f.shownPayments().size(), Dues::paymentsOf(*f.dm, f.member, chosen).size());
    QCOMPARE(f.in<QLabel>("sLabelMember")->text(), QStringLiteral("Member Smith Ann"));
    QVERIFY(f.dialogs->shown.isEmpty());
}

// 2023 is part-paid by 10.00, so it is chosen and 15.00 is offered. The paid-on box starts at the
// clock's day.
void DuesWindowsTest::addPaymentTakesWhatIsMissingAndToday()
{
    DuesFixture f(QStringLiteral("Active"), JoinedEarly, QStringLiteral("2022:2500 2023:1000"));
    f.openDues();
    QCOMPARE(f.dues->chosenYear(), 2023);
    QCOMPARE(f.shownPayments(), QStringList{"01/15/2023 | 10.00 | check |  | "});
    QCOMPARE(f.totalOwed(), QStringLiteral("Total owed: 105.00"));
    QCOMPARE(f.in<QLineEdit>("sEdtPaidOn")->text(), QStringLiteral("03/07/2025"));
    f.type("sEdtNote", QStringLiteral("at the door"));
    f.click("BtnAddPayment");
    // 15.00 is stored as 1500 cents, for 2023, dated today, in the default method with no number.
    // The note is checked in the grid, since payments() leaves it out.
    QCOMPARE(payments(f.reg).split(QStringLiteral("; ")).last(),
             QStringLiteral("%1 2023 1500 2025-03-07 check []").arg(f.member));
    QCOMPARE(f.years().at(1), QStringLiteral("2023 | 25.00 | 25.00 | paid | "));
    // 105.00 less the 15.00 just paid.
    QCOMPARE(f.totalOwed(), QStringLiteral("Total owed: 90.00"));
    QCOMPARE(f.dues->chosenYear(), 2023);
    QCOMPARE(f.shownPayments(), QStringList({"01/15/2023 | 10.00 | check |  | ",
                                             "03/07/2025 | 15.00 | check |  | at the door"}));
    QVERIFY(f.dialogs->shown.isEmpty());

    // Another year, another method, a check number; the amount box offers that year's due.
    f.chooseYear(2024);
    // 2024 is due 30.00 with nothing paid, so all of it is offered.
    QCOMPARE(f.in<QLineEdit>("sEdtAmount")->text(), QStringLiteral("30.00"));
    f.in<QComboBox>("cbMethod")->setCurrentText(QStringLiteral("transfer"));
    f.type("sEdtCheckNumber", QStringLiteral("88"));
    f.type("sEdtPaidOn", QStringLiteral("03/01/2025"));
    f.click("BtnAddPayment");
    QCOMPARE(payments(f.reg).split(QStringLiteral("; ")).last(),
             QStringLiteral("%1 2024 3000 2025-03-01 transfer [88]").arg(f.member));
    QCOMPARE(f.years().at(2), QStringLiteral("2024 | 30.00 | 30.00 | paid | "));
}

// No starting payments. 40.00 typed for 2025, due 30.00: the extra 10.00 counts toward 2026, which
// then misses 20.00.
void DuesWindowsTest::paymentBeyondWhatIsMissingIsSaid()
{
    DuesFixture f;
    f.openDues();
    f.chooseYear(2025);
    f.type("sEdtAmount", QStringLiteral("40"));
    f.click("BtnAddPayment");
    // The payment is still written; the note about paying ahead only informs.
    QCOMPARE(payments(f.reg), QStringLiteral("%1 2025 4000 2025-03-07 check []").arg(f.member));
    const QStringList told = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("paid ahead")), qPrintable(told.first()));
    QCOMPARE(f.years().at(3), QStringLiteral("2025 | 30.00 | 40.00 | paid | "));
    QCOMPARE(f.years().at(4), QStringLiteral("2026 | 30.00 | 0.00 | part-paid (10.00 paid ahead "
                                             "before) | 20.00"));
}

// Each row has one refused value: more than two decimals, below zero, zero, not a number, or a day
// that does not exist. named is how the message must quote it.
void DuesWindowsTest::refusedValueWritesNothing_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("paidOn");
    QTest::addColumn<QString>("named");

    QTest::newRow("three decimals") << "12.345"
                                    << "03/07/2025"
                                    << "\"12.345\"";
    QTest::newRow("negative") << "-5"
                              << "03/07/2025"
                              << "\"-5\"";
    QTest::newRow("zero") << "0"
                          << "03/07/2025"
                          << "\"0\"";
    QTest::newRow("not money") << "ten"
                               << "03/07/2025"
                               << "\"ten\"";
    QTest::newRow("not a date") << "15.00"
                                << "02/30/2025"
                                << "\"02/30/2025\"";
}

void DuesWindowsTest::refusedValueWritesNothing()
{
    QFETCH(QString, amount);
    QFETCH(QString, paidOn);
    QFETCH(QString, named);
    // A 2023 part payment to start with, so payments, History and the grid all have something to
    // stay unchanged.
    DuesFixture f(QStringLiteral("Active"), JoinedEarly, QStringLiteral("2023:1000"));
    const QString before = payments(f.reg);
    // History is counted too: a refused value must not leave a trace there either.
    const QVariant history = f.reg.scalar(QStringLiteral("select count(*) from History"));
    f.openDues();
    const QStringList years = f.years();
    f.type("sEdtAmount", amount);
    f.type("sEdtPaidOn", paidOn);
    f.click("BtnAddPayment");
    const QStringList told = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(told.size(), 1);
    // One inform, marked as an error and naming the refused text.
    QVERIFY2(told.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(told.first()));
    QVERIFY2(told.first().contains(named), qPrintable(told.first()));
    QCOMPARE(payments(f.reg), before);
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from History")), history);
    QCOMPARE(f.years(), years);
    // What was typed stays, to be put right.
    QCOMPARE(f.in<QLineEdit>("sEdtAmount")->text(), amount);
}

// Two 2023 payments, 10.00 then 5.00; in the grid, row 1 is the 5.00 one.
void DuesWindowsTest::removePaymentAsksFirst()
{
    DuesFixture f(QStringLiteral("Active"), JoinedEarly, QStringLiteral("2023:1000 2023:500"));
    f.openDues();
    f.chooseYear(2023);
    // Remove has nothing to act on until a payment row is selected.
    QVERIFY(!f.in<QPushButton>("BtnRemovePayment")->isEnabled());
    f.in<QTableWidget>("PaymentsGrid")->selectRow(1);
    QVERIFY(f.in<QPushButton>("BtnRemovePayment")->isEnabled());

    // The first confirm is answered no, so both payments stay.
    f.dialogs->answers = {false};
    f.click("BtnRemovePayment");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("confirm")),
             QStringList{"Kivaro: Remove the payment of 5.00 for 2023, paid 01/15/2023?"});
    QCOMPARE(paymentCount(f.reg), 2);

    // Cleared, so the second round counts only its own confirm.
    f.dialogs->clear();
    f.dialogs->answers = {true};
    f.click("BtnRemovePayment");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("confirm")).size(), 1);
    // Only the 10.00 payment is left, and 2023 again misses 15.00.
    QCOMPARE(payments(f.reg), QStringLiteral("%1 2023 1000 2023-01-15 check []").arg(f.member));
    QCOMPARE(f.shownPayments(), QStringList{"01/15/2023 | 10.00 | check |  | "});
    QCOMPARE(f.years().at(1), QStringLiteral("2023 | 25.00 | 10.00 | part-paid | 15.00"));
    // The removal is logged once in History, under DuesPayments with the action 'remove'.
    QCOMPARE(f.reg
                 .scalar(QStringLiteral("select count(distinct RecordID) from History where "
                                        "TableName = 'DuesPayments' and Action = 'remove'"))
                 .toInt(),
             1);
}

// "Dues" serves the member on view only; "Collect Dues" is there whenever a register is open.
// Neither takes anything from the controls around it.
void DuesWindowsTest::duesButtonsFollowTheMemberOnView()
{
    // Smith is given no Status. The main window opens with no member on view.
    MainFormFixture f;
    const int smith = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("Ann"),
                                      {{QStringLiteral("Joined"), JoinedEarly}});
    f.startDataModule();
    setRates(*f.dm);
    f.open();
    QVERIFY(!f.button("BtnDues")->isEnabled());
    QVERIFY(f.button("BtnCollectDues")->isEnabled());
    f.select(smith);
    QVERIFY(f.button("BtnDues")->isEnabled());

    QString subject;
    QStringList years;
    // Runs once the modal window's event loop has started: reads the window, then closes it so the
    // click returns. If the active modal widget is not a Dues window, it does nothing.
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<TfrmDues*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        subject = modal->findChild<QLabel*>(QStringLiteral("sLabelMember"))->text();
        years = gridLines(*modal->findChild<QTableWidget*>(QStringLiteral("YearsGrid")));
        modal->close();
    });
    f.click("BtnDues");
    // Opened from the main window, the subject carries the member id.
    QCOMPARE(subject, QStringLiteral("Member %1 Smith Ann").arg(smith));
    // Five years, 2022 to 2026, as for any member who joined before the first rate.
    QCOMPARE(years.size(), 5);

    QStringList owing;
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<TfrmCollectDues*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("LBMembers"));
        for (int row = 0; row < list->count(); ++row)
            owing << list->item(row)->text();
        modal->close();
    });
    f.click("BtnCollectDues");
    // Smith is listed as owing 30.00 for 2025 although no Status was given.
    QCOMPARE(owing, QStringList{QStringLiteral("%1 Smith, Ann (30.00)").arg(smith)});

    // Cancel leaves the member on view, so Dues is disabled again.
    f.click("BtnCancel");
    QVERIFY(!f.button("BtnDues")->isEnabled());
    // No direct child of the central widget may overlap either button; a failure names the widget
    // that does.
    for (const char* name : {"BtnDues", "BtnCollectDues"}) {
        const QRect place = f.button(name)->geometry();
        for (QWidget* other :
             f.get("centralwidget")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != f.button(name))
                QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
    }
}

// The longest state a year shows and a long note: every column is as wide as its texts, and the
// years fit the window as it opens.
void DuesWindowsTest::gridsShowEveryTextWhole()
{
    // 2024 paid 40.00 against 30.00, so 10.00 goes ahead into 2025, giving its long "part-paid
    // (10.00 paid ahead before)" state.
    DuesFixture f(QStringLiteral("Active"), JoinedEarly,
                  QStringLiteral("2022:2500 2023:1000 2024:4000"));
    // A second 2023 payment with a 20-digit check number and a long note, to stretch the payment
    // grid's columns.
    Dues::NewPayment noted;
    noted.memberId = f.member;
    noted.year = 2023;
    noted.amount = 500;
    noted.paidOn = QDate(2024, 6, 1);
    noted.checkNumber = QStringLiteral("12345678901234567890");
    noted.note = QStringLiteral("Paid at the spring meeting together with her brother's dues, "
                                "the rest promised for the summer fair");
    Dues::addPayment(*f.dm, noted);
    f.openDues();
    // Column widths are only final once the window is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(f.dues.get()));
    f.chooseYear(2023);
    // Lets the change of year refill the payment grid before it is measured.
    QCoreApplication::processEvents();
    QVERIFY(f.years().contains(QStringLiteral("2025 | 30.00 | 0.00 | part-paid (10.00 paid ahead "
                                              "before) | 20.00")));
    // The pay() payment of 10.00 and the noted one of 5.00.
    QCOMPARE(f.shownPayments().size(), 2);
    auto* years = f.in<QTableWidget>("YearsGrid");
    QCOMPARE(textsCut(*years), QStringList());
    // The sum of the column widths fits the viewport, so the years need no horizontal scrolling as
    // the window opens.
    QVERIFY2(years->horizontalHeader()->length() <= years->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(years->horizontalHeader()->length())
                            .arg(years->viewport()->width())));
    QCOMPARE(textsCut(*f.in<QTableWidget>("PaymentsGrid")), QStringList());
}

// One row per printout asked for: the radio button, what is typed in each box (empty keeps the
// default), the sheet year (0 keeps the default), and the page element with the text expected on
// it.
void DuesWindowsTest::printShowsTheChosenPrintout_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("printout");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("shown");

    // With no year typed, the arrears run to this year, 2025.
    QTest::newRow("arrears, this year") << "RBArrears"
                                        << ""
                                        << ""
                                        << "" << 0 << "DuesArrears"
                                        << "Memo1"
                                        << "Dues Owed up to and including 2025";
    QTest::newRow("arrears, a year typed") << "RBArrears"
                                           << "2023"
                                           << ""
                                           << "" << 0 << "DuesArrears"
                                           << "Memo1"
                                           << "Dues Owed up to and including 2023";
    // The default range runs from January 1 of this year to the clock's day.
    QTest::newRow("received, January 1 to today") << "RBReceived"
                                                  << ""
                                                  << ""
                                                  << "" << 0 << "DuesReceived"
                                                  << "Memo1"
                                                  << "Dues Received from 01/01/2025 to 03/07/2025";
    // Typed without leading zeros; the printout shows them as MM/DD/YYYY.
    QTest::newRow("received, days typed") << "RBReceived"
                                          << ""
                                          << "2/1/2023"
                                          << "12/31/2024" << 0 << "DuesReceived"
                                          << "Memo1"
                                          << "Dues Received from 02/01/2023 to 12/31/2024";
    QTest::newRow("received, one day") << "RBReceived"
                                       << ""
                                       << "01/15/2024"
                                       << "01/15/2024" << 0 << "DuesReceived"
                                       << "Memo1"
                                       << "Dues Received from 01/15/2024 to 01/15/2024";
    // The sheet chosen by default has the data "2019", and that is what Memo3 shows.
    QTest::newRow("sheet holding this year") << "RBSheet"
                                             << ""
                                             << ""
                                             << "" << 0 << "DuesSheetFilled"
                                             << "Memo3"
                                             << "2019";
    QTest::newRow("the other sheet") << "RBSheet"
                                     << ""
                                     << ""
                                     << "" << 2026 << "DuesSheetFilled"
                                     << "Memo3"
                                     << "2026";
}

// "Print" asks which printout and for what, then previews it as it was asked for; Cancel
// previews nothing.
void DuesWindowsTest::printShowsTheChosenPrintout()
{
    QFETCH(QString, choice);
    QFETCH(QString, year);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, sheet);
    QFETCH(QString, printout);
    QFETCH(QString, element);
    QFETCH(QString, shown);
    DuesFixture f(QStringLiteral("Active"), JoinedEarly,
                  QStringLiteral("2022:2500 2023:1000 2024:3000"));
    // Installed before the window opens, so each preview lands in presented instead of on screen.
    RecordingPresenter* previewed = RecordingPresenter::install();
    f.openDues();

    bool asked = false;
    // First round: the ask dialog is cancelled. asked proves it appeared, and presented stays
    // empty.
    QTimer::singleShot(0, f.dues.get(), [&] {
        auto* ask = qobject_cast<TfrmDuesPrint*>(QApplication::activeModalWidget());
        if (!ask)
            return;
        asked = true;
        ask->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    f.click("BtnPrint");
    QVERIFY(asked);
    QVERIFY(previewed->presented.empty());

    QStringList defaults;
    // Second round: the defaults are read before anything changes, then the choice is made, only
    // non-empty boxes are retyped, and Print is pressed.
    QTimer::singleShot(0, f.dues.get(), [&] {
        auto* ask = qobject_cast<TfrmDuesPrint*>(QApplication::activeModalWidget());
        if (!ask)
            return;
        const auto box = [ask](const char* name) {
            return ask->findChild<QLineEdit*>(QLatin1String(name));
        };
        auto* sheets = ask->findChild<QComboBox*>(QStringLiteral("cbSheet"));
        defaults << box("sEdtYear")->text() << box("sEdtFrom")->text() << box("sEdtTo")->text()
                 << sheets->currentData().toString();
        ask->findChild<QRadioButton*>(choice)->click();
        for (const auto& [name, typed] :
             {std::pair{"sEdtYear", year}, std::pair{"sEdtFrom", from}, std::pair{"sEdtTo", to}})
            if (!typed.isEmpty()) {
                box(name)->clear();
                QTest::keyClicks(box(name), typed);
            }
        // findData picks the entry whose data is that year.
        if (sheet)
            sheets->setCurrentIndex(sheets->findData(sheet));
        ask->findChild<QPushButton*>(QStringLiteral("BtnPrint"))->click();
    });
    f.click("BtnPrint");
    // The year and the last day follow the clock; the first day is January 1 of this year.
    QCOMPARE(defaults, QStringList({"2025", "01/01/2025", "03/07/2025", "2019"}));
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
    QVERIFY(previewed->problems.empty());
    QCOMPARE(previewed->presented.size(), size_t(1));
    const report::PreparedReport& report = previewed->presented.front();
    QCOMPARE(report.name, printout);
    QVERIFY(!report.pages.empty());
    // The first page's element holds exactly the one expected text.
    QCOMPARE(pagetext::textsOf(report.pages.front(), element), QStringList{shown});
}

void DuesWindowsTest::printRefusesWhatCannotBePrinted_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");

    // Every message follows the "Kivaro Error: " form and quotes a text that was not understood.
    QTest::newRow("no year") << "RBArrears"
                             << "sEdtYear"
                             << ""
                             << "Kivaro Error: The year \"\" is not a year.";
    QTest::newRow("not a year") << "RBArrears"
                                << "sEdtYear"
                                << "20x5"
                                << "Kivaro Error: The year \"20x5\" is not a year.";
    // Next year is counted from the clock: 2026.
    QTest::newRow("after next year") << "RBArrears"
                                     << "sEdtYear"
                                     << "2027"
                                     << "Kivaro Error: The year 2027 is after next year (2026).";
    QTest::newRow("before 1900") << "RBArrears"
                                 << "sEdtYear"
                                 << "1899"
                                 << "Kivaro Error: The year 1899 is before 1900.";
    QTest::newRow("first day not a date")
        << "RBReceived"
        << "sEdtFrom"
        << "02/30/2025"
        << "Kivaro Error: The first day \"02/30/2025\" is not a date (MM/DD/YYYY).";
    QTest::newRow("no first day") << "RBReceived"
                                  << "sEdtFrom"
                                  << ""
                                  << "Kivaro Error: The first day \"\" is not a date (MM/DD/YYYY).";
    QTest::newRow("last day not a date")
        << "RBReceived"
        << "sEdtTo"
        << "2025-03-01"
        << "Kivaro Error: The last day \"2025-03-01\" is not a date (MM/DD/YYYY).";
    // The first day keeps its default, 01/01/2025, so a last day in 2024 comes before it.
    QTest::newRow("last day before the first")
        << "RBReceived"
        << "sEdtTo"
        << "12/31/2024"
        << "Kivaro Error: The last day 12/31/2024 is before the first day 01/01/2025.";
    // This message gives the date in ISO form, unlike the others.
    QTest::newRow("first day before 1900")
        << "RBReceived"
        << "sEdtFrom"
        << "01/01/1850"
        << "Kivaro Error: The date 1850-01-01 is not in a year from 1900 to next year (2026).";
}

// A refused box is said, chosen to be put right, and nothing is printed; put right, the window
// takes it.
void DuesWindowsTest::printRefusesWhatCannotBePrinted()
{
    QFETCH(QString, choice);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    DuesFixture f;
    f.openDues();
    // Built directly with the Dues window as parent and shown without a loop of its own, so the
    // case can click Print and look at it after a refusal.
    TfrmDuesPrint ask(f.dues.get());
    ask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ask));
    ask.findChild<QRadioButton*>(choice)->click();
    auto* refused = ask.findChild<QLineEdit*>(box);
    // The default text, put back later to show the dialog then accepts.
    const QString right = refused->text();
    refused->clear();
    QTest::keyClicks(refused, typed);
    QTest::mouseClick(ask.findChild<QPushButton*>(QStringLiteral("BtnPrint")), Qt::LeftButton);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList{said});
    QVERIFY(ask.isVisible());
    // The refused box gets the focus, and what was typed stays in it.
    QCOMPARE(ask.focusWidget(), refused);
    QCOMPARE(refused->text(), typed);

    f.dialogs->clear();
    // With the default back, Print accepts and hides the dialog with no message.
    refused->setText(right);
    QTest::mouseClick(ask.findChild<QPushButton*>(QStringLiteral("BtnPrint")), Qt::LeftButton);
    QVERIFY(f.dialogs->shown.isEmpty());
    QVERIFY(!ask.isVisible());
    QCOMPARE(ask.result(), int(QDialog::Accepted));
}

// The year starts at this year. Carter has paid in full and Dunn, status Life, is exempt, so three
// are listed, ordered by last name.
void DuesWindowsTest::collectListsWhoOwesInNameOrder()
{
    CollectFixture f;
    QCOMPARE(f.get<QSpinBox>("sEdtYear")->value(), 2025);
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams),
                                     QStringLiteral("%1 Evans, Eve (20.00)").arg(f.evans),
                                     QStringLiteral("%1 Zane, Amy (30.00)").arg(f.zane)}));
    QCOMPARE(f.get<QLabel>("sLabelTicked")->text(), QStringLiteral("0 of 3 ticked"));

    f.tick(f.adams);
    auto* year = f.get<QSpinBox>("sEdtYear");
    // For 2024, Carter and Evans owe the full 30.00, since their payments are for 2025; Dunn is
    // still left out.
    year->setValue(2024);
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams),
                                     QStringLiteral("%1 Carter, Cy (30.00)").arg(f.carter),
                                     QStringLiteral("%1 Evans, Eve (30.00)").arg(f.evans),
                                     QStringLiteral("%1 Zane, Amy (30.00)").arg(f.zane)}));
    // A tick given for one year is not taken for another.
    QCOMPARE(f.ticked(), QStringList());
}

// Adams is ticked and given check 101 before anything is narrowed.
void DuesWindowsTest::findBoxNarrowsAndKeepsTicks()
{
    CollectFixture f;
    f.tick(f.adams);
    f.giveCheckNumber(f.adams, QStringLiteral("101"));
    // "ev" leaves only Evans, who is ticked while the list is narrowed.
    f.find(QStringLiteral("ev"));
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Evans, Eve (20.00)").arg(f.evans)});
    f.tick(f.evans);
    // "engine 2" matches every listed member by company, ignoring case, so all three show.
    f.find(QStringLiteral("engine 2"));
    QCOMPARE(f.lines().size(), 3);
    f.edit("sEdtFind")->clear();
    // Clearing the box shows both ticks kept, one given before and one during the narrowing.
    QCOMPARE(f.ticked(), QStringList({QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams),
                                      QStringLiteral("%1 Evans, Eve (20.00)").arg(f.evans)}));
    f.list()->setCurrentItem(f.lineOf(f.adams));
    // The check number stays with Adams; Zane, never given one, shows an empty box.
    QCOMPARE(f.edit("sEdtCheckNumber")->text(), QStringLiteral("101"));
    f.list()->setCurrentItem(f.lineOf(f.zane));
    QCOMPARE(f.edit("sEdtCheckNumber")->text(), QString());
}

// Zane ticked with check 2207, Evans with none, both on a typed day.
void DuesWindowsTest::recordWritesEveryTickedMember()
{
    CollectFixture f;
    const int before = paymentCount(f.reg);
    f.tick(f.zane);
    f.tick(f.evans);
    f.giveCheckNumber(f.zane, QStringLiteral("2207"));
    f.edit("sEdtPaidOn")->setText(QStringLiteral("03/01/2025"));
    f.click("BtnRecord");
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
    QCOMPARE(paymentCount(f.reg), before + 2);
    // mid skips the fixture's own payments. Evans is written before Zane, in the list's name
    // order, each for what they still owed: 20.00 and 30.00.
    const QStringList written = payments(f.reg).split(QStringLiteral("; ")).mid(before);
    QCOMPARE(written,
             QStringList({QStringLiteral("%1 2025 2000 2025-03-01 check []").arg(f.evans),
                          QStringLiteral("%1 2025 3000 2025-03-01 check [2207]").arg(f.zane)}));
    // Both drop off the list once paid, leaving Adams.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams)});
    QCOMPARE(f.get<QLabel>("sLabelRecorded")->text(),
             QStringLiteral("Payments recorded for 2025: 2."));
}

// Zane leaves the register through another copy of the program while the meeting is under way:
// Adams, recorded before her in the same transaction, is not written either.
void DuesWindowsTest::recordRefusedForOneWritesNone()
{
    // Adams and Zane are ticked and cash is chosen; then Zane's row is deleted under the open
    // window.
    CollectFixture f;
    const QString before = payments(f.reg);
    f.tick(f.adams);
    f.tick(f.zane);
    f.get<QComboBox>("cbMethod")->setCurrentText(QStringLiteral("cash"));
    f.reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(f.zane));
    f.click("BtnRecord");
    const QStringList told = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(told.first()));
    // The message names Zane's id, and neither payment is written.
    QVERIFY2(told.first().contains(QString::number(f.zane)), qPrintable(told.first()));
    QCOMPARE(payments(f.reg), before);
    // Nothing changed: the list and its ticks stay for the treasurer to put right.
    QCOMPARE(f.ticked(), QStringList({QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams),
                                      QStringLiteral("%1 Zane, Amy (30.00)").arg(f.zane)}));

    // With Zane unticked, Adams alone is written: 30.00 in cash, on the clock's day.
    f.lineOf(f.zane)->setCheckState(Qt::Unchecked);
    f.click("BtnRecord");
    QCOMPARE(payments(f.reg).split(QStringLiteral("; ")).last(),
             QStringLiteral("%1 2025 3000 2025-03-07 cash []").arg(f.adams));
}

// No starting payments: 2025 offers its full 30.00.
void DuesWindowsTest::duesWindowFollowsOthersKeepingWhatIsTyped()
{
    DuesFixture f;
    f.openDues();
    f.chooseYear(2025);
    QCOMPARE(f.in<QLineEdit>("sEdtAmount")->text(), QStringLiteral("30.00"));

    // Nothing typed: the amount offered becomes what is missing now.
    payElsewhere(f.reg, f.member, 2025, 1000);
    // After 10.00 from elsewhere, 2025 misses 20.00 and the box, holding nothing typed, offers
    // that.
    QTRY_COMPARE_WITH_TIMEOUT(
        f.years().at(3), QStringLiteral("2025 | 30.00 | 10.00 | part-paid | 20.00"), ShowsWithin);
    QCOMPARE(f.in<QLineEdit>("sEdtAmount")->text(), QStringLiteral("20.00"));
    QCOMPARE(f.shownPayments().size(), 1);
    // 25 + 25 + 30 + 20 + 30 = 130.00 over 2022 to 2026.
    QCOMPARE(f.totalOwed(), QStringLiteral("Total owed: 130.00"));

    // Typed: the amount and the note stay as typed, the payment chosen stays chosen.
    f.in<QTableWidget>("PaymentsGrid")->selectRow(0);
    f.type("sEdtAmount", QStringLiteral("5.00"));
    f.type("sEdtNote", QStringLiteral("at the door"));
    payElsewhere(f.reg, f.member, 2025, 500);
    // Waits until the 5.00 payment is listed, then checks that the typed values and the selection
    // were kept.
    QTRY_COMPARE_WITH_TIMEOUT(f.shownPayments().size(), 2, ShowsWithin);
    // 10.00 + 5.00 paid leaves 15.00 missing, though the box keeps the typed 5.00.
    QCOMPARE(f.years().at(3), QStringLiteral("2025 | 30.00 | 15.00 | part-paid | 15.00"));
    QCOMPARE(f.in<QLineEdit>("sEdtAmount")->text(), QStringLiteral("5.00"));
    QCOMPARE(f.in<QLineEdit>("sEdtNote")->text(), QStringLiteral("at the door"));
    QCOMPARE(f.in<QTableWidget>("PaymentsGrid")->selectedItems().first()->row(), 0);
    QVERIFY(f.in<QPushButton>("BtnRemovePayment")->isEnabled());
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
}

// Zane pays at another table of the meeting, and Evans leaves the register: their lines go, the
// ticks and check numbers of the others stay.
void DuesWindowsTest::collectListFollowsOthersKeepingTicks()
{
    // Adams and Zane are ticked and Adams, made current, is given check 101.
    CollectFixture f;
    f.tick(f.adams);
    f.tick(f.zane);
    f.giveCheckNumber(f.adams, QStringLiteral("101"));
    payElsewhere(f.reg, f.zane, 2025, 3000);
    // Zane's 30.00 clears 2025 for her, so her line goes and two remain.
    QTRY_COMPARE_WITH_TIMEOUT(f.lines().size(), 2, ShowsWithin);
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams),
                                     QStringLiteral("%1 Evans, Eve (20.00)").arg(f.evans)}));
    QCOMPARE(f.ticked(), QStringList{QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams)});
    // Adams is still the current line from giveCheckNumber, and his check number is still shown.
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(f.adams));
    QCOMPARE(f.edit("sEdtCheckNumber")->text(), QStringLiteral("101"));
    // Evans leaves the register through another copy: her line goes too.
    f.reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(f.evans));
    // Deleting Evans's row removes her line too; Adams's tick stays.
    QTRY_COMPARE_WITH_TIMEOUT(
        f.lines(), QStringList{QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams)}, ShowsWithin);
    QCOMPARE(f.ticked(), QStringList{QStringLiteral("%1 Adams, Bob (30.00)").arg(f.adams)});
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
}

// Builds the application object and runs every private slot in turn, each _data slot feeding its
// test's rows. The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DuesWindowsTest)
#include "tst_dues.moc"
