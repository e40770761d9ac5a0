#pragma once

#include <QString>

class TDM;

// Records the shares a CSV file lists as paid for one assessment (a header naming member or
// member #, date, and any of method, check and amount), read one row at a time, all in one
// transaction that is rolled back when any row is refused. Returns how many were recorded.
// Throws CommandError naming the first refused rows with their lines (nothing was written then),
// or a header it cannot use.
qint64 importAssessmentPayments(TDM& dm, qint64 assessmentId, const QString& path);
