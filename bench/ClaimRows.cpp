// The claims' rows: the Claims window opened on every claim until its list has painted, and the
// annual statement of a year written to PDF, each beside a floor that reads the same with plain
// queries and shows or draws the same texts.

#include "Bench.h"

#include "ClaimPrintouts.h"
#include "FloorPdf.h"
#include "Look.h"
#include "PaintWatch.h"
#include "RegisterOpening.h"
#include "uClaims.h"
#include "uDataModule.h"
#include "uLib.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

namespace {
// A year of the generated span with claims in every state and members removed from the register.
constexpr int statementYear = lastClaimYear - 2;

double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

QSqlDatabase floorDatabase(const BenchRegister& reg)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(reg.database);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(reg.database));
    return db;
}

QSqlQuery floorRead(const QSqlDatabase& db, const QString& sql,
                    const QList<std::pair<QString, QVariant>>& values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const auto& [name, value] : values)
        query.bindValue(name, value);
    if (!query.exec())
        qFatal("floor query failed: %s", qPrintable(query.lastError().text()));
    return query;
}

// "1,250.00"
QString amount(qint64 cents)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100) +
           QStringLiteral(".%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// A stored state as the program shows it: "documents-outstanding" is "Documents outstanding".
QString stateShown(const QString& stored)
{
    QString shown = stored;
    shown.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!shown.isEmpty())
        shown[0] = shown.at(0).toUpper();
    return shown;
}

// ---- The Claims window ---------------------------------------------------------------------

// The size of the window's list as it opens on the benchmark's screen.
const QSize claimsListSize(774, 184);

double kivaroClaimsWindow(const BenchRegister&)
{
    Look::apply(*qApp);
    TDM dm;
    DM = &dm;
    openRegisterAtStartUp(dm, GetRegistryValue);
    QElapsedTimer clock;
    clock.start();
    double ms = 0;
    {
        TfrmClaims window;
        auto& list = *window.findChild<QTableWidget*>(QStringLiteral("ClaimsGrid"));
        PaintWatch watch(list);
        window.show();
        watch.waitForPaint();
        ms = elapsedMs(clock);
    }
    DM = nullptr;
    return ms;
}

// Every claim, newest first: number, member, company, date of death, state, payable and paid.
const QString claimListSql = QStringLiteral(R"(
select c.ClaimNumber, m.LastName, m.Firstname, m.Company, c.DateOfDeath, c.State, c.PayableCents,
  (select coalesce(sum(p.AmountCents), 0) from ClaimPayments p where p.ClaimID = c.ClaimID)
from Claims c join ClaimMembers m on m.ClaimID = c.ClaimID
order by c.ClaimYear desc, c.ClaimSequence desc)");

// The same lines in a table of the same size, with the same headings and columns fitted to their
// texts.
double floorClaimsWindow(const BenchRegister& reg)
{
    const QSqlDatabase db = floorDatabase(reg);
    QElapsedTimer clock;
    clock.start();
    QTableWidget list;
    list.setColumnCount(7);
    list.setHorizontalHeaderLabels(
        {"Number", "Member", "Company", "Date of Death", "State", "Payable", "Paid"});
    list.verticalHeader()->hide();
    list.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list.horizontalHeader()->setStretchLastSection(true);
    list.setWordWrap(false);
    list.resize(claimsListSize);
    QSqlQuery query = floorRead(db, claimListSql);
    QList<QStringList> lines;
    while (query.next())
        lines.append({query.value(0).toString(),
                      query.value(1).toString() + QStringLiteral(", ") + query.value(2).toString(),
                      query.value(3).toString(), shownDate(query.value(4)),
                      stateShown(query.value(5).toString()), amount(query.value(6).toLongLong()),
                      amount(query.value(7).toLongLong())});
    list.setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row)
        for (int column = 0; column < 7; ++column)
            list.setItem(row, column, new QTableWidgetItem(lines.at(row).at(column)));
    PaintWatch watch(list);
    list.show();
    watch.waitForPaint();
    return elapsedMs(clock);
}

// ---- The annual statement ------------------------------------------------------------------

double kivaroStatement(const BenchRegister& reg)
{
    TDM dm;
    openRegisterAtStartUp(dm, GetRegistryValue);
    QElapsedTimer clock;
    clock.start();
    writeClaimRegisterPdf(dm, {QStringLiteral("AnnualStatement"), statementYear, {}, {}},
                          scratchPdf(reg, QStringLiteral("AnnualStatement")));
    return elapsedMs(clock);
}

QString day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

// The register's regular members by the date they joined: on the first day, joined in the year,
// on the last day.
const QString registerMembersSql = QStringLiteral(R"(
select total(Joined is null or Joined < :start), total(Joined >= :start and Joined < :end),
  total(Joined is null or Joined < :end)
from KivMaster where Relation is null or Relation not in ('****'))");

// The archived members still in the register on the first day and not brought back since: on the
// first day, joined in the year, removed in the year as deceased, removed otherwise, on the last
// day.
const QString archivedMembersSql = QStringLiteral(R"(
select total(datejoin is null or datejoin < :start), total(datejoin >= :start and datejoin < :end),
  total(DateDeleted < :end and trim(coalesce(Reason, '')) like 'Deceased%'),
  total(DateDeleted < :end and not trim(coalesce(Reason, '')) like 'Deceased%'),
  total(DateDeleted >= :end and (datejoin is null or datejoin < :end))
from Deletions where DateDeleted >= :start and id not in (select ArchiveID from History where
  TableName = 'KivMaster' and Action = 'restore' and ArchiveID is not null))");

const QString reportedSql = QStringLiteral(
    "select count(*), coalesce(sum(State = 'void'), 0) from Claims where ClaimYear = :year");

const QString paymentsSql = QStringLiteral(
    "select count(distinct ClaimID), count(*), coalesce(sum(AmountCents), 0) from ClaimPayments "
    "where PaidOn >= :start and PaidOn < :end");

// The claims set denied or compromised in the year, as they stand now, by number.
const QString decisionsSql = QStringLiteral(R"(
select distinct c.ClaimNumber, m.LastName, m.Firstname, h.After, c.DecisionReason, c.PayableCents,
  c.ClaimYear, c.ClaimSequence
from Claims c left join ClaimMembers m on m.ClaimID = c.ClaimID
  join History h on h.TableName = 'Claims' and h.RecordID = c.ClaimID and h.ColumnName = 'State'
    and h.ChangedAt >= :start and h.ChangedAt < :end and h.After in ('denied', 'compromised')
order by c.ClaimYear, c.ClaimSequence)");

// The claims reported by the year's end with their state then (the last the history set before
// it, else the one its first later change left, else the state now) and what was paid by then.
const QString outstandingSql = QStringLiteral(R"(
select * from (
  select c.ClaimNumber, m.LastName, m.Firstname, coalesce(
      (select h.After from History h where h.TableName = 'Claims' and h.RecordID = c.ClaimID and
         h.ColumnName = 'State' and h.ChangedAt < :end order by h.HistoryID desc limit 1),
      (select coalesce(h.Before, 'reported') from History h where h.TableName = 'Claims' and
         h.RecordID = c.ClaimID and h.ColumnName = 'State' and h.ChangedAt >= :end
         order by h.HistoryID limit 1),
      c.State) as StateThen,
    c.PayableCents,
    (select coalesce(sum(p.AmountCents), 0) from ClaimPayments p where p.ClaimID = c.ClaimID and
       p.PaidOn < :end) as PaidThen,
    c.ClaimYear, c.ClaimSequence, c.ClaimID
  from Claims c left join ClaimMembers m on m.ClaimID = c.ClaimID where c.ReportedOn < :end)
where StateThen not in ('paid', 'closed', 'denied', 'void')
order by ClaimYear, ClaimSequence, ClaimID)");

QString nameOf(const QSqlQuery& query, int last, int first)
{
    const QString firstName = query.value(first).toString().trimmed();
    const QString lastName = query.value(last).toString().trimmed();
    return firstName.isEmpty() ? lastName : lastName + QStringLiteral(", ") + firstName;
}

QString counted(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The statement's lines as the layout's fields take them: a section, a label with its value, or
// a claim under its label.
struct Line
{
    QString section, label, value, detail;
};

std::vector<Line> statementLines(const QSqlDatabase& db)
{
    const QString start = day(statementYear, 1, 1);
    const QString end = day(statementYear + 1, 1, 1);
    const QList<std::pair<QString, QVariant>> span{{QStringLiteral(":start"), start},
                                                   {QStringLiteral(":end"), end}};
    QSqlQuery members = floorRead(db, registerMembersSql, span);
    QSqlQuery archived = floorRead(db, archivedMembersSql, span);
    QSqlQuery reported = floorRead(db, reportedSql, {{QStringLiteral(":year"), statementYear}});
    QSqlQuery payments = floorRead(db, paymentsSql, span);
    members.next();
    archived.next();
    reported.next();
    payments.next();
    const auto sum = [&](int m, int a) {
        return QString::number(members.value(m).toLongLong() + archived.value(a).toLongLong());
    };
    const QString first = QStringLiteral("01/01/%1").arg(statementYear);
    const QString last = QStringLiteral("12/31/%1").arg(statementYear);
    std::vector<Line> lines{
        {QStringLiteral("Members"), {}, {}, {}},
        {{}, QStringLiteral("Members on ") + first, sum(0, 0), {}},
        {{}, QStringLiteral("Joined"), sum(1, 1), {}},
        {{},
         QStringLiteral("Removed as deceased"),
         QString::number(archived.value(2).toLongLong()),
         {}},
        {{},
         QStringLiteral("Removed otherwise"),
         QString::number(archived.value(3).toLongLong()),
         {}},
        {{}, QStringLiteral("Members on ") + last, sum(2, 4), {}},
        {},
        {QStringLiteral("Claims"), {}, {}, {}},
        {{}, QStringLiteral("Claims reported"), reported.value(0).toString(), {}},
        {{}, QStringLiteral("Of them void"), reported.value(1).toString(), {}},
        {{},
         QStringLiteral("Claims paid (%1)")
             .arg(counted(payments.value(1).toLongLong(), "payment", "payments")),
         payments.value(0).toString(),
         {}},
        {{}, QStringLiteral("Paid in the year"), amount(payments.value(2).toLongLong()), {}}};
    QList<std::pair<QString, QString>> denied, compromised;
    QSqlQuery decisions = floorRead(db, decisionsSql, span);
    while (decisions.next()) {
        const QString reason = decisions.value(4).toString().trimmed();
        const QString why = reason.isEmpty() ? QStringLiteral("no reason recorded") : reason;
        const QString claim =
            decisions.value(0).toString() + QStringLiteral("  ") + nameOf(decisions, 1, 2);
        if (decisions.value(3).toString() == QLatin1String("denied"))
            denied.append({claim, why});
        else
            compromised.append(
                {claim + QStringLiteral(", payable ") + amount(decisions.value(5).toLongLong()),
                 why});
    }
    for (const auto& [label, decided] :
         {std::pair{QStringLiteral("Denied in the year"), &denied},
          std::pair{QStringLiteral("Compromised in the year"), &compromised}}) {
        lines.push_back({{}, label, QString::number(decided->size()), {}});
        for (const auto& [claim, why] : std::as_const(*decided))
            lines.push_back({{}, {}, {}, claim + QStringLiteral(": ") + why});
    }
    QSqlQuery outstanding = floorRead(db, outstandingSql, {{QStringLiteral(":end"), end}});
    std::vector<Line> open;
    while (outstanding.next())
        open.push_back({{},
                        {},
                        {},
                        QStringLiteral("%1  %2: %3, payable %4, paid %5")
                            .arg(outstanding.value(0).toString(), nameOf(outstanding, 1, 2),
                                 stateShown(outstanding.value(3).toString()),
                                 amount(outstanding.value(4).toLongLong()),
                                 amount(outstanding.value(5).toLongLong()))});
    lines.push_back(
        {{}, QStringLiteral("Outstanding on ") + last, QString::number(open.size()), {}});
    lines.insert(lines.end(), open.begin(), open.end());
    return lines;
}

// Letter pages with the heading and a rule on each, a line every 6 mm, the date and page at the
// foot.
double floorStatement(const BenchRegister& reg)
{
    const QSqlDatabase db = floorDatabase(reg);
    const QFont heading = fontOf(12, true);
    const QFont section = fontOf(11, true);
    const QFont plain = fontOf(10, false);
    const QFont detail = fontOf(9, false);
    const double left = 10, width = 195.9, top = 10, bottom = 263.4;
    QElapsedTimer clock;
    clock.start();
    const std::vector<Line> lines = statementLines(db);
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-statement")), {215.9, 279.4});
    double y = 0;
    const auto startPage = [&] {
        pdf.text(left, top + 2, width, heading, Qt::AlignHCenter,
                 QStringLiteral("Annual Statement %1").arg(statementYear));
        pdf.hline(left, top + 11, width);
        y = top + 14;
    };
    const auto footer = [&] {
        pdf.text(left, bottom, 40, plain, Qt::AlignLeft, today);
        pdf.text(left + width - 40, bottom, 40, plain, Qt::AlignRight,
                 QStringLiteral("Page %1").arg(pdf.pages()));
    };
    startPage();
    for (const Line& line : lines) {
        if (y + 6 > bottom) {
            footer();
            pdf.newPage();
            startPage();
        }
        pdf.text(left, y + 0.5, width, section, Qt::AlignLeft, line.section);
        pdf.text(left + 5, y + 0.5, 140, plain, Qt::AlignLeft, line.label);
        pdf.text(left + 147, y + 0.5, 30, plain, Qt::AlignRight, line.value);
        pdf.text(left + 10, y + 0.5, width - 10, detail, Qt::AlignLeft, line.detail);
        y += 6;
    }
    footer();
    return elapsedMs(clock);
}
} // namespace

std::vector<BenchRow> claimRows()
{
    return {
        {QStringLiteral("claims-window"),
         QStringLiteral("Claims window to its list's first paint"),
         {kivaroClaimsWindow, {}},
         {floorClaimsWindow, {}}},
        {QStringLiteral("annual-statement"),
         QStringLiteral("annual statement to PDF"),
         {kivaroStatement, {}},
         {floorStatement, {}}},
    };
}
