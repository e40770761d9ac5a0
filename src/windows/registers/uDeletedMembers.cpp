#include "uDeletedMembers.h"

#include "DatabaseError.h"
#include "Dialogs.h"
#include "ListLine.h"
#include "Look.h"
#include "Printouts.h"
#include "RegisterList.h"
#include "uDataModule.h"
#include "ui_uDeletedMembers.h"

TfrmDeletions* frmDeletions = nullptr;

namespace {
const QString ListSql = QStringLiteral("select * from deletions order by lastname,firstname");
const QString OneRowSql = QStringLiteral("Select * from deletions where ID = :Param1 ");
} // namespace

TfrmDeletions::TfrmDeletions(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmDeletions)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    for (const auto& [button, picture] : {std::pair{ui->BtnPrint, 3}, std::pair{ui->BtnClose, 4}}) {
        button->setIcon(Look::largePicture(picture));
        button->setIconSize(QSize(32, 32));
    }
    connect(ui->LBMembers, &QListWidget::itemSelectionChanged, this,
            guarded(this, &TfrmDeletions::onNonMemberClick));
    connect(ui->BtnPrint, &QPushButton::clicked, this,
            guarded(this, &TfrmDeletions::BtnPrintClick));
    connect(ui->BtnClose, &QPushButton::clicked, this,
            guarded(this, &TfrmDeletions::BtnCloseClick));
    runGuarded([this] { onCreate(); });
}

TfrmDeletions::~TfrmDeletions()
{
    delete ui;
}

void TfrmDeletions::onCreate()
{
    // Without a register start-up has already said why; an empty list says nothing more.
    if (DM && DM->isOpen())
        PrepareListBox();
}

void TfrmDeletions::PrepareListBox()
{
    try {
        registers::fillList(*ui->LBMembers, DM->FDDeletedMembers, ListSql,
                            {"id", "Lastname", "Firstname"});
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("Kivaro Error: ") +
                         listKeptMessage(error.message(), QStringLiteral("list")));
    }
}

void TfrmDeletions::onNonMemberClick()
{
    const std::optional<int> id = selectedLineId(*ui->LBMembers);
    if (!id)
        return;
    CurrentDeletionID = *id;
    GetRecord(CurrentDeletionID);
    ui->sedtLastName->setFocus();
}

void TfrmDeletions::GetRecord(int IDNumber)
{
    Statement& query = DM->FDActionQuery;
    query.setSql(OneRowSql);
    query.bindInteger(QStringLiteral("Param1"), IDNumber);
    query.open();
    if (query.recordCount() == 0)
        return;
    registers::fillBoxes(query, {{ui->sedtLastName, "Lastname"},
                                 {ui->sedtFirstName, "Firstname"},
                                 {ui->sedtAddress, "lastAddress"},
                                 {ui->sEdtTown, "lastTown"},
                                 {ui->sedtState, "lastState"},
                                 {ui->sedtZipCode, "lastZip"},
                                 {ui->sEdtCompany, "lastComp"}});
}

void TfrmDeletions::BtnPrintClick()
{
    // Runs the list's statement again: the printout shows the archive as it is now.
    showDeletedMemberList();
}

void TfrmDeletions::BtnCloseClick()
{
    close();
}
