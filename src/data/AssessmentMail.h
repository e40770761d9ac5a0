#pragma once

#include <QString>
#include <vector>

class TDM;

// The e-mail addresses of an assessment's members, to paste into a mail program's Bcc or save as
// CSV.
namespace Assessments {

struct MailLine
{
    qint64 memberId = 0;
    QString lastName, firstName, company;
    QString email; // trimmed; empty or not of the form name@domain.tld: listed apart
};
struct MailList
{
    std::vector<MailLine> addressed; // a well-formed address each, in name order
    std::vector<MailLine> without;   // no address, or one not of that form, in name order
};

// Whether the text has the form of an e-mail address (one "@", a dot in the domain, no space).
bool isEmailAddress(const QString& text);
// Puts the member's line with the addressed or the others, by the form of its address.
void fileByAddress(MailList& list, MailLine line);
// The members called (owingOnly: those still owing) split by their address. Throws
// AssessmentError for an assessment that does not exist, DatabaseError.
MailList mailOf(TDM& dm, qint64 assessmentId, bool owingOnly);
// The addresses one a line ("\n") or comma-separated (", "), for a Bcc field.
QString addressesText(const MailList& list, bool commaSeparated);

} // namespace Assessments
