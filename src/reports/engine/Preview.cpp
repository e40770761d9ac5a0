/*
 * Shows a prepared report in a modal Qt print preview and reports any failure in an error box.
 * present sets up a high-resolution, full-page printer with the report's name and page layout,
 * draws the pages through printReport whenever the dialog asks, adds a "Save as PDF" action to the
 * dialog's toolbar and schedules the zoom to 100 %, then runs the dialog modally. Errors thrown
 * while drawing or saving are caught inside the slots and passed to showProblems, so the dialog
 * stays open. The slots hold the report, the chooser and the presenter by reference, which holds
 * because exec returns only once the dialog has closed.
 */
#include "Paint.h"
#include "ReportError.h"
#include "ShowReport.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace report {

namespace {
void addSaveAsPdf(QPrintPreviewDialog& dialog, const PreparedReport& report,
                  const PdfPathChooser& choosePdfPath, Presenter& problems)
{
    // The action goes on the first toolbar found among the dialog's children; a dialog without one
    // gets no save action, and no error is raised.
    auto* toolBar = dialog.findChild<QToolBar*>();
    if (!toolBar)
        return;
    toolBar->addSeparator();
    QAction* save =
        toolBar->addAction(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton),
                           QStringLiteral("Save as PDF"));
    save->setObjectName(QStringLiteral("saveAsPdf"));
    QObject::connect(
        save, &QAction::triggered, &dialog, [&dialog, &report, &choosePdfPath, &problems] {
            // Nothing may unwind through Qt's event handling.
            try {
                const QString path =
                    choosePdfPath(&dialog, documentName(report) + QStringLiteral(".pdf"));
                // The chooser gives an empty path when the user cancels, and then nothing is
                // written.
                if (!path.isEmpty())
                    writePdf(report, path);
            } catch (const ReportError& error) {
                // A ReportError brings its own list of problems; any other std::exception is shown
                // as one problem made from its what() text.
                problems.showProblems(report.name, error.problems());
            } catch (const std::exception& error) {
                problems.showProblems(report.name, {QString::fromLocal8Bit(error.what())});
            }
        });
}

// The dialog fits the page to its window when it is shown. Choosing 100 % in its own zoom box
// afterwards also releases its fit buttons; the zoom keeps the middle of the page in view, so the
// view is then taken to the first page's top left corner, where reading starts.
void zoomToActualSize(QPrintPreviewDialog& dialog)
{
    // A zero-delay timer runs once the event loop is running inside exec, that is after the dialog
    // has been shown and has fitted the page, so the zoom chosen here is not overridden by that
    // fit.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* zoom = dialog.findChild<QComboBox*>())
            zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
        if (auto* view = dialog.findChild<QGraphicsView*>())
            for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
                bar->setValue(bar->minimum());
    });
}
} // namespace

void PreviewPresenter::present(const PreparedReport& report, const PdfPathChooser& choosePdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName(report));
    // Full page puts the painter's origin at the paper's corner rather than inside the printer's
    // margins, so the report's own page layout decides where everything lies.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(documentName(report));
    // The dialog emits paintRequested each time it needs its pages drawn, with the printer to draw
    // on; the same handler serves the preview and printing.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, &report](QPrinter* target) {
                         try {
                             printReport(report, *target);
                         } catch (const ReportError& error) {
                             showProblems(report.name, error.problems());
                         } catch (const std::exception& error) {
                             showProblems(report.name, {QString::fromLocal8Bit(error.what())});
                         }
                     });
    // Passing *this sends save errors through this presenter's showProblems, the same path that
    // drawing errors take.
    addSaveAsPdf(dialog, report, choosePdfPath, *this);
    zoomToActualSize(dialog);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

void PreviewPresenter::showProblems(const QString& reportName, const QStringList& problems)
{
    // For a report "Roll" with problems "a" and "b" the box reads "Roll cannot be printed:", then
    // "a" and "b" on lines of their own.
    QMessageBox::critical(QApplication::activeWindow(), reportName,
                          QStringLiteral("%1 cannot be printed:\n%2")
                              .arg(reportName, problems.join(QLatin1Char('\n'))));
}

} // namespace report
