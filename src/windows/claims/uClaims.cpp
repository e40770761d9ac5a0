/*
 * Runs the claims window: a filtered list of claims and, for the claim chosen, read-only panels,
 * editable payees, amounts and note, documents, rule review, actions, payments, letters and the
 * assessment tab. loadClaim reads everything for one claim into the m_ members, and showClaim
 * paints it. m_loaded keeps a snapshot of the editable parts, so hasTypedChanges can detect
 * unsaved typing, which settleTypedChanges resolves before leaving a claim, closing or acting.
 * Writes go through tryWrite and are mostly followed by reloadKeepingTyped. A RegisterWatch
 * reports other users' changes to followOthers.
 */
#include "uClaims.h"

#include "AssessmentPrintouts.h"
#include "AssessmentRegisters.h"
#include "ClaimPrintouts.h"
#include "Clock.h"
#include "DatabaseError.h"
#include "DateBox.h"
#include "DocumentAttach.h"
#include "Documents.h"
#include "OthersChanges.h"
#include "RegisterWatch.h"
#include "ScreenFit.h"
#include "uCollectAssessment.h"
#include "uDataModule.h"
#include "uEmailList.h"
#include "ui_uClaims.h"
#include "uLabelOptions.h"
#include "uLetterTemplates.h"
#include "uLoseStanding.h"

#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {
const QString KivaroError = QStringLiteral("Kivaro Error: ");
// Used by dayText. The date boxes' error messages name the same order as MM/DD/YYYY.
const QString DayFormat = QStringLiteral("MM/dd/yyyy");
// The assessments' printout that shows one assessment: the one on view.
const QString CollectionByCompany = QStringLiteral("CollectionByCompany");
// The tables whose change another user makes may change what the window shows; the rules look at
// the dues too, and an assessed amount at the collection.
const QStringList ClaimTables = {
    QStringLiteral("Claims"),         QStringLiteral("ClaimMembers"),
    QStringLiteral("ClaimDocuments"), QStringLiteral("ClaimPayees"),
    QStringLiteral("ClaimPayments"),  QStringLiteral("ClaimRules"),
    QStringLiteral("DuesPayments"),   QStringLiteral("Documents"),
    QStringLiteral("Assessments"),    QStringLiteral("AssessmentShares")};

// The methods a claim payment can use, in the order cbPayMethod lists them; each item carries its
// method's int value.
constexpr Dues::Method Methods[] = {Dues::Method::Check, Dues::Method::Cash,
                                    Dues::Method::Transfer};

QString dayText(const QDate& day)
{
    // A missing date shows as blank.
    return day.isValid() ? day.toString(DayFormat) : QString();
}

// A date column of the member as on the date of death, as the register gave it.
QDate dayOf(const QVariant& value)
{
    // Only the date part is kept. A value that is not a date-time gives an invalid date, which
    // dayText shows as blank.
    return value.toDateTime().date();
}

// A key given rides on the first cell, set before the cell is in the grid: a cell changed there
// is a change the grid reports, once a row.
void setRow(QTableWidget& grid, int row, const QStringList& cells, const QVariant& key = {})
{
    for (int column = 0; column < cells.size(); ++column) {
        auto* cell = new QTableWidgetItem(cells.at(column));
        // The key is set on column 0 only. chooseClaimRow, chosenClaimId and typedPayees read it
        // from there.
        if (column == 0 && key.isValid())
            cell->setData(Qt::UserRole, key);
        grid.setItem(row, column, cell);
    }
}

void prepareGrid(QTableWidget& grid, const QStringList& headings)
{
    grid.setColumnCount(int(headings.size()));
    grid.setHorizontalHeaderLabels(headings);
    grid.verticalHeader()->hide();
    // One line a row, as the other windows' lists show them.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setWordWrap(false);
}

QStringList gridTexts(const QTableWidget& grid)
{
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column) {
            const QTableWidgetItem* item = grid.item(row, column);
            // A cell never set gives an empty text. The list therefore always has rowCount times
            // columnCount entries in row order, and putBack relies on this to cut it back into
            // rows.
            texts << (item ? item->text() : QString());
        }
    return texts;
}

// A value beside its caption in one of the read-only panels; the label is named after the
// value's key, so that it can be found.
void addValue(QFormLayout& form, const QString& key, const QString& caption, const QString& value)
{
    auto* label = new QLabel(value);
    // For example, the key Town gives a label named sValueTown.
    label->setObjectName(QStringLiteral("sValue") + key);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.addRow(caption, label);
}

void clearForm(QFormLayout& form)
{
    // Removing a row also deletes its label and value widgets, so each refill starts from an empty
    // form.
    while (form.rowCount() > 0)
        form.removeRow(0);
}

// A column of the member as on the date of death; the register names its columns in its own case.
QVariant memberValue(const QVariantMap& member, const char* column)
{
    // A linear search without regard to case, so "firstname" matches "FirstName". If two keys
    // differ only in case, the first in the map's order wins.
    for (auto it = member.cbegin(); it != member.cend(); ++it)
        if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return it.value();
    // A column that is absent gives an invalid variant, whose text is empty.
    return {};
}

QString memberText(const QVariantMap& member, const char* column)
{
    return memberValue(member, column).toString();
}

QString joined(const QVariantMap& member, const char* first, const char* second)
{
    // Parts without any non-space character are dropped before joining, so a member with only a
    // last name shows with no leading space.
    return QStringList{memberText(member, first), memberText(member, second)}
        .filter(QRegularExpression(QStringLiteral("\\S")))
        .join(QLatin1Char(' '));
}

// An amount box as the ledger reads it back; an empty box is none.
std::optional<Claims::Cents> typedAmount(const QString& text, bool zeroAllowed)
{
    // Only a box of blanks counts as none. Otherwise the text goes to Claims::parseAmount as
    // typed, and the caller decides whether zero is allowed.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return Claims::parseAmount(text, zeroAllowed);
}
} // namespace

TfrmClaims::TfrmClaims(qint64 claimId, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmClaims>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Must run before connectButtons, which connects every button m_actionButtons lists.
    prepareChoosers();
    connectButtons();
    fitToScreen(*this);
    // Filled before the list, because fillList filters by the year chosen.
    fillYears();
    fillList();
    // A claim id of 0 or less opens the window with no claim on view.
    if (claimId > 0) {
        loadClaim(claimId);
        // Called after loadClaim. The selection it makes is silenced by following, so the claim is
        // not loaded a second time.
        chooseClaimRow(claimId);
    } else {
        clearClaim();
    }
    // Made last, so no other user's change is taken while the window is still being filled.
    watch = new RegisterWatch(DM->FDConnection, this);
    connect(watch, &RegisterWatch::changed, this, guarded(this, &TfrmClaims::followOthers));
}

TfrmClaims::~TfrmClaims() = default;

void TfrmClaims::prepareChoosers()
{
    prepareGrid(*ui->ClaimsGrid,
                {QStringLiteral("Number"), QStringLiteral("Member"), QStringLiteral("Company"),
                 QStringLiteral("Date of Death"), QStringLiteral("State"),
                 QStringLiteral("Payable"), QStringLiteral("Paid")});
    prepareGrid(*ui->PayeesGrid,
                {QStringLiteral("Name"), QStringLiteral("Role"), QStringLiteral("Address")});
    prepareGrid(*ui->DocumentsGrid, {QStringLiteral("Document"), QStringLiteral("Required"),
                                     QStringLiteral("Received On"), QStringLiteral("Note")});
    prepareGrid(*ui->RulesGrid,
                {QStringLiteral("Rule"), QStringLiteral("Met"), QStringLiteral("Figures")});
    prepareGrid(*ui->PaymentsGrid,
                {QStringLiteral("Date Paid"), QStringLiteral("Payee"), QStringLiteral("Role"),
                 QStringLiteral("Amount"), QStringLiteral("Method"), QStringLiteral("Check #"),
                 QStringLiteral("Voucher #"), QStringLiteral("Approved By")});
    // The value -1 stands for all states; fillList turns any negative value into no state filter.
    ui->cbState->addItem(QStringLiteral("All states"), -1);
    for (const Claims::State state : Claims::allStates())
        ui->cbState->addItem(Claims::stateText(state), int(state));
    for (const Claims::DocumentKind kind : Claims::allDocumentKinds())
        ui->cbDocumentKind->addItem(Claims::documentText(kind), int(kind));
    for (const Claims::PayeeRole role : Claims::allRoles())
        ui->cbPayeeRole->addItem(Claims::roleText(role), int(role));
    for (const Dues::Method method : Methods)
        ui->cbPayMethod->addItem(Dues::methodName(method), int(method));
    ui->cbRegister->addItems(claimRegisterNames());
    ui->cbPaper->addItem(QStringLiteral("Letter"), int(Paper::Letter));
    ui->cbPaper->addItem(QStringLiteral("A4"), int(Paper::A4));
    // If the default paper is not one of the two items, findData gives -1 and no paper is chosen.
    ui->cbPaper->setCurrentIndex(ui->cbPaper->findData(int(defaultPaper())));
    ui->sEdtReceivedOn->setDate(Clock::now());
    ui->sEdtPaidOn->setDate(Clock::now());
    ui->sEdtReminderOn->setDate(Clock::now());
    ui->cbAssessmentGroup->addItem(QStringLiteral("Members called"), int(AssessmentGroup::Called));
    ui->cbAssessmentGroup->addItem(QStringLiteral("Members owing"), int(AssessmentGroup::Owing));
    ui->cbAssessmentPrintout->addItems(assessmentRegisterNames());
    // Pairs each claim action with its button. connectButtons, showActions and clearClaim work
    // only from this list.
    m_actionButtons = {{Claims::Action::AwaitDocuments, ui->BtnAwaitDocuments},
                       {Claims::Action::Review, ui->BtnReview},
                       {Claims::Action::Approve, ui->BtnApprove},
                       {Claims::Action::Deny, ui->BtnDeny},
                       {Claims::Action::Compromise, ui->BtnCompromise},
                       {Claims::Action::Pay, ui->BtnPay},
                       {Claims::Action::Close, ui->BtnCloseClaim},
                       {Claims::Action::Void, ui->BtnVoid},
                       {Claims::Action::Reopen, ui->BtnReopen}};
    for (const auto& [action, button] : m_actionButtons)
        button->setText(Claims::actionText(action));
}

void TfrmClaims::connectButtons()
{
    connect(ui->ClaimsGrid, &QTableWidget::itemSelectionChanged, this,
            guarded(this, &TfrmClaims::onClaimChosen));
    connect(ui->sEdtFind, &QLineEdit::textChanged, this,
            [this] { runGuarded([this] { refillKeepingPlace(); }); });
    // A new year or state refills the list but leaves the claim on view as it is.
    for (QComboBox* filter : {ui->cbYear, ui->cbState})
        connect(filter, &QComboBox::currentIndexChanged, this,
                [this] { runGuarded([this] { refillKeepingPlace(); }); });
    for (const auto& [action, button] : m_actionButtons)
        connect(button, &QPushButton::clicked, this,
                [this, action = action] { runGuarded([this, action] { act(action); }); });
    const std::pair<QPushButton*, Letters::Kind> letters[] = {
        {ui->BtnCondolence, Letters::Kind::Condolence},
        {ui->BtnAward, Letters::Kind::Award},
        {ui->BtnDenial, Letters::Kind::Denial},
        {ui->BtnVoucher, Letters::Kind::Voucher},
        {ui->BtnNotice, Letters::Kind::Notice}};
    for (const auto& [button, kind] : letters)
        connect(button, &QPushButton::clicked, this,
                [this, kind = int(kind)] { runGuarded([this, kind] { showLetter(kind); }); });
    connect(ui->BtnSavePayees, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnSavePayeesClick));
    connect(ui->BtnAddPayee, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnAddPayeeClick));
    connect(ui->BtnRemovePayee, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnRemovePayeeClick));
    connect(ui->BtnSaveAmounts, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnSaveAmountsClick));
    connect(ui->BtnSaveNote, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnSaveNoteClick));
    connect(ui->BtnReceived, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnReceivedClick));
    connect(ui->BtnNotReceived, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnNotReceivedClick));
    connect(ui->DocumentsGrid, &QTableWidget::itemSelectionChanged, this,
            guarded(this, &TfrmClaims::onDocumentChosen));
    connect(ui->BtnAttachScan, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnAttachScanClick));
    connect(ui->ScansList, &QListWidget::itemDoubleClicked, this,
            [this] { runGuarded([this] { openScan(); }); });
    // activated fires only when the user picks an entry, not when code sets the index. showPayees
    // therefore calls onPayeeChosen itself.
    connect(ui->cbPayee, &QComboBox::activated, this, guarded(this, &TfrmClaims::onPayeeChosen));
    connect(ui->BtnUndo, &QPushButton::clicked, this, guarded(this, &TfrmClaims::BtnUndoClick));
    connect(ui->BtnPrintRegister, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnPrintRegisterClick));
    connect(ui->BtnLetterTexts, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnLetterTextsClick));
    connect(ui->BtnCallAssessment, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnCallAssessmentClick));
    connect(ui->BtnRecordReminder, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnRecordReminderClick));
    connect(ui->BtnCloseCollection, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnCloseCollectionClick));
    // The group and printout choices change which assessment buttons apply, so either one
    // re-enables the buttons.
    for (QComboBox* chooser : {ui->cbAssessmentGroup, ui->cbAssessmentPrintout})
        connect(chooser, &QComboBox::currentIndexChanged, this,
                [this] { runGuarded([this] { enableAssessmentButtons(); }); });
    connect(ui->BtnCollectAssessment, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnCollectAssessmentClick));
    connect(ui->BtnCallLetters, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showNotices(Letters::Kind::AssessmentCall); }); });
    connect(ui->BtnReminderLetters, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showNotices(Letters::Kind::AssessmentReminder); }); });
    connect(ui->BtnAssessmentLabels, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnAssessmentLabelsClick));
    connect(ui->BtnEmailList, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnEmailListClick));
    connect(ui->BtnLoseStanding, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnLoseStandingClick));
    connect(ui->BtnPrintAssessment, &QPushButton::clicked, this,
            guarded(this, &TfrmClaims::BtnPrintAssessmentClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
}

// The years that have claims, newest first, the year chosen kept.
void TfrmClaims::fillYears()
{
    const std::vector<int> years = Claims::claimYears(*DM);
    // Read before the clear. The value 0 means all years. A year no longer listed makes findData
    // return -1, and std::max turns that into 0, All years.
    const int chosen = ui->cbYear->currentData().toInt();
    // Quiet, so clearing and refilling the combo does not refill the list once per change.
    const QSignalBlocker quiet(ui->cbYear);
    ui->cbYear->clear();
    ui->cbYear->addItem(QStringLiteral("All years"), 0);
    for (const int year : years)
        ui->cbYear->addItem(QString::number(year), year);
    ui->cbYear->setCurrentIndex(std::max(0, ui->cbYear->findData(chosen)));
}

void TfrmClaims::fillList()
{
    const int state = ui->cbState->currentData().toInt();
    // For example, with "All states" the data is -1, so no state is passed, and the find box's
    // text is passed as it stands.
    const std::vector<Claims::ClaimLine> lines = Claims::claimLines(
        *DM, ui->cbYear->currentData().toInt(),
        state < 0 ? std::nullopt : std::optional<Claims::State>(Claims::State(state)),
        ui->sEdtFind->text());
    QTableWidget& grid = *ui->ClaimsGrid;
    // Quiet, so emptying the rows does not raise onClaimChosen with no selection.
    const QSignalBlocker quiet(grid);
    grid.clearContents();
    grid.setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        const Claims::ClaimLine& line = lines.at(size_t(row));
        // The member shows as "Last, First", and the claim's id rides on the Number cell.
        setRow(grid, row,
               {line.number, QStringList{line.lastName, line.firstName}.join(QStringLiteral(", ")),
                line.company, dayText(line.dateOfDeath), Claims::stateText(line.state),
                Claims::amountText(line.payable), Claims::amountText(line.paid)},
               line.id);
    }
}

// The list read again with the filters as they stand, the claim on view chosen in it when it is
// still listed; what the claim panels show stays.
void TfrmClaims::refillKeepingPlace()
{
    // The scroll position is kept, so a refill does not jump the list back to the top.
    const int top = ui->ClaimsGrid->verticalScrollBar()->value();
    fillList();
    // Through chooseClaimRow, which silences onClaimChosen, so the panels are not read again.
    if (m_claim)
        chooseClaimRow(m_claim->id);
    // Restored after the selection, because scrollToItem may have moved the view.
    ui->ClaimsGrid->verticalScrollBar()->setValue(top);
}

void TfrmClaims::chooseClaimRow(qint64 claimId)
{
    // following stays true until return, so the selection change made here never reaches
    // onClaimChosen. The rollback restores the earlier value on either way out.
    const QScopedValueRollback quiet(following, true);
    QTableWidget& grid = *ui->ClaimsGrid;
    // Cleared first, so a claim no longer listed leaves nothing selected.
    grid.clearSelection();
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, 0)->data(Qt::UserRole).toLongLong() == claimId) {
            grid.selectRow(row);
            grid.scrollToItem(grid.item(row, 0));
            return;
        }
}

std::optional<qint64> TfrmClaims::chosenClaimId() const
{
    const QList<QTableWidgetItem*> chosen = ui->ClaimsGrid->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    // Any selected cell will do; the id is read from column 0 of that cell's row.
    return ui->ClaimsGrid->item(chosen.first()->row(), 0)->data(Qt::UserRole).toLongLong();
}

void TfrmClaims::onClaimChosen()
{
    if (following)
        return;
    const std::optional<qint64> chosen = chosenClaimId();
    // Choosing the claim already on view, or emptying the selection, loads nothing.
    if (!chosen || (m_claim && m_claim->id == *chosen))
        return;
    // The user chose to keep the unsaved typing, so the selection goes back to the claim on view.
    if (settleTypedChanges() == Leaving::Stay) {
        if (m_claim)
            chooseClaimRow(m_claim->id);
        return;
    }
    // Cleared before the load, so a decision or payment typed for one claim does not carry over to
    // the next.
    clearActionInputs();
    loadClaim(*chosen);
}

// Another user's change shows in the list; the claim on view is read again unless something was
// typed for it: then what was typed stays, and its save is refused as changed meanwhile.
void TfrmClaims::followOthers(const QStringList& tables)
{
    // True when any of the tables the window reads appears among those changed.
    const bool concerned =
        std::any_of(ClaimTables.cbegin(), ClaimTables.cend(),
                    [&](const QString& table) { return RegisterWatch::touches(tables, table); });
    // Also skipped while the window is not shown.
    if (!concerned || !isVisible())
        return;
    // The refresh runs inside takeOthersChange, which is given the watch and the changed tables.
    takeOthersChange(*this, *watch, tables, [&] {
        // Years first, because the list is filtered by the year chosen.
        fillYears();
        refillKeepingPlace();
        // With unsaved typing, the panels stay as they are, and only the list follows the change.
        if (m_claim && !hasTypedChanges())
            loadClaim(m_claim->id);
    });
}

void TfrmClaims::loadClaim(qint64 claimId)
{
    // Everything is read into locals first and moved into the members only afterwards. A read that
    // throws therefore leaves the claim on view and its members as they were.
    Claims::Claim claim = Claims::claimById(*DM, claimId);
    std::vector<Claims::ClaimDocument> documents = Claims::documentsOf(*DM, claimId);
    std::vector<Claims::Payee> payees = Claims::payeesOf(*DM, claimId);
    std::vector<Claims::ClaimPayment> payments = Claims::paymentsOf(*DM, claimId);
    QStringList scans = Documents::namesOf(*DM, claim.memberId);
    Claims::Rules rules = Claims::rulesOf(*DM);
    std::optional<Assessments::Assessment> assessment =
        Assessments::assessmentOfClaim(*DM, claimId);
    // Without an assessment the benefit is 0.
    const Assessments::Cents benefit = assessment ? Assessments::benefitOf(*DM, assessment->id) : 0;
    m_claim = std::move(claim);
    m_rules = std::move(rules);
    m_assessment = std::move(assessment);
    m_benefit = benefit;
    m_scans = std::move(scans);
    m_documents = std::move(documents);
    m_payees = std::move(payees);
    m_payments = std::move(payments);
    showClaim();
    // Taken after showClaim, so m_loaded matches what the boxes show and hasTypedChanges starts
    // false.
    m_loaded = typed();
}

void TfrmClaims::reloadKeepingTyped()
{
    // Both snapshots are taken before the reload replaces m_loaded.
    const Typed now = typed();
    const Typed before = m_loaded;
    loadClaim(m_claim->id);
    // Only the parts that differed from what was loaded are restored. A part saved just before the
    // reload already matches m_loaded, so it shows the newly stored value.
    putBack(now, before);
    // The list's amounts and state follow the reload too.
    refillKeepingPlace();
}

// The parts typed before a reload are put back as they were typed.
void TfrmClaims::putBack(const Typed& now, const Typed& before)
{
    if (now.payees != before.payees) {
        QTableWidget& grid = *ui->PayeesGrid;
        // The texts come three to a row; for example, 9 texts rebuild 3 rows. Rows rebuilt this
        // way carry no payee key.
        grid.setRowCount(int(now.payees.size() / grid.columnCount()));
        for (int row = 0; row < grid.rowCount(); ++row)
            setRow(grid, row, now.payees.mid(row * grid.columnCount(), grid.columnCount()));
    }
    if (now.amounts != before.amounts) {
        // The same order as the amounts in typed(): override, its reason, deductions, its reason.
        const QList<QLineEdit*> boxes = {ui->sEdtOverride, ui->sEdtOverrideReason,
                                         ui->sEdtDeductions, ui->sEdtDeductionsReason};
        for (int i = 0; i < boxes.size(); ++i)
            boxes.at(i)->setText(now.amounts.at(i));
    }
    if (now.note != before.note)
        ui->sEdtNote->setText(now.note);
}

void TfrmClaims::showClaim()
{
    const Claims::Claim& claim = *m_claim;
    QString header = QStringLiteral("Claim %1: %2, member %3 - %4")
                         .arg(claim.number, claim.memberName())
                         .arg(claim.memberId)
                         .arg(Claims::stateText(claim.state));
    // The state's reason is added only when there is one, in parentheses.
    if (!claim.stateReason.isEmpty())
        header += QStringLiteral(" (%1)").arg(claim.stateReason);
    ui->sLabelClaim->setText(header);
    // Disabled by clearClaim and enabled again here once a claim is on view.
    ui->tabsClaim->setEnabled(true);
    showMember();
    showDeath();
    showBeneficiary();
    ui->sEdtNote->setText(claim.note);
    showPayees();
    showDocuments();
    showScans();
    showReview();
    showAmounts();
    showDecision();
    showPayments();
    showActions();
    showAssessment();
}

void TfrmClaims::showMember()
{
    // The member's columns as the register gave them on the date of death, looked up without
    // regard to case.
    const QVariantMap& member = m_claim->member;
    QFormLayout& form = *ui->memberForm;
    clearForm(form);
    addValue(form, QStringLiteral("MemberName"), QStringLiteral("Name:"),
             joined(member, "FirstName", "LastName"));
    const std::pair<const char*, const char*> texts[] = {
        {"Address", "Address:"}, {"Town", "Town:"},       {"State", "State:"},
        {"Zip", "Zip Code:"},    {"Company", "Company:"}, {"Status", "Status:"}};
    for (const auto& [column, caption] : texts)
        addValue(form, QLatin1String(column), QLatin1String(caption), memberText(member, column));
    const std::pair<const char*, QString> dates[] = {
        {"DOB", QStringLiteral("Date of Birth:")},
        {"Joined", Claims::membershipDateCaption(Claims::MembershipDate::Joined) + u':'},
        {"JoinKiv", Claims::membershipDateCaption(Claims::MembershipDate::JoinKiv) + u':'}};
    for (const auto& [column, caption] : dates)
        addValue(form, QLatin1String(column), caption, dayText(dayOf(memberValue(member, column))));
    addValue(form, QStringLiteral("MemberNumber"), QStringLiteral("Member #:"),
             memberText(member, "MemberNumber"));
}

void TfrmClaims::showDeath()
{
    const Claims::Claim& claim = *m_claim;
    QFormLayout& form = *ui->deathForm;
    clearForm(form);
    addValue(form, QStringLiteral("Number"), QStringLiteral("Claim:"), claim.number);
    addValue(form, QStringLiteral("DateOfDeath"), QStringLiteral("Date of Death:"),
             dayText(claim.dateOfDeath));
    addValue(form, QStringLiteral("Cause"), QStringLiteral("Cause:"),
             Claims::causeText(claim.cause));
    addValue(form, QStringLiteral("PlaceOfDeath"), QStringLiteral("Place:"), claim.placeOfDeath);
    addValue(form, QStringLiteral("ConfirmedBy"), QStringLiteral("Confirmed By:"),
             Claims::confirmationText(claim.confirmedBy));
    addValue(form, QStringLiteral("ReportedOn"), QStringLiteral("Reported On:"),
             dayText(claim.reportedOn));
    addValue(form, QStringLiteral("ReportedBy"), QStringLiteral("Reported By:"), claim.reportedBy);
    addValue(form, QStringLiteral("State"), QStringLiteral("State:"),
             Claims::stateText(claim.state));
}

void TfrmClaims::showBeneficiary()
{
    const QVariantMap& member = m_claim->member;
    QFormLayout& form = *ui->beneficiaryForm;
    clearForm(form);
    addValue(form, QStringLiteral("BeneficiaryName"), QStringLiteral("Name:"),
             m_claim->beneficiaryName());
    const std::pair<const char*, const char*> texts[] = {
        {"Relation", "Relation:"}, {"KivAddress", "Address:"}, {"KivTown", "Town:"},
        {"KivState", "State:"},    {"KivZip", "Zip Code:"},    {"Phone", "Telephone:"}};
    for (const auto& [column, caption] : texts)
        addValue(form, QLatin1String(column), QLatin1String(caption), memberText(member, column));
}

void TfrmClaims::showPayees()
{
    QTableWidget& grid = *ui->PayeesGrid;
    // Old rows' contents are dropped before the row count is set to the payees read.
    grid.clearContents();
    grid.setRowCount(int(m_payees.size()));
    for (int row = 0; row < int(m_payees.size()); ++row) {
        const Claims::Payee& payee = m_payees.at(size_t(row));
        setRow(grid, row,
               {payee.name, Claims::roleText(payee.role),
                QString(payee.address).replace(QLatin1Char('\n'), QStringLiteral("; "))});
        // The payee's id sits on the Name cell, and typedPayees reads it back. A line added by
        // BtnAddPayeeClick has no id, so it reads as 0.
        grid.item(row, 0)->setData(Qt::UserRole, payee.id);
    }
    // The payee typed or chosen in the payment form is kept across the refill.
    const QString typedPayee = ui->cbPayee->currentText();
    ui->cbPayee->clear();
    for (const Claims::Payee& payee : m_payees)
        ui->cbPayee->addItem(payee.name);
    ui->cbPayee->setCurrentText(typedPayee);
    // A payment goes to the first payee, the beneficiary, unless another is named.
    if (typedPayee.isEmpty() && !m_payees.empty()) {
        ui->cbPayee->setCurrentIndex(0);
        // Called directly, because setting the index does not emit activated.
        onPayeeChosen(0);
    }
}

void TfrmClaims::showDocuments()
{
    QTableWidget& grid = *ui->DocumentsGrid;
    // Quiet, so rebuilding the rows does not raise onDocumentChosen.
    const QSignalBlocker quiet(grid);
    grid.clearContents();
    grid.setRowCount(int(m_documents.size()));
    for (int row = 0; row < int(m_documents.size()); ++row) {
        const Claims::ClaimDocument& document = m_documents.at(size_t(row));
        setRow(grid, row,
               {Claims::documentText(document.kind),
                document.required ? QStringLiteral("required") : QString(),
                document.receivedOn.isValid() ? dayText(document.receivedOn)
                                              : QStringLiteral("outstanding"),
                document.note});
        // The check mark shows at a glance whether the document was received.
        grid.item(row, 0)->setCheckState(document.receivedOn.isValid() ? Qt::Checked
                                                                       : Qt::Unchecked);
        // Neither editable nor checkable by the user, so the mark changes only through the
        // Received and Not Received buttons.
        grid.item(row, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

// The rules as the register stands now, the one result review and approve show too.
void TfrmClaims::showReview()
{
    // The review is computed from the claim and the register as they stand when the claim is
    // loaded.
    const Claims::Outcome outcome = Claims::reviewOf(*DM, *m_claim);
    QStringList notMet;
    QTableWidget& grid = *ui->RulesGrid;
    grid.clearContents();
    grid.setRowCount(int(outcome.rules.size()));
    for (int row = 0; row < int(outcome.rules.size()); ++row) {
        const Claims::RuleOutcome& rule = outcome.rules.at(size_t(row));
        setRow(grid, row,
               {rule.rule, rule.met ? QStringLiteral("met") : QStringLiteral("NOT met"),
                rule.figures});
        // The full figures are also shown as a tip, for text too long for the column.
        grid.item(row, 2)->setToolTip(rule.figures);
        if (!rule.met)
            notMet << rule.rule;
    }
    ui->sLabelOutcome->setText(outcome.allMet()
                                   ? QStringLiteral("Every rule is met.")
                                   : QStringLiteral("Not met: %1.").arg(notMet.join(u", ")));
    ui->sLabelAmountFigures->setText(
        QStringLiteral("The rules give %1 (%2).")
            .arg(Claims::amountText(outcome.computed), outcome.amountFigures));
    // The membership date the rules count from is named in the label, with its date or "no date".
    const Claims::MembershipDate countsFrom = Claims::membershipCountsFrom(*DM);
    ui->sLabelCountedFrom->setText(
        QStringLiteral("Years of membership count from \"%1\": %2, %3 whole years.")
            .arg(Claims::membershipDateCaption(countsFrom), outcome.countedFrom.isValid()
                                                                ? dayText(outcome.countedFrom)
                                                                : QStringLiteral("no date"))
            .arg(outcome.yearsOfMembership));
}

void TfrmClaims::showAmounts()
{
    const Claims::Claim& claim = *m_claim;
    // An assessed benefit is stored when the claim is paid; until then it is what the collection
    // raised so far.
    ui->sLabelComputed->setText(
        m_assessment && m_benefit != claim.computed
            ? QStringLiteral("%1 (the collection so far)").arg(Claims::amountText(m_benefit))
            : Claims::amountText(claim.computed));
    ui->sLabelPayable->setText(Claims::amountText(claim.payable));
    ui->sLabelPaid->setText(Claims::amountText(claim.paid));
    // Empty when the claim has no override.
    ui->sEdtOverride->setText(claim.override ? Dues::formatAmount(*claim.override) : QString());
    ui->sEdtOverrideReason->setText(claim.overrideReason);
    // Deductions of zero show as an empty box, the same as none; saveAmounts reads an empty box
    // back as 0.
    ui->sEdtDeductions->setText(claim.deductions ? Dues::formatAmount(claim.deductions)
                                                 : QString());
    ui->sEdtDeductionsReason->setText(claim.deductionsReason);
}

void TfrmClaims::showDecision()
{
    const Claims::Claim& claim = *m_claim;
    QStringList parts;
    if (claim.decidedOn.isValid())
        parts << QStringLiteral("Decided on %1").arg(dayText(claim.decidedOn));
    if (claim.meetingDate.isValid())
        parts << QStringLiteral("at the meeting of %1").arg(dayText(claim.meetingDate));
    if (!claim.minuteRef.isEmpty())
        parts << QStringLiteral("minute %1").arg(claim.minuteRef);
    // For example, a claim with a decision date, a meeting date and minute 12 gives "Decided on …,
    // at the meeting of …, minute 12". The reason, if any, follows after a colon.
    QString text = parts.isEmpty() ? QStringLiteral("Not decided yet.") : parts.join(u", ");
    if (!claim.decisionReason.isEmpty())
        text += QStringLiteral(": %1").arg(claim.decisionReason);
    ui->sLabelDecision->setText(text);
}

void TfrmClaims::showPayments()
{
    QTableWidget& grid = *ui->PaymentsGrid;
    grid.clearContents();
    grid.setRowCount(int(m_payments.size()));
    for (int row = 0; row < int(m_payments.size()); ++row) {
        const Claims::ClaimPayment& payment = m_payments.at(size_t(row));
        setRow(grid, row,
               {dayText(payment.paidOn), payment.payeeName, Claims::roleText(payment.payeeRole),
                Claims::amountText(payment.amount), Dues::methodName(payment.method),
                payment.checkNumber, payment.voucherNumber,
                QStringList{payment.approver1, payment.approver2}.join(u"; ")});
    }
    // The amount still payable.
    const Claims::Total owing = m_claim->payable - m_claim->paid;
    ui->sEdtPayAmount->setPlaceholderText(
        owing > 0 ? QStringLiteral("still payable: %1").arg(Dues::formatAmount(owing)) : QString());
}

// Only the actions the claim's state allows are offered, as the state table has it.
void TfrmClaims::showActions()
{
    const std::vector<Claims::Action> allowed = Claims::allowedActions(m_claim->state);
    for (const auto& [action, button] : m_actionButtons)
        button->setVisible(std::find(allowed.cbegin(), allowed.cend(), action) != allowed.cend());
    // The payment form is usable only when Pay is offered. isVisibleTo is used because the window
    // itself may not be shown yet.
    ui->NewPaymentBox->setEnabled(ui->BtnPay->isVisibleTo(this));
    // These depend only on a claim being on view, not on its state.
    for (QPushButton* button : {ui->BtnCondolence, ui->BtnAward, ui->BtnDenial, ui->BtnVoucher,
                                ui->BtnNotice, ui->BtnUndo})
        button->setEnabled(true);
}

void TfrmClaims::clearClaim()
{
    m_claim.reset();
    m_documents.clear();
    m_scans.clear();
    m_payees.clear();
    m_payments.clear();
    // Also empties the assessment tab's boxes and labels.
    clearAssessment();
    ui->sLabelClaim->setText(QStringLiteral("Choose a claim in the list."));
    for (QFormLayout* form : {ui->memberForm, ui->deathForm, ui->beneficiaryForm})
        clearForm(*form);
    for (QTableWidget* grid : {ui->PayeesGrid, ui->DocumentsGrid, ui->RulesGrid, ui->PaymentsGrid})
        grid->setRowCount(0);
    ui->ScansList->clear();
    for (QLabel* label :
         {ui->sLabelOutcome, ui->sLabelAmountFigures, ui->sLabelCountedFrom, ui->sLabelComputed,
          ui->sLabelPayable, ui->sLabelPaid, ui->sLabelDecision})
        label->clear();
    for (QLineEdit* box : {ui->sEdtOverride, ui->sEdtOverrideReason, ui->sEdtDeductions,
                           ui->sEdtDeductionsReason, ui->sEdtNote})
        box->clear();
    // Disabled until a claim is chosen, so nothing can be typed for no claim.
    ui->tabsClaim->setEnabled(false);
    for (const auto& [action, button] : m_actionButtons)
        button->setVisible(false);
    for (QPushButton* button : {ui->BtnCondolence, ui->BtnAward, ui->BtnDenial, ui->BtnVoucher,
                                ui->BtnNotice, ui->BtnUndo})
        button->setEnabled(false);
    // m_loaded is reset to the empty boxes, so it matches what is shown.
    m_loaded = typed();
}

// What was typed for one action is not carried to another claim.
void TfrmClaims::clearActionInputs()
{
    // Only the action inputs are cleared; the payee box is handled below.
    for (QLineEdit* box : {ui->sEdtReason, ui->sEdtDecisionAmount, ui->sEdtMinute,
                           ui->sEdtPayAmount, ui->sEdtPayeeAddress, ui->sEdtCheckNumber,
                           ui->sEdtVoucher, ui->sEdtApprover1, ui->sEdtApprover2})
        box->clear();
    ui->sEdtMeetingDate->clear();
    ui->cbPayee->setCurrentText(QString());
}

TfrmClaims::Typed TfrmClaims::typed() const
{
    // Three parts: the payee grid's texts, the four amount boxes in a fixed order, and the note.
    // saveTyped and putBack compare them part by part.
    return {gridTexts(*ui->PayeesGrid),
            {ui->sEdtOverride->text(), ui->sEdtOverrideReason->text(), ui->sEdtDeductions->text(),
             ui->sEdtDeductionsReason->text()},
            ui->sEdtNote->text()};
}

bool TfrmClaims::hasTypedChanges() const
{
    // With no claim on view there is never anything typed to settle.
    return m_claim && typed() != m_loaded;
}

Leaving TfrmClaims::settleTypedChanges()
{
    if (!m_claim)
        return Leaving::GoOn;
    // The member's names go into the question, and saveTyped is the save the answer can call.
    return ::settleTypedChanges(hasTypedChanges(), memberText(m_claim->member, "FirstName"),
                                memberText(m_claim->member, "LastName"),
                                [this] { return saveTyped(); });
}

bool TfrmClaims::settledBeforeAction()
{
    // Taken before settling, because saving updates m_loaded and would hide that anything was
    // typed.
    const bool typedBefore = hasTypedChanges();
    if (settleTypedChanges() == Leaving::Stay)
        return false;
    // Saved or let go: the action meets the claim as it is now stored.
    if (typedBefore)
        loadClaim(m_claim->id);
    return true;
}

bool TfrmClaims::tryWrite(const std::function<void()>& write)
{
    try {
        // Only a DatabaseError becomes a message and a false result; any other exception goes on
        // to the caller.
        write();
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
        return false;
    }
    return true;
}

bool TfrmClaims::saveTyped()
{
    const Typed now = typed();
    // Only the parts that differ are saved, in the order payees, amounts, note, and each updates
    // its own part of m_loaded. If a later part throws, the earlier ones stay saved.
    return tryWrite([&] {
        if (now.payees != m_loaded.payees)
            savePayees();
        if (now.amounts != m_loaded.amounts)
            saveAmounts();
        if (now.note != m_loaded.note)
            saveNote();
    });
}

void TfrmClaims::reject()
{
    // Closing is refused while the user keeps unsaved typing.
    if (settleTypedChanges() == Leaving::Stay)
        return;
    QDialog::reject();
}

std::vector<Claims::Payee> TfrmClaims::typedPayees() const
{
    const QTableWidget& grid = *ui->PayeesGrid;
    std::vector<Claims::Payee> payees;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const auto cell = [&](int column) {
            const QTableWidgetItem* item = grid.item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        Claims::Payee payee;
        // 0 for a line added in the window that has no stored payee yet.
        payee.id = grid.item(row, 0) ? grid.item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
        payee.name = cell(0);
        // The role is parsed from its shown text.
        payee.role = Claims::parseRole(cell(1));
        // Turns the shown "; " back into line breaks, so a "; " typed inside an address also
        // becomes a new line.
        payee.address = cell(2).replace(QStringLiteral("; "), QStringLiteral("\n"));
        payees.push_back(payee);
    }
    return payees;
}

void TfrmClaims::savePayees()
{
    Claims::savePayees(*DM, m_claim->id, typedPayees());
    // Taken from the grid as it now stands, so the saved payees no longer count as typed.
    m_loaded.payees = typed().payees;
}

void TfrmClaims::saveAmounts()
{
    const std::optional<Claims::Cents> override = typedAmount(ui->sEdtOverride->text(), true);
    // An empty deductions box is stored as 0.
    const Claims::Cents deductions = typedAmount(ui->sEdtDeductions->text(), true).value_or(0);
    // The claim is replaced by the one setAmounts returns, so stored values such as the payable
    // amount show at once.
    m_claim = Claims::setAmounts(*DM, *m_claim, override, ui->sEdtOverrideReason->text(),
                                 deductions, ui->sEdtDeductionsReason->text());
    m_loaded.amounts = typed().amounts;
}

void TfrmClaims::saveNote()
{
    m_claim = Claims::setNote(*DM, *m_claim, ui->sEdtNote->text());
    m_loaded.note = typed().note;
}

void TfrmClaims::BtnSavePayeesClick()
{
    // Reloaded only when the save went through; after a refusal the typing stays in the boxes.
    if (m_claim && tryWrite([this] { savePayees(); }))
        reloadKeepingTyped();
}

void TfrmClaims::BtnSaveAmountsClick()
{
    if (m_claim && tryWrite([this] { saveAmounts(); }))
        reloadKeepingTyped();
}

void TfrmClaims::BtnSaveNoteClick()
{
    if (m_claim && tryWrite([this] { saveNote(); }))
        reloadKeepingTyped();
}

// A new payee's line, the role chosen in the payment form, for the name to be typed in.
void TfrmClaims::BtnAddPayeeClick()
{
    QTableWidget& grid = *ui->PayeesGrid;
    const int row = grid.rowCount();
    grid.setRowCount(row + 1);
    // A new line at the end, with an empty name and address and no key, so it is saved as a new
    // payee.
    setRow(grid, row,
           {QString(), Claims::roleText(Claims::PayeeRole(ui->cbPayeeRole->currentData().toInt())),
            QString()});
    grid.setCurrentCell(row, 0);
    // Editing starts on the name, so it can be typed at once.
    grid.editItem(grid.item(row, 0));
}

void TfrmClaims::BtnRemovePayeeClick()
{
    const int row = ui->PayeesGrid->currentRow();
    // The payee leaves only the grid; the register changes when the payees are saved.
    if (row >= 0)
        ui->PayeesGrid->removeRow(row);
}

void TfrmClaims::onDocumentChosen()
{
    const int row = ui->DocumentsGrid->currentRow();
    // The rows match m_documents one to one, so this check keeps the index within range.
    if (row < 0 || row >= int(m_documents.size()))
        return;
    ui->cbDocumentKind->setCurrentIndex(
        ui->cbDocumentKind->findData(int(m_documents.at(size_t(row)).kind)));
}

void TfrmClaims::BtnReceivedClick()
{
    if (!m_claim)
        return;
    // Checked here, because receiveDocument is given only the date.
    if (!ui->sEdtReceivedOn->date().isValid()) {
        dialogs().inform(KivaroError + QStringLiteral("Received On \"%1\" is not a date "
                                                      "(MM/DD/YYYY).")
                                           .arg(ui->sEdtReceivedOn->text()));
        ui->sEdtReceivedOn->setFocus();
        return;
    }
    // The kind comes from the chooser, which a click on a document row sets to that row's kind.
    const auto kind = Claims::DocumentKind(ui->cbDocumentKind->currentData().toInt());
    if (tryWrite([&] {
            Claims::receiveDocument(*DM, m_claim->id, kind, ui->sEdtReceivedOn->date().date());
        }))
        reloadKeepingTyped();
}

void TfrmClaims::BtnNotReceivedClick()
{
    const int row = ui->DocumentsGrid->currentRow();
    if (!m_claim || row < 0 || row >= int(m_documents.size()))
        return;
    // The id of the document record on the row chosen in the grid.
    const qint64 document = m_documents.at(size_t(row)).id;
    if (tryWrite([&] { Claims::unreceiveDocument(*DM, document); }))
        reloadKeepingTyped();
}

// Each by its file's name, whichever system's separators its path has; the whole path is its tip.
void TfrmClaims::showScans()
{
    QListWidget& list = *ui->ScansList;
    list.clear();
    for (const QString& path : m_scans) {
        auto* item = new QListWidgetItem(
            path.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1), &list);
        // The full path is kept for openScan.
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
}

void TfrmClaims::BtnAttachScanClick()
{
    if (!m_claim)
        return;
    const qint64 member = m_claim->memberId;
    DocumentAttach::attachChosenFile(
        this, [member](const QString& target) { return DocumentAttach::record(member, target); });
    // Read again each time, whether or not a file was attached.
    m_scans = Documents::namesOf(*DM, member);
    showScans();
}

void TfrmClaims::openScan()
{
    if (const QListWidgetItem* item = ui->ScansList->currentItem())
        DocumentAttach::open(item->data(Qt::UserRole).toString());
}

// Choosing a payee in the payment form brings her role and address.
void TfrmClaims::onPayeeChosen(int index)
{
    // Guards the indexes the combo can give: -1, or one past the payees read.
    if (index < 0 || index >= int(m_payees.size()))
        return;
    const Claims::Payee& payee = m_payees.at(size_t(index));
    ui->cbPayeeRole->setCurrentIndex(ui->cbPayeeRole->findData(int(payee.role)));
    // Shown with "; " in place of line breaks, as in the payee grid.
    ui->sEdtPayeeAddress->setText(QString(payee.address).replace(u'\n', QStringLiteral("; ")));
}

void TfrmClaims::BtnUndoClick()
{
    if (!m_claim)
        return;
    // Drops every unsaved change by reading the stored claim again.
    loadClaim(m_claim->id);
    refillKeepingPlace();
}

Claims::Decision TfrmClaims::typedDecision() const
{
    Claims::Decision decision;
    decision.reason = ui->sEdtReason->text().trimmed();
    // Zero is not accepted here, unlike in the amounts boxes; an empty box means no amount.
    decision.amount = typedAmount(ui->sEdtDecisionAmount->text(), false);
    // Invalid when the box is empty, which act allows.
    decision.meetingDate = ui->sEdtMeetingDate->date().date();
    decision.minuteRef = ui->sEdtMinute->text().trimmed();
    return decision;
}

// The claim moves as the register's state table and rules allow; the register says why not.
void TfrmClaims::act(Claims::Action action)
{
    if (!m_claim)
        return;
    // Pay has its own checks and its own write.
    if (action == Claims::Action::Pay) {
        payClaim();
        return;
    }
    // Empty or a valid date passes; anything else is refused before any save or question.
    if (!ui->sEdtMeetingDate->holdsDateOrNothing()) {
        dialogs().inform(KivaroError + QStringLiteral("Meeting Date \"%1\" is not a date "
                                                      "(MM/DD/YYYY).")
                                           .arg(ui->sEdtMeetingDate->text()));
        ui->sEdtMeetingDate->setFocus();
        return;
    }
    // Asked before the typed changes are settled, so declining leaves everything as it was.
    if (action == Claims::Action::Void &&
        !dialogs().confirm(QStringLiteral("Void claim %1 of %2? Its number stays taken.")
                               .arg(m_claim->number, m_claim->memberName())))
        return;
    // Resolves any unsaved typing and, if something was typed, rereads the claim first.
    if (!settledBeforeAction())
        return;
    // The claim returned by the register replaces the one on view.
    if (!tryWrite([&] { m_claim = Claims::act(*DM, *m_claim, action, typedDecision()); }))
        return;
    // Cleared only after success, so a refused action leaves what was typed for correction.
    clearActionInputs();
    // The year filter is refilled before reloadKeepingTyped refills the list.
    fillYears();
    reloadKeepingTyped();
}

Claims::ClaimPayment TfrmClaims::typedPayment() const
{
    Claims::ClaimPayment payment;
    payment.payeeName = ui->cbPayee->currentText().trimmed();
    payment.payeeRole = Claims::PayeeRole(ui->cbPayeeRole->currentData().toInt());
    payment.payeeAddress =
        ui->sEdtPayeeAddress->text().trimmed().replace(QStringLiteral("; "), QStringLiteral("\n"));
    // Parsed with parseAmount's defaults. The box is not checked for being empty here.
    payment.amount = Claims::parseAmount(ui->sEdtPayAmount->text());
    payment.paidOn = ui->sEdtPaidOn->date().date();
    payment.method = Dues::Method(ui->cbPayMethod->currentData().toInt());
    payment.checkNumber = ui->sEdtCheckNumber->text().trimmed();
    payment.voucherNumber = ui->sEdtVoucher->text().trimmed();
    payment.approver1 = ui->sEdtApprover1->text().trimmed();
    payment.approver2 = ui->sEdtApprover2->text().trimmed();
    return payment;
}

void TfrmClaims::payClaim()
{
    // Only the date is checked here; the register checks the rest of the payment.
    if (!ui->sEdtPaidOn->date().isValid()) {
        dialogs().inform(KivaroError +
                         QStringLiteral("Date Paid \"%1\" is not a date (MM/DD/YYYY).")
                             .arg(ui->sEdtPaidOn->text()));
        ui->sEdtPaidOn->setFocus();
        return;
    }
    if (!settledBeforeAction())
        return;
    if (!tryWrite([&] { m_claim = Claims::pay(*DM, *m_claim, typedPayment()); }))
        return;
    clearActionInputs();
    // The inputs are cleared before the reload, so the payment form starts empty for the next
    // payment.
    reloadKeepingTyped();
}

void TfrmClaims::showLetter(int kind)
{
    if (!m_claim)
        return;
    const int row = ui->PaymentsGrid->currentRow();
    // The payment chosen in the grid, if any, goes to the letter; with none chosen, no payment is
    // passed.
    const std::optional<qint64> payment = row >= 0 && row < int(m_payments.size())
                                              ? std::optional(m_payments.at(size_t(row)).id)
                                              : std::nullopt;
    showClaimLetter(*DM, *m_claim, Letters::Kind(kind), Paper(ui->cbPaper->currentData().toInt()),
                    payment);
}

// The register of the year chosen in the filter, or of this year; the memorial roll over it.
void TfrmClaims::BtnPrintRegisterClick()
{
    int year = ui->cbYear->currentData().toInt();
    // With "All years" the current year is used.
    if (year == 0)
        year = Clock::now().date().year();
    // The whole calendar year, from January 1 to December 31.
    showClaimRegister(
        *DM, {ui->cbRegister->currentText(), year, QDate(year, 1, 1), QDate(year, 12, 31)});
}

// The letters' texts, which every officer's letters then use.
void TfrmClaims::BtnLetterTextsClick()
{
    // Modal; the claim on view is not read again afterwards.
    TfrmLetterTemplates window(*DM, this);
    window.exec();
}

void TfrmClaims::showAssessment()
{
    ui->sLabelAssessment->setText(assessmentStanding());
    showCallBox();
    showAssessmentFigures();
    enableAssessmentButtons();
}

// Why no assessment can be called for the claim, or where its collection stands.
QString TfrmClaims::assessmentStanding() const
{
    const Claims::Claim& claim = *m_claim;
    if (m_assessment)
        return m_assessment->closed()
                   ? QStringLiteral("The collection for claim %1 was closed on %2.")
                         .arg(claim.number, dayText(m_assessment->closedOn))
                   : QStringLiteral("The assessment for claim %1 is being collected.")
                         .arg(claim.number);
    // The method shown is the value of the first pair settingsOf returns for these rules.
    if (m_rules.method != Claims::AmountMethod::Assessment)
        return QStringLiteral("No assessment can be called: the claim rules' AmountMethod is %1, "
                              "not assessment.")
            .arg(Claims::settingsOf(m_rules).front().second);
    if (claim.state != Claims::State::Approved)
        return QStringLiteral("No assessment can be called: claim %1 is %2, and an assessment is "
                              "called for an approved claim.")
            .arg(claim.number, Claims::stateText(claim.state));
    return QStringLiteral("No assessment has been called for claim %1: every member in good "
                          "standing on the call date owes one share.")
        .arg(claim.number);
}

bool TfrmClaims::canCallAssessment() const
{
    // All four conditions must hold: a claim is on view, no assessment exists yet, the rules use
    // assessment, and the claim is approved.
    return m_claim && !m_assessment && m_rules.method == Claims::AmountMethod::Assessment &&
           m_claim->state == Claims::State::Approved;
}

// The due date offered is the rules' days after today; what was typed stays while the same
// claim is on view.
void TfrmClaims::showCallBox()
{
    ui->CallBox->setVisible(canCallAssessment());
    ui->sLabelCallShare->setText(Claims::amountText(m_rules.assessmentShare));
    // m_dueSetFor records which claim the due date was set for. A reload of the same claim keeps a
    // typed date, while another claim gets today plus assessmentDays.
    if (m_dueSetFor != m_claim->id) {
        ui->sEdtAssessmentDue->setDate(Clock::now().addDays(m_rules.assessmentDays));
        m_dueSetFor = m_claim->id;
    }
}

void TfrmClaims::showAssessmentFigures()
{
    QFormLayout& form = *ui->assessmentForm;
    clearForm(form);
    ui->AssessmentBox->setVisible(m_assessment.has_value());
    if (!m_assessment)
        return;
    const Assessments::Assessment& assessment = *m_assessment;
    // The shares not yet paid.
    const int owing = assessment.calledCount - assessment.paidCount;
    addValue(form, QStringLiteral("CalledOn"), QStringLiteral("Called On:"),
             dayText(assessment.calledOn));
    addValue(form, QStringLiteral("DueOn"), QStringLiteral("Due On:"), dayText(assessment.dueOn));
    addValue(form, QStringLiteral("Share"), QStringLiteral("Share:"),
             Claims::amountText(assessment.share));
    addValue(form, QStringLiteral("CalledCount"), QStringLiteral("Members Called:"),
             QString::number(assessment.calledCount));
    addValue(form, QStringLiteral("PaidCount"), QStringLiteral("Paid:"),
             QString::number(assessment.paidCount));
    addValue(form, QStringLiteral("Owing"), QStringLiteral("Owing:"),
             QStringLiteral("%1 (%2)").arg(owing).arg(
                 Claims::amountText(Assessments::Total(owing) * assessment.share)));
    addValue(form, QStringLiteral("Collected"), QStringLiteral("Collected:"),
             Claims::amountText(assessment.collected));
    // The benefit is m_benefit from loadClaim, with the cap named when the rules set one.
    addValue(
        form, QStringLiteral("Benefit"), QStringLiteral("Benefit:"),
        m_rules.assessmentCap
            ? QStringLiteral("%1 (up to the cap %2)")
                  .arg(Claims::amountText(m_benefit), Claims::amountText(*m_rules.assessmentCap))
            : QStringLiteral("%1 (no cap)").arg(Claims::amountText(m_benefit)));
    addValue(form, QStringLiteral("ReminderOn"), QStringLiteral("Reminder On:"),
             assessment.reminderOn.isValid() ? dayText(assessment.reminderOn)
                                             : QStringLiteral("none sent"));
    addValue(form, QStringLiteral("ClosedOn"), QStringLiteral("Closed On:"),
             assessment.closed() ? dayText(assessment.closedOn) : QStringLiteral("still open"));
}

// Each follow-up is offered only when it can act: collecting and closing while the collection is
// open, reminders once the due date has passed, the loss of standing once the rules' days after
// the reminder have passed, and only while somebody still owes.
void TfrmClaims::enableAssessmentButtons()
{
    ui->BtnCallAssessment->setEnabled(canCallAssessment());
    const QDate today = Clock::now().date();
    const bool called = m_assessment.has_value();
    const bool open = called && !m_assessment->closed();
    const int owing = called ? m_assessment->calledCount - m_assessment->paidCount : 0;
    // Strictly after the due date, so reminders open the day after it.
    const bool pastDue = called && today > m_assessment->dueOn;
    // From the reminder day plus standingDays inclusive, the same day whyNobodyLoses names.
    const bool standingDaysPassed = called && m_assessment->reminderOn.isValid() &&
                                    today >= m_assessment->reminderOn.addDays(m_rules.standingDays);
    const bool forOwing = chosenGroup() == AssessmentGroup::Owing;
    ui->BtnCollectAssessment->setEnabled(open && owing > 0);
    ui->BtnCallLetters->setEnabled(called);
    ui->BtnReminderLetters->setEnabled(open && owing > 0 && pastDue);
    for (QPushButton* button : {ui->BtnAssessmentLabels, ui->BtnEmailList})
        button->setEnabled(called && (!forOwing || owing > 0));
    ui->BtnRecordReminder->setEnabled(open && owing > 0 && pastDue);
    // Open is not required, so standing can still be lost after the collection is closed.
    ui->BtnLoseStanding->setEnabled(owing > 0 && standingDaysPassed);
    ui->BtnCloseCollection->setEnabled(open);
    // Every printout except the one for a single collection can be printed without an assessment.
    ui->BtnPrintAssessment->setEnabled(called || ui->cbAssessmentPrintout->currentText() !=
                                                     CollectionByCompany);
}

void TfrmClaims::clearAssessment()
{
    m_assessment.reset();
    // A claim without an assessment has no benefit from a collection.
    m_benefit = 0;
    ui->sLabelAssessment->clear();
    clearForm(*ui->assessmentForm);
    ui->CallBox->setVisible(false);
    ui->AssessmentBox->setVisible(false);
}

void TfrmClaims::BtnCallAssessmentClick()
{
    // Checked again, in case the click arrives after the state changed.
    if (!canCallAssessment())
        return;
    // Invalid when the box holds no valid date, which is refused below.
    const QDate due = ui->sEdtAssessmentDue->date().date();
    if (!due.isValid()) {
        dialogs().inform(KivaroError + QStringLiteral("Due On \"%1\" is not a date (MM/DD/YYYY).")
                                           .arg(ui->sEdtAssessmentDue->text()));
        ui->sEdtAssessmentDue->setFocus();
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Call an assessment for claim %1 (%2)? Every member in "
                                          "good standing today owes %3, due on %4.")
                               .arg(m_claim->number, m_claim->memberName(),
                                    Claims::amountText(m_rules.assessmentShare), dayText(due))))
        return;
    // Reloaded, so the new assessment and its figures appear.
    if (tryWrite([&] { Assessments::call(*DM, m_claim->id, due); }))
        reloadKeepingTyped();
}

void TfrmClaims::BtnRecordReminderClick()
{
    if (!m_assessment)
        return;
    const QDate on = ui->sEdtReminderOn->date().date();
    if (!on.isValid()) {
        dialogs().inform(KivaroError +
                         QStringLiteral("Reminder On \"%1\" is not a date (MM/DD/YYYY).")
                             .arg(ui->sEdtReminderOn->text()));
        ui->sEdtReminderOn->setFocus();
        return;
    }
    // Reloaded, so the reminder date and the loss-of-standing button follow.
    if (tryWrite([&] { Assessments::remind(*DM, m_assessment->id, on); }))
        reloadKeepingTyped();
}

// Closing lets the claim be paid with what was collected; the shares still owing stay owed.
void TfrmClaims::BtnCloseCollectionClick()
{
    if (!m_assessment)
        return;
    const Assessments::Assessment& assessment = *m_assessment;
    if (!dialogs().confirm(QStringLiteral("Close the collection for claim %1? %2 of %3 shares are "
                                          "paid, %4 collected; the claim can then be paid.")
                               .arg(m_claim->number)
                               .arg(assessment.paidCount)
                               .arg(assessment.calledCount)
                               .arg(Claims::amountText(assessment.collected))))
        return;
    // The id is copied before the write.
    const qint64 id = assessment.id;
    if (tryWrite([&] { Assessments::close(*DM, id); }))
        reloadKeepingTyped();
}

// Whatever the window records there, the tab shows after it.
void TfrmClaims::BtnCollectAssessmentClick()
{
    if (!m_assessment)
        return;
    TfrmCollectAssessment window(*DM, m_assessment->id, this);
    window.exec();
    // Reloaded whatever the collecting window did, even if nothing was recorded.
    reloadKeepingTyped();
}

void TfrmClaims::showNotices(Letters::Kind kind)
{
    // Nothing happens without an assessment, although the buttons are disabled then anyway.
    if (m_assessment)
        showAssessmentNotices(*DM, m_assessment->id, kind,
                              Paper(ui->cbPaper->currentData().toInt()));
}

AssessmentGroup TfrmClaims::chosenGroup() const
{
    return AssessmentGroup(ui->cbAssessmentGroup->currentData().toInt());
}

// The label options ask the stock and the first label; whom the labels are for is the group
// chosen on the tab, so their own choice of whom is not offered.
void TfrmClaims::BtnAssessmentLabelsClick()
{
    if (!m_assessment)
        return;
    TfrmLabelOptions ask(this);
    // The label window's own choice of whom the labels are for is hidden.
    ask.hideWhom();
    if (ask.exec() != QDialog::Accepted)
        return;
    showAssessmentLabels(*DM, m_assessment->id, chosenGroup(), ask.options());
}

void TfrmClaims::BtnEmailListClick()
{
    if (!m_assessment)
        return;
    // True only when the owing group is chosen on the tab.
    TfrmEmailList window(*DM, m_assessment->id, chosenGroup() == AssessmentGroup::Owing, this);
    window.exec();
}

void TfrmClaims::BtnLoseStandingClick()
{
    if (!m_assessment)
        return;
    TfrmLoseStanding window(*DM, m_assessment->id, this);
    window.exec();
    // Reloaded, so the figures and buttons follow the members who lost standing.
    reloadKeepingTyped();
}

// The call register of the year chosen in the filter (every year when none is), the collection
// of the assessment on view, or every share owing.
void TfrmClaims::BtnPrintAssessmentClick()
{
    const QString name = ui->cbAssessmentPrintout->currentText();
    // Matches the rule in enableAssessmentButtons, in case the click comes while no assessment is
    // loaded.
    if (name == CollectionByCompany && !m_assessment)
        return;
    // An id of 0 is passed when no assessment is on view, and a year of 0 when "All years" is
    // chosen.
    showAssessmentRegister(
        *DM, {name, ui->cbYear->currentData().toInt(), m_assessment ? m_assessment->id : 0});
}
