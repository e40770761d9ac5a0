#include "uMainForm.h"

#include "Assessments.h"
#include "BackupReminder.h"
#include "Clock.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "DocumentAttach.h"
#include "History.h"
#include "ListFind.h"
#include "ListLine.h"
#include "Look.h"
#include "Membership.h"
#include "OthersChanges.h"
#include "Printouts.h"
#include "RadioGroup.h"
#include "RecordState.h"
#include "RegisterWatch.h"
#include "RowReader.h"
#include "Schema.h"
#include "ScreenFit.h"
#include "StatementModel.h"
#include "uClaims.h"
#include "uCollectDues.h"
#include "uDataModule.h"
#include "uDeletedMembers.h"
#include "uDues.h"
#include "uGuide.h"
#include "uHistory.h"
#include "ui_uMainForm.h"
#include "uLib.h"
#include "uNonMembers.h"
#include "uRecordDeath.h"
#include "uReinstate.h"

#include <limits>
#include <optional>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

TfrmMainForm* frmMainForm = nullptr;

namespace {
const QString NameOrder = QStringLiteral("order by lastname,firstname");
const QString KivaroError = QStringLiteral("Kivaro Error: ");
// What to do without a register: one sentence, which the empty member list shows in these lines
// so that its narrow width never parts "kivaro-admin".
const QStringList NoRegisterLines = {
    QStringLiteral("No register is open."), QStringLiteral("Make one with:"),
    QStringLiteral("kivaro-admin init FOLDER"),
    QStringLiteral("\u2014 or kivaro-admin demo FOLDER"), QStringLiteral("to try Kivaro")};
const QString NoRegisterOpen = NoRegisterLines.join(QLatin1Char(' '));
const QString MemberTable = QStringLiteral("KivMaster");
const QString MemberKey = QStringLiteral("ID");
const QString DocumentsTable = QStringLiteral("Documents");
const QString DocumentColumn = QStringLiteral("Document_Name");

const QString InsertMember =
    QStringLiteral("Insert into KivMaster (LastName, FirstName, Address, Town, State,Zip, Company, "
                   "Status, DOB, Joined, JoinKiv, "
                   "MemberNumber, Relation, CheckNumber, KivLast, KivFirst, KivAddress, KivTown, "
                   "KivState, KivZip, Phone, "
                   "EMailAddress, GeneralNotes) values (:Param1, :Param2, :Param3, :Param4, "
                   ":Param5, :Param6, :Param7, :Param8, "
                   ":Param9, :Param10, :Param11, :Param12, :Param13, :Param14, :Param15, :Param16, "
                   ":Param17, :Param18, :Param19, "
                   ":Param20, :Param21, :Param23, :Param24)");

const QString UpdateMember =
    QStringLiteral("Update KivMaster set KivMaster.LastName = :Param1, KivMaster.FirstName = "
                   ":Param2, KivMaster.Address = "
                   ":Param3, KivMaster.Town = :Param4, KivMaster.State = :Param5, KivMaster.Zip = "
                   ":Param6, KivMaster.Company = "
                   ":Param7, KivMaster.Status = :Param8, KivMaster.DOB = :Param9, KivMaster.Joined "
                   "= :Param10, KivMaster.JoinKiv "
                   "= :Param11, KivMaster.MemberNumber = :Param12, KivMaster.Relation = :Param13, "
                   "KivMaster.CheckNumber = "
                   ":Param14, KivMaster.KivLast = :Param15, KivMaster.KivFirst = :Param16, "
                   "KivMaster.KivAddress = :Param17, "
                   "KivMaster.KivTown = :Param18, KivMaster.KivState = :Param19, KivMaster.KivZip "
                   "= :Param20, KivMaster.Phone = "
                   ":Param21, KivMaster.EMailAddress = :Param23, KivMaster.GeneralNotes = :Param24 "
                   "where KivMaster.ID = :Param22 ");

const QString DeleteDocument = QStringLiteral("Delete from Documents where DocumentID = :Param1");
const QString MarkAll = QStringLiteral("Update KivMaster set cards = :Param1");
const QString UnmarkNonMembers =
    QStringLiteral("Update KivMaster set cards = :Param1 where Relation = :Param2");
const QString CountZip = QStringLiteral("select count(zip) as RecCount  from kivmaster where "
                                        "left(zip,2) = :Param1 group by left(zip,2)");

// A card-mark button changes every member at once: one entry, with how many it marked or cleared.
void recordCardMarks(const QString& action, int members)
{
    History::append(*DM, {History::entry(MemberTable, 0, action, {}, {}, members)});
}

// The check number as it is saved: 0 unless the box holds a valid number; nothing when the
// number is too large for its column.
std::optional<qint64> checkNumberOf(const QString& text)
{
    if (!IsValidNumber(text))
        return 0;
    bool fits = false;
    const int number = text.toInt(&fits);
    return fits ? std::optional<qint64>(number) : std::nullopt;
}

// The first punctuation of a locale's short format is the user's separator; a format that
// separates its fields with blanks or words has none, and the usual one stands in.
QChar separatorOf(const QString& format, QChar fallback)
{
    for (const QChar c : format)
        if (c.isPunct())
            return c;
    return fallback;
}

// A text box of the member, with the statement parameter and the column it is saved in, and the
// label that names it.
struct MemberTextBox
{
    const char* parameter;
    QLineEdit* box;
    const char* column;
    const QLabel* label;
    bool beneficiary = false;
};

std::vector<MemberTextBox> memberTextBoxes(const Ui::TfrmMainForm& ui)
{
    return {{"Param1", ui.sedtLastName, "LastName", ui.sLabel1},
            {"Param2", ui.sedtFirstName, "FirstName", ui.sLabel2},
            {"Param3", ui.sedtAddress, "Address", ui.sLabel3},
            {"Param4", ui.sEdtTown, "Town", ui.sLabel4},
            {"Param5", ui.sedtState, "State", ui.sLabel5},
            {"Param6", ui.sedtZipCode, "Zip", ui.sLabel6},
            {"Param7", ui.sEdtCompany, "Company", ui.sLabel7},
            {"Param8", ui.sEdtStatus, "Status", ui.sLabel10},
            {"Param12", ui.sEdtMemberNumber, "MemberNumber", ui.sLabel12},
            {"Param13", ui.sEdtRelation, "Relation", ui.sLabel13},
            {"Param15", ui.sedtKivLastName, "KivLast", ui.sLabel20, true},
            {"Param16", ui.sedtKivFIrstName, "KivFirst", ui.sLabel19, true},
            {"Param17", ui.sedtKivAddress, "KivAddress", ui.sLabel18, true},
            {"Param18", ui.sEdtKivTown, "KivTown", ui.sLabel17, true},
            {"Param19", ui.sEdtKivState, "KivState", ui.sLabel16, true},
            {"Param20", ui.sEdtKivZipCode, "KivZip", ui.sLabel15, true},
            {"Param21", ui.sedtKivTelephone, "Phone", ui.sLabel22, true},
            {"Param23", ui.sedtEmail, "EMailAddress", ui.sLabel27},
            {"Param24", ui.sEdtNotes, "GeneralNotes", ui.sLabel28}};
}

// A box's label without its colon: "Zip Code".
QString captionOf(const QLabel* label)
{
    QString caption = label->text().trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

// "Zip Code", "Beneficiary Last Name".
QString captionOf(const MemberTextBox& text)
{
    const QString caption = captionOf(text.label);
    return text.beneficiary ? QStringLiteral("Beneficiary ") + caption : caption;
}
} // namespace

TfrmMainForm::TfrmMainForm(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::TfrmMainForm), Timer1(new QTimer(this)),
      versionPanel(new QLabel), clockPanel(new QLabel), documentsModel(new StatementModel(this)),
      markCardAction(new QAction(QStringLiteral("Mark for Card"), this)),
      clearCardAction(new QAction(QStringLiteral("Clear Card Mark"), this))
{
    ui->setupUi(this);
    finder = new ListFind(*ui->sEdtFind, *ui->LBMembers);
    setFixedSize(1092, 793);
    fitToScreen(*this);
    versionPanel->setFixedWidth(700);
    versionPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    clockPanel->setFixedWidth(250);
    clockPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->StatusBar->addWidget(versionPanel);
    ui->StatusBar->addWidget(clockPanel);
    ui->StatusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    ui->RG->setItemIndex(0);
    ui->sEdtCheckNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), ui->sEdtCheckNumber));
    ui->rDBDocumentGrid->setModel(documentsModel);
    ui->rDBDocumentGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The document's name takes what the grid has left, on one line; its tip shows it whole.
    ui->rDBDocumentGrid->horizontalHeader()->setStretchLastSection(true);
    ui->rDBDocumentGrid->setWordWrap(false);
    ui->rDBDocumentGrid->setTextElideMode(Qt::ElideMiddle);
    // The radio groups build their items at run time, so their place in the tab order is set here.
    ui->RG->placeInTabOrder(ui->LBMembers, ui->BtnAdd);
    ui->RGNames->placeInTabOrder(ui->edtCardCount, ui->sedtLastName);
    setPictures();
    ui->BtnAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ui->BtnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // One member's card mark: Space on the list, or the list's context menu.
    markCardAction->setObjectName(QStringLiteral("actMarkCard"));
    clearCardAction->setObjectName(QStringLiteral("actClearCard"));
    ui->LBMembers->addActions({markCardAction, clearCardAction});
    ui->LBMembers->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->LBMembers->installEventFilter(this);
    showCardMarkActions();
    connect(markCardAction, &QAction::triggered, this,
            [this] { runGuarded([this] { setCardMark(true); }); });
    connect(clearCardAction, &QAction::triggered, this,
            [this] { runGuarded([this] { setCardMark(false); }); });

    connect(ui->RG, &RadioGroup::itemChanged, this, guarded(this, &TfrmMainForm::OnRGClick));
    // Selection, not the current row: the list makes its first row current (unselected) when it
    // takes the focus, and that must not load a member.
    connect(ui->LBMembers, &QListWidget::itemSelectionChanged, this,
            guarded(this, &TfrmMainForm::OnMembersClick));
    connect(ui->BtnClose, &QPushButton::clicked, this, guarded(this, &TfrmMainForm::BtnCloseClick));
    connect(ui->BtnAdd, &QPushButton::clicked, this, guarded(this, &TfrmMainForm::BtnAddClick));
    connect(ui->BtnSave, &QPushButton::clicked, this, guarded(this, &TfrmMainForm::BtnSaveClick));
    connect(ui->BtnCancel, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnCancelClick));
    connect(ui->BtnDelete, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnDeleteClick));
    connect(ui->BtnAllNames, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnAllNamesClick));
    connect(ui->BtnCancelNames, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnCancelNamesClick));
    connect(ui->Btn11990, &QPushButton::clicked, this, guarded(this, &TfrmMainForm::Btn11990Click));
    connect(ui->BtnNonMembers, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnNonMembersClick));
    connect(ui->ViewDeleteButton, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::ViewDeleteButtonClick));
    connect(ui->BtnPrint, &QPushButton::clicked, this, guarded(this, &TfrmMainForm::BtnPrintClick));
    connect(ui->BtnDuplicates, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnDuplicatesClick));
    connect(ui->BtnAddDocument, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnAddDocumentClick));
    connect(ui->BtnRemoveDocument, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnRemoveDocumentClick));
    ui->BtnHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(ui->BtnHistory, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnHistoryClick));
    connect(ui->BtnDues, &QPushButton::clicked, this, guarded(this, &TfrmMainForm::BtnDuesClick));
    connect(ui->BtnCollectDues, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnCollectDuesClick));
    connect(ui->BtnRecordDeath, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnRecordDeathClick));
    connect(ui->BtnClaims, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnClaimsClick));
    connect(ui->BtnReinstate, &QPushButton::clicked, this,
            guarded(this, &TfrmMainForm::BtnReinstateClick));
    connect(ui->BtnGuide, &QToolButton::clicked, this,
            [this] { showGuide(guideSectionFor(this)); });
    connect(ui->rDBDocumentGrid, &QTableView::doubleClicked, this,
            guarded(this, &TfrmMainForm::OnDblClick));
    connect(Timer1, &QTimer::timeout, this, guarded(this, &TfrmMainForm::OnTimer));
    Timer1->start(1000);

    runGuarded([this] { OnCreate(); });
}

TfrmMainForm::~TfrmMainForm()
{
    delete ui;
}

void TfrmMainForm::setPictures()
{
    const std::pair<QPushButton*, int> large[] = {{ui->BtnAdd, 0},     {ui->BtnSave, 2},
                                                  {ui->BtnCancel, 10}, {ui->BtnDelete, 1},
                                                  {ui->BtnPrint, 3},   {ui->BtnClose, 4}};
    for (const auto& [button, picture] : large) {
        button->setIcon(Look::largePicture(picture));
        button->setIconSize(QSize(32, 32));
    }
    const std::pair<QPushButton*, int> small[] = {
        {ui->BtnAddDocument, 2}, {ui->BtnRemoveDocument, 1}, {ui->BtnDuplicates, 0},
        {ui->Btn11990, 0},       {ui->BtnNonMembers, 0},     {ui->BtnAllNames, 0},
        {ui->BtnCancelNames, 0}, {ui->ViewDeleteButton, 0},  {ui->BtnHistory, 0},
        {ui->BtnDues, 0},        {ui->BtnCollectDues, 0},    {ui->BtnRecordDeath, 0},
        {ui->BtnClaims, 0},      {ui->BtnReinstate, 0}};
    for (const auto& [button, picture] : small)
        button->setIcon(Look::smallPicture(picture));
}

void TfrmMainForm::OnCreate()
{
    CurrentMemberID = 0;
    versionPanel->setText(QStringLiteral("Version ") + GetAppVersion());
    setPanelsEnabled(false);
    SetButtons(false);
    if (!DM || !DM->isOpen()) {
        showNoRegister();
        return;
    }
    PrepareListBox(NameOrder);
    PrepareDocuments();
    watch = new RegisterWatch(DM->FDConnection, this);
    connect(watch, &RegisterWatch::changed, this, guarded(this, &TfrmMainForm::followOthers));
}

// Another user's change shows in the list, the card count and the documents without touching
// what is typed, the member on view, the find box, or where the user is in the list. While a
// message box or another window waits for an answer this window is in the middle of something,
// so the change waits too.
void TfrmMainForm::followOthers(const QStringList& tables)
{
    if (!isVisible())
        return;
    takeOthersChange(*this, *watch, tables, [&] {
        if (RegisterWatch::touches(tables, MemberTable)) {
            refillKeepingPlace();
            reloadUneditedMember();
        }
        if (RegisterWatch::touches(tables, DocumentsTable))
            reloadDocuments();
    });
}

// The list is read again where the user is in it, without loading anyone.
void TfrmMainForm::refillKeepingPlace()
{
    const ListPlace place = ListPlace::of(*ui->LBMembers);
    const QScopedValueRollback quiet(following, true);
    fillMemberList(ListOrder);
    place.restore(*ui->LBMembers);
    showCardMarkActions();
}

QStringList TfrmMainForm::memberBoxTexts() const
{
    QStringList texts;
    for (const QWidget* panel : {ui->MemberPanel, ui->KivPanel})
        for (const QLineEdit* box : panel->findChildren<QLineEdit*>())
            texts << box->text();
    return texts;
}

// Only what a Save could write counts: with Save disabled the boxes hold nothing to keep.
bool TfrmMainForm::hasTypedChanges() const
{
    return !withoutRegister && ui->BtnSave->isEnabled() &&
           (JoiningNonMemberID > 0 || memberBoxTexts() != LoadedBoxTexts);
}

Leaving TfrmMainForm::settleTypedChanges()
{
    return ::settleTypedChanges(hasTypedChanges(), ui->sedtFirstName->text(),
                                ui->sedtLastName->text(), [this] { return saveMember(); });
}

void TfrmMainForm::closeEvent(QCloseEvent* event)
{
    if (settleTypedChanges() == Leaving::Stay) {
        event->ignore();
        return;
    }
    if (!withoutRegister)
        runGuarded([this] { offerBackupAtClose(this, Permissions); });
    event->accept();
}

void TfrmMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !withoutRegister && ui->BtnCancel->isEnabled()) {
        ui->BtnCancel->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->LBMembers && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        runGuarded([this] { toggleCardMark(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A shown member whom someone else changed is shown as the member is now, unless the user typed
// in the boxes: then what was typed stays, and a Save says that the member was changed meanwhile.
void TfrmMainForm::reloadUneditedMember()
{
    if (CurrentMemberID <= 0 || LoadedMember.isEmpty() || memberBoxTexts() != LoadedBoxTexts)
        return;
    const QVariantMap now = RecordState::read(*DM, MemberTable, MemberKey, CurrentMemberID);
    if (!now.isEmpty() && now != LoadedMember)
        GetRecord(CurrentMemberID);
}

// The chosen document stays chosen as far as it is still there.
void TfrmMainForm::reloadDocuments()
{
    if (CurrentMemberID <= 0)
        return;
    const QModelIndex current = ui->rDBDocumentGrid->currentIndex();
    readDocuments();
    showDocuments();
    if (current.isValid() && current.row() < documentsModel->rowCount())
        ui->rDBDocumentGrid->setCurrentIndex(
            documentsModel->index(current.row(), current.column()));
}

// Start-up already said why the register did not open. Every button stays within reach and says
// what to do instead; the boxes stay locked, so nothing can be typed for a write.
void TfrmMainForm::showNoRegister()
{
    withoutRegister = true;
    for (QPushButton* button :
         {ui->BtnAdd, ui->BtnSave, ui->BtnCancel, ui->BtnDelete, ui->BtnPrint, ui->BtnDuplicates,
          ui->Btn11990, ui->BtnNonMembers, ui->BtnAllNames, ui->BtnCancelNames,
          ui->ViewDeleteButton, ui->BtnAddDocument, ui->BtnRemoveDocument, ui->BtnHistory,
          ui->BtnDues, ui->BtnCollectDues, ui->BtnRecordDeath, ui->BtnClaims})
        button->setEnabled(true);
    auto* hint = new QLabel(NoRegisterLines.join(QLatin1Char('\n')), ui->LBMembers->viewport());
    hint->setObjectName(QStringLiteral("sLabelNoRegister"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QVBoxLayout(ui->LBMembers->viewport()))->addWidget(hint);
    versionPanel->setText(versionPanel->text() + QStringLiteral(" - ") + NoRegisterOpen);
}

// A button that needs a register says, when there is none, how to make one, and does nothing else.
bool TfrmMainForm::refusedForNoRegister() const
{
    if (withoutRegister)
        dialogs().inform(NoRegisterOpen);
    return withoutRegister;
}

void TfrmMainForm::setPanelsEnabled(bool enabled)
{
    ui->MemberPanel->setEnabled(enabled);
    ui->KivPanel->setEnabled(enabled);
}

QString TfrmMainForm::orderClause(int item)
{
    switch (item) {
    case 0:
        return NameOrder;
    case 1:
        return QStringLiteral("order by joinkiv ASC");
    case 2:
        return QStringLiteral("order by company ASC");
    case 3:
        return QStringLiteral("order by zip ASC");
    case 4:
        return QStringLiteral("order by certificate ASC");
    default:
        return {};
    }
}

namespace {
// The member list's columns, found once for a whole fill.
struct MemberListColumns
{
    explicit MemberListColumns(const RowReader& rows)
        : id(rows.column(u"ID")), last(rows.column(u"LastName")), first(rows.column(u"FirstName")),
          year(rows.column(u"YearJoin")), cards(rows.column(u"cards")),
          number(rows.column(u"MemberNumber")), certificate(rows.column(u"Certificate")),
          town(rows.column(u"Town")), company(rows.column(u"Company")),
          phone(rows.column(u"Phone")), email(rows.column(u"EmailAddress")),
          beneficiaryLast(rows.column(u"KivLast")), beneficiaryFirst(rows.column(u"KivFirst"))
    {
    }
    int id, last, first, year, cards, number, certificate, town, company, phone, email,
        beneficiaryLast, beneficiaryFirst;
};

QString memberListLine(bool marked, const QString& id, const QString& lastName,
                       const QString& firstName, const QString& yearJoined)
{
    QString line;
    line.reserve(40);
    if (marked)
        line += QStringLiteral("True - ");
    for (const QString& part :
         {id, QStringLiteral(" "), lastName, QStringLiteral(" "), firstName, yearJoined})
        line += part;
    return line;
}
} // namespace

bool TfrmMainForm::PrepareListBox(const QString& OrderStr)
{
    try {
        fillMemberList(OrderStr);
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError +
                         listKeptMessage(error.message(), QStringLiteral("member list")));
        return false;
    }
    return true;
}

void TfrmMainForm::fillMemberList(const QString& order)
{
    Statement& list = DM->FDGetMembers;
    QStringList lines;
    QStringList findKeys;
    int marked = 0;
    // Every row is read, and the reader done with, before the list changes.
    {
        list.setSql(QStringLiteral("Select ID, LastName, FirstName, Year(JoinKiv) as YearJoin, "
                                   "cards, MemberNumber, Certificate, Town, Company, Phone, "
                                   "EmailAddress, KivLast, KivFirst from kivmaster ") +
                    order);
        RowReader rows = list.read();
        const MemberListColumns c(rows);
        while (rows.next()) {
            const bool card = rows.field(c.cards).asBoolean();
            if (card)
                ++marked;
            const QString last = rows.text(c.last);
            const QString first = rows.text(c.first);
            lines << memberListLine(card, rows.text(c.id), last, first, rows.text(c.year));
            findKeys << ListFind::keyOf(
                {last, first, rows.text(c.number), rows.text(c.certificate), rows.text(c.town),
                 rows.text(c.company), rows.text(c.phone), rows.text(c.email),
                 rows.text(c.beneficiaryLast), rows.text(c.beneficiaryFirst)});
        }
    }
    ui->LBMembers->clear();
    ui->LBMembers->addItems(lines);
    finder->takeLines(std::move(lines), std::move(findKeys));
    ui->edtCardCount->setText(QString::number(marked));
    ListOrder = order;
}

void TfrmMainForm::OnRGClick(int item)
{
    const QString clause = orderClause(item);
    if (!clause.isEmpty())
        PrepareListBox(clause);
}

void TfrmMainForm::OnMembersClick()
{
    if (following)
        return;
    const std::optional<int> selected = selectedLineId(*ui->LBMembers);
    if (!selected)
        return;
    switch (settleTypedChanges()) {
    case Leaving::Stay:
        pointListAtMemberOnView();
        return;
    case Leaving::Saved:
        // The save filled the list again: choosing the line once more loads it.
        selectLineOf(*ui->LBMembers, *selected);
        return;
    case Leaving::GoOn:
        break;
    }
    try {
        GetRecord(*selected);
    } catch (...) {
        pointListAtMemberOnView();
        throw;
    }
    CurrentMemberID = *selected;
    dropJoiningNonMember();
    setPanelsEnabled(true);
    PrepareDocuments();
    SetButtons(true);
    showCardMarkActions();
    ui->sedtLastName->setFocus();
}

// A member that could not be read is not on view: the list's highlight goes back to the one that
// is, with what was typed for that one.
void TfrmMainForm::pointListAtMemberOnView()
{
    const QScopedValueRollback quiet(following, true);
    ListPlace place = ListPlace::of(*ui->LBMembers);
    place.chosen = CurrentMemberID ? std::optional<int>(CurrentMemberID) : std::nullopt;
    if (!place.chosen)
        ui->LBMembers->setCurrentRow(-1);
    place.restore(*ui->LBMembers);
}

void TfrmMainForm::GetRecord(int IDNumber)
{
    Statement& query = DM->FDActionQuery;
    query.setSql(QStringLiteral("Select * from KivMaster where ID = :Param1 "));
    query.bindInteger(QStringLiteral("Param1"), IDNumber);
    query.open();
    LoadedMember.clear();
    if (query.recordCount() > 0) {
        const auto text = [&](const char* column) {
            return query.field(QLatin1String(column)).asString();
        };
        const auto date = [&](const char* column) {
            return query.field(QLatin1String(column)).asDateTime();
        };
        ui->sedtLastName->setText(text("LastName"));
        ui->sedtFirstName->setText(text("FirstName"));
        ui->sedtAddress->setText(text("Address"));
        ui->sEdtTown->setText(text("Town"));
        ui->sedtState->setText(text("State"));
        ui->sedtZipCode->setText(text("Zip"));
        ui->sEdtCompany->setText(text("Company"));
        ui->sEdtStatus->setText(text("Status"));
        ui->sedtDOB->setDate(date("DOB"));
        ui->sEdtJoinedDFD->setDate(date("Joined"));
        ui->sedtDJK->setDate(date("JoinKiv"));
        ui->sEdtMemberNumber->setText(text("MemberNumber"));
        ui->sEdtRelation->setText(text("Relation"));
        ui->sEdtCheckNumber->setText(text("CheckNumber"));
        ui->sedtKivLastName->setText(text("KivLast"));
        ui->sedtKivFIrstName->setText(text("KivFirst"));
        ui->sedtKivAddress->setText(text("KivAddress"));
        ui->sEdtKivTown->setText(text("KivTown"));
        ui->sEdtKivState->setText(text("KivState"));
        ui->sEdtKivZipCode->setText(text("KivZip"));
        ui->sedtKivTelephone->setText(text("Phone"));
        ui->sedtEmail->setText(text("EMailAddress"));
        ui->sEdtNotes->setText(text("GeneralNotes"));
        LoadedMember = RecordState::ofCurrentRow(query);
        LoadedBoxTexts = memberBoxTexts();
    }
    showStanding(!LoadedMember.isEmpty() && Assessments::hasLostStanding(*DM, IDNumber));
    SetButtons(true);
}

// A member who lost her standing says so beside her status, with the way back at hand.
void TfrmMainForm::showStanding(bool lost)
{
    ui->sLabelLostStanding->setVisible(lost);
    ui->BtnReinstate->setVisible(lost);
}

void TfrmMainForm::SetButtons(bool Flag)
{
    ui->BtnSave->setEnabled(Flag);
    ui->BtnCancel->setEnabled(Flag);
    ui->BtnDelete->setEnabled(Flag);
    ui->BtnAdd->setEnabled(!Flag);
    ui->BtnAddDocument->setEnabled(Flag);
    ui->BtnRemoveDocument->setEnabled(Flag);
    ui->BtnHistory->setEnabled(Flag && CurrentMemberID > 0);
    ui->BtnDues->setEnabled(Flag && CurrentMemberID > 0);
}

void TfrmMainForm::PrepareDocuments()
{
    if (CurrentMemberID <= 0) {
        ui->sLabelDocuments->setText(QStringLiteral("Documents Located: 0"));
        return;
    }
    try {
        readDocuments();
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
    }
    showDocuments();
}

void TfrmMainForm::readDocuments()
{
    Statement& documents = DM->FDGetDocuments;
    documents.setSql(QStringLiteral("Select * from Documents where ID = :Param1"));
    documents.bindInteger(QStringLiteral("Param1"), CurrentMemberID);
    documents.open();
}

void TfrmMainForm::showDocuments()
{
    const Statement& documents = DM->FDGetDocuments;
    documentsModel->load(documents);
    ui->sLabelDocuments->setText(QStringLiteral("Documents Located: ") +
                                 QString::number(documents.recordCount()));
    ui->rDBDocumentGrid->setEnabled(true);
}

QString TfrmMainForm::clockText(const QDateTime& dateReading, const QDateTime& timeReading,
                                const QLocale& locale)
{
    const QChar dateSeparator =
        separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar timeSeparator =
        separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    const QDate day = dateReading.date();
    const QTime time = timeReading.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("Date/Time: ") + two(day.month()) + dateSeparator + two(day.day()) +
           dateSeparator + QString::number(day.year()) + QStringLiteral(" - ") + two(hour12) +
           timeSeparator + two(time.minute()) + timeSeparator + two(time.second()) +
           (time.hour() < 12 ? QStringLiteral(" am") : QStringLiteral(" pm"));
}

void TfrmMainForm::OnTimer()
{
    const QDateTime dateReading = Clock::now();
    const QDateTime timeReading = Clock::now();
    clockPanel->setText(clockText(dateReading, timeReading, QLocale::system()));
}

void TfrmMainForm::BtnCloseClick()
{
    close();
}

void TfrmMainForm::clearBoxes()
{
    for (QLineEdit* box : {ui->sedtLastName, ui->sedtFirstName, ui->sedtAddress, ui->sEdtTown,
                           ui->sedtState, ui->sedtZipCode, ui->sEdtCompany, ui->sEdtStatus})
        box->clear();
    for (DateBox* box : {ui->sedtDOB, ui->sEdtJoinedDFD, ui->sedtDJK})
        box->setDate(Clock::now());
    ui->sDeleteReason->clear();
    ui->sEdtMemberNumber->clear();
    ui->sEdtRelation->clear();
    ui->sEdtCheckNumber->setText(QStringLiteral("0"));
    for (QLineEdit* box :
         {ui->sedtKivLastName, ui->sedtKivFIrstName, ui->sedtKivAddress, ui->sEdtKivTown,
          ui->sEdtKivState, ui->sEdtKivZipCode, ui->sedtKivTelephone, ui->sedtEmail, ui->sEdtNotes})
        box->clear();
}

void TfrmMainForm::resetRecordArea()
{
    clearBoxes();
    CurrentMemberID = 0;
    LoadedMember.clear();
    LoadedBoxTexts = memberBoxTexts();
    showStanding(false);
    dropJoiningNonMember();
    PrepareDocuments();
    ui->rDBDocumentGrid->setEnabled(false);
    setPanelsEnabled(false);
}

bool TfrmMainForm::ClearFields()
{
    // The list is read before anything is emptied: a register that cannot be read loses nothing
    // that was typed.
    if (!PrepareListBox(NameOrder))
        return false;
    resetRecordArea();
    return true;
}

// After a write that went through, the boxes hold nothing unsaved: they are emptied even when
// the list cannot be read again, so that a second Save cannot write the member twice.
void TfrmMainForm::returnToIdle()
{
    PrepareListBox(NameOrder);
    resetRecordArea();
    SetButtons(false);
}

void TfrmMainForm::BtnAddClick()
{
    if (refusedForNoRegister())
        return;
    if (settleTypedChanges() == Leaving::Stay || !ClearFields())
        return;
    CurrentMemberID = 0;
    SetButtons(true);
    setPanelsEnabled(true);
    showCardMarkActions();
    ui->sedtLastName->setFocus();
}

// The non-member's names, address and company as she had them, for the secretary to complete;
// no date is invented for her.
void TfrmMainForm::completeJoiningNonMember(const QVariantMap& row)
{
    const int nonMemberId = row.value(QStringLiteral("ID")).toInt();
    if (settleTypedChanges() == Leaving::Stay || !ClearFields())
        return;
    SetButtons(true);
    setPanelsEnabled(true);
    showCardMarkActions();
    const std::pair<QLineEdit*, const char*> carried[] = {
        {ui->sedtLastName, "Last"},  {ui->sedtFirstName, "First"}, {ui->sedtAddress, "Address"},
        {ui->sEdtTown, "Town"},      {ui->sedtState, "State"},     {ui->sedtZipCode, "Zip"},
        {ui->sEdtCompany, "Company"}};
    for (const auto& [box, column] : carried)
        box->setText(row.value(QLatin1String(column)).toString());
    for (DateBox* box : {ui->sedtDOB, ui->sEdtJoinedDFD, ui->sedtDJK})
        box->clear();
    JoiningNonMemberID = nonMemberId;
    JoiningNonMember = row;
    ui->sLabelJoining->setText(
        QStringLiteral("New member from the non-members: %1 %2 (non-member %3)")
            .arg(row.value(QStringLiteral("First")).toString(),
                 row.value(QStringLiteral("Last")).toString())
            .arg(nonMemberId));
    ui->sedtLastName->setFocus();
}

void TfrmMainForm::dropJoiningNonMember()
{
    JoiningNonMemberID = 0;
    JoiningNonMember.clear();
    ui->sLabelJoining->clear();
}

void TfrmMainForm::BtnCancelClick()
{
    if (refusedForNoRegister())
        return;
    if (!ClearFields())
        return;
    SetButtons(false);
    showCardMarkActions();
}

bool TfrmMainForm::datesAreSound(std::initializer_list<CaptionedDate> boxes)
{
    for (const auto& [box, label] : boxes)
        if (!box->holdsDateOrNothing()) {
            dialogs().inform(KivaroError + QStringLiteral("%1 \"%2\" is not a date (MM/DD/YYYY).")
                                               .arg(captionOf(label), box->text()));
            box->setFocus();
            return false;
        }
    return true;
}

void TfrmMainForm::bindMemberBoxes(Statement& statement) const
{
    for (const MemberTextBox& text : memberTextBoxes(*ui))
        statement.bindText(QLatin1String(text.parameter), text.box->text());
    statement.bindDateTime(QStringLiteral("Param9"), ui->sedtDOB->date());
    statement.bindDateTime(QStringLiteral("Param10"), ui->sEdtJoinedDFD->date());
    statement.bindDateTime(QStringLiteral("Param11"), ui->sedtDJK->date());
}

void TfrmMainForm::BtnSaveClick()
{
    if (refusedForNoRegister())
        return;
    saveMember();
}

// A text longer than its column would be refused by the register with the column's name; the
// box is named instead, so that the secretary knows what to shorten.
bool TfrmMainForm::textsFitTheirColumns()
{
    const Schema::Table& members = Schema::table(MemberTable);
    for (const MemberTextBox& text : memberTextBoxes(*ui)) {
        const auto column = std::find_if(
            members.columns.cbegin(), members.columns.cend(), [&](const Schema::Column& c) {
                return c.name.compare(QLatin1String(text.column), Qt::CaseInsensitive) == 0;
            });
        if (column == members.columns.cend() || column->width <= 0 ||
            text.box->text().size() <= column->width)
            continue;
        dialogs().inform(KivaroError +
                         QStringLiteral("%1 \"%2\" is longer than the %3 characters it may "
                                        "hold; nothing was saved.")
                             .arg(captionOf(text), text.box->text())
                             .arg(column->width));
        text.box->setFocus();
        return false;
    }
    return true;
}

// Writes the boxes; a refused write is shown and keeps what was typed. True when it went through.
bool TfrmMainForm::saveMember()
{
    const std::optional<qint64> checkNumber = checkNumberOf(ui->sEdtCheckNumber->text());
    if (!checkNumber) {
        dialogs().inform(
            QStringLiteral("Kivaro Error: Check Number # %1 is too large; it can be at most %2.")
                .arg(ui->sEdtCheckNumber->text())
                .arg(std::numeric_limits<qint32>::max()));
        return false;
    }
    if (!datesAreSound({{ui->sedtDOB, ui->sLabel9},
                        {ui->sEdtJoinedDFD, ui->sLabel11},
                        {ui->sedtDJK, ui->sLabel8}}) ||
        !textsFitTheirColumns())
        return false;
    Statement& query = DM->FDActionQuery;
    try {
        DM->inTransaction([&] {
            const bool known = CurrentMemberID > 0;
            if (known)
                RecordState::requireUnchanged(*DM, MemberTable, MemberKey, CurrentMemberID,
                                              LoadedMember);
            query.setSql(CurrentMemberID == 0 ? InsertMember : UpdateMember);
            bindMemberBoxes(query);
            query.bindInteger(QStringLiteral("Param14"), *checkNumber);
            if (known)
                query.bindInteger(QStringLiteral("Param22"), CurrentMemberID);
            query.execute();
            History::recordSave(*DM, MemberTable, MemberKey,
                                known ? CurrentMemberID : query.lastInsertId(),
                                known ? LoadedMember : QVariantMap());
            // The member and her leaving the non-members stand or fall together.
            if (!known && JoiningNonMemberID > 0)
                Membership::takeOverNonMember(*DM, JoiningNonMemberID, JoiningNonMember);
        });
    } catch (const DatabaseError& error) {
        // What was typed stays, so that it can be corrected and saved again.
        dialogs().inform(KivaroError + error.message());
        return false;
    }
    returnToIdle();
    return true;
}

// Delete archives the boxes as they stand, a change typed and not saved too, while the history
// keeps the row as it was stored; the rest of the removal is the one Record Death makes.
qint64 TfrmMainForm::SetMemberDelete(const QVariantMap& stored)
{
    if (CurrentMemberID <= 0)
        return 0;
    QVariantMap archivedAs;
    const std::pair<const char*, const QLineEdit*> texts[] = {
        {"FirstName", ui->sedtFirstName}, {"LastName", ui->sedtLastName},
        {"Address", ui->sedtAddress},     {"Town", ui->sEdtTown},
        {"State", ui->sedtState},         {"Zip", ui->sedtZipCode},
        {"Company", ui->sEdtCompany}};
    for (const auto& [column, box] : texts)
        archivedAs.insert(QLatin1String(column), box->text());
    for (const auto& [column, box] :
         {std::pair{"Joined", ui->sEdtJoinedDFD}, std::pair{"JoinKiv", ui->sedtDJK}}) {
        const QDateTime day = box->date();
        archivedAs.insert(QLatin1String(column), day.isValid() ? QVariant(day) : QVariant());
    }
    return Membership::archiveAndRemove(*DM, CurrentMemberID, stored, ui->sDeleteReason->text(),
                                        archivedAs);
}

void TfrmMainForm::BtnDeleteClick()
{
    if (refusedForNoRegister())
        return;
    if (CurrentMemberID == 0) {
        dialogs().inform(
            QStringLiteral("Warning: You must select a MEMBER prior to deleting them!"));
        ui->sedtLastName->setFocus();
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Do you want to DELETE the current MEMBER ?")))
        return;
    ui->sDateDeleted->setDate(Clock::now());
    if (ui->sDeleteReason->text().isEmpty()) {
        dialogs().inform(QStringLiteral("Kivaro Error: Reason for Deletion must be filled!"));
        ui->sDeleteReason->setFocus();
        return;
    }
    // The archive keeps both joining dates: a mistyped one must not be archived as no date.
    if (!datesAreSound({{ui->sEdtJoinedDFD, ui->sLabel11}, {ui->sedtDJK, ui->sLabel8}}))
        return;
    // The archive row and the removal stand or fall together: a member is never lost without
    // an archive row, nor listed in both places.
    try {
        DM->inTransaction([&] {
            const QVariantMap removed = RecordState::requireUnchanged(
                *DM, MemberTable, MemberKey, CurrentMemberID, LoadedMember);
            SetMemberDelete(removed);
        });
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
        return;
    }
    returnToIdle();
}

void TfrmMainForm::BtnAllNamesClick()
{
    if (refusedForNoRegister())
        return;
    // Both updates in one transaction, so a failure never leaves the "****" rows marked.
    try {
        DM->inTransaction([] {
            Statement& query = DM->FDActionQuery;
            query.setSql(MarkAll);
            query.bindBoolean(QStringLiteral("Param1"), true);
            query.execute();
            const int everyone = query.rowsAffected();
            query.setSql(UnmarkNonMembers);
            query.bindBoolean(QStringLiteral("Param1"), false);
            query.bindText(QStringLiteral("Param2"), QStringLiteral("****"));
            query.execute();
            recordCardMarks(History::Action::Mark, everyone - query.rowsAffected());
        });
        keepOwnCardMarks();
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("KIVARO Error: ") + error.message());
    }
    PrepareListBox(NameOrder);
}

void TfrmMainForm::BtnCancelNamesClick()
{
    if (refusedForNoRegister())
        return;
    try {
        // A hand-kept selection is not wiped by one slip.
        const int marked = Membership::markedMemberCount(*DM);
        if (marked > 0 &&
            !dialogs().confirm(
                QStringLiteral("This clears the card marks of %1 members. Go on?").arg(marked)))
            return;
        DM->inTransaction([] {
            Statement& query = DM->FDActionQuery;
            query.setSql(MarkAll);
            query.bindBoolean(QStringLiteral("Param1"), false);
            query.execute();
            recordCardMarks(History::Action::Unmark, query.rowsAffected());
        });
        keepOwnCardMarks();
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("KIVARO Error: ") + error.message());
    }
    PrepareListBox(NameOrder);
}

// The selected line's member is the one on view: Space sets the mark she lacks or clears hers.
void TfrmMainForm::toggleCardMark()
{
    if (markCardAction->isVisible())
        setCardMark(true);
    else if (clearCardAction->isVisible())
        setCardMark(false);
}

void TfrmMainForm::setCardMark(bool marked)
{
    if (CurrentMemberID <= 0 || LoadedMember.isEmpty() ||
        selectedLineId(*ui->LBMembers) != CurrentMemberID)
        return;
    try {
        const QVariantMap now = Membership::setCardMark(*DM, CurrentMemberID, marked, LoadedMember);
        // Only the mark changed: what was typed stays, and a later Save is not refused for it.
        LoadedMember.insert(QStringLiteral("Cards"), now.value(QStringLiteral("Cards")));
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
        return;
    }
    refillKeepingPlace();
}

// The context menu offers what the member on view, chosen in the list, can have done.
void TfrmMainForm::showCardMarkActions()
{
    const bool onView = CurrentMemberID > 0 && !LoadedMember.isEmpty() &&
                        selectedLineId(*ui->LBMembers) == CurrentMemberID;
    const bool marked = onView && LoadedMember.value(QStringLiteral("Cards")).toInt() != 0;
    markCardAction->setVisible(onView && !marked);
    clearCardAction->setVisible(onView && marked);
}

// The shown member's card mark was changed here, not by someone else: a later Save of the member
// must not be refused for it.
void TfrmMainForm::keepOwnCardMarks()
{
    if (CurrentMemberID <= 0 || LoadedMember.isEmpty())
        return;
    const QString cards = QStringLiteral("Cards");
    LoadedMember.insert(
        cards, RecordState::read(*DM, MemberTable, MemberKey, CurrentMemberID).value(cards));
}

void TfrmMainForm::Btn11990Click()
{
    if (refusedForNoRegister())
        return;
    Statement& query = DM->FDActionQuery;
    query.setSql(CountZip);
    query.bindText(QStringLiteral("Param1"), QStringLiteral("11"));
    query.open();
    // No matching ZIP code gives no row: that is a count of 0.
    dialogs().inform(query.eof() ? QStringLiteral("0")
                                 : query.field(QStringLiteral("RecCount")).asString());
}

void TfrmMainForm::BtnNonMembersClick()
{
    if (refusedForNoRegister())
        return;
    TfrmNonMembers window(this);
    frmNonMembers = &window;
    const auto release = qScopeGuard([] { frmNonMembers = nullptr; });
    window.exec();
    if (const std::optional<QVariantMap> joining = window.joining())
        completeJoiningNonMember(*joining);
}

void TfrmMainForm::ViewDeleteButtonClick()
{
    if (refusedForNoRegister())
        return;
    // A fresh window, so that its list holds every member removed up to now.
    TfrmDeletions window(this);
    window.exec();
    if (window.restoredAny())
        PrepareListBox(NameOrder);
}

void TfrmMainForm::BtnPrintClick()
{
    if (refusedForNoRegister())
        return;
    showPrintReportsWindow(this);
}

void TfrmMainForm::BtnDuplicatesClick()
{
    if (refusedForNoRegister())
        return;
    showDuplicateCertificates();
}

QString TfrmMainForm::documentsDialogFolder(const QString& documentsSetting)
{
    return DocumentAttach::dialogFolder(documentsSetting);
}

QString TfrmMainForm::freeDocumentName(const QString& fileName,
                                       const std::function<bool(const QString& name)>& taken)
{
    return DocumentAttach::freeName(fileName, taken);
}

void TfrmMainForm::BtnAddDocumentClick()
{
    if (refusedForNoRegister())
        return;
    if (CurrentMemberID <= 0) {
        dialogs().inform(
            QStringLiteral("Kivaro: Save the member before attaching documents to it."));
        return;
    }
    DocumentAttach::attachChosenFile(
        this, [this](const QString& target) { return InsertDocuments(target); });
}

bool TfrmMainForm::InsertDocuments(const QString& FileName)
{
    if (CurrentMemberID <= 0)
        return false;
    const bool written = DocumentAttach::record(CurrentMemberID, FileName);
    PrepareDocuments();
    return written;
}

int TfrmMainForm::currentDocumentRow() const
{
    const QModelIndex current = ui->rDBDocumentGrid->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void TfrmMainForm::BtnRemoveDocumentClick()
{
    if (refusedForNoRegister())
        return;
    if (CurrentMemberID <= 0 || documentsModel->rowCount() == 0)
        return;
    const int row = currentDocumentRow();
    const qint64 documentId = documentsModel->value(row, 0).toLongLong();
    const QString path = documentsModel->value(row, 2).toString();
    if (!dialogs().confirm(QStringLiteral("Do you want to REMOVE the current document ") + path +
                           QLatin1Char('?')))
        return;
    try {
        DM->inTransaction([&] {
            Statement& query = DM->FDActionQuery;
            query.setSql(DeleteDocument);
            query.bindInteger(QStringLiteral("Param1"), documentId);
            query.execute();
            History::append(*DM,
                            {History::entry(DocumentsTable, CurrentMemberID,
                                            History::Action::Detach, DocumentColumn, path, {})});
        });
    } catch (const DatabaseError& error) {
        dialogs().inform(KivaroError + error.message());
        return;
    }
    PrepareDocuments();
}

void TfrmMainForm::BtnHistoryClick()
{
    if (refusedForNoRegister())
        return;
    if (CurrentMemberID <= 0)
        return;
    showMemberHistory(this, CurrentMemberID,
                      QStringLiteral("Member %1 %2 %3")
                          .arg(CurrentMemberID)
                          .arg(ui->sedtLastName->text(), ui->sedtFirstName->text()));
}

void TfrmMainForm::BtnDuesClick()
{
    if (refusedForNoRegister())
        return;
    if (CurrentMemberID <= 0)
        return;
    TfrmDues window(CurrentMemberID,
                    QStringLiteral("Member %1 %2 %3")
                        .arg(CurrentMemberID)
                        .arg(ui->sedtLastName->text(), ui->sedtFirstName->text()),
                    this);
    window.exec();
}

void TfrmMainForm::BtnCollectDuesClick()
{
    if (refusedForNoRegister())
        return;
    TfrmCollectDues window(this);
    window.exec();
}

// The death is recorded for the member as she is stored; after OK she has left the list as after
// Delete.
void TfrmMainForm::BtnRecordDeathClick()
{
    if (refusedForNoRegister())
        return;
    if (CurrentMemberID <= 0) {
        dialogs().inform(
            QStringLiteral("Warning: You must select a MEMBER prior to recording a death!"));
        ui->sedtLastName->setFocus();
        return;
    }
    if (!settleMemberOnView())
        return;
    TfrmRecordDeath dialog(CurrentMemberID, LoadedMember,
                           QStringLiteral("Member %1 %2 %3")
                               .arg(CurrentMemberID)
                               .arg(ui->sedtLastName->text(), ui->sedtFirstName->text()),
                           this);
    if (dialog.exec() != QDialog::Accepted || !dialog.claim())
        return;
    returnToIdle();
    dialogs().inform(QStringLiteral("Kivaro: Claim %1 is open for %2, who is now among the "
                                    "deleted members.")
                         .arg(dialog.claim()->number, dialog.claim()->memberName()));
}

bool TfrmMainForm::settleMemberOnView()
{
    const int member = CurrentMemberID;
    switch (settleTypedChanges()) {
    case Leaving::Stay:
        return false;
    case Leaving::Saved:
        // The save emptied the boxes: the member comes back on view as she is now stored.
        selectLineOf(*ui->LBMembers, member);
        break;
    case Leaving::GoOn:
        // Changes let go do not stay in the boxes beside the member being recorded.
        if (hasTypedChanges())
            GetRecord(member);
        break;
    }
    return CurrentMemberID == member && !LoadedMember.isEmpty();
}

void TfrmMainForm::BtnClaimsClick()
{
    if (refusedForNoRegister())
        return;
    TfrmClaims window(0, this);
    window.exec();
}

// The status changes back in the register; the member is shown again as she is now stored.
void TfrmMainForm::BtnReinstateClick()
{
    if (refusedForNoRegister() || CurrentMemberID <= 0 || !settleMemberOnView())
        return;
    TfrmReinstate window(*DM, CurrentMemberID, this);
    if (window.exec() == QDialog::Accepted)
        GetRecord(CurrentMemberID);
}

void TfrmMainForm::OnDblClick()
{
    if (documentsModel->rowCount() == 0)
        return;
    DocumentAttach::open(documentsModel->value(currentDocumentRow(), 2).toString());
}
