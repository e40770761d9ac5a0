#include "uNonMembers.h"

#include "DatabaseError.h"
#include "Dialogs.h"
#include "History.h"
#include "ListFind.h"
#include "ListLine.h"
#include "Look.h"
#include "Printouts.h"
#include "RecordState.h"
#include "RegisterList.h"
#include "RegisterWatch.h"
#include "ScreenFit.h"
#include "uDataModule.h"
#include "ui_uNonMembers.h"

#include <QKeySequence>
#include <QScopedValueRollback>

TfrmNonMembers* frmNonMembers = nullptr;

namespace {
const QString ListSql = QStringLiteral("select * from nonmembers order by last,first");
const QString OneRowSql = QStringLiteral("Select * from nonmembers where ID = :Param1 ");
const QString UpdateSql = QStringLiteral(
    "Update NonMembers set Last = :Param1, First = :Param2, Address = :Param3, Town = :Param4, "
    "State = :Param5, Zip = :Param6, Company = :Param7 where ID = :Param8 ");
const QString InsertSql = QStringLiteral(
    "Insert into NonMembers (last, first, Address, Town, State, Zip, Company)  values (:Param1, "
    ":Param2, :Param3, :Param4, :Param5, :Param6, :Param7)");
const QString DeleteSql = QStringLiteral("Delete from NonMembers where ID = :Param1");
const QString PrintSql = QStringLiteral("select * from nonMembers order by last,first");
const QString SystemError = QStringLiteral("SYSTEM Error: ");
const QString Table = QStringLiteral("NonMembers");
const QString Key = QStringLiteral("ID");
} // namespace

TfrmNonMembers::TfrmNonMembers(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmNonMembers)
{
    ui->setupUi(this);
    fitToScreen(*this);
    finder = new ListFind(*ui->sEdtFind, *ui->LBMembers);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setPictures();
    // Selection, not the current row: taking the focus makes a row current without selecting it,
    // and that must not load a row.
    connect(ui->LBMembers, &QListWidget::itemSelectionChanged, this,
            guarded(this, &TfrmNonMembers::onNonMemberClick));
    ui->BtnAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ui->BtnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(ui->BtnAdd, &QPushButton::clicked, this, guarded(this, &TfrmNonMembers::BtnAddClick));
    connect(ui->BtnSave, &QPushButton::clicked, this, guarded(this, &TfrmNonMembers::BtnSaveClick));
    connect(ui->BtnDelete, &QPushButton::clicked, this,
            guarded(this, &TfrmNonMembers::BtnDeleteClick));
    connect(ui->BtnPrint, &QPushButton::clicked, this,
            guarded(this, &TfrmNonMembers::BtnPrintClick));
    connect(ui->BtnClose, &QPushButton::clicked, this,
            guarded(this, &TfrmNonMembers::BtnCloseClick));
    connect(ui->BtnMakeMember, &QPushButton::clicked, this,
            guarded(this, &TfrmNonMembers::BtnMakeMemberClick));
    runGuarded([this] { oncreate(); });
}

TfrmNonMembers::~TfrmNonMembers()
{
    delete ui;
}

void TfrmNonMembers::setPictures()
{
    const std::pair<QPushButton*, int> pictures[] = {{ui->BtnAdd, 0},
                                                     {ui->BtnSave, 2},
                                                     {ui->BtnDelete, 1},
                                                     {ui->BtnPrint, 3},
                                                     {ui->BtnClose, 4}};
    for (const auto& [button, picture] : pictures) {
        button->setIcon(Look::largePicture(picture));
        button->setIconSize(QSize(32, 32));
    }
}

void TfrmNonMembers::oncreate()
{
    PrepareListBox();
    LoadedBoxTexts = boxTexts();
    if (!DM || !DM->isOpen())
        return;
    watch = new RegisterWatch(DM->FDConnection, this);
    connect(watch, &RegisterWatch::changed, this, guarded(this, &TfrmNonMembers::followOthers));
}

void TfrmNonMembers::fillList()
{
    Statement& list = DM->FDGetMembers;
    QStringList lines = registers::fillList(*ui->LBMembers, list, ListSql, {"ID", "Last", "First"});
    const auto text = [&list](const char* column) {
        return list.field(QLatin1String(column)).asString();
    };
    QStringList findKeys;
    for (list.first(); !list.eof(); list.next())
        findKeys << ListFind::keyOf({text("Last"), text("First"), text("Town"), text("Company")});
    finder->takeLines(std::move(lines), std::move(findKeys));
}

bool TfrmNonMembers::PrepareListBox()
{
    try {
        fillList();
    } catch (const DatabaseError& error) {
        dialogs().inform(SystemError + listKeptMessage(error.message(), QStringLiteral("list")));
        return false;
    }
    return true;
}

// Another user's change shows in the list without touching what is typed, the row on view, the
// find box, or where the user is in the list. While a message box waits for an answer the window
// is in the middle of something, so the change waits too.
void TfrmNonMembers::followOthers(const QStringList& tables)
{
    if (!RegisterWatch::touches(tables, Table) || !isVisible())
        return;
    registers::followOthers(*this, *ui->LBMembers, *watch, tables, following, [&] {
        fillList();
        reloadUneditedRow();
    });
}

QStringList TfrmNonMembers::boxTexts() const
{
    return registers::textsOf({ui->sedtLastName, ui->sedtFirstName, ui->sedtAddress, ui->sEdtTown,
                               ui->sedtState, ui->sedtZipCode, ui->sEdtCompany});
}

// A shown row that someone else changed is shown as it is now, unless the user typed in it: then
// what was typed stays, and a Save says that the row was changed meanwhile.
void TfrmNonMembers::reloadUneditedRow()
{
    if (CurrentNonMemberID <= 0 || LoadedNonMember.isEmpty() || boxTexts() != LoadedBoxTexts)
        return;
    const QVariantMap now = RecordState::read(*DM, Table, Key, CurrentNonMemberID);
    if (!now.isEmpty() && now != LoadedNonMember)
        GetRecord(CurrentNonMemberID);
}

void TfrmNonMembers::onNonMemberClick()
{
    if (following)
        return;
    const std::optional<int> id = selectedLineId(*ui->LBMembers);
    if (!id)
        return;
    switch (settleTypedChanges()) {
    case Leaving::Stay:
        pointListAtRowOnView();
        return;
    case Leaving::Saved:
        // The save filled the list again: choosing the line once more loads it.
        selectLineOf(*ui->LBMembers, *id);
        return;
    case Leaving::GoOn:
        break;
    }
    CurrentNonMemberID = *id;
    GetRecord(CurrentNonMemberID);
    SetButtons(true);
    ui->sedtLastName->setFocus();
}

// The row that could not be left stays chosen in the list, with what was typed for it.
void TfrmNonMembers::pointListAtRowOnView()
{
    const QScopedValueRollback quiet(following, true);
    if (CurrentNonMemberID == 0) {
        ui->LBMembers->clearSelection();
        return;
    }
    selectLineOf(*ui->LBMembers, CurrentNonMemberID);
}

// Only what a Save could write counts: with Save disabled the boxes hold nothing to keep.
bool TfrmNonMembers::hasTypedChanges() const
{
    return ui->BtnSave->isEnabled() && boxTexts() != LoadedBoxTexts;
}

Leaving TfrmNonMembers::settleTypedChanges()
{
    return ::settleTypedChanges(hasTypedChanges(), ui->sedtFirstName->text(),
                                ui->sedtLastName->text(), [this] { return saveShown(); });
}

void TfrmNonMembers::GetRecord(int IDNumber)
{
    Statement& query = DM->FDActionQuery;
    query.setSql(OneRowSql);
    query.bindInteger(QStringLiteral("Param1"), IDNumber);
    query.open();
    LoadedNonMember.clear();
    if (query.recordCount() > 0) {
        registers::fillBoxes(query, {{ui->sedtLastName, "Last"},
                                     {ui->sedtFirstName, "First"},
                                     {ui->sedtAddress, "Address"},
                                     {ui->sEdtTown, "Town"},
                                     {ui->sedtState, "State"},
                                     {ui->sedtZipCode, "Zip"},
                                     {ui->sEdtCompany, "Company"}});
        LoadedNonMember = RecordState::read(*DM, Table, Key, IDNumber);
        LoadedBoxTexts = boxTexts();
    }
    SetButtons(true);
}

void TfrmNonMembers::SetButtons(bool Flag)
{
    ui->BtnSave->setEnabled(Flag);
    ui->BtnDelete->setEnabled(Flag);
    ui->BtnAdd->setEnabled(!Flag);
    ui->BtnMakeMember->setEnabled(Flag);
}

void TfrmNonMembers::clearBoxes()
{
    for (QLineEdit* box : {ui->sedtLastName, ui->sedtFirstName, ui->sedtAddress, ui->sEdtTown,
                           ui->sedtState, ui->sedtZipCode, ui->sEdtCompany})
        box->clear();
    CurrentNonMemberID = 0;
    LoadedNonMember.clear();
    LoadedBoxTexts = boxTexts();
}

bool TfrmNonMembers::ClearFields()
{
    // Read before anything is emptied: a register that cannot be read loses nothing typed.
    if (!PrepareListBox())
        return false;
    clearBoxes();
    return true;
}

// After a write, the boxes hold nothing unsaved: they are emptied even when the list cannot be
// read again, so that a second Save cannot write the row twice.
void TfrmNonMembers::returnToIdle()
{
    PrepareListBox();
    clearBoxes();
    SetButtons(false);
}

void TfrmNonMembers::BtnAddClick()
{
    if (settleTypedChanges() == Leaving::Stay || !ClearFields())
        return;
    CurrentNonMemberID = 0;
    SetButtons(true);
    ui->sedtLastName->setFocus();
}

void TfrmNonMembers::bindBoxes(Statement& statement) const
{
    const std::pair<const char*, const QLineEdit*> texts[] = {
        {"Param1", ui->sedtLastName}, {"Param2", ui->sedtFirstName}, {"Param3", ui->sedtAddress},
        {"Param4", ui->sEdtTown},     {"Param5", ui->sedtState},     {"Param6", ui->sedtZipCode},
        {"Param7", ui->sEdtCompany}};
    for (const auto& [parameter, box] : texts)
        statement.bindText(QLatin1String(parameter), box->text());
}

void TfrmNonMembers::BtnSaveClick()
{
    saveShown();
}

// Writes the boxes; a refused write is shown and keeps what was typed. True when it went through.
bool TfrmNonMembers::saveShown()
{
    try {
        DM->inTransaction([this] {
            const bool known = CurrentNonMemberID > 0;
            if (known)
                RecordState::requireUnchanged(*DM, Table, Key, CurrentNonMemberID, LoadedNonMember);
            Statement& query = DM->FDActionQuery;
            query.setSql(CurrentNonMemberID != 0 ? UpdateSql : InsertSql);
            bindBoxes(query);
            if (known)
                query.bindInteger(QStringLiteral("Param8"), CurrentNonMemberID);
            query.execute();
            History::recordSave(*DM, Table, Key, known ? CurrentNonMemberID : query.lastInsertId(),
                                known ? LoadedNonMember : QVariantMap());
        });
    } catch (const DatabaseError& error) {
        // What was typed stays, so that it can be corrected and saved again.
        dialogs().inform(SystemError + error.message());
        return false;
    }
    returnToIdle();
    return true;
}

void TfrmNonMembers::BtnDeleteClick()
{
    if (CurrentNonMemberID == 0) {
        dialogs().inform(
            QStringLiteral("Warning: You must select a NONMEMBER prior to deleting them!"));
        ui->sedtLastName->setFocus();
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Do you want to DELETE the current NONMEMBER ?")))
        return;
    try {
        DM->inTransaction([this] {
            // Removing a row someone else changed since it was shown would lose their change
            // unseen.
            const QVariantMap removed =
                RecordState::requireUnchanged(*DM, Table, Key, CurrentNonMemberID, LoadedNonMember);
            Statement& query = DM->FDActionQuery;
            query.setSql(DeleteSql);
            query.bindInteger(QStringLiteral("Param1"), CurrentNonMemberID);
            query.execute();
            History::recordRemoval(*DM, Table, CurrentNonMemberID, removed);
        });
    } catch (const DatabaseError& error) {
        dialogs().inform(SystemError + error.message());
    }
    returnToIdle();
}

void TfrmNonMembers::BtnPrintClick()
{
    // Read here first, so that a register that cannot be read reaches the general error handler.
    Statement& report = DM->FDNonMembers;
    report.setSql(PrintSql);
    report.open();
    showNonMemberList();
}

void TfrmNonMembers::BtnCloseClick()
{
    close();
}

void TfrmNonMembers::reject()
{
    if (settleTypedChanges() != Leaving::Stay)
        QDialog::reject();
}

// Nothing is written here: the main window takes the row over, and only the new member's Save
// moves it. Typed changes are settled first, so that the row handed over is the stored one.
void TfrmNonMembers::BtnMakeMemberClick()
{
    if (CurrentNonMemberID == 0) {
        dialogs().inform(
            QStringLiteral("Warning: You must select a NONMEMBER before making them a MEMBER!"));
        return;
    }
    const int chosen = CurrentNonMemberID;
    if (settleTypedChanges() == Leaving::Stay)
        return;
    const QVariantMap row = RecordState::read(*DM, Table, Key, chosen);
    if (row.isEmpty()) {
        dialogs().inform(SystemError + QStringLiteral("The non-member %1 is no longer in the "
                                                      "register.")
                                           .arg(chosen));
        return;
    }
    ChosenToJoin = row;
    accept();
}
