/*
 * Reads the figures the assessment printouts show, one query per printout. Those are the call
 * register line of each assessment, one assessment's collection split by company, and every share
 * still owing. Counts and cent sums come from SQL aggregates, and readTally copies them into a
 * line. The register and company templates both take PaidCents and OwingCents, so the two
 * printouts sum paid and unpaid shares the same way.
 */
#include "AssessmentReaders.h"

#include "Statement.h"
#include "uDataModule.h"

namespace Assessments {

namespace {
// A share's sum when it is paid (or when it is owing), for sum() over the shares.
const QString PaidCents =
    QStringLiteral("sum(case when s.PaidOn is null then 0 else s.ShareCents end)");
// Only unpaid shares add to this sum; a paid share adds 0. With three shares of 500 cents and one
// of them paid, collected is 500 and outstanding 1000.
const QString OwingCents =
    QStringLiteral("sum(case when s.PaidOn is null then s.ShareCents else 0 end)");

// The left joins keep an assessment that has no ClaimMembers row (Deceased is then null) or no
// shares (the coalesces then give 0 counts and sums). The deceased text drops the comma when the
// first name is blank. %3 takes the year filter or nothing.
const QString RegisterSql = QStringLiteral(
    "Select a.AssessmentID, c.ClaimNumber, case when coalesce(trim(m.Firstname), '') = '' then "
    "trim(m.LastName) else trim(m.LastName) || ', ' || trim(m.Firstname) end as Deceased, "
    "a.CalledOn, a.DueOn, "
    "a.ClosedOn, a.ShareCents, coalesce(t.Called, 0) as Called, coalesce(t.Paid, 0) as Paid, "
    "coalesce(t.Collected, 0) as Collected, coalesce(t.Outstanding, 0) as Outstanding from "
    "Assessments a join Claims c on c.ClaimID = a.ClaimID left join ClaimMembers m on m.ClaimID = "
    "a.ClaimID left join (Select s.AssessmentID, count(*) as Called, count(s.PaidOn) as Paid, %1 "
    "as Collected, %2 as Outstanding from AssessmentShares s group by s.AssessmentID) t on "
    "t.AssessmentID = a.AssessmentID%3 order by c.DateOfDeath, a.AssessmentID");

// The left join keeps shares whose member row is gone; their company is null, which coalesce folds
// into the empty-company group.
const QString CompanySql = QStringLiteral(
    "Select coalesce(m.Company, '') as Company, count(*) as Called, count(s.PaidOn) as Paid, %1 "
    "as Collected, %2 as Outstanding from AssessmentShares s left join KivMaster m on m.ID = "
    "s.MemberID where s.AssessmentID = :Assessment group by coalesce(m.Company, '') order by "
    "coalesce(m.Company, '')");

// Inner joins, so only members still in KivMaster are listed. There is no test on ClosedOn, so
// owing shares of closed assessments are listed too.
const QString OwingSql = QStringLiteral(
    "Select s.MemberID, m.LastName, m.Firstname, m.Company, c.ClaimNumber, a.AssessmentID, "
    "a.DueOn, s.ShareCents from AssessmentShares s join KivMaster m on m.ID = s.MemberID join "
    "Assessments a on a.AssessmentID = s.AssessmentID join Claims c on c.ClaimID = a.ClaimID "
    "where s.PaidOn is null order by m.LastName, m.Firstname, s.MemberID, c.DateOfDeath, "
    "a.AssessmentID");

int countIn(const Statement& row, const char* column)
{
    return int(row.field(QLatin1String(column)).asInteger());
}

// The shares' counts and sums of a register or company line.
template <typename Line> void readTally(const Statement& row, Line& line)
{
    line.called = countIn(row, "Called");
    line.paid = countIn(row, "Paid");
    // Owing is derived, not read: count(s.PaidOn) counts only shares with a paid date. Called 10
    // with 7 paid gives owing 3.
    line.owing = line.called - line.paid;
    line.collected = row.field(QStringLiteral("Collected")).asInteger();
    line.outstanding = row.field(QStringLiteral("Outstanding")).asInteger();
}

QDateTime midnightOf(const QDate& day)
{
    // The year filter compares date-times, so a day becomes its midnight. Year Y then runs from
    // midnight on 1 January of Y up to, but not including, midnight on 1 January of Y+1.
    return QDateTime(day, QTime(0, 0));
}
} // namespace

std::vector<RegisterLine> registerLines(TDM& dm, int year)
{
    // Year 0 adds no filter. Any other year puts a where clause into %3, ahead of the order by.
    const QString calledIn =
        year == 0 ? QString()
                  : QStringLiteral(" where a.CalledOn >= :First and a.CalledOn < :After");
    Statement query(dm.FDConnection, RegisterSql.arg(PaidCents, OwingCents, calledIn));
    if (year != 0) {
        query.bindDateTime(QStringLiteral("First"), midnightOf(QDate(year, 1, 1)));
        query.bindDateTime(QStringLiteral("After"), midnightOf(QDate(year + 1, 1, 1)));
    }
    query.open();
    std::vector<RegisterLine> lines;
    for (; !query.eof(); query.next()) {
        RegisterLine line;
        line.assessmentId = query.field(QStringLiteral("AssessmentID")).asInteger();
        line.claimNumber = query.field(QStringLiteral("ClaimNumber")).asString();
        line.deceased = query.field(QStringLiteral("Deceased")).asString();
        line.calledOn = query.field(QStringLiteral("CalledOn")).asDate();
        line.dueOn = query.field(QStringLiteral("DueOn")).asDate();
        line.closedOn = query.field(QStringLiteral("ClosedOn")).asDate();
        line.share = query.field(QStringLiteral("ShareCents")).asInteger();
        readTally(query, line);
        lines.push_back(line);
    }
    return lines;
}

std::vector<CompanyLine> collectionByCompany(TDM& dm, qint64 assessmentId)
{
    // This lookup only makes an unknown id throw AssessmentError. Without it the grouped query
    // would return no rows, an empty list, for an unknown id.
    assessmentById(dm, assessmentId);
    Statement query(dm.FDConnection, CompanySql.arg(PaidCents, OwingCents));
    query.bindInteger(QStringLiteral("Assessment"), assessmentId);
    query.open();
    std::vector<CompanyLine> lines;
    for (; !query.eof(); query.next()) {
        CompanyLine line;
        line.company = query.field(QStringLiteral("Company")).asString();
        readTally(query, line);
        lines.push_back(line);
    }
    return lines;
}

std::vector<OwingLine> membersOwing(TDM& dm)
{
    Statement query(dm.FDConnection, OwingSql);
    query.open();
    std::vector<OwingLine> lines;
    for (; !query.eof(); query.next()) {
        OwingLine line;
        line.memberId = query.field(QStringLiteral("MemberID")).asInteger();
        line.lastName = query.field(QStringLiteral("LastName")).asString();
        line.firstName = query.field(QStringLiteral("Firstname")).asString();
        line.company = query.field(QStringLiteral("Company")).asString();
        line.claimNumber = query.field(QStringLiteral("ClaimNumber")).asString();
        line.assessmentId = query.field(QStringLiteral("AssessmentID")).asInteger();
        line.dueOn = query.field(QStringLiteral("DueOn")).asDate();
        line.share = query.field(QStringLiteral("ShareCents")).asInteger();
        lines.push_back(line);
    }
    return lines;
}

} // namespace Assessments
