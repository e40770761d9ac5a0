#pragma once

#include "PreparedReport.h"

#include <QPageLayout>

class QPainter;
class QPrinter;

namespace report {

// The paper of a prepared report, without margins: pages are painted from the paper's corner.
QPageLayout pageLayoutOf(const PreparedReport& report);

// Paints one page on a painter whose device starts at the paper's top left corner.
void paintPage(QPainter& painter, const PreparedPage& page);

// Prints every page; the printer is set to the report's paper first.
void printReport(const PreparedReport& report, QPrinter& printer);

// Throws ReportError when there is no page or the file cannot be written.
void writePdf(const PreparedReport& report, const QString& path);

} // namespace report
