#pragma once

#include <functional>
#include <memory>
#include <QDate>
#include <QDialog>

namespace Ui {
class TfrmDuesPrint;
}

class QLineEdit;
class TDM;

// Asks which dues printout to make and for what: who owes up to and including a year (this year
// first), the payments received from one day to another (January 1 to today first), or the dues
// sheet filled in (the sheet holding this year first).
class TfrmDuesPrint : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDuesPrint(QWidget* parent = nullptr);
    ~TfrmDuesPrint() override;

    // Accepts only what the chosen printout can be made for; otherwise says what is wrong and
    // stays open with the box to put right.
    void accept() override;
    // Shows the chosen printout in the preview, once the window has accepted.
    void showChosen(TDM& dm) const;

private:
    enum class Choice
    {
        Arrears,
        Received,
        Sheet
    };
    Choice chosen() const;
    void enableChosenBoxes();
    // Runs read; when it refuses what the box holds, says so and gives the box the focus.
    // Returns whether the box was taken.
    bool takeBox(QLineEdit& box, const std::function<void()>& read);

    std::unique_ptr<Ui::TfrmDuesPrint> ui;
    int m_year = 0;
    QDate m_from;
    QDate m_to;
};
