#include "uCollectDues.h"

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
#include "ui_uCollectDues.h"

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");

// The methods in the order the box offers them.
constexpr Dues::Method Methods[] = {Dues::Method::Check, Dues::Method::Cash,
                                    Dues::Method::Transfer};

// The line begins with the member's identifier, as every member list's does.
QString owingLine(const Dues::MemberDues& member)
{
    return QStringLiteral("%1 %2, %3 (%4)")
        .arg(member.memberId)
        .arg(member.lastName, member.firstName, Dues::formatAmount(member.owed));
}
} // namespace

TfrmCollectDues::TfrmCollectDues(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCollectDues>())
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    finder = new ListFind(*ui->sEdtFind, *ui->LBMembers);
    const QDate today = Clock::now().date();
    ui->sEdtYear->setRange(1900, Dues::nextYear());
    ui->sEdtYear->setValue(today.year());
    for (const Dues::Method method : Methods)
        ui->cbMethod->addItem(Dues::methodName(method));
    ui->sEdtPaidOn->setDate(QDateTime(today, QTime(0, 0)));
    ticks = new TickList(*ui->LBMembers, *ui->sEdtCheckNumber, *ui->sLabelTicked);

    connect(ui->sEdtYear, &QSpinBox::valueChanged, this,
            [this](int) { runGuarded([this] { onYearChanged(); }); });
    // After the finder's own handler, which refills the list.
    connect(ui->sEdtFind, &QLineEdit::textChanged, this,
            [this](const QString&) { runGuarded([this] { ticks->markLines(); }); });
    connect(ui->BtnRecord, &QPushButton::clicked, this,
            guarded(this, &TfrmCollectDues::BtnRecordClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);

    showOwing();
    watch = new RegisterWatch(DM->FDConnection, this);
    connect(watch, &RegisterWatch::changed, this, guarded(this, &TfrmCollectDues::followOthers));
}

TfrmCollectDues::~TfrmCollectDues() = default;

void TfrmCollectDues::showOwing()
{
    m_owing = Dues::owedIn(*DM, ui->sEdtYear->value());
    std::vector<TickList::Line> lines;
    for (const Dues::MemberDues& member : m_owing)
        lines.push_back({member.memberId, owingLine(member),
                         ListFind::keyOf({member.lastName, member.firstName, member.company})});
    ticks->fill(lines, *finder);
}

// Another user's payment or member change shows in the list; the ticks and check numbers of the
// members still listed stay, and so do the find box and the user's place in the list.
void TfrmCollectDues::followOthers(const QStringList& tables)
{
    if (!Dues::changedBy(tables))
        return;
    takeOthersChange(*this, *watch, tables, [&] {
        const ListPlace place = ListPlace::of(*ui->LBMembers);
        showOwing();
        place.restore(*ui->LBMembers);
    });
}

// Another year has other debts: nothing ticked for one year is taken as paid for another.
void TfrmCollectDues::onYearChanged()
{
    ticks->clear();
    ui->sLabelRecorded->clear();
    showOwing();
}

// In name order, as listed.
std::vector<Dues::Collected> TfrmCollectDues::tickedMembers() const
{
    std::vector<Dues::Collected> members;
    for (const Dues::MemberDues& member : m_owing)
        if (ticks->isTicked(member.memberId))
            members.push_back({member.memberId, ticks->checkNumberOf(member.memberId)});
    return members;
}

void TfrmCollectDues::BtnRecordClick()
{
    const int year = ui->sEdtYear->value();
    const std::vector<Dues::Collected> members = tickedMembers();
    if (members.empty()) {
        dialogs().inform(
            QStringLiteral("Kivaro: Tick the members who pay their dues for %1.").arg(year));
        return;
    }
    const QDateTime paidOn = ui->sEdtPaidOn->date();
    if (!paidOn.isValid()) {
        dialogs().inform(KivaroError +
                         QStringLiteral("The date paid \"%1\" is not a date; nothing was written")
                             .arg(ui->sEdtPaidOn->text()));
        return;
    }
    try {
        Dues::collect(*DM, year, Methods[ui->cbMethod->currentIndex()], paidOn.date(), members);
    } catch (const Dues::DuesError& refused) {
        dialogs().inform(KivaroError + refused.message());
        return;
    }
    ui->sLabelRecorded->setText(
        QStringLiteral("Payments recorded for %1: %2.").arg(year).arg(members.size()));
    showOwing();
}
