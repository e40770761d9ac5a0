/*
 * Builds the all-members list sorted by last name from the shared member-list layout, marking card
 * holders' names with two asterisks.
 */
#include "Layouts.h"
#include "MemberList.h"

report::Layout layouts::frxLastNameReport()
{
    return memberList(
        QStringLiteral("frxLastNameReport"), QStringLiteral("Member List by Last Name"),
        QStringLiteral("All Members by last name Report"), QStringLiteral("frxDBLastNameData"),
        QStringLiteral(
            R"([IIF(<frxDBLastNameData."Cards">,'**','')] [Trim(<frxDBLastNameData."LastName">)], [Trim(<frxDBLastNameData."Firstname">)])"));
}
