#pragma once

#include <QDialog>

namespace Ui {
class TfrmDeletions;
}

// The archive of deleted members: list, show and print. It writes nothing; its boxes accept
// typing only because nothing is ever read back from them.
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

private:
    void onCreate();
    void onNonMemberClick();
    void BtnPrintClick();
    void BtnCloseClick();

    Ui::TfrmDeletions* ui;
    int CurrentDeletionID = 0;
};

// The archive window most recently created.
extern TfrmDeletions* frmDeletions;
