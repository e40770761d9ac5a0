#pragma once

#include "Assessments.h"

#include <QString>
#include <vector>

class TDM;

// The figures the assessments' printouts show, each read by SQL sums so that a printout's totals
// are those of the register.
namespace Assessments {

// One line of the call register: an assessment with its claim.
struct RegisterLine
{
    qint64 assessmentId = 0;
    QString claimNumber;
    QString deceased; // "Last, First" of the claim's member
    QDate calledOn, dueOn, closedOn;
    Cents share = 0;
    int called = 0, paid = 0, owing = 0;
    Total collected = 0;
    Total outstanding = 0; // the shares still owing
};
// Every assessment in the order of the deaths (then of the calls); year 0: all, else the calls of
// that year.
std::vector<RegisterLine> registerLines(TDM& dm, int year = 0);

// One company's collection for one assessment.
struct CompanyLine
{
    QString company; // empty: members without a company
    int called = 0, paid = 0, owing = 0;
    Total collected = 0, outstanding = 0;
};
// By company code, in order; throws AssessmentError for an assessment that does not exist. The
// shares of members no longer in the register count under the empty company.
std::vector<CompanyLine> collectionByCompany(TDM& dm, qint64 assessmentId);

// One share owing, of any assessment still open or closed with shares unpaid.
struct OwingLine
{
    qint64 memberId = 0;
    QString lastName, firstName, company;
    QString claimNumber;
    qint64 assessmentId = 0;
    QDate dueOn;
    Cents share = 0;
};
// In name order, then by the order of the deaths. Only members still in the register: an archived
// member's share stays owing in the call register, but there is nobody to ask for it.
std::vector<OwingLine> membersOwing(TDM& dm);

} // namespace Assessments
