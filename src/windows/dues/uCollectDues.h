#pragma once

#include "Dues.h"

#include <memory>
#include <QDialog>
#include <vector>

class ListFind;
class RegisterWatch;
class TickList;

namespace Ui {
class TfrmCollectDues;
}

// The annual meeting: every member who owes for one year, in name order with the find box of the
// main window. The members who pay are ticked, each with her check number where she gives one,
// and "Record" writes a full payment for each of them, with one method and date, all or none.
class TfrmCollectDues : public QDialog
{
    Q_OBJECT

public:
    // Lists who owes for this year.
    explicit TfrmCollectDues(QWidget* parent = nullptr);
    ~TfrmCollectDues() override;

private:
    // Reads who owes for the year shown; the ticks of members no longer listed go.
    void showOwing();
    void onYearChanged();
    void followOthers(const QStringList& tables);
    void BtnRecordClick();
    std::vector<Dues::Collected> tickedMembers() const;

    std::unique_ptr<Ui::TfrmCollectDues> ui;
    ListFind* finder = nullptr;
    RegisterWatch* watch = nullptr;
    TickList* ticks = nullptr;
    std::vector<Dues::MemberDues> m_owing;
};
