#pragma once

#include "PreparedReport.h"

#include <QString>
#include <QStringList>

class TDM;

// The assessments' printouts: AssessmentRegister (each assessment: claim, share, called, paid,
// owing, collected; totals), CollectionByCompany for one assessment (a line a company; totals),
// MembersOwing (every share owing of any assessment; count and sum).
struct AssessmentRegisterPrintout
{
    QString name;
    int year = 0;            // AssessmentRegister: 0 every year, else the calls of that year
    qint64 assessmentId = 0; // CollectionByCompany
};
QStringList assessmentRegisterNames();
// Throws report::ReportError for a name not listed, a missing assessment; DatabaseError.
report::PreparedReport prepareAssessmentRegister(TDM& dm,
                                                 const AssessmentRegisterPrintout& printout);
int writeAssessmentRegisterPdf(TDM& dm, const AssessmentRegisterPrintout& printout,
                               const QString& path);
void showAssessmentRegister(TDM& dm, const AssessmentRegisterPrintout& printout);
