#pragma once

#include "LabelPrint.h"

#include <QDialog>

namespace Ui {
class TfrmLabelOptions;
}

// Asks how to print the mailing labels: the stock (the one last chosen first), the first label to
// use on a partly used sheet, and whom to print. Accepting remembers the stock.
class TfrmLabelOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLabelOptions(QWidget* parent = nullptr);
    ~TfrmLabelOptions() override;

    // For a print whose members are chosen already: only the stock and the first label are asked.
    void hideWhom();

    // What was chosen; the first label is valid once the window has accepted.
    LabelOptions options() const;

    // Accepts only a first label on the chosen sheet; otherwise says so and stays open.
    void accept() override;

private:
    const LabelStock& chosenStock() const;
    void showStockCount();
    void enableCompany();

    Ui::TfrmLabelOptions* ui;
};
