/*
 * Builds the CSV in a UTF-8 std::string: first the members in list.addressed with usable "yes",
 * then those in list.without with "no". csvHeader is put in front of the records.
 */
#include "AssessmentMailCsv.h"

#include "CsvExport.h"

#include <string>

namespace {
void appendLine(std::string& out, const Assessments::MailLine& line, bool usable, CsvValues values)
{
    // The member identifier is written as a bare number; the four texts go through Csv::appendText
    // with quoting on and the chosen CsvValues.
    out += QString::number(line.memberId).toStdString();
    for (const QString& text : {line.lastName, line.firstName, line.company, line.email}) {
        out += ',';
        Csv::appendText(out, text.toStdString(), true, values);
    }
    out += usable ? ",yes" : ",no";
    out += Csv::recordEnd().toStdString();
}
} // namespace

QString assessmentMailCsv(const Assessments::MailList& list, CsvValues values)
{
    std::string records;
    for (const Assessments::MailLine& line : list.addressed)
        appendLine(records, line, true, values);
    for (const Assessments::MailLine& line : list.without)
        appendLine(records, line, false, values);
    return csvHeader({QStringLiteral("member"), QStringLiteral("last name"),
                      QStringLiteral("first name"), QStringLiteral("company"),
                      QStringLiteral("email"), QStringLiteral("usable")}) +
           QString::fromUtf8(records.data(), qsizetype(records.size()));
}
