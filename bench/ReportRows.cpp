// The printouts' rows: the first-name member list, the mailing labels, the dues arrears list and
// the filled dues sheet written to PDF, beside a floor that reads the same rows with a plain query
// and draws the same texts and lines on the same pages with QPdfWriter alone.

#include "Bench.h"

#include "DuesPrintouts.h"
#include "FloorPdf.h"
#include "PrintoutCatalogue.h"
#include "RegisterOpening.h"
#include "uDataModule.h"
#include "uLib.h"

#include <map>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Nanoseconds over a million give fractional milliseconds, e.g. 2,500,000 ns reads as 2.5.
double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// The program's own print of a printout by name, as kivaro-admin report writes it.
double kivaroPdf(const QString& printout, const QString& path)
{
    // The register is opened from the saved settings before the clock starts, so only
    // writePrintoutPdf is timed.
    TDM dm;
    openRegisterAtStartUp(dm, GetRegistryValue);
    QElapsedTimer clock;
    clock.start();
    writePrintoutPdf(dm, printout, path);
    return elapsedMs(clock);
}

QSqlQuery floorQuery(const BenchRegister& reg, const QString& sql)
{
    // Every floor query opens the SQLite file under the connection name floor; floorRates later
    // reaches that same connection by name, so it must run after this.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(reg.database);
    // A failure to open or to run the query ends the process through qFatal rather than returning
    // a partial timing.
    if (!db.open())
        qFatal("cannot open %s", qPrintable(reg.database));
    QSqlQuery query(db);
    // Forward-only lets rows be read once in order without the driver keeping earlier ones, which
    // is all the single pass of each printout needs.
    query.setForwardOnly(true);
    if (!query.exec(sql))
        qFatal("floor query failed");
    return query;
}

QString trimmed(const QSqlQuery& query, int column)
{
    // A NULL column converts to an empty string, so a missing field prints as nothing rather than
    // failing.
    return query.value(column).toString().trimmed();
}

// The first-name list: twelve members to a letter page under a title, four lines and a rule
// each, the date and time at the foot, the total after the last.
double floorFirstNameList(const BenchRegister& reg)
{
    const QFont title = fontOf(16, true);
    const QFont line = fontOf(10, true);
    const QFont foot = fontOf(10, false);
    QElapsedTimer clock;
    // Unlike the program's side, this clock covers opening the connection and running the query as
    // well as drawing.
    clock.start();
    QSqlQuery query =
        floorQuery(reg, QStringLiteral("Select * from KivMaster where relation <> '****' or "
                                       "relation is null order by firstname, lastname"));
    // Columns are looked up by name once, from the query's record, so each row reads its values by
    // index whatever the table's column order.
    const QSqlRecord record = query.record();
    const auto col = [&record](const char* name) { return record.indexOf(QLatin1String(name)); };
    const int cards = col("Cards"), first = col("FirstName"), last = col("LastName"),
              address = col("Address"), town = col("Town"), state = col("State"), zip = col("Zip"),
              company = col("Company"), status = col("Status"), dob = col("DOB"),
              joined = col("Joined"), joinKiv = col("JoinKiv"), phone = col("Phone"),
              relation = col("Relation"), kivLast = col("KivLast"), kivFirst = col("KivFirst"),
              kivAddress = col("KivAddress"), kivTown = col("KivTown"), kivState = col("KivState"),
              kivZip = col("KivZip");
    // Date and time are taken once, so every page's footer shows the same moment.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy"));
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("h:mm:ss AP"));
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-first-name")), {215.9, 279.4});
    const auto header = [&] {
        pdf.text(13, 12, 180, title, Qt::AlignHCenter,
                 QStringLiteral("All Members by first name Report"));
        pdf.hline(14, 21, 184);
    };
    const auto footer = [&] {
        pdf.text(14, 263.4, 49, foot, Qt::AlignLeft, now);
        pdf.text(180, 263.4, 21, foot, Qt::AlignRight, time);
    };
    header();
    int rows = 0;
    double y = 23;
    while (query.next()) {
        // A new page comes before the 13th, 25th and later rows: when rows is 12 the test holds,
        // the finished page gets its footer, and y returns to the top.
        if (rows > 0 && rows % 12 == 0) {
            footer();
            pdf.newPage();
            header();
            y = 23;
        }
        ++rows;
        // A member with Cards set gets two asterisks first, and every name starts with a space,
        // e.g. "** Ann Lee" or " Ann Lee".
        pdf.text(12, y + 1, 47, line, Qt::AlignLeft,
                 (query.value(cards).toBool() ? QStringLiteral("**") : QString()) +
                     QLatin1Char(' ') + trimmed(query, first) + QLatin1Char(' ') +
                     trimmed(query, last));
        pdf.text(61, y + 1, 85, line, Qt::AlignLeft,
                 QStringLiteral("%1 %2, %3 %4,")
                     .arg(trimmed(query, address), trimmed(query, town), trimmed(query, state),
                          trimmed(query, zip)));
        pdf.text(12, y + 6, 109, line, Qt::AlignLeft,
                 QStringLiteral("%1 %2  %3 %4 %5  %6")
                     .arg(trimmed(query, company), trimmed(query, status),
                          shownDate(query.value(dob)), shownDate(query.value(joined)),
                          shownDate(query.value(joinKiv)), trimmed(query, phone)));
        pdf.text(12, y + 11, 137, line, Qt::AlignLeft,
                 QStringLiteral("(%1) %2,  %3 %4 %5, %6 %7")
                     .arg(trimmed(query, relation), trimmed(query, kivLast),
                          trimmed(query, kivFirst), trimmed(query, kivAddress),
                          trimmed(query, kivTown), trimmed(query, kivState),
                          trimmed(query, kivZip)));
        // Each member takes 19 units: text lines at 1, 6 and 11 below y and the rule at 17; twelve
        // rows from 23 put the last rule at 232 + 17 = 249.
        pdf.hline(12, y + 17, 185);
        y += 19;
    }
    // The total is drawn where the next row would start; with no rows it reads Total Records: 0 at
    // y 23 on the only page.
    pdf.text(85, y, 42, line, Qt::AlignLeft, QStringLiteral("Total Records: %1").arg(rows));
    footer();
    return elapsedMs(clock);
}

// The labels: thirty to a page, ten down each of three columns, three lines each.
double floorLabels(const BenchRegister& reg)
{
    const QFont font = fontOf(10, false);
    QElapsedTimer clock;
    clock.start();
    // Unlike the first-name list, every KivMaster row is labelled, with no filter on relation.
    QSqlQuery query =
        floorQuery(reg, QStringLiteral("Select * from KivMaster order by lastname, firstname"));
    const QSqlRecord record = query.record();
    const auto col = [&record](const char* name) { return record.indexOf(QLatin1String(name)); };
    const int first = col("FirstName"), last = col("LastName"), address = col("Address"),
              town = col("Town"), state = col("State"), zip = col("Zip");
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-labels")), {210, 280});
    // Left edges of the three columns; labels fill a column from top to bottom before moving
    // right.
    const double lefts[] = {10, 75, 145};
    int place = 0;
    while (query.next()) {
        // Thirty labels fill a page, so the 31st starts a new page at place 0; no footer is drawn
        // on label pages.
        if (place == 30) {
            pdf.newPage();
            place = 0;
        }
        const double x = lefts[place / 10];
        // Worked example: place 13 gives column 13 / 10 = 1 at x 75 and row 13 % 10 = 3 at y 15 +
        // 3 * 26 = 93.
        const double y = 15 + (place % 10) * 26;
        ++place;
        pdf.text(x + 2, y + 1, 60, font, Qt::AlignLeft,
                 trimmed(query, first) + QLatin1Char(' ') + trimmed(query, last));
        pdf.text(x + 2, y + 5, 61, font, Qt::AlignLeft, trimmed(query, address));
        pdf.text(x + 2, y + 10, 63, font, Qt::AlignLeft,
                 QStringLiteral("%1 %2 %3")
                     .arg(trimmed(query, town), trimmed(query, state), trimmed(query, zip)));
    }
    return elapsedMs(clock);
}

// The dues ledger's printouts, as the program prints them for a year.
double kivaroDuesPdf(const BenchRegister& reg, const QString& printout, int year)
{
    TDM dm;
    openRegisterAtStartUp(dm, GetRegistryValue);
    QElapsedTimer clock;
    clock.start();
    // The scratch PDF is named after the printout itself, so each dues printout writes its own
    // file.
    writeDuesPrintoutPdf(dm, {printout, year, {}, {}}, scratchPdf(reg, printout));
    return elapsedMs(clock);
}

QString money(qint64 cents)
{
    // Whole and hundredth parts come from integer division, the cents padded to two digits: 2550
    // gives 25.50 and 5 gives 0.05.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString counted(qint64 count, const char* one, const char* many)
{
    // The singular is chosen only for exactly one: counted(1, ...) is "1 member", counted(0, ...)
    // is "0 members".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// Every year each member owes up to the year with what is missing for it, by company and name:
// the year's rate is the latest set at or before it, a member's years begin with the later of
// the first rate and the year she joined Kivaro, and a status that owes nothing owes no year.
// The generated payments never exceed a year's rate, so nothing is carried to the next year.
const QString arrearsSql = QStringLiteral(R"(
with recursive years(y) as (
  select min(DuesYear) from DuesRates union all select y + 1 from years where y < %1),
rate(y, cents) as (
  select y, (select AmountCents from DuesRates where DuesYear <= y order by DuesYear desc limit 1)
  from years),
owing as (
  select m.ID, m.Company, m.LastName, m.Firstname, r.y, r.cents,
    coalesce((select sum(AmountCents) from DuesPayments p where p.MemberID = m.ID and
      p.DuesYear = r.y), 0) as paid
  from KivMaster m join rate r on r.y >= coalesce(cast(substr(m.Joined, 1, 4) as integer), 0)
  where lower(trim(coalesce(m.Status, ''))) not in (select lower(Status) from DuesFreeStatuses))
select ID, Company, LastName, Firstname, y, cents, paid from owing where paid < cents
order by Company, LastName, Firstname, ID, y)");

// The arrears list on letter pages: a heading on each, a row a member with the company on its
// first, a company's total after its members, the overall total at the end, date and page at
// the foot.
double floorArrears(const BenchRegister& reg)
{
    const QFont title = fontOf(12, true);
    const QFont bold = fontOf(10, true);
    const QFont plain = fontOf(10, false);
    QElapsedTimer clock;
    clock.start();
    // The query's %1 takes lastDuesYear, the last year its recursive year list reaches; each
    // member yields one row per unpaid or part-paid year.
    QSqlQuery query = floorQuery(reg, arrearsSql.arg(lastDuesYear));
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-arrears")), {215.9, 279.4});
    const double bottom = 263.4;
    double y = 0;
    const auto startPage = [&] {
        pdf.text(13, 12, 186, title, Qt::AlignHCenter,
                 QStringLiteral("Dues Owed up to and including %1").arg(lastDuesYear));
        pdf.text(13, 23, 30, bold, Qt::AlignLeft, QStringLiteral("Company"));
        pdf.text(45, 23, 60, bold, Qt::AlignLeft, QStringLiteral("Member"));
        pdf.text(107, 23, 60, bold, Qt::AlignLeft, QStringLiteral("Years Owed"));
        pdf.text(169, 23, 30, bold, Qt::AlignRight, QStringLiteral("Owed"));
        pdf.hline(13, 29, 186);
        y = 32;
    };
    const auto footer = [&] {
        pdf.text(13, bottom, 40, plain, Qt::AlignLeft, today);
        pdf.text(159, bottom, 40, plain, Qt::AlignRight,
                 QStringLiteral("Page %1").arg(pdf.pages()));
    };
    // Breaks the page when a block of the given height would pass the footer line: from a fresh
    // page at y 32, 6-unit rows fit 38 times, and the 39th, starting at 260, would end at 266.
    const auto room = [&](double height) {
        if (y + height <= bottom)
            return;
        // The footer is drawn before newPage so that its page number is that of the page being
        // closed.
        footer();
        pdf.newPage();
        startPage();
    };
    startPage();
    QString company, member, years;
    bool first = true;
    int id = 0;
    qint64 owed = 0, companyOwes = 0, overall = 0, members = 0, companyMembers = 0;
    // Draws the member held in company, member, years and owed, then adds it to the company's
    // running totals; the company name shows only on a company's first member, while
    // companyMembers is still 0.
    const auto endMember = [&] {
        room(6);
        pdf.text(13, y + 0.5, 30, bold, Qt::AlignLeft,
                 companyMembers == 0 ? (company.isEmpty() ? QStringLiteral("(none)") : company)
                                     : QString());
        pdf.text(45, y + 0.5, 60, plain, Qt::AlignLeft, member);
        pdf.text(107, y + 0.5, 60, plain, Qt::AlignLeft, years);
        pdf.text(169, y + 0.5, 30, plain, Qt::AlignRight, money(owed));
        y += 6;
        companyOwes += owed;
        ++companyMembers;
    };
    // Prints the company's subtotal, moves it into the overall totals and zeroes the company
    // counters for the next company.
    const auto endCompany = [&] {
        room(6);
        pdf.text(
            45, y + 0.5, 122, bold, Qt::AlignRight,
            QStringLiteral("%1, %2:").arg(company.isEmpty() ? QStringLiteral("(none)") : company,
                                          counted(companyMembers, "member", "members")));
        pdf.text(169, y + 0.5, 30, bold, Qt::AlignRight, money(companyOwes));
        y += 6;
        overall += companyOwes;
        members += companyMembers;
        companyOwes = companyMembers = 0;
    };
    while (query.next()) {
        const int rowId = query.value(0).toInt();
        // A new ID closes the previous member first; the company is compared before company is
        // overwritten, so endCompany still sees the old company's name and totals.
        if (!first && rowId != id) {
            endMember();
            // Companies that differ only in letter case count as one company here.
            if (query.value(1).toString().compare(company, Qt::CaseInsensitive) != 0)
                endCompany();
        }
        if (first || rowId != id) {
            id = rowId;
            company = query.value(1).toString();
            const QString firstName = query.value(3).toString();
            // With no first name only the last name shows, e.g. "Lee" rather than "Lee, ".
            member = firstName.isEmpty()
                         ? query.value(2).toString()
                         : query.value(2).toString() + QStringLiteral(", ") + firstName;
            years.clear();
            owed = 0;
            first = false;
        }
        const qint64 rate = query.value(5).toLongLong();
        const qint64 paid = query.value(6).toLongLong();
        if (!years.isEmpty())
            years += QStringLiteral(", ");
        // A part-paid year shows what is still due and the rate: a 2500-cent rate with 1000 paid
        // reads as the year followed by (15.00 of 25.00); an unpaid year shows the year alone.
        years += paid > 0 ? QStringLiteral("%1 (%2 of %3)")
                                .arg(query.value(4).toInt())
                                .arg(money(rate - paid), money(rate))
                          : query.value(4).toString();
        // Each row's rate minus paid is positive, since the query keeps only years with paid below
        // the rate.
        owed += rate - paid;
    }
    // The last member and company have no following row to close them; with no rows at all only
    // the zero total is printed.
    if (!first) {
        endMember();
        endCompany();
    }
    // Nine units hold the rule at y + 1 and the total line at y + 3.
    room(9);
    pdf.hline(130, y + 1, 69);
    pdf.text(70, y + 3, 97, bold, Qt::AlignRight,
             QStringLiteral("Owed by %1:").arg(counted(members, "member", "members")));
    pdf.text(169, y + 3, 30, bold, Qt::AlignRight, money(overall));
    footer();
    return elapsedMs(clock);
}

// The sheet of the seven years from the first with a rate: every member in name order with, for
// each year she owes from, the sum and last day of its payments and whether her status owes
// nothing. The year's cell shows the day when the sum reaches the year's rate.
const QString sheetSql = QStringLiteral(R"(
select m.ID, m.LastName, m.Firstname,
  max(%1, coalesce(cast(substr(m.Joined, 1, 4) as integer), 0)) as FirstOwed,
  lower(trim(coalesce(m.Status, ''))) in (select lower(Status) from DuesFreeStatuses) as Free,
  p.DuesYear, sum(p.AmountCents), max(p.PaidOn)
from KivMaster m left join DuesPayments p on p.MemberID = m.ID and p.DuesYear between %1 and %2
group by m.ID, p.DuesYear
order by m.LastName, m.Firstname, m.ID, p.DuesYear)");

// Column count of the filled sheet; the query's year range and the rules and headings arrays below
// all depend on it.
constexpr int sheetYears = 7;

// On the floor's connection, open already.
std::map<int, qint64> floorRates()
{
    // Reuses the connection floorQuery opened under the name floor; called before that, the name
    // resolves to no open database and the query fails into qFatal.
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("floor")));
    if (!query.exec(QStringLiteral("select DuesYear, AmountCents from DuesRates")))
        qFatal("floor query failed");
    std::map<int, qint64> rates;
    // Every rate row is kept keyed by its own year, so lookups match exact years only.
    while (query.next())
        rates[query.value(0).toInt()] = query.value(1).toLongLong();
    return rates;
}

// The filled dues sheet on letter pages: the blank sheet's heading on each, a row a member with
// a cell a year between rules, date and page at the foot.
double floorSheet(const BenchRegister& reg)
{
    const QFont plain = fontOf(10, false);
    const QFont small = fontOf(8, false);
    // Eight rules bound seven columns; each cell sits between two neighbouring rules, e.g. column
    // 0 is drawn from 44.5 with width 62 - 44 - 1 = 17.
    const double rules[sheetYears + 1] = {44, 62, 79, 98, 118, 141, 168, 199};
    const double headings[sheetYears] = {45, 65, 83, 102, 123, 147, 177};
    QElapsedTimer clock;
    clock.start();
    // %1 and %2 are the first and last of the seven years, so every payment year the query returns
    // indexes cells 0 to 6.
    QSqlQuery query =
        floorQuery(reg, sheetSql.arg(firstDuesYear).arg(firstDuesYear + sheetYears - 1));
    const std::map<int, qint64> rates = floorRates();
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    FloorPdf pdf(scratchPdf(reg, QStringLiteral("floor-sheet")), {215.9, 279.4});
    const double bottom = 263.4;
    double y = 0;
    const auto startPage = [&] {
        pdf.text(12, 13, 186, plain, Qt::AlignHCenter,
                 QStringLiteral("Dunveyholt Volunteer Exempt Firemen's Kivaro Association - Dues "
                                "List"));
        pdf.text(13, 25, 29, plain, Qt::AlignHCenter, QStringLiteral("Members Name"));
        for (int i = 0; i < sheetYears; ++i)
            pdf.text(headings[i], 25, 12, plain, Qt::AlignHCenter,
                     QString::number(firstDuesYear + i));
        pdf.hline(13, 31, 186);
        y = 34;
    };
    const auto footer = [&] {
        pdf.text(13, bottom, 40, plain, Qt::AlignLeft, today);
        pdf.text(159, bottom, 40, plain, Qt::AlignRight,
                 QStringLiteral("Page %1").arg(pdf.pages()));
    };
    startPage();
    QString member;
    QString cells[sheetYears];
    int id = 0;
    bool first = true;
    const auto drawMember = [&] {
        // The member's 6-unit row goes to a new page when it would pass the footer line.
        if (y + 6 > bottom) {
            footer();
            pdf.newPage();
            startPage();
        }
        pdf.text(13, y + 0.5, 30.5, plain, Qt::AlignLeft, member);
        for (int i = 0; i < sheetYears; ++i) {
            pdf.text(rules[i] + 0.5, y + 1, rules[i + 1] - rules[i] - 1, small, Qt::AlignHCenter,
                     cells[i]);
            pdf.vline(rules[i], y, 6);
        }
        y += 6;
    };
    while (query.next()) {
        const int rowId = query.value(0).toInt();
        // The query groups by member and payment year, so a member spans one or more consecutive
        // rows; a member with no payment in range still has one row, its year NULL from the left
        // join.
        if (first || rowId != id) {
            if (!first)
                drawMember();
            first = false;
            id = rowId;
            const QString firstName = query.value(2).toString();
            member = firstName.isEmpty()
                         ? query.value(1).toString()
                         : query.value(1).toString() + QStringLiteral(", ") + firstName;
            // A free-status member gets exempt in every year from FirstOwed on, the later of the
            // sheet's first year and the join year; others start blank and fill from payments.
            for (int i = 0; i < sheetYears; ++i)
                cells[i] = query.value(4).toBool() && firstDuesYear + i >= query.value(3).toInt()
                               ? QStringLiteral("exempt")
                               : QString();
        }
        const int year = query.value(5).toInt();
        // Rows for the NULL no-payment year, for free members and for years before FirstOwed leave
        // the cells as they are.
        if (query.value(5).isNull() || query.value(4).toBool() || year < query.value(3).toInt())
            continue;
        // A year shows as paid, with its last payment day, only when its sum reaches the rate;
        // at() needs a DuesRates row for that exact year.
        if (query.value(6).toLongLong() >= rates.at(year))
            cells[year - firstDuesYear] = shownDate(query.value(7));
    }
    if (!first)
        drawMember();
    footer();
    return elapsedMs(clock);
}

// The printout name is a string literal kept by pointer in the closure, and the scratch PDF takes
// that same name.
BenchSide kivaroSide(const char* printout)
{
    return {[printout](const BenchRegister& reg) {
                return kivaroPdf(QLatin1String(printout), scratchPdf(reg, QLatin1String(printout)));
            },
            {}};
}
} // namespace

// Each row pairs the program's printout with the floor that redraws it; serverRows in this
// document picks pdf-firstname by name, so renaming that row drops its server counterpart.
std::vector<BenchRow> reportRows()
{
    return {
        {QStringLiteral("pdf-firstname"),
         QStringLiteral("first-name list to PDF"),
         kivaroSide("frxReportData"),
         {floorFirstNameList, {}}},
        {QStringLiteral("pdf-labels"),
         QStringLiteral("labels to PDF"),
         kivaroSide("frxRptLabels"),
         {floorLabels, {}}},
        {QStringLiteral("dues-arrears"),
         QStringLiteral("dues arrears list to PDF"),
         {[](const BenchRegister& reg) {
              // The arrears list runs up to lastDuesYear, the same year floorArrears uses.
              return kivaroDuesPdf(reg, QStringLiteral("DuesArrears"), lastDuesYear);
          },
          {}},
         {floorArrears, {}}},
        {QStringLiteral("dues-sheet"),
         QStringLiteral("filled dues sheet to PDF"),
         {[](const BenchRegister& reg) {
              // The filled sheet starts at firstDuesYear, the floor's first column.
              return kivaroDuesPdf(reg, QStringLiteral("DuesSheetFilled"), firstDuesYear);
          },
          {}},
         {floorSheet, {}}},
    };
}
