#pragma once

#include "History.h"

#include <QDialog>
#include <vector>

class HistoryModel;
class TDM;

namespace Ui {
class TfrmHistory;
}

// A member's change history, newest first: shown modally from the main window for the member on
// view, and from the deleted-members window for an archived member.
class TfrmHistory : public QDialog
{
    Q_OBJECT

public:
    TfrmHistory(const QString& subject, std::vector<History::Entry> entries,
                QWidget* parent = nullptr);
    ~TfrmHistory() override;

    const HistoryModel& model() const { return *m_model; }

    // The member's own entries and those of the member's documents, newest first.
    static std::vector<History::Entry> ofMember(TDM& dm, qint64 memberId);

private:
    Ui::TfrmHistory* ui;
    HistoryModel* m_model;
};

// Reads the member's history and shows it until the user closes the window.
void showMemberHistory(QWidget* parent, qint64 memberId, const QString& subject);
