/*
 * Shows one member's dues year by year in one grid and the payments of the chosen year in another,
 * with boxes for a new payment. showYears fills the years, then onYearChosen reads that year's
 * payments and offers what is missing. Signals are blocked while a grid fills, so the dependent
 * refreshes run once, called explicitly. Adding or removing a payment refills through showYears
 * with the same year. Other users' changes arrive in followOthers, which keeps the chosen year,
 * the chosen payment and a typed amount. Both grids size their columns to their texts and stretch
 * the last one only when all fit.
 */
#include "uDues.h"

#include "ClaimRules.h"
#include "Clock.h"
#include "DateBox.h"
#include "DateValue.h"
#include "Dialogs.h"
#include "OthersChanges.h"
#include "RecordState.h"
#include "RegisterWatch.h"
#include "ScreenFit.h"
#include "uDataModule.h"
#include "uDuesPrint.h"
#include "ui_uDues.h"

#include <algorithm>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// The methods in the order the box offers them.
constexpr Dues::Method Methods[] = {Dues::Method::Check, Dues::Method::Cash,
                                    Dues::Method::Transfer};

// The state as the member's line shows it; a year paid ahead says so.
QString stateText(const Dues::YearState& state)
{
    QString text = Dues::stateName(state.state);
    // A state with something carried gets that amount in brackets after its name; with nothing
    // carried the name stands alone.
    if (state.carried > 0)
        text += QStringLiteral(" (%1 paid ahead before)").arg(Dues::formatAmount(state.carried));
    return text;
}

void setRow(QTableWidget& grid, int row, const QStringList& cells)
{
    // The grid takes ownership of each new item; the cells beyond the list's length are left as
    // they are.
    for (int column = 0; column < cells.size(); ++column)
        grid.setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

// The width the columns take sized to their texts, headings included, as the header sizes them.
int contentsWidth(const QTableWidget& grid)
{
    const QHeaderView& header = *grid.horizontalHeader();
    const QAbstractItemView& view = grid;
    int width = 0;
    for (int column = 0; column < grid.columnCount(); ++column)
        width += std::max(view.sizeHintForColumn(column), header.sectionSizeHint(column));
    return width;
}

// The last column takes the room the others leave only when every column's texts fit in the grid;
// otherwise it keeps its own width, whole, and the grid scrolls sideways.
void stretchLastWhenAllFit(QTableWidget& grid)
{
    // The viewport's width excludes the frame and the vertical scroll bar, so the texts are
    // compared with the room the columns really have.
    grid.horizontalHeader()->setStretchLastSection(contentsWidth(grid) <= grid.viewport()->width());
}

// A grid whose texts are short is kept wide enough to show them all without scrolling sideways,
// room for its scroll bar included, however narrow the window.
void keepWideEnoughForAll(QTableWidget& grid)
{
    // Both frame edges and the vertical scroll bar are added to the columns' width, so the columns
    // still fit when the bar appears. For example, 300 for the columns, a frame of 1 and a bar of
    // 15 give a minimum of 317.
    grid.setMinimumWidth(contentsWidth(grid) + 2 * grid.frameWidth() +
                         grid.verticalScrollBar()->sizeHint().width());
}

// Decides again whenever the grid's room changes.
class StretchLastWhenAllFit : public QObject
{
public:
    // Parented to the grid, it is deleted with it. It filters the viewport because the viewport's
    // width is what stretchLastWhenAllFit compares against.
    explicit StretchLastWhenAllFit(QTableWidget& grid) : QObject(&grid), m_grid(grid)
    {
        grid.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            stretchLastWhenAllFit(m_grid);
        // The event always goes on to the base filter and is never swallowed; the filter only
        // reacts to resizes.
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget& m_grid;
};

void prepareGrid(QTableWidget& grid, const QStringList& headings)
{
    grid.setColumnCount(int(headings.size()));
    grid.setHorizontalHeaderLabels(headings);
    grid.verticalHeader()->hide();
    // Each column as wide as its widest text, heading included, so that none is cut.
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The grid owns the filter through its parent, so no pointer is kept.
    new StretchLastWhenAllFit(grid);
    // Texts stay on one line, so no row grows taller to fit a long note.
    grid.setWordWrap(false);
}
} // namespace

TfrmDues::TfrmDues(int memberId, const QString& subject, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDues>()), m_memberId(memberId)
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ui->sLabelMember->setText(subject);
    prepareGrid(*ui->YearsGrid,
                {QStringLiteral("Year"), QStringLiteral("Dues"), QStringLiteral("Paid"),
                 QStringLiteral("State"), QStringLiteral("Missing")});
    prepareGrid(*ui->PaymentsGrid,
                {QStringLiteral("Date Paid"), QStringLiteral("Amount"), QStringLiteral("Method"),
                 QStringLiteral("Check #"), QStringLiteral("Note")});
    for (const Dues::Method method : Methods)
        ui->cbMethod->addItem(Dues::methodName(method));
    // The placeholder shows when no amount is offered; an empty box leaves the new payment's
    // amount unset in typedPayment.
    ui->sEdtAmount->setPlaceholderText(QStringLiteral("what is missing"));

    connect(ui->YearsGrid, &QTableWidget::itemSelectionChanged, this,
            guarded(this, &TfrmDues::onYearChosen));
    connect(ui->PaymentsGrid, &QTableWidget::itemSelectionChanged, this,
            guarded(this, &TfrmDues::onPaymentChosen));
    connect(ui->BtnAddPayment, &QPushButton::clicked, this,
            guarded(this, &TfrmDues::BtnAddPaymentClick));
    connect(ui->BtnRemovePayment, &QPushButton::clicked, this,
            guarded(this, &TfrmDues::BtnRemovePaymentClick));
    connect(ui->BtnPrint, &QPushButton::clicked, this, guarded(this, &TfrmDues::BtnPrintClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);

    // No year is asked for, so fillYears picks the first year owed, or else the current year.
    showYears(std::nullopt);
    // The watch starts after the first fill, so followOthers meets filled grids.
    watch = new RegisterWatch(DM->FDConnection, this);
    connect(watch, &RegisterWatch::changed, this, guarded(this, &TfrmDues::followOthers));
}

TfrmDues::~TfrmDues() = default;

std::optional<int> TfrmDues::chosenYear() const
{
    const Dues::YearState* state = chosenState();
    return state ? std::optional<int>(state->year) : std::nullopt;
}

const Dues::YearState* TfrmDues::chosenState() const
{
    const QList<QTableWidgetItem*> chosen = ui->YearsGrid->selectedItems();
    // Grid rows follow the order of m_years, as fillYears writes them, so the first selected
    // item's row finds its state.
    return chosen.isEmpty() ? nullptr : &m_years.at(size_t(chosen.first()->row()));
}

const Dues::Payment* TfrmDues::chosenPayment() const
{
    const QList<QTableWidgetItem*> chosen = ui->PaymentsGrid->selectedItems();
    return chosen.isEmpty() ? nullptr : &m_payments.at(size_t(chosen.first()->row()));
}

void TfrmDues::showYears(std::optional<int> year)
{
    fillYears(year);
    onYearChosen();
}

void TfrmDues::fillYears(std::optional<int> year)
{
    std::vector<Dues::YearState> years = Dues::yearsOf(*DM, m_memberId);
    // With no year asked for, the first year that owes is chosen. For example, with 2020 paid and
    // 2021 and 2022 owing, 2021 is chosen; with none owing, the current year is.
    if (!year)
        for (const Dues::YearState& state : years)
            if (state.owes()) {
                year = state.year;
                break;
            }
    if (!year)
        year = Clock::now().date().year();
    // m_years is replaced before the grid refills, so chosenState indexes the new list.
    m_years = std::move(years);
    QTableWidget& grid = *ui->YearsGrid;
    {
        // The payments are shown once, for the year chosen in the end.
        const QSignalBlocker quiet(grid);
        grid.clearContents();
        grid.setRowCount(int(m_years.size()));
        // The last row is chosen when the wanted year is not listed; with no years it is -1 and
        // nothing is selected.
        int chosenRow = int(m_years.size()) - 1;
        for (int row = 0; row < int(m_years.size()); ++row) {
            const Dues::YearState& state = m_years.at(size_t(row));
            setRow(grid, row,
                   {QString::number(state.year), Dues::formatAmount(state.rate),
                    Dues::formatAmount(state.paid), stateText(state),
                    state.owes() ? Dues::formatAmount(state.missing) : QString()});
            if (state.year == *year)
                chosenRow = row;
        }
        if (chosenRow >= 0)
            grid.selectRow(chosenRow);
    }
    // The minimum width is set after filling, so it follows the texts of the years now shown.
    keepWideEnoughForAll(grid);
    stretchLastWhenAllFit(grid);
    ui->sLabelTotalOwed->setText(
        QStringLiteral("Total owed: %1").arg(Dues::formatAmount(Dues::totalOwed(m_years))));
    showCountedDate();
}

void TfrmDues::showCountedDate()
{
    // The member's row is read afresh each time, and the column looked up in it depends on which
    // membership date the register counts from.
    const Claims::MembershipDate countsFrom = Claims::membershipCountsFrom(*DM);
    const QVariantMap member =
        RecordState::read(*DM, QStringLiteral("KivMaster"), QStringLiteral("ID"), m_memberId);
    const QString column = Claims::membershipDateColumn(countsFrom);
    QVariant stored;
    // The register names its columns in its own case.
    for (auto it = member.cbegin(); it != member.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            stored = it.value();
    const QDate day = DateValue::dayOfStored(stored, column);
    // A day that is not valid shows as "no date" instead of a blank.
    ui->sLabelCountsFrom->setText(QStringLiteral("The years count from \"%1\": %2")
                                      .arg(Claims::membershipDateCaption(countsFrom),
                                           day.isValid()
                                               ? day.toString(QStringLiteral("MM/dd/yyyy"))
                                               : QStringLiteral("no date")));
}

// Another user's payment, rate or status shows in the grids, the year and payment chosen kept.
// What is typed stays; an amount not typed becomes what is missing now.
void TfrmDues::followOthers(const QStringList& tables)
{
    if (!Dues::changedBy(tables))
        return;
    takeOthersChange(*this, *watch, tables, [&] {
        // The payment is remembered by its id, because the pointer into m_payments dies when
        // showPayments refills it; with none chosen, id 0 is sought.
        const Dues::Payment* chosen = chosenPayment();
        const qint64 payment = chosen ? chosen->id : 0;
        // fillYears blocks the grid's signals, so onYearChosen does not run here and the typed
        // payment boxes keep their text.
        fillYears(chosenYear());
        showPayments();
        choosePayment(payment);
        // setText clears isModified, so an amount the window offered is replaced by what is
        // missing now, while an amount the user typed stays.
        if (!ui->sEdtAmount->isModified())
            offerMissingAmount();
        ui->BtnAddPayment->setEnabled(chosenState() != nullptr);
    });
}

void TfrmDues::choosePayment(qint64 paymentId)
{
    // Every row is searched; a payment removed by another user is simply not found.
    for (size_t row = 0; row < m_payments.size(); ++row)
        if (m_payments.at(row).id == paymentId)
            ui->PaymentsGrid->selectRow(int(row));
}

void TfrmDues::onYearChosen()
{
    showPayments();
    offerWhatIsMissing();
    ui->BtnAddPayment->setEnabled(chosenState() != nullptr);
}

void TfrmDues::showPayments()
{
    const std::optional<int> year = chosenYear();
    // With no year chosen, the payments list and its grid are emptied.
    m_payments = year ? Dues::paymentsOf(*DM, m_memberId, *year) : std::vector<Dues::Payment>();
    QTableWidget& grid = *ui->PaymentsGrid;
    {
        // With signals blocked, onPaymentChosen is not fired per row; it runs once, at the end.
        const QSignalBlocker quiet(grid);
        grid.clearContents();
        grid.setRowCount(int(m_payments.size()));
        for (int row = 0; row < int(m_payments.size()); ++row) {
            const Dues::Payment& payment = m_payments.at(size_t(row));
            setRow(grid, row,
                   {payment.paidOn.toString(DateBox::displayFormat()),
                    Dues::formatAmount(payment.amount), Dues::methodName(payment.method),
                    payment.checkNumber, payment.note});
        }
    }
    stretchLastWhenAllFit(grid);
    onPaymentChosen();
}

// A new payment starts as the full payment of the year, made today.
void TfrmDues::offerWhatIsMissing()
{
    offerMissingAmount();
    // The date is set to midnight today; typedPayment keeps only its day.
    ui->sEdtPaidOn->setDate(QDateTime(Clock::now().date(), QTime(0, 0)));
    ui->sEdtCheckNumber->clear();
    ui->sEdtNote->clear();
}

void TfrmDues::offerMissingAmount()
{
    const Dues::YearState* state = chosenState();
    // Nothing is offered when no year is chosen or the year misses nothing, so the box shows its
    // placeholder.
    ui->sEdtAmount->setText(state && state->missing > 0 ? Dues::formatAmount(state->missing)
                                                        : QString());
}

void TfrmDues::onPaymentChosen()
{
    ui->BtnRemovePayment->setEnabled(chosenPayment() != nullptr);
}

Dues::NewPayment TfrmDues::typedPayment(int year) const
{
    Dues::NewPayment payment;
    payment.memberId = m_memberId;
    payment.year = year;
    const QString amount = ui->sEdtAmount->text().trimmed();
    // An empty amount box leaves the amount at NewPayment's default.
    if (!amount.isEmpty())
        payment.amount = Dues::parseAmount(amount);
    const QString day = ui->sEdtPaidOn->text().trimmed();
    // An empty date box is allowed and leaves paidOn unset. A typed date that is not valid throws
    // DuesError, which BtnAddPaymentClick shows like a refusal from addPayment.
    if (!day.isEmpty()) {
        const QDateTime paidOn = ui->sEdtPaidOn->date();
        if (!paidOn.isValid())
            throw Dues::DuesError(
                QStringLiteral("The date paid \"%1\" is not a date; nothing was written").arg(day));
        payment.paidOn = paidOn.date();
    }
    // The box's index maps straight into Methods, as the constructor fills the box in that order.
    payment.method = Methods[ui->cbMethod->currentIndex()];
    payment.checkNumber = ui->sEdtCheckNumber->text();
    payment.note = ui->sEdtNote->text();
    return payment;
}

void TfrmDues::BtnAddPaymentClick()
{
    const std::optional<int> year = chosenYear();
    if (!year)
        return;
    Dues::Recorded recorded;
    try {
        // typedPayment runs inside the try, so its own DuesError for a bad date is caught here
        // too.
        recorded = Dues::addPayment(*DM, typedPayment(*year));
    } catch (const Dues::DuesError& refused) {
        dialogs().inform(KivaroError + refused.message());
        return;
    }
    // Refilling with the same year also runs offerWhatIsMissing, which resets the boxes to the
    // year's new missing amount and today.
    showYears(year);
    // A notice from the write is shown only after the grids show the new state.
    if (!recorded.notice.isEmpty())
        dialogs().inform(QStringLiteral("Kivaro: ") + recorded.notice + QLatin1Char('.'));
}

void TfrmDues::BtnRemovePaymentClick()
{
    const Dues::Payment* payment = chosenPayment();
    if (!payment)
        return;
    // The year is copied before the write, since payment points into m_payments, which the refill
    // replaces.
    const int year = payment->year;
    if (!dialogs().confirm(QStringLiteral("Kivaro: Remove the payment of %1 for %2, paid %3?")
                               .arg(Dues::formatAmount(payment->amount))
                               .arg(year)
                               .arg(payment->paidOn.toString(DateBox::displayFormat()))))
        return;
    try {
        Dues::removePayment(*DM, payment->id);
    } catch (const Dues::DuesError& refused) {
        dialogs().inform(KivaroError + refused.message());
    }
    // The grids are refilled even after a refusal, so they show what is stored.
    showYears(year);
}

void TfrmDues::BtnPrintClick()
{
    // The print dialog is local and modal; showChosen runs only when it is accepted.
    TfrmDuesPrint ask(this);
    if (ask.exec() == QDialog::Accepted)
        ask.showChosen(*DM);
}
