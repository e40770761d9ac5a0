// The assessments' rows: calling an assessment for an approved claim, and collecting every share
// it called with one method and date, each beside the sqlite3 tool doing the same writes with one
// statement on a copy of the same register. After each of Kivaro's runs (not timed) the floor's
// statement runs in a transaction it rolls back on the very register Kivaro wrote, and its shares
// must be Kivaro's, member for member: a difference ends the benchmark.

#include "Bench.h"

#include "Assessments.h"
#include "ClaimRules.h"
#include "RegisterOpening.h"
#include "Statement.h"
#include "uDataModule.h"
#include "uLib.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QTextStream>

namespace {
// The call's day: the register's last generated day, so that the years owing count to the year
// before the last dues year.
const QDate callDay(lastDuesYear, 12, 14);
const QString collectMethod = QStringLiteral("check");

QString storedDay(const QDate& day)
{
    return day.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// ---- The floor's statements ------------------------------------------------------------------

// The latest death among the approved claims.
const QString assessedClaimSql = QStringLiteral(
    "select ClaimID from Claims where State = 'approved' order by DateOfDeath desc, ClaimID desc "
    "limit 1");

// The floor's own assessment row, and the shares of the members the call takes: on the register
// by the call's day (the date the years count from, Joined), not lapsed, a regular member (no
// "****" relation), and owing no more dues years before the call's year than MostYearsOwing
// allows (0 when the rules leave it unset), a status that owes no dues owing none. A year owes
// when its payments fall short of its rate: the generated ledger never pays a year beyond its
// rate, so nothing is carried to the next and no other year is met. The check below holds it to
// Kivaro's.
QString floorCallSql()
{
    const QString day = storedDay(callDay);
    return QStringLiteral(R"(
insert into Assessments (ClaimID, CalledOn, DueOn, ShareCents, CalledCount)
  values ((%1), '%2', '%2',
    (select cast(round(Value * 100) as integer) from ClaimRules where Name = 'AssessmentShare'), 0);
insert into AssessmentShares (AssessmentID, MemberID, ShareCents)
select (select max(AssessmentID) from Assessments), m.ID,
  (select ShareCents from Assessments where AssessmentID = (select max(AssessmentID) from Assessments))
from KivMaster m
where (m.Joined is null or m.Joined <= '%2')
  and lower(trim(coalesce(m.Status, ''))) <> 'lapsed'
  and lower(trim(coalesce(m.Relation, ''))) <> '****'
  and (lower(trim(coalesce(m.Status, ''))) in (select lower(trim(Status)) from DuesFreeStatuses)
    or (select count(*) from DuesRates r
        where r.DuesYear < %3 and r.DuesYear >= coalesce(cast(substr(m.Joined, 1, 4) as integer), 0)
          and r.AmountCents > (select coalesce(sum(p.AmountCents), 0) from DuesPayments p
                               where p.MemberID = m.ID and p.DuesYear = r.DuesYear))
      <= coalesce((select cast(Value as integer) from ClaimRules where Name = 'MostYearsOwing'), 0));
)")
        .arg(assessedClaimSql, day)
        .arg(callDay.year());
}

// Every share of the latest assessment paid with one method on the call's day.
QString floorCollectSql()
{
    return QStringLiteral("update AssessmentShares set PaidOn = '%1', Method = '%2', CheckNumber = "
                          "'' where AssessmentID = (select max(AssessmentID) from Assessments) and "
                          "PaidOn is null;")
        .arg(storedDay(callDay), collectMethod);
}

// The sqlite3 tool run on the register with the statements; what it printed.
QString runSqlite(const BenchRegister& reg, const QString& sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), reg.database, sql});
    if (!sqlite.waitForFinished(-1) || sqlite.exitStatus() != QProcess::NormalExit ||
        sqlite.exitCode() != 0)
        qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
    return QString::fromLocal8Bit(sqlite.readAllStandardOutput());
}

QStringList floorCall(const BenchRegister& reg)
{
    return {QStringLiteral("sqlite3"), QStringLiteral("-bail"), reg.database,
            QStringLiteral("begin;") + floorCallSql() + QStringLiteral("commit;")};
}

// The call made beforehand and not timed, then the sqlite3 tool timed from start to exit.
double floorCollect(const BenchRegister& reg)
{
    runSqlite(reg, QStringLiteral("begin;") + floorCallSql() + QStringLiteral("commit;"));
    QElapsedTimer clock;
    clock.start();
    runSqlite(reg, floorCollectSql());
    return elapsedMs(clock);
}

// ---- The check ---------------------------------------------------------------------------------

QString money(double cents)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100.0, 'f', 2);
}

// The floor's statements run on the register Kivaro wrote, inside a transaction rolled back:
// its shares (member, cents, and what paid them) against those of Kivaro's assessment, both
// ways, with the counts and sums. Told on the benchmark's terminal; a difference ends it.
void checkSameShares(const BenchRegister& reg, const QString& row, qint64 assessmentId,
                     const QString& floorSql)
{
    const QString shares = QStringLiteral(
        "select MemberID, ShareCents, PaidOn, Method, coalesce(CheckNumber, '') from "
        "AssessmentShares where AssessmentID = %1");
    const QString kivaro = shares.arg(assessmentId);
    const QString floor = shares.arg(QStringLiteral("(select max(AssessmentID) from Assessments)"));
    const QString compare =
        QStringLiteral("select (select count(*) from (%1 except %2)), (select count(*) from (%2 "
                       "except %1)), (select count(*) from (%1)), (select total(ShareCents) from "
                       "(%1)), (select count(*) from (%2)), (select total(ShareCents) from (%2));")
            .arg(kivaro, floor);
    const QStringList said =
        runSqlite(reg, QStringLiteral("begin;") + floorSql + compare + QStringLiteral("rollback;"))
            .trimmed()
            .split(QLatin1Char('|'));
    if (said.size() != 6)
        qFatal("%s: the check said \"%s\"", qPrintable(row), qPrintable(said.join('|')));
    const QString counts = QStringLiteral("Kivaro %1 shares, %2; the floor %3 shares, %4")
                               .arg(said.at(2), money(said.at(3).toDouble()), said.at(4),
                                    money(said.at(5).toDouble()));
    if (said.at(0) != QLatin1String("0") || said.at(1) != QLatin1String("0") ||
        said.at(2) != said.at(4) || said.at(3) != said.at(5) || said.at(2) == QLatin1String("0"))
        qFatal(
            "%s at %d members: the floor's shares are not Kivaro's (%s only in Kivaro's, %s only "
            "in the floor's; %s)",
            qPrintable(row), reg.members, qPrintable(said.at(0)), qPrintable(said.at(1)),
            qPrintable(counts));
    QTextStream(stderr) << row << " at " << reg.members
                        << " members: the floor's shares are Kivaro's, member for member ("
                        << counts << ")\n";
}

// ---- Kivaro's side ---------------------------------------------------------------------------

// The register opened, with its claims raised by assessment (the rules' share and days are the
// register's); the claim the rows assess.
qint64 openAssessing(TDM& dm)
{
    openRegisterAtStartUp(dm, GetRegistryValue);
    Claims::setRule(dm, QStringLiteral("AmountMethod"), QStringLiteral("assessment"));
    Statement claim(dm.FDConnection, assessedClaimSql);
    claim.open();
    if (claim.eof())
        qFatal("the register has no approved claim to assess");
    return claim.field(QStringLiteral("ClaimID")).asInteger();
}

double kivaroCall(const BenchRegister& reg)
{
    TDM dm;
    const qint64 claim = openAssessing(dm);
    QElapsedTimer clock;
    clock.start();
    const Assessments::Assessment called = Assessments::call(dm, claim, callDay, callDay);
    const double ms = elapsedMs(clock);
    checkSameShares(reg, QStringLiteral("assessment-call"), called.id, floorCallSql());
    return ms;
}

double kivaroCollect(const BenchRegister& reg)
{
    TDM dm;
    const qint64 claim = openAssessing(dm);
    const Assessments::Assessment called = Assessments::call(dm, claim, callDay, callDay);
    std::vector<Assessments::Collected> members;
    for (const Assessments::Share& share : Assessments::sharesOwing(dm, called.id))
        members.push_back({share.memberId, {}});
    QElapsedTimer clock;
    clock.start();
    Assessments::collect(dm, called.id, Dues::parseMethod(collectMethod), callDay, members);
    const double ms = elapsedMs(clock);
    checkSameShares(reg, QStringLiteral("assessment-collect"), called.id,
                    floorCallSql() + floorCollectSql());
    return ms;
}
} // namespace

std::vector<BenchRow> assessmentRows()
{
    return {
        {QStringLiteral("assessment-call"),
         QStringLiteral("assessment call (one share a member)"),
         {kivaroCall, {}},
         {{}, floorCall},
         true},
        {QStringLiteral("assessment-collect"),
         QStringLiteral("assessment collect (every share)"),
         {kivaroCollect, {}},
         {floorCollect, {}},
         true},
    };
}
