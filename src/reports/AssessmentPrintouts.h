#pragma once

#include "ClaimPrintouts.h"
#include "LabelPrint.h"
#include "PreparedReport.h"

#include <QString>
#include <QStringList>

class TDM;

// What goes out to the members an assessment calls: the call letter to each member called, the
// reminder to each member still owing, one page (or more) a member with the address placed for
// the window envelope of the paper (as the claim letters place it).

// Who the notices, labels and e-mail list are for.
enum class AssessmentGroup
{
    Called, // every member called
    Owing   // the members still owing
};

// The letters, in name order: Letters::Kind::AssessmentCall to the called members,
// Letters::Kind::AssessmentReminder to those owing; each letter begins on a page of its own. A
// member without an address (none of address, town, state or zip on file) is left out and named
// on the note that ends the printout, on a page of its own: "Not written: no address on record",
// then "Last, First (member N)" a line each (skippedForAddress gives the same names). Members
// removed from the register since the call are not written to. Throws DatabaseError, and
// report::ReportError for another kind, an assessment that does not exist, or nobody to write to
// (nobody in the group, or nobody with an address).
report::PreparedReport prepareAssessmentNotices(TDM& dm, qint64 assessmentId, Letters::Kind kind,
                                                Paper paper);
// Written page by page as the members are read; returns the number of pages.
int writeAssessmentNoticesPdf(TDM& dm, qint64 assessmentId, Letters::Kind kind, Paper paper,
                              const QString& path);
void showAssessmentNotices(TDM& dm, qint64 assessmentId, Letters::Kind kind, Paper paper);
// "Last, First (member N)" of each member the letters of the kind leave out for want of an
// address, in name order. Throws report::ReportError as the letters do.
QStringList skippedForAddress(TDM& dm, qint64 assessmentId, Letters::Kind kind);

// The mailing labels of the group on the stock and first label the options give (their whom and
// company are not used), in name order, for the members with an address as the letters have
// them. Refused (report::ReportError) as the letters are: an assessment that does not exist,
// nobody in the group or nobody with an address.
void showAssessmentLabels(TDM& dm, qint64 assessmentId, AssessmentGroup group,
                          const LabelOptions& options);
report::PreparedReport prepareAssessmentLabels(TDM& dm, qint64 assessmentId, AssessmentGroup group,
                                               const LabelOptions& options);
int writeAssessmentLabelsPdf(TDM& dm, qint64 assessmentId, AssessmentGroup group,
                             const LabelOptions& options, const QString& path);
