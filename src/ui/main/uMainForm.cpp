/*
 * Runs the main member window: a list of all members in a chosen order, the selected member's
 * details in two panels, that member's documents in a grid, and a status bar with the version and
 * a clock refreshed each second. Choosing an order in RG reloads the list. Selecting a line parses
 * the member's ID back out of its text, stores it in CurrentMemberID, and loads the record and
 * documents from it. The list, record and documents come from statements shared on the data module
 * DM, each reopened with fresh SQL on every load.
 */
#include "uMainForm.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "Look.h"
#include "RadioGroup.h"
#include "StatementModel.h"
#include "uDataModule.h"
#include "ui_uMainForm.h"
#include "uLib.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTimer>

TfrmMainForm* frmMainForm = nullptr;

namespace {
// Also the order the first RG item stands for, so the list loaded at creation matches the item
// selected then.
const QString NameOrder = QStringLiteral("order by lastname,firstname");

// The first punctuation of a locale's short format is the user's separator.
QChar separatorOf(const QString& format, QChar fallback)
{
    // Any non-letter counts: "M/d/yy" gives '/' and "h:mm AP" gives ':'; a format with no such
    // character gives the fallback.
    for (const QChar c : format)
        if (!c.isLetter())
            return c;
    return fallback;
}
} // namespace

TfrmMainForm::TfrmMainForm(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::TfrmMainForm), Timer1(new QTimer(this)),
      versionPanel(new QLabel), clockPanel(new QLabel), documentsModel(new StatementModel(this))
{
    ui->setupUi(this);
    setFixedSize(1092, 793);
    versionPanel->setFixedWidth(700);
    versionPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    clockPanel->setFixedWidth(250);
    clockPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->StatusBar->addWidget(versionPanel);
    ui->StatusBar->addWidget(clockPanel);
    ui->StatusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    // Set before RG is connected below, so no order handler runs here; OnCreate loads the list
    // itself.
    ui->RG->setItemIndex(0);
    // Digits only; an empty entry also matches the pattern.
    ui->sEdtCheckNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), ui->sEdtCheckNumber));
    ui->rDBDocumentGrid->setModel(documentsModel);
    ui->rDBDocumentGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setPictures();

    connect(ui->RG, &RadioGroup::itemChanged, this, &TfrmMainForm::OnRGClick);
    // Selection, not the current row: the list makes its first row current (unselected) when it
    // takes the focus, and that must not load a member.
    connect(ui->LBMembers, &QListWidget::itemSelectionChanged, this, &TfrmMainForm::OnMembersClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TfrmMainForm::BtnCloseClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainForm::OnTimer);
    // Fires every 1000 ms; OnTimer rewrites the clock panel each time.
    Timer1->start(1000);

    runGuarded([this] { OnCreate(); });
}

TfrmMainForm::~TfrmMainForm()
{
    delete ui;
}

void TfrmMainForm::setPictures()
{
    // Each button gets its picture number from Look's large or small set; only the large ones are
    // sized to 32 by 32.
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
        {ui->BtnCancelNames, 0}, {ui->ViewDeleteButton, 0}};
    for (const auto& [button, picture] : small)
        button->setIcon(Look::smallPicture(picture));
}

void TfrmMainForm::OnCreate()
{
    // Zero means no member is chosen, so PrepareDocuments below shows a count of 0 without
    // querying.
    CurrentMemberID = 0;
    versionPanel->setText(QStringLiteral("Version ") + GetAppVersion());
    PrepareListBox(NameOrder);
    PrepareDocuments();
    setPanelsEnabled(false);
    // False leaves only Add enabled, as no member is loaded.
    SetButtons(false);
}

void TfrmMainForm::setPanelsEnabled(bool enabled)
{
    ui->MemberPanel->setEnabled(enabled);
    ui->KivPanel->setEnabled(enabled);
}

// The cases are the positions of RG's items; any other position gives an empty clause, which
// OnRGClick ignores.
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

QString TfrmMainForm::memberListLine(const Statement& row)
{
    QString line;
    // A card-marked member's line starts "True - ", e.g. "True - 12 Smith John1998"; unmarked it
    // is "12 Smith John1998".
    if (row.field(QStringLiteral("cards")).asBoolean())
        line += QStringLiteral("True - ");
    line += row.field(QStringLiteral("ID")).asString() + QLatin1Char(' ') +
            row.field(QStringLiteral("LastName")).asString() + QLatin1Char(' ') +
            row.field(QStringLiteral("FirstName")).asString() +
            row.field(QStringLiteral("YearJoin")).asString();
    return line;
}

int TfrmMainForm::memberIdOf(const QString& line)
{
    const QStringList pieces = line.split(QLatin1Char(' '));
    // Splitting "True - 12 Smith John1998" at blanks gives "True", "-", "12", and so on, so the ID
    // is the third piece; otherwise it is the first. A piece that is not a number gives 0.
    return (pieces.first() == QLatin1String("True") ? pieces.value(2) : pieces.first()).toInt();
}

void TfrmMainForm::PrepareListBox(const QString& OrderStr)
{
    ui->LBMembers->clear();
    Statement& list = DM->FDGetMembers;
    list.setSql(
        QStringLiteral(
            "Select ID, LastName, FirstName, Year(JoinKiv) as YearJoin, cards from kivmaster ") +
        OrderStr);
    list.open();
    // The number of card-marked members in the whole list, shown in edtCardCount.
    int marked = 0;
    for (; !list.eof(); list.next()) {
        if (list.field(QStringLiteral("cards")).asBoolean())
            ++marked;
        ui->LBMembers->addItem(memberListLine(list));
    }
    ui->edtCardCount->setText(QString::number(marked));
}

void TfrmMainForm::OnRGClick(int item)
{
    const QString clause = orderClause(item);
    if (!clause.isEmpty())
        PrepareListBox(clause);
}

void TfrmMainForm::OnMembersClick()
{
    const QList<QListWidgetItem*> selected = ui->LBMembers->selectedItems();
    // With nothing selected there is no member to load, and the current one stays as it was.
    if (selected.isEmpty())
        return;
    // The ID is set before the record and documents load, because PrepareDocuments reads
    // CurrentMemberID instead of taking a parameter.
    CurrentMemberID = memberIdOf(selected.first()->text());
    setPanelsEnabled(true);
    GetRecord(CurrentMemberID);
    PrepareDocuments();
    SetButtons(true);
    ui->sedtLastName->setFocus();
}

void TfrmMainForm::GetRecord(int IDNumber)
{
    Statement& query = DM->FDActionQuery;
    query.setSql(QStringLiteral("Select * from KivMaster where ID = :Param1 "));
    query.bindInteger(QStringLiteral("Param1"), IDNumber);
    query.open();
    // When no row has the ID, the fields keep what they showed before, yet the buttons are still
    // set for editing below.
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
    }
    SetButtons(true);
}

void TfrmMainForm::SetButtons(bool Flag)
{
    // Flag true enables editing a loaded member and disables Add; false does the opposite.
    ui->BtnSave->setEnabled(Flag);
    ui->BtnCancel->setEnabled(Flag);
    ui->BtnDelete->setEnabled(Flag);
    ui->BtnAdd->setEnabled(!Flag);
    ui->BtnAddDocument->setEnabled(Flag);
    ui->BtnRemoveDocument->setEnabled(Flag);
}

void TfrmMainForm::PrepareDocuments()
{
    // No member chosen: the label reads 0 and the grid keeps whatever it showed.
    if (CurrentMemberID <= 0) {
        ui->sLabelDocuments->setText(QStringLiteral("Documents Located: 0"));
        return;
    }
    Statement& documents = DM->FDGetDocuments;
    try {
        documents.setSql(QStringLiteral("Select * from Documents where ID = :Param1"));
        documents.bindInteger(QStringLiteral("Param1"), CurrentMemberID);
        documents.open();
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("Kivaro Error: ") + error.message());
    }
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
    // Hours 0 and 12 both show as 12; 13:05:09 gives "01:05:09 pm" and 00:30:00 gives "12:30:00
    // am".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Month, day, then the full year; month and day are padded to two digits, and all three are
    // joined by the locale's separator.
    return QStringLiteral("Date/Time: ") + two(day.month()) + dateSeparator + two(day.day()) +
           dateSeparator + QString::number(day.year()) + QStringLiteral(" - ") + two(hour12) +
           timeSeparator + two(time.minute()) + timeSeparator + two(time.second()) +
           (time.hour() < 12 ? QStringLiteral(" am") : QStringLiteral(" pm"));
}

void TfrmMainForm::OnTimer()
{
    // The date is taken from the first reading and the time from the second.
    const QDateTime dateReading = Clock::now();
    const QDateTime timeReading = Clock::now();
    clockPanel->setText(clockText(dateReading, timeReading, QLocale::system()));
}

void TfrmMainForm::BtnCloseClick()
{
    close();
}
