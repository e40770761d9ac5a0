#pragma once

#include "ShowReport.h"

#include <QStringList>
#include <vector>

// Keeps what would have gone to the preview, so tests can look at prepared pages without a
// modal window.
class RecordingPresenter : public report::Presenter
{
public:
    struct Problems
    {
        QString report;
        QStringList problems;
    };

    // Installed until the returned pointer's test ends; the next install replaces it.
    static RecordingPresenter* install();

    std::vector<report::PreparedReport> presented;
    // How each preview would have asked where to save it as PDF.
    std::vector<report::PdfPathChooser> pdfChoosers;
    std::vector<Problems> problems;

    void present(const report::PreparedReport& report,
                 const report::PdfPathChooser& choosePdfPath) override
    {
        presented.push_back(report);
        pdfChoosers.push_back(choosePdfPath);
    }
    void showProblems(const QString& report, const QStringList& found) override
    {
        problems.push_back({report, found});
    }
};

inline RecordingPresenter* RecordingPresenter::install()
{
    auto recorder = std::make_unique<RecordingPresenter>();
    RecordingPresenter* raw = recorder.get();
    report::setPresenter(std::move(recorder));
    return raw;
}
