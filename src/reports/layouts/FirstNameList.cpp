/*
 * The member list by first name, built through memberList. Its name line prints ** when Cards is
 * set, then the first and last names.
 */
#include "Layouts.h"
#include "MemberList.h"

report::Layout layouts::frxReportData()
{
    return memberList(
        QStringLiteral("frxReportData"), QStringLiteral("Member List by First Name"),
        QStringLiteral("All Members by first name Report"), QStringLiteral("frxDBDataset1"),
        QStringLiteral(
            R"([IIF(<frxDBDataset1."Cards">,'**','')] [Trim(<frxDBDataset1."FirstName">)] [Trim(<frxDBDataset1."Lastname">)])"));
}
