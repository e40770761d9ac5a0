#pragma once

#include <QDialog>

namespace Ui {
class TfrmPrintReports;
}

// The report selection window: pick one of the nine printouts (and a fire company for the
// company list) and print it as often as wanted; also lists everybody in the register.
class TfrmPrintReports : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPrintReports(QWidget* parent = nullptr);
    ~TfrmPrintReports() override;

    void PrepareListBox(const QString& OrderStr);
    // Always true; the company's name is in the title.
    bool PrintCompany(int CompanyType);
    // Asks for the stock, the first label and whom to print, then prints the labels.
    void PrintLabels();

    void BtnPrintClick();
    void BtnCloseClick();

private:
    void OnCreate();

    Ui::TfrmPrintReports* ui;
};

// The open selection window, if any.
extern TfrmPrintReports* frmPrintReports;
