#pragma once

#include "PreparedReport.h"

#include <optional>
#include <QStringList>

class Statement;
class TDM;

// The nine printouts by their layout names, each with the statement it reads.

QStringList printoutNames();

// Prepares the printout and shows it in the preview. A printout whose rows its caller selects (the
// company list, the certificate list) prints the statement as it stands; every other printout runs
// its statement again, so that it shows the register as it is now. Problems are shown by the report
// engine.
void showPrintout(TDM& dm, const QString& name);

// The same preparation without showing; throws report::ReportError.
report::PreparedReport preparePrintout(TDM& dm, const QString& name);

// Writes the printout to a PDF file page by page as its rows are read, keeping neither; returns
// the number of pages. Throws report::ReportError.
int writePrintoutPdf(TDM& dm, const QString& name, const QString& path);

// The company code of an item of the selection window's company choice; none outside 0 to 5.
std::optional<QString> companyCode(int item);

// Whether the statement finds any row. Only its first row is read; the statement is left closed,
// so that a print reads its rows one at a time. Throws DatabaseError.
bool findsAnyRow(Statement& statement);

// Selects the members of one company for the company list and tells whether there is any; with
// no code nothing is bound and the statement fails. The print reads the rows one at a time.
// Throws DatabaseError.
bool openCompanyList(Statement& companies, const std::optional<QString>& code);

// Selects every member in certificate-number order on the scratch statement, for the print to read
// one at a time. Throws DatabaseError when the statement cannot run.
void openCertificateList(Statement& scratch);
