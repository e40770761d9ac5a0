#pragma once

#include "Layout.h"
#include "PreparedReport.h"

#include <memory>
#include <QDateTime>
#include <QStringList>

namespace report {

class DataCursor;

// Where prepared reports and preparation problems go: the preview in the program, a recorder in
// tests.
class Presenter
{
public:
    virtual ~Presenter() = default;
    virtual void present(const PreparedReport& report) = 0;
    virtual void showProblems(const QString& reportName, const QStringList& problems) = 0;
};

// The modal print preview: maximised, at 100 %, with page navigation, zoom, page setup, print and
// "Save as PDF". Problems go to an error box.
class PreviewPresenter : public Presenter
{
public:
    void present(const PreparedReport& report) override;
    void showProblems(const QString& reportName, const QStringList& problems) override;
};

Presenter& presenter();
// Installs another presenter; returns the one it replaces.
std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> replacement);

// Prepares the layout afresh and presents it; a problem while preparing is shown instead, and
// nothing is presented.
void ShowReport(const Layout& layout, DataCursor* data, const QDateTime& preparedAt);

} // namespace report
