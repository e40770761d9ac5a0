#pragma once

#include "Layout.h"
#include "PreparedReport.h"

#include <functional>
#include <memory>
#include <QDateTime>
#include <QStringList>

class QWidget;

namespace report {

class DataCursor;

// Asks where "Save as PDF" writes a report, proposing the file name given; empty when the user
// cancels.
using PdfPathChooser = std::function<QString(QWidget* parent, const QString& fileName)>;

// Where prepared reports and preparation problems go: the preview in the program, a recorder in
// tests.
class Presenter
{
public:
    virtual ~Presenter() = default;
    virtual void present(const PreparedReport& report, const PdfPathChooser& choosePdfPath) = 0;
    virtual void showProblems(const QString& reportName, const QStringList& problems) = 0;
};

// The modal print preview: maximised, at 100 % and showing the top of the first page, with page
// navigation, zoom, page setup, print and "Save as PDF". The window and the PDF proposed are named
// after the report (documentName). Problems go to an error box.
class PreviewPresenter : public Presenter
{
public:
    void present(const PreparedReport& report, const PdfPathChooser& choosePdfPath) override;
    void showProblems(const QString& reportName, const QStringList& problems) override;
};

Presenter& presenter();
// Installs another presenter; returns the one it replaces.
std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> replacement);

// Prepares the layout afresh and presents it; a problem while preparing is shown instead, and
// nothing is presented.
void ShowReport(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
                const PdfPathChooser& choosePdfPath);

} // namespace report
