#pragma once

#include "Layout.h"

#include <QString>

// The assessments' registers. Their rows come ready to print: every value is text, and the totals
// so far stand on every row, the last row's counting them all.
namespace layouts {

// The name the layouts' expressions give their rows.
inline const QString assessmentLink = QStringLiteral("assessment");

// Every assessment (of the year, when one is given), a row each: "claim", "deceased", "calledOn",
// "dueOn", "closedOn", "share", "called", "paid", "owing", "collected", "outstanding"; the totals
// end it ("totalLabel", "totalCalled", "totalPaid", "totalOwing", "totalCollected",
// "totalOutstanding").
report::Layout AssessmentCallRegister(int year);

// One assessment's collection, a company a row: "company", "called", "paid", "owing",
// "collected", "outstanding"; the totals end it as the call register's do. The heading names the
// assessment as given.
report::Layout AssessmentCollectionByCompany(const QString& assessment);

// Every share owing, a row each: "member", "company", "claim", "dueOn", "share"; the count and
// sum end it ("totalLabel", "totalShare").
report::Layout MembersOwingAssessments();

} // namespace layouts
