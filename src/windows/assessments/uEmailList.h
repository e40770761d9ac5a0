#pragma once

#include "AssessmentMail.h"

#include <memory>
#include <QDialog>

namespace Ui {
class TfrmEmailList;
}

// The e-mail addresses of an assessment's members, to copy into a mail program's Bcc (one a line
// or comma-separated) or save as CSV; the members without a usable address listed apart.
class TfrmEmailList : public QDialog
{
    Q_OBJECT

public:
    TfrmEmailList(TDM& dm, qint64 assessmentId, bool owingOnly, QWidget* parent = nullptr);
    ~TfrmEmailList() override;

private:
    void showCaption(TDM& dm, qint64 assessmentId, bool owingOnly);
    void showWithout();
    void showAddresses();
    void BtnCopyClick();
    void BtnSaveCsvClick();

    std::unique_ptr<Ui::TfrmEmailList> ui;
    Assessments::MailList m_list;
    QString m_csvName; // the file name proposed
};
