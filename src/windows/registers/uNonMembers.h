#pragma once

#include <QDialog>
#include <QVariantMap>

#include <optional>

enum class Leaving;
class ListFind;
class RegisterWatch;
class Statement;

namespace Ui {
class TfrmNonMembers;
}

// The separate register of people who are not members: list, show, add, change, delete and
// print. Shown modally by its opener, which releases it when it closes.
class TfrmNonMembers : public QDialog
{
    Q_OBJECT

public:
    // Fills the list; the boxes start empty and every button enabled.
    explicit TfrmNonMembers(QWidget* parent = nullptr);
    ~TfrmNonMembers() override;

    // Reads first, then replaces the lines; false, with the list kept and the user told, when the
    // register cannot be read.
    bool PrepareListBox();
    void GetRecord(int IDNumber);
    void SetButtons(bool Flag);
    // False, with everything left as it was, when the list could not be read again.
    bool ClearFields();

    int currentNonMemberID() const { return CurrentNonMemberID; }

    // The row of the non-member chosen by "Make Member", as stored: the main window completes her
    // as a new member, and the row leaves this register with that member's Save.
    std::optional<QVariantMap> joining() const { return ChosenToJoin; }

    // Closing asks first about what was typed and not saved; Cancel keeps the window open.
    void reject() override;

private:
    void oncreate();
    void fillList();
    void followOthers(const QStringList& tables);
    void reloadUneditedRow();
    QStringList boxTexts() const;
    void onNonMemberClick();
    void BtnAddClick();
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnPrintClick();
    void BtnCloseClick();
    void BtnMakeMemberClick();
    bool saveShown();
    bool hasTypedChanges() const;
    Leaving settleTypedChanges();
    void pointListAtRowOnView();

    void bindBoxes(Statement& statement) const;
    void clearBoxes();
    void returnToIdle();
    void setPictures();

    Ui::TfrmNonMembers* ui;
    ListFind* finder = nullptr;
    int CurrentNonMemberID = 0;
    // The shown row as it was loaded: a Save checks that nobody changed it since.
    QVariantMap LoadedNonMember;
    // The boxes as the shown row filled them: anything else was typed.
    QStringList LoadedBoxTexts;
    std::optional<QVariantMap> ChosenToJoin;
    RegisterWatch* watch = nullptr;
    // While the list follows other users, its selection is put back, not chosen.
    bool following = false;
};

// The open non-members window, if any.
extern TfrmNonMembers* frmNonMembers;
