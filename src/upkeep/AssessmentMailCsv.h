#pragma once

#include "AssessmentMail.h"
#include "Csv.h"

#include <QString>

// The e-mail list of an assessment as CSV, by the export's rules (RFC 4180, a header row, texts
// in quotes and neutralised unless values are Raw): member, last name, first name, company,
// email, usable ("yes": a well-formed address; "no": none, or one not of that form). The members
// with a usable address come first, then the others, each part in name order.
QString assessmentMailCsv(const Assessments::MailList& list, CsvValues values);
