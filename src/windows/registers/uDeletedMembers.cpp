#include "uDeletedMembers.h"

#include "DatabaseError.h"
#include "Dialogs.h"
#include "ListLine.h"
#include "Look.h"
#include "Membership.h"
#include "Printouts.h"
#include "RegisterList.h"
#include "RegisterWatch.h"
#include "ScreenFit.h"
#include "uDataModule.h"
#include "uHistory.h"
#include "uRecordDeath.h"

#include "ui_uDeletedMembers.h"
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>

TfrmDeletions* frmDeletions = nullptr;

namespace {
const QString ListSql = QStringLiteral("select * from deletions order by lastname,firstname");
const QString OneRowSql = QStringLiteral("Select * from deletions where ID = :Param1 ");
const QString KivaroError = QStringLiteral("Kivaro Error: ");
} // namespace

TfrmDeletions::TfrmDeletions(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmDeletions)
{
    ui->setupUi(this);
    fitToScreen(*this);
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
    connect(ui->BtnRestore, &QPushButton::clicked, this,
            guarded(this, &TfrmDeletions::BtnRestoreClick));
    connect(ui->BtnHistory, &QPushButton::clicked, this,
            guarded(this, &TfrmDeletions::BtnHistoryClick));
    connect(ui->BtnOpenClaim, &QPushButton::clicked, this,
            guarded(this, &TfrmDeletions::BtnOpenClaimClick));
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

// The window made at start-up is never shown: only a shown window follows other users.
void TfrmDeletions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (watch || !DM || !DM->isOpen())
        return;
    watch = new RegisterWatch(DM->FDConnection, this);
    connect(watch, &RegisterWatch::changed, this, guarded(this, &TfrmDeletions::followOthers));
}

// A row whose member came back stays listed, marked after the names with the day from the
// history, so that the identifier still leads the line and the names read as before. The list is
// narrow, so the row on view also says it in full below its boxes.
void TfrmDeletions::fillList()
{
    const QHash<int, QDateTime> broughtBack = Membership::broughtBackRows(*DM);
    registers::fillList(*ui->LBMembers, DM->FDDeletedMembers, ListSql,
                        {"id", "Lastname", "Firstname"});
    BroughtBack = broughtBack;
    for (int row = 0; row < ui->LBMembers->count(); ++row) {
        QListWidgetItem* line = ui->LBMembers->item(row);
        const QString day = broughtBackDay(listLineId(line->text()));
        if (!day.isEmpty())
            line->setText(line->text() + QStringLiteral(" - brought back ") + day);
    }
    showBroughtBack();
}

// The day the row's member was brought back as the list last read it; empty when never.
QString TfrmDeletions::broughtBackDay(int deletionId) const
{
    return BroughtBack.value(deletionId).toString(QStringLiteral("MM/dd/yyyy"));
}

void TfrmDeletions::showBroughtBack()
{
    const QString day = broughtBackDay(CurrentDeletionID);
    ui->sLabelBroughtBack->setText(day.isEmpty() ? QString()
                                                 : QStringLiteral("Brought back ") + day);
}

void TfrmDeletions::PrepareListBox()
{
    try {
        fillList();
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + listKeptMessage(error.message(), QStringLiteral("list")));
    }
}

// Other users' removals and restorations show in the list while it is open, with the shown
// member and the place in the list kept. While a message box waits for an answer the window is
// in the middle of something, so the change waits too.
void TfrmDeletions::followOthers(const QStringList& tables)
{
    // Another user's restore writes the member and the history, not the archive.
    if ((!RegisterWatch::touches(tables, QStringLiteral("Deletions")) &&
         !RegisterWatch::touches(tables, QStringLiteral("KivMaster"))) ||
        !isVisible())
        return;
    registers::followOthers(*this, *ui->LBMembers, *watch, tables, following, [&] { fillList(); });
}

void TfrmDeletions::onNonMemberClick()
{
    if (following)
        return;
    const std::optional<int> id = selectedLineId(*ui->LBMembers);
    if (!id)
        return;
    CurrentDeletionID = *id;
    GetRecord(CurrentDeletionID);
    showBroughtBack();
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

void TfrmDeletions::clearBoxes()
{
    for (QLineEdit* box : {ui->sedtLastName, ui->sedtFirstName, ui->sedtAddress, ui->sEdtTown,
                           ui->sedtState, ui->sedtZipCode, ui->sEdtCompany})
        box->clear();
    CurrentDeletionID = 0;
    showBroughtBack();
}

namespace {
QString bringBackQuestion(const Membership::Restoration& restoration)
{
    if (restoration.memberId != 0)
        return QStringLiteral("Bring back %1 as member %2?")
            .arg(restoration.name)
            .arg(restoration.memberId);
    return QStringLiteral(
               "This member was deleted before Kivaro kept a history of changes: only the ten "
               "columns the archive holds (names, address, town, state, zip code, company and "
               "the joining dates) can come back; everything else, the beneficiary too, stays "
               "empty. Bring back %1 under a new member number?")
        .arg(restoration.name);
}
} // namespace

// The archive row stays; the list marks it as brought back.
void TfrmDeletions::BtnRestoreClick()
{
    if (CurrentDeletionID == 0) {
        dialogs().inform(
            QStringLiteral("Warning: You must select a DELETED MEMBER prior to restoring them!"));
        return;
    }
    try {
        if (!dialogs().confirm(
                bringBackQuestion(Membership::restorationOf(*DM, CurrentDeletionID))))
            return;
        Membership::restoreMember(*DM, CurrentDeletionID);
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
        return;
    }
    RestoredAny = true;
    clearBoxes();
    PrepareListBox();
}

void TfrmDeletions::BtnHistoryClick()
{
    if (CurrentDeletionID == 0)
        return;
    const qint64 memberId = Membership::removedMemberOf(*DM, CurrentDeletionID);
    if (memberId == 0) {
        dialogs().inform(QStringLiteral("Kivaro: This member was deleted before Kivaro kept a "
                                        "history of changes; there is none to show."));
        return;
    }
    showMemberHistory(this, memberId,
                      QStringLiteral("Deleted member %1 %2")
                          .arg(ui->sedtLastName->text(), ui->sedtFirstName->text()));
}

// A member removed earlier, by Delete or before claims were kept: the claim takes her as the
// removal's history keeps her, or the archive's columns with the beneficiary typed in.
void TfrmDeletions::BtnOpenClaimClick()
{
    if (CurrentDeletionID == 0) {
        dialogs().inform(QStringLiteral(
            "Warning: You must select a DELETED MEMBER prior to opening a claim for them!"));
        return;
    }
    const bool withHistory = Membership::removedMemberOf(*DM, CurrentDeletionID) != 0;
    TfrmRecordDeath dialog({CurrentDeletionID, !withHistory},
                           QStringLiteral("Deleted member %1 %2")
                               .arg(ui->sedtLastName->text(), ui->sedtFirstName->text()),
                           this);
    if (dialog.exec() != QDialog::Accepted || !dialog.claim())
        return;
    dialogs().inform(QStringLiteral("Kivaro: Claim %1 is open for %2.")
                         .arg(dialog.claim()->number, dialog.claim()->memberName()));
}
