#pragma once

#include <memory>
#include <QDialog>

class TDM;

namespace Ui {
class TfrmReinstate;
}

// Brings back the standing of a member who lost it: the status she takes again and the board's
// reason, which the history keeps.
class TfrmReinstate : public QDialog
{
    Q_OBJECT

public:
    TfrmReinstate(TDM& dm, qint64 memberId, QWidget* parent = nullptr);
    ~TfrmReinstate() override;

private:
    void showMember();
    void offerStatuses();
    void BtnReinstateClick();

    std::unique_ptr<Ui::TfrmReinstate> ui;
    TDM& m_dm;
    qint64 m_memberId;
};
