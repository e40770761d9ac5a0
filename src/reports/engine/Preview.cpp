#include "Paint.h"
#include "ReportError.h"
#include "ShowReport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace report {

namespace {
void addSaveAsPdf(QPrintPreviewDialog& dialog, const PreparedReport& report, Presenter& problems)
{
    auto* toolBar = dialog.findChild<QToolBar*>();
    if (!toolBar)
        return;
    toolBar->addSeparator();
    QAction* save =
        toolBar->addAction(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton),
                           QStringLiteral("Save as PDF"));
    save->setObjectName(QStringLiteral("saveAsPdf"));
    QObject::connect(save, &QAction::triggered, &dialog, [&dialog, &report, &problems] {
        const QString path = QFileDialog::getSaveFileName(&dialog, QStringLiteral("Save as PDF"),
                                                          report.name + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF files (*.pdf)"));
        if (path.isEmpty())
            return;
        // Nothing may unwind through Qt's event handling.
        try {
            writePdf(report, path);
        } catch (const ReportError& error) {
            problems.showProblems(report.name, error.problems());
        } catch (const std::exception& error) {
            problems.showProblems(report.name, {QString::fromLocal8Bit(error.what())});
        }
    });
}

// The dialog fits the page to its window when it is shown. Choosing 100 % in its own zoom box
// afterwards also releases its fit buttons.
void zoomToActualSize(QPrintPreviewDialog& dialog)
{
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* zoom = dialog.findChild<QComboBox*>())
            zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
    });
}
} // namespace

void PreviewPresenter::present(const PreparedReport& report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.name);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Preview - %1").arg(report.name));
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
    addSaveAsPdf(dialog, report, *this);
    zoomToActualSize(dialog);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

void PreviewPresenter::showProblems(const QString& reportName, const QStringList& problems)
{
    QMessageBox::critical(QApplication::activeWindow(), reportName,
                          QStringLiteral("%1 cannot be printed:\n%2")
                              .arg(reportName, problems.join(QLatin1Char('\n'))));
}

} // namespace report
