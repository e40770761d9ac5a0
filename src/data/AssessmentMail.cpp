#include "AssessmentMail.h"

#include "AssessmentAddressees.h"

#include <QRegularExpression>

namespace Assessments {

bool isEmailAddress(const QString& text)
{
    // A name, one "@", then a domain of dot-separated parts: nothing a mail program would split
    // into two addresses (a comma, a semicolon, a space) or read as a display name (<, >, ").
    static const QRegularExpression form(
        QStringLiteral(R"(^[^@\s,;<>"]+@[^@\s,;<>".]+(\.[^@\s,;<>".]+)+$)"));
    return form.match(text).hasMatch();
}

void fileByAddress(MailList& list, MailLine line)
{
    (isEmailAddress(line.email) ? list.addressed : list.without).push_back(std::move(line));
}

MailList mailOf(TDM& dm, qint64 assessmentId, bool owingOnly)
{
    MailList list;
    AddresseeReader members(dm, assessmentId, owingOnly);
    while (const std::optional<Addressee> member = members.next())
        fileByAddress(list, {member->memberId, member->lastName, member->firstName, member->company,
                             member->email});
    return list;
}

QString addressesText(const MailList& list, bool commaSeparated)
{
    QStringList addresses;
    for (const MailLine& line : list.addressed)
        addresses << line.email;
    return addresses.join(commaSeparated ? QStringLiteral(", ") : QStringLiteral("\n"));
}

} // namespace Assessments
