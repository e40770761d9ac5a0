#pragma once

#include "Dues.h"

#include <memory>
#include <optional>
#include <QDialog>
#include <vector>

namespace Ui {
class TfrmDues;
}

// A member's dues: her years from the first one counted to next year with what each still
// wants, the payments of the chosen year, and adding or removing a payment. Shown modally from
// the main window for the member on view.
class RegisterWatch;

class TfrmDues : public QDialog
{
    Q_OBJECT

public:
    // Reads the member's years; throws a DuesError when the member is gone or archived.
    TfrmDues(int memberId, const QString& subject, QWidget* parent = nullptr);
    ~TfrmDues() override;

    std::optional<int> chosenYear() const;

private:
    // Reads the years again and chooses the year given, or the first that owes.
    void showYears(std::optional<int> year);
    // The years grid alone, as showYears fills it, its selection signals quiet.
    void fillYears(std::optional<int> year);
    // Which of the member's joining dates her years count from, and its day.
    void showCountedDate();
    void followOthers(const QStringList& tables);
    void onYearChosen();
    void showPayments();
    void offerWhatIsMissing();
    void offerMissingAmount();
    void choosePayment(qint64 paymentId);
    void onPaymentChosen();
    void BtnAddPaymentClick();
    void BtnRemovePaymentClick();
    // Asks which dues printout and for what, then shows it in the preview.
    void BtnPrintClick();
    // The boxes as a payment for the chosen year; throws a DuesError naming a refused value.
    Dues::NewPayment typedPayment(int year) const;
    const Dues::YearState* chosenState() const;
    const Dues::Payment* chosenPayment() const;

    std::unique_ptr<Ui::TfrmDues> ui;
    int m_memberId;
    std::vector<Dues::YearState> m_years;
    std::vector<Dues::Payment> m_payments;
    RegisterWatch* watch = nullptr;
};
