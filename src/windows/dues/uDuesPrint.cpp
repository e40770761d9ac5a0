/*
 * Asks for a dues printout, checks the boxes that say what it is for, and makes it. The
 * constructor fills the boxes with this year's defaults and enables only those of the chosen
 * printout. accept reads and checks them through takeBox, keeps the year or the two days in
 * members, and closes only when they pass. showChosen then hands those kept values, or the sheet
 * chosen in the list, to the printout functions, so it needs accept to have run first.
 */
#include "uDuesPrint.h"

#include "Clock.h"
#include "DateBox.h"
#include "Dialogs.h"
#include "Dues.h"
#include "DuesLayouts.h"
#include "DuesPrintouts.h"
#include "ScreenFit.h"
#include "ui_uDuesPrint.h"

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// The date boxes hold a date and a time, so the day is given at 00:00.
QDateTime midnightOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// The day in the box, in a year the ledger takes; throws a Dues::DuesError naming what is typed.
QDate dayIn(const DateBox& box, const QString& which)
{
    // A box whose text does not read as a date gives an invalid day, which is refused here with
    // what was typed.
    const QDate day = box.date().date();
    if (!day.isValid())
        throw Dues::DuesError(QStringLiteral("The %1 %2 is not a date (MM/DD/YYYY)")
                                  .arg(which, Dues::quoted(box.text())));
    Dues::checkDay(day);
    return day;
}

// The sheet that holds the year: the last to begin in it or before, else the first.
int sheetHolding(int year)
{
    const QList<int> firstYears = duesSheetFirstYears();
    // first() needs at least one sheet. The loop keeps the last first year, in list order, that is
    // not after the year: with first years 10 and 20, year 25 gives 20, and year 5, before them
    // all, gives 10.
    int sheet = firstYears.first();
    for (int first : firstYears)
        if (first <= year)
            sheet = first;
    return sheet;
}
} // namespace

TfrmDuesPrint::TfrmDuesPrint(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDuesPrint>())
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const QDate today = Clock::now().date();
    ui->sEdtYear->setText(QString::number(today.year()));
    ui->sEdtFrom->setDate(midnightOf(QDate(today.year(), 1, 1)));
    ui->sEdtTo->setDate(midnightOf(today));
    for (int first : duesSheetFirstYears())
        ui->cbSheet->addItem(
            QStringLiteral("%1 to %2").arg(first).arg(first + layouts::duesSheetYears - 1), first);
    // sheetHolding returns one of the listed first years, so findData finds its item.
    ui->cbSheet->setCurrentIndex(ui->cbSheet->findData(sheetHolding(today.year())));
    // This runs once before the radio buttons are connected, so the boxes start out matching the
    // button checked in the form.
    enableChosenBoxes();

    for (QRadioButton* choice : {ui->RBArrears, ui->RBReceived, ui->RBSheet})
        connect(choice, &QRadioButton::toggled, this,
                guarded(this, &TfrmDuesPrint::enableChosenBoxes));
    connect(ui->BtnPrint, &QPushButton::clicked, this, guarded(this, &TfrmDuesPrint::accept));
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDuesPrint::~TfrmDuesPrint() = default;

TfrmDuesPrint::Choice TfrmDuesPrint::chosen() const
{
    if (ui->RBReceived->isChecked())
        return Choice::Received;
    if (ui->RBSheet->isChecked())
        return Choice::Sheet;
    // When neither of the other two is checked, the printout is arrears.
    return Choice::Arrears;
}

void TfrmDuesPrint::enableChosenBoxes()
{
    const Choice choice = chosen();
    ui->sEdtYear->setEnabled(choice == Choice::Arrears);
    ui->sEdtFrom->setEnabled(choice == Choice::Received);
    ui->sLabelTo->setEnabled(choice == Choice::Received);
    ui->sEdtTo->setEnabled(choice == Choice::Received);
    ui->cbSheet->setEnabled(choice == Choice::Sheet);
}

bool TfrmDuesPrint::takeBox(QLineEdit& box, const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const Dues::DuesError& refused) {
        dialogs().inform(KivaroError + refused.message() + QLatin1Char('.'));
        box.setFocus();
        // The box is selected whole so that typing replaces what was refused.
        box.selectAll();
        return false;
    }
}

void TfrmDuesPrint::accept()
{
    switch (chosen()) {
    case Choice::Arrears:
        if (!takeBox(*ui->sEdtYear, [this] { m_year = Dues::parseYear(ui->sEdtYear->text()); }))
            return;
        break;
    case Choice::Received:
        // The || stops at the first day when it is refused, so the last day is only compared with
        // a first day just taken into m_from.
        if (!takeBox(*ui->sEdtFrom,
                     [this] { m_from = dayIn(*ui->sEdtFrom, QStringLiteral("first day")); }) ||
            !takeBox(*ui->sEdtTo, [this] {
                m_to = dayIn(*ui->sEdtTo, QStringLiteral("last day"));
                if (m_to < m_from)
                    throw Dues::DuesError(
                        QStringLiteral("The last day %1 is before the first day %2")
                            .arg(ui->sEdtTo->text().trimmed(), ui->sEdtFrom->text().trimmed()));
            }))
            return;
        break;
    case Choice::Sheet:
        // The sheet list holds only sheets there are, so nothing needs checking.
        break;
    }
    QDialog::accept();
}

void TfrmDuesPrint::showChosen(TDM& dm) const
{
    switch (chosen()) {
    case Choice::Arrears:
        showDuesArrears(dm, m_year);
        break;
    case Choice::Received:
        showDuesReceived(dm, m_from, m_to);
        break;
    case Choice::Sheet:
        showDuesSheetFilled(dm, ui->cbSheet->currentData().toInt());
        break;
    }
}
