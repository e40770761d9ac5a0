/*
 * Restores a member who lost standing to a status chosen from those in use. On opening, the dialog
 * shows the member's name and current status read from the members table. It then fills the status
 * choice without the lost-standing status and preselects the status the history records from
 * before the loss. Reinstate hands the chosen status and the typed reason to
 * Assessments::reinstate and closes the dialog as accepted. A refusal is shown, and the dialog
 * stays open.
 */
#include "uReinstate.h"

#include "Assessments.h"
#include "Dialogs.h"
#include "History.h"
#include "MemberStatuses.h"
#include "RecordState.h"
#include "ScreenFit.h"
#include "ui_uReinstate.h"

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");
const QString MembersTable = QStringLiteral("KivMaster");

// The status the member had before she lost standing, as the history keeps it; empty when it
// does not say.
QString statusBeforeLoss(TDM& dm, qint64 memberId)
{
    // Takes the first entry, in the order History::ofRecord gives, that changed Status to the
    // lost-standing status. The comparison ignores case and surrounding spaces, and the entry's
    // before value is returned trimmed.
    for (const History::Entry& entry : History::ofRecord(dm, MembersTable, memberId))
        if (entry.action == History::Action::Change && entry.column == QLatin1String("Status") &&
            entry.after.toString().trimmed().compare(Assessments::lostStandingStatus(),
                                                     Qt::CaseInsensitive) == 0)
            return entry.before.toString().trimmed();
    return {};
}
} // namespace

TfrmReinstate::TfrmReinstate(TDM& dm, qint64 memberId, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmReinstate>()), m_dm(dm), m_memberId(memberId)
{
    ui->setupUi(this);
    fitToScreen(*this);
    connect(ui->BtnReinstate, &QPushButton::clicked, this,
            guarded(this, &TfrmReinstate::BtnReinstateClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
    showMember();
    offerStatuses();
}

TfrmReinstate::~TfrmReinstate() = default;

void TfrmReinstate::showMember()
{
    // One row of the members table, looked up by its ID column.
    const QVariantMap row = RecordState::read(m_dm, MembersTable, QStringLiteral("ID"), m_memberId);
    ui->sLabelMember->setText(QStringLiteral("%1 %2, %3 (status %4)")
                                  .arg(m_memberId)
                                  .arg(row.value(QStringLiteral("LastName")).toString().trimmed(),
                                       row.value(QStringLiteral("Firstname")).toString().trimmed(),
                                       row.value(QStringLiteral("Status")).toString().trimmed()));
}

// The statuses the register uses, the most held first; the one she had before, if the history
// tells it, is chosen, else "Active" where the register uses it, else the most held.
void TfrmReinstate::offerStatuses()
{
    QStringList statuses = Membership::statusesInUse(m_dm);
    // Removed, so the member is never offered the status she is leaving.
    statuses.removeIf([](const QString& status) {
        return status.compare(Assessments::lostStandingStatus(), Qt::CaseInsensitive) == 0;
    });
    ui->cbStatus->addItems(statuses);
    const QString before = statusBeforeLoss(m_dm, m_memberId);
    // For example, if the history shows "Retired" before the loss, Retired is sought; with nothing
    // in the history, Active is sought.
    const QString chosen = !before.isEmpty() ? before : QStringLiteral("Active");
    // MatchFixedString compares without case, so a register that spells it "ACTIVE" still matches.
    const int index = ui->cbStatus->findText(chosen, Qt::MatchFixedString);
    // When Active is not used and the history says nothing, no index is set, so the first item,
    // the most held, stays chosen.
    if (index >= 0)
        ui->cbStatus->setCurrentIndex(index);
    else if (!before.isEmpty())
        ui->cbStatus->setCurrentText(before);
}

void TfrmReinstate::BtnReinstateClick()
{
    try {
        // The reason is passed as typed, untrimmed. Any refusal comes back as an AssessmentError.
        Assessments::reinstate(m_dm, m_memberId, ui->cbStatus->currentText(),
                               ui->sEdtReason->text());
    } catch (const Assessments::AssessmentError& refused) {
        dialogs().inform(KivaroError + refused.message());
        return;
    }
    // Reached only when reinstate returned without throwing.
    accept();
}
