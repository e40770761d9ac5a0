#pragma once

#include <optional>
#include <QString>

class QTextStream;
struct TPermissions;

// kivaro-admin's "report NAME OUT.pdf [options]": one printout of the register written to a PDF
// file without a window.
struct ReportRequest
{
    QString name; // a layout name, such as frxReportData
    QString output;
    // For frxRptCompanies, and for frxRptLabels when printing one company.
    std::optional<QString> company;
    // For frxRptLabels only, as typed: the stock (the one last chosen in the program when not
    // given), the first label to use, and whom to print (all, marked or company).
    std::optional<QString> stock;
    std::optional<QString> start;
    std::optional<QString> whom;
    // For the dues printouts and the claims registers, as typed: the year of DuesArrears,
    // ClaimsRegister and AnnualStatement, the first year of DuesSheetFilled (2019 or 2026), the
    // days of DuesReceived and MemorialRoll.
    std::optional<QString> year;
    std::optional<QString> from;
    std::optional<QString> to;
    // For CollectionByCompany only, as typed: the assessment's identifier. (AssessmentRegister
    // takes --year, of the calls, or none for every call; MembersOwing takes nothing.)
    std::optional<QString> assessment;
};

// What makes the request impossible before anything is read; empty when there is nothing.
QString usageProblemOf(const ReportRequest& request);

// Writes the printout of the register the settings name and tells out what it wrote. Throws
// DatabaseError when the register cannot be read or the chosen company or card-marked members are
// nobody, and report::ReportError when the printout cannot be prepared or written.
void writeReport(const ReportRequest& request, const TPermissions& settings, QTextStream& out);
