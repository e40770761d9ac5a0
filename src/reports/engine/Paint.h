#pragma once

#include "Layout.h"
#include "PreparedReport.h"

#include <QDateTime>
#include <QPageLayout>

class QPainter;
class QPrinter;

namespace report {

class DataCursor;

// The paper of a prepared report, without margins: pages are painted from the paper's corner.
QPageLayout pageLayoutOf(const PreparedReport& report);

// Paints one page on a painter whose device starts at the paper's top left corner.
void paintPage(QPainter& painter, const PreparedPage& page);

// Prints every page; the printer is set to the report's paper first.
void printReport(const PreparedReport& report, QPrinter& printer);

// Throws ReportError when there is no page or the file cannot be written. The file takes the
// place of what was at the path only once its last page is written.
void writePdf(const PreparedReport& report, const QString& path);

// Prepares the layout and writes each page as soon as it is prepared, keeping neither pages nor
// rows; returns the number of pages. Throws ReportError as prepare and writePdf do; a problem
// found on any page leaves the path as it was.
int writePdf(const Layout& layout, DataCursor* data, const QDateTime& preparedAt,
             const QString& path);

} // namespace report
