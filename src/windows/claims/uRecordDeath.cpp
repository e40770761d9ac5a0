/*
 * Records a member's death through a dialog that is opened one of two ways: for the member on
 * view, with her row as loaded, or for an archived member by her archive row. Both constructors
 * hand their own explanation to prepare, which sets up the boxes and buttons. OK first reads the
 * boxes through typedDeath, which stops at the first bad date. Then write picks either the archive
 * path or the path for the member on view. A DatabaseError leaves the dialog open with everything
 * typed; otherwise the claim is kept for claim() and the dialog is accepted.
 */
#include "uRecordDeath.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "DateBox.h"
#include "Dialogs.h"
#include "ScreenFit.h"
#include "uDataModule.h"
#include "ui_uRecordDeath.h"

#include <QLabel>
#include <tuple>

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// A label's caption without its colon, to name its box in a message.
QString captionOf(const QLabel& label)
{
    // Only one trailing colon is dropped: "Died:" gives "Died", and a caption without a colon
    // stays as it is.
    QString caption = label.text();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}
} // namespace

TfrmRecordDeath::TfrmRecordDeath(qint64 memberId, const QVariantMap& loadedMember,
                                 const QString& subject, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmRecordDeath>()), m_memberId(memberId),
      m_loadedMember(loadedMember)
{
    prepare(subject, QStringLiteral("OK opens the claim and moves the member to the deleted "
                                    "members with the reason \"Deceased\" and the date of "
                                    "death, as Delete does."));
}

TfrmRecordDeath::TfrmRecordDeath(const Archived& archived, const QString& subject, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmRecordDeath>()), m_archived(archived)
{
    // The text follows beneficiaryWanted, the same flag that shows the beneficiary boxes in
    // prepare.
    prepare(subject,
            archived.beneficiaryWanted
                ? QStringLiteral("This member was deleted before Kivaro kept a history of "
                                 "changes: the claim takes the archive's columns, and the "
                                 "beneficiary as typed here. OK opens the claim; the archive "
                                 "row stays.")
                : QStringLiteral("The claim takes the member as the removal left her, "
                                 "beneficiary included. OK opens the claim; the archive row "
                                 "stays."));
}

TfrmRecordDeath::~TfrmRecordDeath() = default;

void TfrmRecordDeath::prepare(const QString& subject, const QString& whatHappens)
{
    ui->setupUi(this);
    ui->sLabelMember->setText(subject);
    ui->sLabelWhatHappens->setText(whatHappens);
    // Each item carries the enum's int value, which typedDeath reads back through currentData, so
    // the order of the items need not follow the enum's order.
    for (const Claims::Cause cause : Claims::allCauses())
        ui->cbCause->addItem(Claims::causeText(cause), QVariant::fromValue(int(cause)));
    for (const Claims::Confirmation confirmation : Claims::allConfirmations())
        ui->cbConfirmedBy->addItem(Claims::confirmationText(confirmation),
                                   QVariant::fromValue(int(confirmation)));
    // The report date starts as now, while the date of death starts empty and gets the focus.
    ui->sEdtReportedOn->setDate(Clock::now());
    // The boxes show only for an archived member whose archive lacks a beneficiary;
    // typedBeneficiary reads them only while they are visible.
    ui->BeneficiaryBox->setVisible(m_archived && m_archived->beneficiaryWanted);
    fitToScreen(*this);
    connect(ui->BtnOk, &QPushButton::clicked, this, guarded(this, &TfrmRecordDeath::BtnOkClick));
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui->sEdtDied->setFocus();
}

std::optional<Claims::Death> TfrmRecordDeath::typedDeath()
{
    // An empty date of death is no date either: the claim cannot stand without one.
    for (const auto& [box, label, needed] :
         {std::tuple{ui->sEdtDied, ui->sLabelDied, true},
          std::tuple{ui->sEdtReportedOn, ui->sLabelReportedOn, false}}) {
        // The date of death is checked first, so when both boxes are wrong the message and the
        // focus go to it. The report date passes when it is empty, but a died box holding nothing
        // fails.
        if (box->holdsDateOrNothing() && (!needed || box->date().isValid()))
            continue;
        dialogs().inform(KivaroError + QStringLiteral("%1 \"%2\" is not a date (MM/DD/YYYY).")
                                           .arg(captionOf(*label), box->text()));
        box->setFocus();
        return std::nullopt;
    }
    Claims::Death death;
    death.died = ui->sEdtDied->date().date();
    death.cause = Claims::Cause(ui->cbCause->currentData().toInt());
    death.place = ui->sEdtPlace->text();
    death.confirmedBy = Claims::Confirmation(ui->cbConfirmedBy->currentData().toInt());
    // The report date may be empty here, since that box only had to pass holdsDateOrNothing;
    // whatever date() gives for it is stored.
    death.reportedOn = ui->sEdtReportedOn->date().date();
    death.reportedBy = ui->sEdtReportedBy->text();
    death.note = ui->sEdtNote->text();
    return death;
}

Claims::Beneficiary TfrmRecordDeath::typedBeneficiary() const
{
    // isVisibleTo(this) answers as the box would show with the dialog, so it holds before the
    // dialog itself is on screen; hidden boxes give an empty beneficiary.
    if (!ui->BeneficiaryBox->isVisibleTo(this))
        return {};
    return {ui->sedtKivLastName->text(), ui->sedtKivFirstName->text(), ui->sedtKivAddress->text(),
            ui->sEdtKivTown->text(),     ui->sEdtKivState->text(),     ui->sEdtKivZipCode->text(),
            ui->sEdtKivRelation->text()};
}

Claims::Claim TfrmRecordDeath::write(const Claims::Death& death)
{
    // The archive path takes the typed beneficiary, which is empty unless the boxes show; the
    // member on view passes her row as the main window loaded it.
    if (m_archived)
        return Claims::openFromArchive(*DM, m_archived->deletionId, death, typedBeneficiary());
    return Claims::recordDeath(*DM, m_memberId, death, m_loadedMember);
}

// A refusal keeps the dialog open with what was typed, so that it can be corrected.
void TfrmRecordDeath::BtnOkClick()
{
    const std::optional<Claims::Death> death = typedDeath();
    if (!death)
        return;
    // Only DatabaseError is caught. m_claim is set only when write returns, so claim() stays empty
    // after a refusal.
    try {
        m_claim = write(*death);
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
        return;
    }
    accept();
}
