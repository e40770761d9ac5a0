/*
 * Lists an assessment's members who now lose their standing and applies the loss to those ticked.
 * showLosing reads the assessment and Assessments::membersLosingStanding, then fills the list with
 * every line ticked. When the list is empty, it explains why through whyNobodyLoses. Apply reads
 * the ticks back through the identifier each line begins with, then requires a reason and a
 * confirmation before it calls Assessments::loseStanding. After that it runs showLosing again, so
 * the list reflects the register after the change.
 */
#include "uLoseStanding.h"

#include "ClaimRules.h"
#include "Clock.h"
#include "DateBox.h"
#include "Dialogs.h"
#include "ListLine.h"
#include "ScreenFit.h"
#include "ui_uLoseStanding.h"

#include <QSignalBlocker>

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// The line begins with the member's identifier, as every member list's does.
QString losingLine(const Assessments::Losing& member)
{
    // For example, member 57 named Jane Doe gives "57 Doe, Jane (<amount> owing)". listLineId
    // reads the 57 back, so the identifier must stay first.
    return QStringLiteral("%1 %2, %3 (%4 owing)")
        .arg(member.memberId)
        .arg(member.lastName, member.firstName, Dues::formatAmount(member.owing));
}

QString dayText(const QDate& day)
{
    return day.toString(DateBox::displayFormat());
}
} // namespace

TfrmLoseStanding::TfrmLoseStanding(TDM& dm, qint64 assessmentId, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLoseStanding>()), m_dm(dm),
      m_assessmentId(assessmentId)
{
    ui->setupUi(this);
    fitToScreen(*this);
    connect(ui->BtnApply, &QPushButton::clicked, this,
            guarded(this, &TfrmLoseStanding::BtnApplyClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
    showLosing();
}

TfrmLoseStanding::~TfrmLoseStanding() = default;

void TfrmLoseStanding::showLosing()
{
    const Assessments::Assessment assessment = Assessments::assessmentById(m_dm, m_assessmentId);
    ui->sLabelAssessment->setText(
        QStringLiteral("Assessment for claim %1, due %2: the members still owing who lose their "
                       "standing (their status becomes %3).")
            .arg(assessment.claimNumber, dayText(assessment.dueOn),
                 Assessments::lostStandingStatus()));
    const std::vector<Assessments::Losing> losing =
        Assessments::membersLosingStanding(m_dm, m_assessmentId);
    {
        // Quiet while the list is cleared and refilled, so adding and ticking lines reports no
        // change for each one.
        const QSignalBlocker quiet(ui->LBMembers);
        ui->LBMembers->clear();
        for (const Assessments::Losing& member : losing) {
            auto* line = new QListWidgetItem(losingLine(member), ui->LBMembers);
            line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
            line->setCheckState(Qt::Checked);
        }
    }
    // Cleared whenever somebody is listed, so an explanation from an earlier listing does not
    // stay.
    ui->sLabelNobody->setText(losing.empty() ? whyNobodyLoses(assessment) : QString());
    // Apply is disabled when nobody is listed. BtnApplyClick still checks the ticks, because every
    // line can be unticked.
    ui->BtnApply->setEnabled(!losing.empty());
}

QString TfrmLoseStanding::whyNobodyLoses(const Assessments::Assessment& assessment) const
{
    // The reasons are checked in order: no reminder, then the waiting days not yet over, then
    // everyone already settled.
    if (!assessment.reminderOn.isValid())
        return QStringLiteral("Nobody loses standing: no reminder has been sent yet.");
    // The first day of loss is the reminder day plus standingDays. For example, with a reminder on
    // day D and 30 standing days, the "yet" message shows through D+29 and stops from D+30 on.
    const QDate losesFrom = assessment.reminderOn.addDays(Claims::rulesOf(m_dm).standingDays);
    if (Clock::now().date() < losesFrom)
        return QStringLiteral("Nobody loses standing yet: the reminder was sent on %1; a member "
                              "still owing then loses it from %2.")
            .arg(dayText(assessment.reminderOn), dayText(losesFrom));
    // Reached when the days after the reminder have passed and still nobody is listed.
    return QStringLiteral(
        "Nobody loses standing: every member reminded has paid or lost it already.");
}

// In name order, as listed.
std::vector<qint64> TfrmLoseStanding::tickedMembers() const
{
    std::vector<qint64> members;
    for (int row = 0; row < ui->LBMembers->count(); ++row) {
        const QListWidgetItem* line = ui->LBMembers->item(row);
        // Only the ticked lines count; each gives the identifier parsed from the front of its
        // text.
        if (line->checkState() == Qt::Checked)
            members.push_back(listLineId(line->text()));
    }
    return members;
}

void TfrmLoseStanding::BtnApplyClick()
{
    const std::vector<qint64> members = tickedMembers();
    if (members.empty()) {
        dialogs().inform(QStringLiteral("Kivaro: Tick the members who lose their standing."));
        return;
    }
    // Trimmed, so a reason made only of spaces counts as none.
    const QString reason = ui->sEdtReason->text().trimmed();
    if (reason.isEmpty()) {
        dialogs().inform(QStringLiteral("Kivaro: Type the reason the history keeps."));
        ui->sEdtReason->setFocus();
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Kivaro: %1 member(s) lose their standing (status %2) "
                                          "for \"%3\". Apply it?")
                               .arg(members.size())
                               .arg(Assessments::lostStandingStatus(), reason)))
        return;
    try {
        // Only an AssessmentError is caught. After a refusal the list and its ticks stay as they
        // were, so the user can change them and try again.
        Assessments::loseStanding(m_dm, members, reason);
    } catch (const Assessments::AssessmentError& refused) {
        dialogs().inform(KivaroError + refused.message());
        return;
    }
    // The count is of the members sent. This label is not cleared by showLosing, so it stays
    // visible after the relisting.
    ui->sLabelApplied->setText(QStringLiteral("Standing lost: %1.").arg(members.size()));
    // Read again, so the list and the Apply button follow the register after the change.
    showLosing();
}
