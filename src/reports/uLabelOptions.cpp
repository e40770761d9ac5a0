/*
 * Runs the label-printing options dialog. The constructor fills the stock and company lists,
 * preselects the remembered stock and starts at label 1; the stock and whom choices keep the count
 * text and the company list's enabled state current. Accept checks the first label against the
 * chosen stock's count and only then remembers the stock; options() reads the choices afterwards.
 */
#include "uLabelOptions.h"

#include "Dialogs.h"
#include "PrintoutCatalogue.h"
#include "RadioGroup.h"
#include "ScreenFit.h"
#include "ui_uLabelOptions.h"
#include "uLib.h"

namespace {
// The values are the positions of the items in the RGWhom radio group, in that order.
enum WhomItem
{
    Everyone,
    CardMarked,
    OneCompany
};
} // namespace

TfrmLabelOptions::TfrmLabelOptions(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmLabelOptions)
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    for (const LabelStock& stock : labelStocks())
        ui->CBStock->addItem(stock.caption, stock.name);
    // If the remembered stock's name is not in the list, findData gives -1 and nothing is
    // selected; chosenStock then falls back to the default stock.
    ui->CBStock->setCurrentIndex(ui->CBStock->findData(rememberedLabelStock().name));
    for (int item = 0; companyCode(item); ++item)
        ui->CBCompany->addItem(*companyCode(item));
    ui->sEdtStart->setText(QStringLiteral("1"));
    ui->RGWhom->setItemIndex(Everyone);
    // Called once by hand because the connections below only react to later changes.
    showStockCount();
    enableCompany();
    connect(ui->CBStock, &QComboBox::currentIndexChanged, this,
            guarded(this, &TfrmLabelOptions::showStockCount));
    connect(ui->RGWhom, &RadioGroup::itemChanged, this,
            guarded(this, &TfrmLabelOptions::enableCompany));
    connect(ui->BtnPrint, &QPushButton::clicked, this, guarded(this, &TfrmLabelOptions::accept));
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLabelOptions::~TfrmLabelOptions()
{
    delete ui;
}

const LabelStock& TfrmLabelOptions::chosenStock() const
{
    const LabelStock* stock = labelStockNamed(ui->CBStock->currentData().toString());
    return stock ? *stock : defaultLabelStock();
}

void TfrmLabelOptions::showStockCount()
{
    ui->sLabel3->setText(
        QStringLiteral("of %1, counted down each column, then across").arg(chosenStock().count()));
}

void TfrmLabelOptions::hideWhom()
{
    ui->RGWhom->hide();
    ui->CBCompany->hide();
}

void TfrmLabelOptions::enableCompany()
{
    ui->CBCompany->setEnabled(ui->RGWhom->itemIndex() == OneCompany);
}

LabelOptions TfrmLabelOptions::options() const
{
    LabelOptions chosen;
    chosen.stock = &chosenStock();
    // A text that is not a number gives 0, which accept would have refused.
    chosen.firstLabel = ui->sEdtStart->text().trimmed().toInt();
    switch (ui->RGWhom->itemIndex()) {
    case CardMarked:
        chosen.whom = LabelOptions::Whom::CardMarked;
        break;
    case OneCompany:
        chosen.whom = LabelOptions::Whom::Company;
        chosen.company = ui->CBCompany->currentText();
        break;
    default:
        break;
    }
    return chosen;
}

void TfrmLabelOptions::accept()
{
    const QString start = ui->sEdtStart->text().trimmed();
    const int count = chosenStock().count();
    // With a 30-label stock, "0", "31" and "x" are refused and "5" is accepted.
    if (!IsValidNumber(start) || start.toInt() < 1 || start.toInt() > count) {
        dialogs().inform(
            QStringLiteral("The first label to use must be a number from 1 to %1.").arg(count));
        ui->sEdtStart->setFocus();
        ui->sEdtStart->selectAll();
        return;
    }
    rememberLabelStock(chosenStock());
    QDialog::accept();
}
