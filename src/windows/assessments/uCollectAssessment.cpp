/*
 * Lets the user tick the members who still owe a share of one assessment, give each a check
 * number, and record their payment with one method and date. The member list is filled from the
 * shares owing and refilled after each recording and after other users' changes to the listed
 * tables; ticks and check numbers live in the TickList and survive these refills for members still
 * listed.
 */
#include "uCollectAssessment.h"

#include "Clock.h"
#include "DateBox.h"
#include "Dialogs.h"
#include "ListFind.h"
#include "ListLine.h"
#include "OthersChanges.h"
#include "RegisterWatch.h"
#include "ScreenFit.h"
#include "TickList.h"
#include "uDataModule.h"
#include "ui_uCollectAssessment.h"

namespace {
// Prefix of messages reporting a refused or invalid entry.
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// The methods in the order the box offers them.
constexpr Dues::Method Methods[] = {Dues::Method::Check, Dues::Method::Cash,
                                    Dues::Method::Transfer};

// The line begins with the member's identifier, as every member list's does.
QString owingLine(const Assessments::Share& share)
{
    // Member 42, Smith, Ann gives "42 Smith, Ann"; with a company "Hill Farm" it becomes "42
    // Smith, Ann (Hill Farm)".
    const QString name =
        QStringLiteral("%1 %2, %3").arg(share.memberId).arg(share.lastName, share.firstName);
    return share.company.trimmed().isEmpty()
               ? name
               : QStringLiteral("%1 (%2)").arg(name, share.company.trimmed());
}

// The tables whose change may change who still owes.
bool owingChangedBy(const QStringList& tables)
{
    // Any one of these tables touched is enough to refill.
    for (const char* table : {"AssessmentShares", "Assessments", "KivMaster"})
        if (RegisterWatch::touches(tables, QLatin1String(table)))
            return true;
    return false;
}
} // namespace

TfrmCollectAssessment::TfrmCollectAssessment(TDM& dm, qint64 assessmentId, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCollectAssessment>()), m_dm(dm),
      m_assessmentId(assessmentId)
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    finder = new ListFind(*ui->sEdtFind, *ui->LBMembers);
    // The TickList takes the member list as its Qt parent, so it lives as long as the list.
    ticks = new TickList(*ui->LBMembers, *ui->sEdtCheckNumber, *ui->sLabelTicked);
    // The box's order matches Methods, so the chosen index picks the method directly when
    // recording.
    for (const Dues::Method method : Methods)
        ui->cbMethod->addItem(Dues::methodName(method));
    // Today, at midnight.
    ui->sEdtPaidOn->setDate(QDateTime(Clock::now().date(), QTime(0, 0)));

    // After the finder's own handler, which refills the list.
    connect(ui->sEdtFind, &QLineEdit::textChanged, this,
            [this](const QString&) { runGuarded([this] { ticks->markLines(); }); });
    connect(ui->BtnRecord, &QPushButton::clicked, this,
            guarded(this, &TfrmCollectAssessment::BtnRecordClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);

    // showOwing needs ticks and finder, so both exist before the first fill.
    showCaption();
    showOwing();
    // The watch starts only after the list has been filled once.
    watch = new RegisterWatch(m_dm.FDConnection, this);
    connect(watch, &RegisterWatch::changed, this,
            guarded(this, &TfrmCollectAssessment::followOthers));
}

TfrmCollectAssessment::~TfrmCollectAssessment() = default;

void TfrmCollectAssessment::showCaption()
{
    const Assessments::Assessment assessment = Assessments::assessmentById(m_dm, m_assessmentId);
    setWindowTitle(QStringLiteral("Kivaro Collect Assessment: claim %1, share %2, due %3")
                       .arg(assessment.claimNumber, Dues::formatAmount(assessment.share),
                            assessment.dueOn.toString(DateBox::displayFormat())));
}

void TfrmCollectAssessment::showOwing()
{
    m_owing = Assessments::sharesOwing(m_dm, m_assessmentId);
    std::vector<TickList::Line> lines;
    for (const Assessments::Share& share : m_owing)
        lines.push_back({int(share.memberId), owingLine(share),
                         ListFind::keyOf({share.lastName, share.firstName, share.company})});
    ticks->fill(lines, *finder);
}

// Another user's payment or member change shows in the list; the ticks and check numbers of the
// members still listed stay, and so do the find box and the user's place in the list.
void TfrmCollectAssessment::followOthers(const QStringList& tables)
{
    if (!owingChangedBy(tables))
        return;
    // The place is taken before the refill and put back after it; restoring the selection lets the
    // check number box show the chosen member again.
    takeOthersChange(*this, *watch, tables, [&] {
        const ListPlace place = ListPlace::of(*ui->LBMembers);
        showOwing();
        place.restore(*ui->LBMembers);
    });
}

// In name order, as listed.
std::vector<Assessments::Collected> TfrmCollectAssessment::tickedMembers() const
{
    // Follows the order of m_owing, so the members are recorded in list order.
    std::vector<Assessments::Collected> members;
    for (const Assessments::Share& share : m_owing)
        if (ticks->isTicked(int(share.memberId)))
            members.push_back({share.memberId, ticks->checkNumberOf(int(share.memberId))});
    return members;
}

void TfrmCollectAssessment::BtnRecordClick()
{
    const std::vector<Assessments::Collected> members = tickedMembers();
    // Nothing is recorded when no member is ticked.
    if (members.empty()) {
        dialogs().inform(QStringLiteral("Kivaro: Tick the members who pay their share."));
        return;
    }
    const QDateTime paidOn = ui->sEdtPaidOn->date();
    // An invalid date stops here, before anything is written.
    if (!paidOn.isValid()) {
        dialogs().inform(KivaroError +
                         QStringLiteral("The date paid \"%1\" is not a date; nothing was written")
                             .arg(ui->sEdtPaidOn->text()));
        return;
    }
    try {
        // On refusal the ticks and check numbers stay, so the user can correct and try again.
        Assessments::collect(m_dm, m_assessmentId, Methods[ui->cbMethod->currentIndex()],
                             paidOn.date(), members);
    } catch (const Assessments::AssessmentError& refused) {
        dialogs().inform(KivaroError + refused.message());
        return;
    }
    ui->sLabelRecorded->setText(QStringLiteral("Shares recorded: %1.").arg(members.size()));
    // Refilling drops the ticks of members no longer listed, keeping those still listed.
    showOwing();
}

void TfrmCollectAssessment::reject()
{
    // Closing with unrecorded ticks asks first; a No keeps the window open.
    if (ticks->anyTicked() &&
        !dialogs().askYesNo(QStringLiteral("Kivaro: The shares of the members ticked are not "
                                           "recorded. Leave without recording them?")))
        return;
    QDialog::reject();
}
