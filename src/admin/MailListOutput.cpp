/*
 * Writes a mail list either wholly as CSV to out, or as the usable addresses on out with each
 * member who lacks one named on err.
 */
#include "MailListOutput.h"

#include "AssessmentMailCsv.h"

#include <QTextStream>

void printMailList(const Assessments::MailList& list, bool csv, bool comma, CsvValues values,
                   QTextStream& out, QTextStream& err)
{
    if (csv) {
        out << assessmentMailCsv(list, values);
        return;
    }
    // An empty address list writes nothing to out, not even a blank line.
    if (!list.addressed.empty())
        out << Assessments::addressesText(list, comma) << '\n';
    for (const Assessments::MailLine& member : list.without)
        err << "No usable address: " << member.lastName << ", " << member.firstName << " (member "
            << member.memberId << ")\n";
}
