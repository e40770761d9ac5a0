#pragma once

#include <optional>
#include <QString>

class QTextStream;
struct TPermissions;

// kivaro-admin's "report NAME OUT.pdf [--company CODE]": one printout of the register written to
// a PDF file without a window.
struct ReportRequest
{
    QString name; // a layout name, such as frxReportData
    QString output;
    std::optional<QString> company; // for frxRptCompanies, and only for it
};

// What makes the request impossible before anything is read; empty when there is nothing.
QString usageProblemOf(const ReportRequest& request);

// Writes the printout of the register the settings name and tells out what it wrote. Throws
// DatabaseError when the register cannot be read or the company has no member, and
// report::ReportError when the printout cannot be prepared or written.
void writeReport(const ReportRequest& request, const TPermissions& settings, QTextStream& out);
