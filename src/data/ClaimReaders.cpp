#include "ClaimReaders.h"

#include "DatabaseError.h"
#include "Membership.h"
#include "RowReader.h"
#include "Statement.h"
#include "uDataModule.h"

#include <map>
#include <set>

namespace Claims {

namespace {
// A claim's state as the register stores it; none for a value it does not know.
std::optional<State> storedState(const QString& stored)
{
    // The names made once: the statement reads one for every entry of the history.
    static const std::vector<std::pair<QString, State>> names = [] {
        std::vector<std::pair<QString, State>> all;
        for (State state : allStates())
            all.emplace_back(stateName(state), state);
        return all;
    }();
    const QString name = stored.trimmed();
    for (const auto& [known, state] : names)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return state;
    return std::nullopt;
}

State stateOf(const Field& field)
{
    const QString stored = field.asString();
    if (const std::optional<State> state = storedState(stored))
        return *state;
    throw DatabaseError(QStringLiteral("A claim's state \"%1\" is not known").arg(stored));
}

QDateTime midnightOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// A select read a row at a time; the statement lives as long as its rows are read.
struct Reading
{
    Reading(TDM& dm, const QString& sql)
        : statement(std::make_unique<Statement>(dm.FDConnection, sql))
    {
    }

    RowReader& start()
    {
        rows.emplace(statement->read());
        return *rows;
    }

    std::unique_ptr<Statement> statement;
    std::optional<RowReader> rows;
};

// The history's entries of a claim's state carry the column as either kind of register spells it.
const QString stateEntries =
    QStringLiteral("h.TableName = 'Claims' and (h.ColumnName = 'State' or h.ColumnName = 'state')");
} // namespace

struct RegisterReader::Rows
{
    Rows(TDM& dm, int year)
        : reading(dm, QStringLiteral(
                          "Select c.ClaimID, c.ClaimNumber, m.LastName, m.Firstname, m.Company, "
                          "c.DateOfDeath, c.Cause, c.State, c.PayableCents, p.AmountCents, "
                          "p.CheckNumber from Claims c left join ClaimMembers m on m.ClaimID = "
                          "c.ClaimID left join ClaimPayments p on p.ClaimID = c.ClaimID where "
                          "c.ClaimYear = :Year order by c.ClaimSequence, c.ClaimID, p.PaidOn, "
                          "p.PaymentID"))
    {
        reading.statement->bindInteger(QStringLiteral("Year"), year);
        more = reading.start().next();
    }

    Reading reading;
    bool more = false;
};

RegisterReader::RegisterReader(TDM& dm, int year) : m_rows(std::make_unique<Rows>(dm, year)) {}
RegisterReader::RegisterReader(RegisterReader&&) noexcept = default;
RegisterReader& RegisterReader::operator=(RegisterReader&&) noexcept = default;
RegisterReader::~RegisterReader() = default;

std::optional<RegisterLine> RegisterReader::next()
{
    if (!m_rows->more)
        return std::nullopt;
    RowReader& rows = *m_rows->reading.rows;
    const qint64 claim = rows.field(0).asInteger();
    RegisterLine line{rows.text(1),
                      rows.text(2),
                      rows.text(3),
                      rows.text(4),
                      rows.field(5).asDate(),
                      parseCause(rows.text(6)),
                      stateOf(rows.field(7)),
                      rows.field(8).asInteger(),
                      0,
                      {}};
    do {
        if (!rows.field(9).isNull()) {
            line.paid += rows.field(9).asInteger();
            if (const QString check = rows.text(10).trimmed(); !check.isEmpty())
                line.checkNumbers << check;
        }
        m_rows->more = rows.next();
    } while (m_rows->more && rows.field(0).asInteger() == claim);
    return line;
}

struct MemorialReader::Rows
{
    Rows(TDM& dm, const QDate& from, const QDate& to)
        : countsFrom(membershipCountsFrom(dm)),
          reading(dm, QStringLiteral(
                          "Select c.ClaimNumber, m.LastName, m.Firstname, m.Company, m.%1, "
                          "c.DateOfDeath from Claims c join ClaimMembers m on m.ClaimID = "
                          "c.ClaimID where c.State <> 'void' and c.DateOfDeath >= :First and "
                          "c.DateOfDeath < :After order by c.DateOfDeath, c.ClaimYear, "
                          "c.ClaimSequence")
                          .arg(membershipDateColumn(countsFrom)))
    {
        reading.statement->bindDateTime(QStringLiteral("First"), midnightOf(from));
        reading.statement->bindDateTime(QStringLiteral("After"), midnightOf(to.addDays(1)));
        reading.start();
    }

    MembershipDate countsFrom;
    Reading reading;
};

MemorialReader::MemorialReader(TDM& dm, const QDate& from, const QDate& to)
    : m_rows(std::make_unique<Rows>(dm, from, to))
{
}
MemorialReader::MemorialReader(MemorialReader&&) noexcept = default;
MemorialReader& MemorialReader::operator=(MemorialReader&&) noexcept = default;
MemorialReader::~MemorialReader() = default;

std::optional<MemorialLine> MemorialReader::next()
{
    RowReader& rows = *m_rows->reading.rows;
    if (!rows.next())
        return std::nullopt;
    const QDate countedFrom = rows.field(4).asDate();
    const QDate died = rows.field(5).asDate();
    return MemorialLine{rows.text(0),
                        rows.text(1),
                        rows.text(2),
                        rows.text(3),
                        died,
                        countedFrom,
                        countedFrom.isValid() ? wholeYears(countedFrom, died) : 0};
}

namespace {
// The year as a span of days: from its first day, up to (not including) the next year's.
struct Span
{
    QDateTime start;
    QDateTime end;

    bool holds(const QDate& day) const
    {
        return day.isValid() && day >= start.date() && day < end.date();
    }
};

// "(Relation is null or Relation not in (:Relation0, ...))", and binds the relations.
QString regularMembers(const QStringList& noMemberRelations)
{
    if (noMemberRelations.isEmpty())
        return QStringLiteral("1 = 1");
    QStringList names;
    for (qsizetype i = 0; i < noMemberRelations.size(); ++i)
        names << QStringLiteral(":Relation%1").arg(i);
    return QStringLiteral("(Relation is null or Relation not in (%1))")
        .arg(names.join(QStringLiteral(", ")));
}

void bindRelations(Statement& statement, const QStringList& noMemberRelations)
{
    for (qsizetype i = 0; i < noMemberRelations.size(); ++i)
        statement.bindText(QStringLiteral("Relation%1").arg(i), noMemberRelations.at(i));
}

// The rows that meet the condition, counted in a pass that may count others beside.
QString countOf(const QString& condition)
{
    return QStringLiteral("sum(case when %1 then 1 else 0 end)").arg(condition);
}

// The register's regular members on the first day, joined in the year and on the last day, by
// their counted date, in one pass over the table.
void countRegisterMembers(TDM& dm, const Rules& rules, const Span& year, YearFigures& figures)
{
    const QString counted = membershipDateColumn(rules.countsFrom);
    const QString before = QStringLiteral("(%1 is null or %1 < :%2)");
    Statement count(dm.FDConnection,
                    QStringLiteral("Select %1, %2, %3 from KivMaster where %4")
                        .arg(countOf(before.arg(counted, QStringLiteral("Start"))),
                             countOf(QStringLiteral("%1 >= :Start and %1 < :End").arg(counted)),
                             countOf(before.arg(counted, QStringLiteral("End"))),
                             regularMembers(rules.noMemberRelations)));
    bindRelations(count, rules.noMemberRelations);
    count.bindDateTime(QStringLiteral("Start"), year.start);
    count.bindDateTime(QStringLiteral("End"), year.end);
    RowReader rows = count.read();
    rows.next();
    figures.membersAtStart += int(rows.field(0).asInteger());
    figures.joined += int(rows.field(1).asInteger());
    figures.membersAtEnd += int(rows.field(2).asInteger());
}

// The archive's column of the counted joining date.
QString archivedDateColumn(MembershipDate date)
{
    return date == MembershipDate::JoinKiv ? QStringLiteral("joinkiv") : QStringLiteral("datejoin");
}

// Each archived member counts while she was in the register: from joining to her removal.
void countArchivedMembers(TDM& dm, const Rules& rules, const Span& year, YearFigures& figures)
{
    const QHash<int, QDateTime> broughtBack = Membership::broughtBackRows(dm);
    Statement archive(dm.FDConnection,
                      QStringLiteral("Select id, %1, DateDeleted, Reason from Deletions")
                          .arg(archivedDateColumn(rules.countsFrom)));
    RowReader rows = archive.read();
    while (rows.next()) {
        if (broughtBack.contains(int(rows.field(0).asInteger())))
            continue;
        const QDate joined = rows.field(1).asDate();
        const QDate removed = rows.field(2).asDate();
        if (!removed.isValid() || removed < year.start.date())
            continue;
        const auto joinedBy = [&](const QDateTime& day) {
            return !joined.isValid() || joined < day.date();
        };
        if (joinedBy(year.start))
            ++figures.membersAtStart;
        if (year.holds(joined))
            ++figures.joined;
        if (!year.holds(removed)) {
            if (joinedBy(year.end))
                ++figures.membersAtEnd;
            continue;
        }
        if (rows.text(3).trimmed().startsWith(QStringLiteral("Deceased"), Qt::CaseInsensitive))
            ++figures.removedDeceased;
        else
            ++figures.removedOtherwise;
    }
}

void countReported(TDM& dm, int year, YearFigures& figures)
{
    Statement reported(dm.FDConnection,
                       QStringLiteral("Select State from Claims where ClaimYear = :Year"));
    reported.bindInteger(QStringLiteral("Year"), year);
    RowReader rows = reported.read();
    while (rows.next()) {
        ++figures.claimsReported;
        if (stateOf(rows.field(0)) == State::Void)
            ++figures.claimsVoided;
    }
}

// The payments made in the year, summed in cents.
void countPayments(TDM& dm, const Span& year, YearFigures& figures)
{
    Statement payments(dm.FDConnection,
                       QStringLiteral("Select ClaimID, AmountCents from ClaimPayments where "
                                      "PaidOn >= :Start and PaidOn < :End"));
    payments.bindDateTime(QStringLiteral("Start"), year.start);
    payments.bindDateTime(QStringLiteral("End"), year.end);
    RowReader rows = payments.read();
    std::set<qint64> claims;
    while (rows.next()) {
        claims.insert(rows.field(0).asInteger());
        ++figures.payments;
        figures.paidTotal += rows.field(1).asInteger();
    }
    figures.claimsPaid = int(claims.size());
}

// The payments made before the day, summed in cents by claim; a claim without any is not listed.
std::map<qint64, Total> paidBefore(TDM& dm, const QDateTime& day)
{
    Statement payments(dm.FDConnection,
                       QStringLiteral("Select ClaimID, cast(coalesce(sum(AmountCents), 0) as "
                                      "bigint) from ClaimPayments where PaidOn < :Day group by "
                                      "ClaimID"));
    payments.bindDateTime(QStringLiteral("Day"), day);
    RowReader rows = payments.read();
    std::map<qint64, Total> paid;
    while (rows.next())
        paid.emplace(rows.field(0).asInteger(), rows.field(1).asInteger());
    return paid;
}

const QString claimColumns =
    QStringLiteral("c.ClaimID, c.ClaimNumber, m.LastName, m.Firstname, c.State, c.DecisionReason, "
                   "c.PayableCents");

StatedClaim statedClaimOf(const RowReader& rows)
{
    return {rows.text(1),
            rows.text(2),
            rows.text(3),
            stateOf(rows.field(4)),
            rows.text(5),
            rows.field(6).asInteger(),
            0};
}

// The claims whose state the history shows set to denied or compromised in the year, each as it
// stands now, by number.
void readDecisions(TDM& dm, const Span& year, YearFigures& figures)
{
    Statement decided(
        dm.FDConnection,
        QStringLiteral("Select distinct %1, h.After, c.ClaimYear, c.ClaimSequence from Claims c "
                       "left join ClaimMembers m on m.ClaimID = c.ClaimID join History h on "
                       "h.RecordID = c.ClaimID and %2 and h.ChangedAt >= :Start and h.ChangedAt "
                       "< :End where h.After in ('denied', 'compromised') order by c.ClaimYear, "
                       "c.ClaimSequence")
            .arg(claimColumns, stateEntries));
    decided.bindDateTime(QStringLiteral("Start"), year.start);
    decided.bindDateTime(QStringLiteral("End"), year.end);
    RowReader rows = decided.read();
    while (rows.next()) {
        StatedClaim claim = statedClaimOf(rows);
        claim.state = stateOf(rows.field(7));
        (claim.state == State::Denied ? figures.denied : figures.compromised)
            .push_back(std::move(claim));
    }
}

bool settled(State state)
{
    return state == State::Paid || state == State::Closed || state == State::Denied ||
           state == State::Void;
}

// A claim's state at the year's end: the last the history set by then, else the one its first
// later change left, else (no history of it) its state now.
struct StateAtEnd
{
    std::optional<State> set;   // by the last entry before the end
    std::optional<State> later; // what the first entry after it changed
};

void readOutstanding(TDM& dm, const Span& year, YearFigures& figures)
{
    Statement claims(
        dm.FDConnection,
        QStringLiteral("Select %1, h.ChangedAt, h.Before, h.After from Claims c left join "
                       "ClaimMembers m on m.ClaimID = c.ClaimID left join History h on h.RecordID "
                       "= c.ClaimID and %2 where c.ReportedOn < :End order by c.ClaimYear, "
                       "c.ClaimSequence, c.ClaimID, h.HistoryID")
            .arg(claimColumns, stateEntries));
    claims.bindDateTime(QStringLiteral("End"), year.end);
    RowReader rows = claims.read();
    // The history's moments are local times and the end a midnight: a day before the end's is
    // before it, with no moment made in local time for each entry.
    const QDate endDay = year.end.date();
    std::vector<std::pair<qint64, StatedClaim>> open;
    bool more = rows.next();
    while (more) {
        const qint64 id = rows.field(0).asInteger();
        StatedClaim claim = statedClaimOf(rows);
        StateAtEnd atEnd;
        do {
            if (const Field changedAt = rows.field(7); !changedAt.isNull()) {
                if (changedAt.asDate() < endDay)
                    atEnd.set = storedState(rows.text(9));
                else if (!atEnd.later)
                    atEnd.later = storedState(rows.text(8)).value_or(State::Reported);
            }
            more = rows.next();
        } while (more && rows.field(0).asInteger() == id);
        claim.state = atEnd.set.value_or(atEnd.later.value_or(claim.state));
        if (!settled(claim.state))
            open.emplace_back(id, std::move(claim));
    }
    const std::map<qint64, Total> paid = paidBefore(dm, year.end);
    for (auto& [id, claim] : open) {
        if (const auto found = paid.find(id); found != paid.end())
            claim.paid = found->second;
        figures.outstanding.push_back(std::move(claim));
    }
}
} // namespace

YearFigures yearFigures(TDM& dm, int year)
{
    const Rules rules = rulesOf(dm);
    const Span span{midnightOf(QDate(year, 1, 1)), midnightOf(QDate(year + 1, 1, 1))};
    YearFigures figures;
    figures.year = year;
    countRegisterMembers(dm, rules, span, figures);
    countArchivedMembers(dm, rules, span, figures);
    countReported(dm, year, figures);
    countPayments(dm, span, figures);
    readDecisions(dm, span, figures);
    readOutstanding(dm, span, figures);
    return figures;
}

} // namespace Claims
