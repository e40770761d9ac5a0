/*
 * Previews a printout through the report engine and gives it a callback that asks where to save a
 * PDF and remembers the folder chosen for next time.
 */
#include "PrintoutPreview.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ShowReport.h"
#include "uDataModule.h"
#include "uLib.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString pdfFolderChoice = QStringLiteral("PdfFolder");

QString proposedPdfFolder()
{
    // Tries the remembered folder first, then the reports folder from Permissions, then the home
    // folder. A folder that is empty or no longer a directory is passed over.
    for (const QString& folder :
         {GetUserChoice(TDM::KeyPath, pdfFolderChoice).toString(), Permissions.Reports})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}
} // namespace

QString choosePdfPath(QWidget* parent, const QString& fileName)
{
    // An empty path is returned as it is and remembers nothing.
    const QString path = dialogs().chooseSaveFile(
        parent, QDir(proposedPdfFolder()).filePath(fileName), QStringLiteral("PDF files (*.pdf)"));
    // Not being remembered holds up no PDF: the next one is merely proposed where this one was.
    if (!path.isEmpty())
        SetUserChoice(TDM::KeyPath, pdfFolderChoice, QFileInfo(path).absolutePath());
    return path;
}

void previewPrintout(const report::Layout& layout, report::DataCursor* data)
{
    report::ShowReport(layout, data, Clock::now(), choosePdfPath);
}
