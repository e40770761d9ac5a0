#pragma once

#include "Layout.h"

#include <QString>

class QWidget;

namespace report {
class DataCursor;
}

// Asks where to save a printout as PDF, proposing the file name given in the folder last chosen
// for one, else in the register's reports folder (the Reports setting), else in the user's home
// folder, passing over a folder that is no longer there. Remembers the folder chosen among the
// user's choices for the next time. Empty when cancelled.
QString choosePdfPath(QWidget* parent, const QString& fileName);

// Prepares the layout now, by the program's clock, and shows it in the preview, whose "Save as
// PDF" asks with choosePdfPath.
void previewPrintout(const report::Layout& layout, report::DataCursor* data);
