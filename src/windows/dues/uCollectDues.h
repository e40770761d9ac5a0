#pragma once

#include "Dues.h"

#include <map>
#include <memory>
#include <QDialog>
#include <set>
#include <vector>

class ListFind;
class RegisterWatch;
class QListWidgetItem;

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
    // The find box refills the list: the ticks and check numbers go back on the lines shown.
    void markLines();
    void onLineTicked(QListWidgetItem* line);
    void onLineChosen();
    void onCheckNumberTyped(const QString& text);
    void showTickedCount();
    void BtnRecordClick();
    std::vector<Dues::Collected> tickedMembers() const;

    std::unique_ptr<Ui::TfrmCollectDues> ui;
    ListFind* finder = nullptr;
    RegisterWatch* watch = nullptr;
    std::vector<Dues::MemberDues> m_owing;
    std::set<int> m_ticked;
    std::map<int, QString> m_checkNumbers;
};
