/*
 * Shows an assessment's mailing list in a dialog. The constructor reads the list once through
 * Assessments::mailOf, either for every member called or only for those still owing, and keeps it
 * in m_list; every view is drawn from that copy. The caption and the list of members without a
 * usable address are filled once. The address box is rebuilt from m_list each time the separator
 * choice changes, so switching never reads the database again. Copy takes the box's text as shown,
 * and Save CSV writes all of m_list to the file the user picks.
 */
#include "uEmailList.h"

#include "AssessmentMailCsv.h"
#include "Assessments.h"
#include "CommandError.h"
#include "DateBox.h"
#include "Dialogs.h"
#include "OwnerOnly.h"
#include "RadioGroup.h"
#include "ScreenFit.h"
#include "ui_uEmailList.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace {
// Put before the message of a refused save when it is shown.
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// The items of the separator's choice.
constexpr int OneALine = 0;
// Must match the order of the separator group's items: showAddresses asks for commas only when the
// chosen index equals this value.
constexpr int CommaSeparated = 1;

// The line begins with the member's identifier, as every member list's does.
QString withoutLine(const Assessments::MailLine& member)
{
    // For example, member 12 named Ann Smith gives "12 Smith, Ann". A member listed as without a
    // usable address may still have an address on file, and that address is shown after the name
    // in angle brackets.
    const QString name =
        QStringLiteral("%1 %2, %3").arg(member.memberId).arg(member.lastName, member.firstName);
    return member.email.isEmpty() ? name : QStringLiteral("%1 <%2>").arg(name, member.email);
}
} // namespace

TfrmEmailList::TfrmEmailList(TDM& dm, qint64 assessmentId, bool owingOnly, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmEmailList>())
{
    ui->setupUi(this);
    fitToScreen(*this);
    // Read only here, so a change another user makes while the window is open shows only when the
    // window is opened again.
    m_list = Assessments::mailOf(dm, assessmentId, owingOnly);
    // Must come after the read, because the caption counts m_list's addressed members.
    showCaption(dm, assessmentId, owingOnly);
    showWithout();
    // Set before the connection below, so this first choice does not run the handler; the explicit
    // showAddresses call that follows fills the box once.
    ui->RGSeparator->setItemIndex(OneALine);
    showAddresses();
    connect(ui->RGSeparator, &RadioGroup::itemChanged, this,
            [this](int) { runGuarded([this] { showAddresses(); }); });
    connect(ui->BtnCopy, &QPushButton::clicked, this, guarded(this, &TfrmEmailList::BtnCopyClick));
    connect(ui->BtnSaveCsv, &QPushButton::clicked, this,
            guarded(this, &TfrmEmailList::BtnSaveCsvClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
}

TfrmEmailList::~TfrmEmailList() = default;

void TfrmEmailList::showCaption(TDM& dm, qint64 assessmentId, bool owingOnly)
{
    const Assessments::Assessment assessment = Assessments::assessmentById(dm, assessmentId);
    // Kept as the file name the CSV save proposes.
    m_csvName = QStringLiteral("emails-%1.csv").arg(assessment.claimNumber);
    ui->sLabelAssessment->setText(
        QStringLiteral("Assessment for claim %1, due %2: %3 address(es) of the members %4.")
            .arg(assessment.claimNumber, assessment.dueOn.toString(DateBox::displayFormat()))
            .arg(m_list.addressed.size())
            .arg(owingOnly ? QStringLiteral("still owing") : QStringLiteral("called")));
}

void TfrmEmailList::showWithout()
{
    for (const Assessments::MailLine& member : m_list.without)
        ui->LBWithout->addItem(withoutLine(member));
    ui->sLabelWithout->setText(
        QStringLiteral("Without a usable address: %1").arg(m_list.without.size()));
}

void TfrmEmailList::showAddresses()
{
    // The whole text is rebuilt from m_list; anything edited in the box by hand is lost when the
    // separator changes.
    ui->memAddresses->setPlainText(
        Assessments::addressesText(m_list, ui->RGSeparator->itemIndex() == CommaSeparated));
}

void TfrmEmailList::BtnCopyClick()
{
    QGuiApplication::clipboard()->setText(ui->memAddresses->toPlainText());
}

// Every member, those without a usable address too, so that the list can be put right; texts a
// spreadsheet would run as formulas are neutralised.
void TfrmEmailList::BtnSaveCsvClick()
{
    // Proposed in the home directory under the claim's name. An empty path ends the save with
    // nothing written.
    const QString path = dialogs().chooseSaveFile(this, QDir::home().filePath(m_csvName),
                                                  QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    try {
        // Only a CommandError is caught and shown here; any other failure goes on to the caller.
        OwnerOnly::writeText(path, assessmentMailCsv(m_list, CsvValues::Neutralised));
    } catch (const CommandError& refused) {
        dialogs().inform(KivaroError + refused.message());
    }
}
