#pragma once

#include "Assessments.h"

#include <memory>
#include <QDialog>
#include <vector>

class ListFind;
class RegisterWatch;
class TickList;

namespace Ui {
class TfrmCollectAssessment;
}

// Collecting one assessment's shares, as the annual meeting's dues are collected: the members
// still owing in name order with the main window's find box; the members who pay are ticked,
// each with her check number where she gives one, and "Record" writes each one's share with one
// method and date, all or none.
class TfrmCollectAssessment : public QDialog
{
    Q_OBJECT

public:
    TfrmCollectAssessment(TDM& dm, qint64 assessmentId, QWidget* parent = nullptr);
    ~TfrmCollectAssessment() override;

private:
    // Leaving with members ticked asks first: their shares are not recorded.
    void reject() override;
    void showCaption();
    // Reads who still owes; the ticks of members no longer listed go.
    void showOwing();
    void followOthers(const QStringList& tables);
    void BtnRecordClick();
    std::vector<Assessments::Collected> tickedMembers() const;

    std::unique_ptr<Ui::TfrmCollectAssessment> ui;
    TDM& m_dm;
    qint64 m_assessmentId;
    ListFind* finder = nullptr;
    RegisterWatch* watch = nullptr;
    TickList* ticks = nullptr;
    std::vector<Assessments::Share> m_owing;
};
