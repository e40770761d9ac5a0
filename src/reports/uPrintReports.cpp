/*
 * Runs the report selection dialog, which lists every member by name. Its Print button acts on the
 * chosen main option: a fixed layout through layoutOf, the company list for the chosen fire
 * company, the label options dialog, or a message for the status list. Each printout is shown
 * through showPrintout or showLabels on the data module DM. This window reopens DM's statements
 * with its own SQL before use.
 */
#include "uPrintReports.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "LabelPrint.h"
#include "Look.h"
#include "PrintoutCatalogue.h"
#include "RadioGroup.h"
#include "ScreenFit.h"
#include "uDataModule.h"
#include "ui_uPrintReports.h"
#include "uLabelOptions.h"

#include <QLayout>

TfrmPrintReports* frmPrintReports = nullptr;

namespace {
// The values are the positions of the items in the MainPrintOptions radio group.
enum MainOption
{
    FirstNameList,
    LastNameList,
    NonMemberList,
    CompanyList,
    StatusList,
    DeletedMemberList,
    Labels,
    Dues2019To2025,
    Dues2026To2032
};

// "12 Smith John1998": the year joined follows the first name without a blank.
QString listLine(const Statement& members)
{
    return members.field(QStringLiteral("ID")).asString() + QLatin1Char(' ') +
           members.field(QStringLiteral("Lastname")).asString() + QLatin1Char(' ') +
           members.field(QStringLiteral("Firstname")).asString() +
           members.field(QStringLiteral("YearJoin")).asString();
}

// Only the options printed straight from a fixed layout have a name here. Company list, status
// list and labels give nullptr, and BtnPrintClick handles them before reaching this.
const char* layoutOf(int option)
{
    switch (option) {
    case FirstNameList:
        return "frxReportData";
    case LastNameList:
        return "frxLastNameReport";
    case NonMemberList:
        return "frxNonMembers";
    case DeletedMemberList:
        return "frxDeleted";
    case Dues2019To2025:
        return "frxRpt20192025";
    case Dues2026To2032:
        return "frxRPT20262032";
    default:
        return nullptr;
    }
}
} // namespace

TfrmPrintReports::TfrmPrintReports(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmPrintReports)
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The longest captions only just fit their 185-pixel groups.
    for (RadioGroup* group : {ui->MainPrintOptions, ui->CompanyOptions})
        group->layout()->setContentsMargins(3, 2, 0, 2);
    ui->BtnPrint->setIcon(Look::largePicture(3));
    ui->BtnClose->setIcon(Look::largePicture(4));
    connect(ui->BtnPrint, &QPushButton::clicked, this,
            guarded(this, &TfrmPrintReports::BtnPrintClick));
    connect(ui->BtnClose, &QPushButton::clicked, this,
            guarded(this, &TfrmPrintReports::BtnCloseClick));
    runGuarded([this] { OnCreate(); });
}

TfrmPrintReports::~TfrmPrintReports()
{
    delete ui;
}

void TfrmPrintReports::OnCreate()
{
    ui->PrintDate->setDate(Clock::now().date());
    PrepareListBox(QStringLiteral("order by lastname,firstname"));
    ui->MainPrintOptions->setItemIndex(0);
    ui->CompanyOptions->setItemIndex(0);
}

void TfrmPrintReports::PrepareListBox(const QString& OrderStr)
{
    ui->LBMembers->clear();
    // The same FDGetMembers statement also feeds the main window's list; its SQL is replaced here,
    // so its previous rows are gone.
    Statement& members = DM->FDGetMembers;
    // OrderStr is appended as is after the table name, so it must be a whole clause, such as the
    // "order by lastname,firstname" used at creation, or empty for no order.
    members.setSql(
        QStringLiteral(
            "Select ID, Lastname, Firstname, Year(JoinKiv) as YearJoin, cards from kivmaster ") +
        OrderStr);
    members.open();
    for (members.first(); !members.eof(); members.next())
        ui->LBMembers->addItem(listLine(members));
}

bool TfrmPrintReports::PrintCompany(int CompanyType)
{
    bool found = false;
    try {
        // CompanyType is the index passed to companyCode; after a database error found stays
        // false, so the no-records message follows the error's.
        found = openCompanyList(DM->FDCompanies, companyCode(CompanyType));
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("Kivaro Error: ") + error.message());
    }
    if (!found)
        dialogs().inform(QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND"));
    else
        showPrintout(*DM, QStringLiteral("frxRptCompanies"));
    return true;
}

void TfrmPrintReports::PrintLabels()
{
    TfrmLabelOptions ask(this);
    if (ask.exec() != QDialog::Accepted)
        return;
    const LabelOptions options = ask.options();
    QString nobody;
    try {
        // selectLabelMembers gives an empty text when members were found, otherwise the message to
        // show instead of printing.
        nobody = selectLabelMembers(DM->FDBuildLabels, options);
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("Kivaro Error: ") + error.message());
        return;
    }
    if (nobody.isEmpty())
        showLabels(*DM, options);
    else
        dialogs().inform(nobody);
}

void TfrmPrintReports::BtnPrintClick()
{
    const int option = ui->MainPrintOptions->itemIndex();
    if (option == CompanyList)
        PrintCompany(ui->CompanyOptions->itemIndex());
    else if (option == Labels)
        PrintLabels();
    else if (option == StatusList)
        dialogs().inform(QStringLiteral("No Report For Status"));
    else if (const char* layout = layoutOf(option))
        showPrintout(*DM, QLatin1String(layout));
}

void TfrmPrintReports::BtnCloseClick()
{
    close();
}
