/*
 * Holds the one presenter the program uses and runs the prepare-then-present sequence that
 * ShowReport offers; setPresenter swaps the presenter, for example for a recorder in tests.
 */
#include "ShowReport.h"

#include "Paint.h"
#include "Prepare.h"
#include "ReportError.h"

namespace report {

namespace {
std::unique_ptr<Presenter>& current()
{
    // Created on the first call, so a PreviewPresenter exists until setPresenter replaces it.
    static std::unique_ptr<Presenter> instance = std::make_unique<PreviewPresenter>();
    return instance;
}
} // namespace

Presenter& presenter()
{
    return *current();
}

std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> replacement)
{
    std::unique_ptr<Presenter> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

void ShowReport(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
                const PdfPathChooser& choosePdfPath)
{
    PreparedReport prepared;
    // Only a ReportError is turned into shown problems here; any other exception leaves ShowReport
    // for its caller.
    try {
        prepared = prepare(layout, data, preparedAt);
    } catch (const ReportError& error) {
        presenter().showProblems(layout.name, error.problems());
        return;
    }
    presenter().present(prepared, choosePdfPath);
}

} // namespace report
