#pragma once

#include "AssessmentMail.h"
#include "Csv.h"

class QTextStream;

// Prints an e-mail list as the emails commands write it: with csv every member as CSV; otherwise
// the usable addresses one a line (comma: on one line, parted by commas), and each member without
// a usable address named on err, so that nobody is forgotten.
void printMailList(const Assessments::MailList& list, bool csv, bool comma, CsvValues values,
                   QTextStream& out, QTextStream& err);
