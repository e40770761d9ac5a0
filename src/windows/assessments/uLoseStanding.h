#pragma once

#include "Assessments.h"

#include <memory>
#include <QDialog>
#include <vector>

namespace Ui {
class TfrmLoseStanding;
}

// The members of an assessment who lose their standing (still owing the set days after the
// reminder): listed for the secretary, applied to the ticked ones with the reason typed only
// when she confirms it.
class TfrmLoseStanding : public QDialog
{
    Q_OBJECT

public:
    TfrmLoseStanding(TDM& dm, qint64 assessmentId, QWidget* parent = nullptr);
    ~TfrmLoseStanding() override;

private:
    // Lists who loses standing now, every one ticked; says so when nobody does.
    void showLosing();
    QString whyNobodyLoses(const Assessments::Assessment& assessment) const;
    void BtnApplyClick();
    std::vector<qint64> tickedMembers() const;

    std::unique_ptr<Ui::TfrmLoseStanding> ui;
    TDM& m_dm;
    qint64 m_assessmentId;
};
