#pragma once

#include <QDateTime>
#include <QDialog>
#include <QHash>

class RegisterWatch;

namespace Ui {
class TfrmDeletions;
}

// The archive of deleted members: list, show, print, see an archived member's history and bring
// the member back; the archive row stays, marked as brought back. Its boxes accept typing only
// because nothing is ever read back from them.
class TfrmDeletions : public QDialog
{
    Q_OBJECT

public:
    // Fills the list, and with it the deleted-member report's data; needs no showing for that.
    explicit TfrmDeletions(QWidget* parent = nullptr);
    ~TfrmDeletions() override;

    void PrepareListBox();
    void GetRecord(int IDNumber);

    int currentDeletionID() const { return CurrentDeletionID; }
    // Whether a member came back, so that the opener lists the members again.
    bool restoredAny() const { return RestoredAny; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onCreate();
    void fillList();
    QString broughtBackDay(int deletionId) const;
    void showBroughtBack();
    void followOthers(const QStringList& tables);
    void onNonMemberClick();
    void BtnPrintClick();
    void BtnCloseClick();
    void BtnRestoreClick();
    void BtnHistoryClick();
    void BtnOpenClaimClick();
    void clearBoxes();

    Ui::TfrmDeletions* ui;
    int CurrentDeletionID = 0;
    // The archive rows whose member was brought back, with when, as the list shows them.
    QHash<int, QDateTime> BroughtBack;
    bool RestoredAny = false;
    RegisterWatch* watch = nullptr;
    // While the list follows other users, its selection is put back, not chosen.
    bool following = false;
};

// The archive window most recently created.
extern TfrmDeletions* frmDeletions;
