/*
 * Checks the dues printouts (arrears, payments received and the filled dues sheet) from three
 * sides: the prepared pages' placed texts and lines, the words read back from written PDFs, and
 * the preview and `report` command paths. Most tests build a `Ledger` fixture, ask
 * `prepareDuesPrintout` or `writeDuesPrintoutPdf` for a `DuesPrintout` built by `arrears`,
 * `received` or `sheet`, and compare texts by element name and by position against the layout
 * constants below. The helpers `rowsOf`, `lineAt` and `linesOf` turn placed texts or PDF words
 * into comparable lines, grouping by the top of each box. `init` installs a fresh
 * `RecordingPresenter` before every test, so the preview tests read only what that test presented
 * or reported as a problem.
 */
#include "DatabaseError.h"
#include "Dues.h"
#include "DuesLayouts.h"
#include "DuesPrintouts.h"
#include "Layouts.h"
#include "LongValues.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "PdfWords.h"
#include "Prepare.h"
#include "PrintoutPreview.h"
#include "RecordingPresenter.h"
#include "ReportOptions.h"
#include "uDataModule.h"

#include <limits>
#include <QTemporaryDir>
#include <QTest>

using report::PreparedPage;
using report::PreparedReport;

namespace {
// Layout positions in the units of the prepared boxes; the tests compare boxes against these
// exactly, so they must match the dues layouts.
const double pageLeft = 10;
// The first data row's top, 32; `rowsOf` ignores texts above it, which keeps the title and
// headings out of the rows.
const double firstRowTop = 10 + 22;
// Every data and total row advances by this; for example the third row's top is 32 + 2 × 6 = 44.
const double rowHeight = 6;
// The footer's top, 263.4; `arrearsRunOverPages` expects the `Date` text there.
const double footerTop = 279.4 - 10 - 6;

// Rates from 2023 ($25, $30 from 2025), five members in two companies: one part-paid and behind,
// one who never paid, one exempt, one paid up, one who joined in 2025; payments by every method.
struct Ledger
{
    // Owns the test register and its data module; every member and payment below goes into it.
    OpenRegister open;
    // Member ids kept for payments added after construction, for example by
    // `completeTheSheetLedger`; Cole and Evans get none because nothing pays for them later.
    int adams = 0;
    int baker = 0;
    int dunn = 0;

    // Builds the ledger the arrears, received and sheet tests expect; amounts are in cents, so
    // 2500 prints as 25.00.
    Ledger()
    {
        // 2023 has no earlier rate, so years before 2023 owe nothing; the "before any rate" row at
        // 2022 depends on this.
        Dues::setRate(open.dm, 2023, 2500);
        Dues::setRate(open.dm, 2025, 3000);
        adams = member("Adams", "Zoe", "Engine", "Active", "2019-05-01");
        baker = member("Baker", "Al", "Engine", "Active", "2020-01-01");
        member("Cole", "Ann", "Hose", "Exempt", "2018-01-01");
        dunn = member("Dunn", "Bo", "Hose", "Active", "2021-01-01");
        member("Evans", "Cy", "Hose", "Active", "2025-03-01");
        // Adams pays 2023 in full but only 10.00 of 2024's 25.00, which leaves the "2024 (15.00 of
        // 25.00)" entry in the arrears.
        pay(adams, 2023, 2500, QDate(2024, 1, 10), Dues::Method::Check, "101");
        pay(adams, 2024, 1000, QDate(2024, 2, 1), Dues::Method::Cash);
        pay(dunn, 2023, 2500, QDate(2024, 3, 5), Dues::Method::Transfer);
        pay(dunn, 2024, 2500, QDate(2024, 12, 31), Dues::Method::Transfer);
        pay(dunn, 2025, 3000, QDate(2025, 1, 2), Dues::Method::Transfer);
    }

    // joined: Joined, the date the dues years count from by default.
    int member(const char* last, const char* first, const char* company, const char* status,
               const char* joined)
    {
        // `Joined` is stored as a date-time, so the given date gets a midnight time appended
        // before it reaches the register.
        return open.reg.addMember(
            QLatin1String(last), QLatin1String(first),
            {{QStringLiteral("Company"), QLatin1String(company)},
             {QStringLiteral("Status"), QLatin1String(status)},
             {QStringLiteral("Joined"), QStringLiteral("%1T00:00:00").arg(QLatin1String(joined))}});
    }

    // Records one payment through `Dues::addPayment`; the check number defaults to empty for cash
    // and transfer payments.
    void pay(int memberId, int year, Dues::Cents amount, const QDate& on, Dues::Method method,
             const char* check = "")
    {
        Dues::NewPayment payment;
        payment.memberId = memberId;
        payment.year = year;
        payment.amount = amount;
        payment.paidOn = on;
        payment.method = method;
        payment.checkNumber = QLatin1String(check);
        // Goes through the ledger's own entry point, unlike `totalsAreExactAtAnySize`, which
        // inserts rows directly to get past its size limit.
        Dues::addPayment(open.dm, payment);
    }
};

// The arrears printout owes up to and including `year`; its date range stays empty.
DuesPrintout arrears(int year)
{
    return {QStringLiteral("DuesArrears"), year, {}, {}};
}

// The received printout uses only the two dates, so its year is 0.
DuesPrintout received(const QDate& from, const QDate& to)
{
    return {QStringLiteral("DuesReceived"), 0, from, to};
}

// The filled sheet covers seven years starting at `firstYear`, matching the blank sheet chosen by
// that year.
DuesPrintout sheet(int firstYear)
{
    return {QStringLiteral("DuesSheetFilled"), firstYear, {}, {}};
}

// The blank sheet's rules down the page, from the left: the name column's right edge, then each
// year column's; the last year column ends where the rule under the headings does.
const std::array<double, 8> sheetRules{34, 52, 69, 88, 108, 131, 158, 189};
// The sheet's rows start 2 lower than the other printouts' rows (34 against 32) because its header
// is 24 high rather than 22.
const double sheetFirstRowTop = 10 + 24;

// On top of the ledger: a part payment completed later (the later day shows), a payment ahead
// that pays next year and the one after, and a part payment that leaves the year empty.
void completeTheSheetLedger(Ledger& ledger)
{
    // Completes Adams's 2024, so that year's cell shows this later payment's day rather than the
    // first part payment's.
    ledger.pay(ledger.adams, 2024, 1500, QDate(2025, 6, 15), Dues::Method::Cash);
    // 6000 at the 3000 rate covers two years, so Dunn's 2026 and 2027 cells both show this one
    // day.
    ledger.pay(ledger.dunn, 2026, 6000, QDate(2025, 12, 1), Dues::Method::Check, "550");
    // 10.00 of the 30.00 due for 2025 leaves Baker's 2025 cell empty, since only a paid-up year
    // shows a day.
    ledger.pay(ledger.baker, 2025, 1000, QDate(2025, 3, 3), Dues::Method::Cash);
}

// Each master data row of the page as its texts, element by element, in the order of the rows;
// rows are told apart by their top.
QStringList rowsOf(const PreparedPage& page, const QStringList& elements)
{
    // Keyed on the exact top, so the rows come out sorted top to bottom and texts whose tops
    // differ at all form separate rows.
    std::map<double, QStringList> rows;
    // Texts keep their order in `page.texts` within a row, so the expected strings list elements
    // in that order; names outside `elements`, such as the summary `total`, are left out.
    for (const report::PreparedText& text : page.texts)
        if (elements.contains(text.element) && text.box.top() >= firstRowTop)
            rows[text.box.top()] << text.element + QLatin1Char('=') + text.text;
    // Each row becomes one string such as "member=Baker, Al owed=80.00".
    QStringList lines;
    for (const auto& [top, texts] : rows)
        lines << texts.join(QLatin1Char(' '));
    return lines;
}

// The words of the PDF's page on the line whose top is near the top, left to right, joined.
QString lineAt(const pdfwords::Page& page, double top)
{
    // Collects the words within 1.5 of `top`, since PDF word boxes on one line differ a little in
    // their tops.
    std::vector<pdfwords::Word> words;
    for (const pdfwords::Word& word : page.words)
        if (std::abs(word.box.top() - top) < 1.5)
            words.push_back(word);
    // Left-to-right order by the left edge gives reading order on the line.
    std::sort(words.begin(), words.end(), [](const pdfwords::Word& a, const pdfwords::Word& b) {
        return a.box.left() < b.box.left();
    });
    QStringList texts;
    for (const pdfwords::Word& word : words)
        texts << word.text;
    return texts.join(QLatin1Char(' '));
}

// The page's words line by line, top to bottom, each line left to right.
QStringList linesOf(const pdfwords::Page& page)
{
    // Sorts a copy; words whose tops are 1.5 or more apart order by top, nearer ones by left edge.
    std::vector<pdfwords::Word> words = page.words;
    // The tolerance lets words of one printed line sort by their left edge even when their tops
    // differ slightly.
    std::sort(words.begin(), words.end(), [](const pdfwords::Word& a, const pdfwords::Word& b) {
        if (std::abs(a.box.top() - b.box.top()) >= 1.5)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    QStringList lines;
    // Starting at -10 makes the first word open a new line for any top of 0 or more.
    double top = -10;
    for (const pdfwords::Word& word : words) {
        // Compared with the previous word's top, not the line's first word, so a line can drift
        // across words that are each within 1.5 of the one before.
        if (std::abs(word.box.top() - top) >= 1.5)
            lines << word.text;
        else
            lines.last() += QLatin1Char(' ') + word.text;
        // Updated after every word so the next word is compared with this one.
        top = word.box.top();
    }
    return lines;
}

// A word's box; fails the test when it is not on the page.
QRectF wordBox(const pdfwords::Page& page, const QString& text)
{
    // `find` yields a null rectangle when the text is absent; that rectangle is returned as it is.
    const QRectF box = page.find(text);
    // The warning names the missing text, so a later check against the null box can be traced to
    // it.
    if (box.isNull())
        qWarning("\"%s\" is not on the page", qPrintable(text));
    return box;
}
// Forty members, "Member01, A" to "Member40, A", with the column given: more than a page holds.
void addFortyMembers(const TestRegister& reg, const QString& column, const QString& value)
{
    // One transaction around the forty inserts; the begin and commit must stay paired or the
    // register is left mid-transaction.
    reg.exec(QStringLiteral("begin"));
    // Two digits with a leading zero keep text order equal to the number order, so the last two
    // rows are Member39 and Member40.
    for (int i = 1; i <= 40; ++i)
        reg.addMember(QStringLiteral("Member%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("A"), {{column, value}});
    reg.exec(QStringLiteral("commit"));
}
// The register's settings, written where the report command reads them.
TPermissions settingsWrittenFor(const TestRegister& reg)
{
    // Writes the register's settings first, so the report command can read them from the paths set
    // below.
    reg.writeSettings();
    TPermissions settings;
    settings.DataPath = reg.databasePath();
    settings.Documents = reg.documentsPath();
    return settings;
}

// Runs the request as `kivaro-admin report` does: it is usable, and the command says it wrote
// one page.
void writeByCommand(const ReportRequest& request, const TPermissions& settings)
{
    // An empty usage problem means the request passed validation; otherwise the expected "Wrote"
    // line would never come.
    QCOMPARE(usageProblemOf(request), QString());
    QString said;
    // `writeReport` prints into `said` through this stream, so its message can be compared as a
    // string.
    QTextStream out(&said);
    writeReport(request, settings, out);
    // The message names the report and the output path and counts one page, so only one-page
    // printouts may use this helper.
    QCOMPARE(said,
             QStringLiteral("Wrote %1 (1 page(s)) to %2\n").arg(request.name, request.output));
}
} // namespace

class DuesPrintoutsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs `init` before every test function, so each test gets a fresh recorder and its
    // presented and problem counts start from zero.
    void init() { m_recorder = RecordingPresenter::install(); }

    void arrearsByCompanyWithTotals_data();
    void arrearsByCompanyWithTotals();
    void arrearsPdfPlacesAmountsInTheirColumn();
    void arrearsRunOverPages();
    void receivedByDateWithTotalsPerMethod();
    void receivedPdfShowsTheTotals();
    void totalsAreExactAtAnySize();
    void previewShowsWhatIsPreparedAndLedgerProblems();
    void reportCommandWritesTheDuesPrintouts();
    void reportCommandRefusals_data();
    void reportCommandRefusals();
    void filledSheetCells_data();
    void filledSheetCells();
    void filledSheetKeepsTheBlankSheetsHeaderAndRules();
    void filledSheetPdfPlacesCellsInTheirColumns();
    void filledSheetRunsOverPages();
    void filledSheetPreviewAndCommand();
    void longestNamesLoseNoWord_data();
    void longestNamesLoseNoWord();

private:
    // Set by `init`; the preview tests read `presented`, `pdfChoosers` and `problems` from it.
    RecordingPresenter* m_recorder = nullptr;
};

// Each row gives the arrears year, the expected data and company-total rows, and the closing
// summary label and amount.
void DuesPrintoutsTest::arrearsByCompanyWithTotals_data()
{
    const QStringList columns{"company",      "member", "years", "owed", "company total label",
                              "company total"};
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("summary");
    // Up to 2025: Adams owes 15.00 + 30.00 = 45.00 and Baker 25.00 + 25.00 + 30.00 = 80.00, so
    // Engine totals 125.00; Evans owes only 2025's 30.00; Cole is exempt and Dunn paid up, so
    // neither appears; 125.00 + 30.00 = 155.00.
    QTest::newRow("up to 2025")
        << 2025
        << QStringList{"company=Engine member=Adams, Zoe years=2024 (15.00 of 25.00), 2025 "
                       "owed=45.00",
                       "member=Baker, Al years=2023, 2024, 2025 owed=80.00",
                       "company total label=Engine, 2 members: company total=125.00",
                       "company=Hose member=Evans, Cy years=2025 owed=30.00",
                       "company total label=Hose, 1 member: company total=30.00"}
        << QStringList{"Owed by 3 members:", "155.00"};
    // At 2023 Adams has paid and Evans had not joined, so only Baker owes 25.00 and Hose prints no
    // group at all.
    QTest::newRow("up to 2023, before the newcomer joined")
        << 2023
        << QStringList{"company=Engine member=Baker, Al years=2023 owed=25.00",
                       "company total label=Engine, 1 member: company total=25.00"}
        << QStringList{"Owed by 1 member:", "25.00"};
    // No rate applies before 2023, so nothing is owed, no row prints, and the summary still shows
    // zero members and 0.00.
    QTest::newRow("before any rate")
        << 2022 << QStringList{} << QStringList{"Owed by 0 members:", "0.00"};
}

// Checks title, rows, summary and positions of the arrears page for each row of the data table.
void DuesPrintoutsTest::arrearsByCompanyWithTotals()
{
    QFETCH(int, year);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, summary);
    Ledger ledger;
    const PreparedReport report = prepareDuesPrintout(ledger.open.dm, arrears(year));
    // The Ledger's few rows fit on one page in every case.
    QCOMPARE(report.pages.size(), size_t(1));
    const PreparedPage& page = report.pages.front();
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("Memo1")),
             QStringList{QStringLiteral("Dues Owed up to and including %1").arg(year)});
    // Company and member names come first in their rows, and the company-total label shares its
    // row with the company total.
    QCOMPARE(rowsOf(page,
                    {"company", "member", "years", "owed", "company total label", "company total"}),
             rows);
    // Labels and amounts come from separate elements, so their lists are joined label first to
    // match `summary`.
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("total label")) +
                 pagetext::textsOf(page, QStringLiteral("total")),
             summary);
    // Row after row, amounts in the right-hand column; the summary under the last row.
    const auto owed = pagetext::named(page, QStringLiteral("owed"));
    // Every amount starts at the same left edge, 10 + 159 = 169.
    for (const report::PreparedText& text : owed)
        QCOMPARE(text.box.left(), pageLeft + 159);
    const auto total = pagetext::named(page, QStringLiteral("total"));
    // Here rows counts both member and company-total rows; with 5 rows the summary top is 32 + 30
    // + 3 = 65, a gap of 3 below the last row.
    QCOMPARE(total.at(0).box.top(), firstRowTop + rowHeight * double(rows.size()) + 3);
    QCOMPARE(pagetext::named(page, QStringLiteral("Page")).at(0).text, QStringLiteral("Page 1"));
}

// Writes the arrears PDF and reads its words back to check where the amounts actually land.
void DuesPrintoutsTest::arrearsPdfPlacesAmountsInTheirColumn()
{
    Ledger ledger;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arrears.pdf"));
    QCOMPARE(writeDuesPrintoutPdf(ledger.open.dm, arrears(2025), path), 1);
    const std::vector<pdfwords::Page> pages = pdfwords::read(path);
    QCOMPARE(pages.size(), size_t(1));
    const pdfwords::Page& page = pages.front();
    // Each row's words on one line, the amount ending at the column's right edge.
    const double right = pageLeft + 159 + 30;
    // Listed in page order: the two Engine debts, Engine's total, Evans's debt, then the grand
    // total; each must be lower than the one before.
    const QStringList amounts{"45.00", "80.00", "125.00", "30.00", "155.00"};
    double lastTop = 0;
    // The right column ends at 10 + 159 + 30 = 199; each amount must end at or within 3 left of
    // that edge, so it is right-aligned in the column.
    for (const QString& amount : amounts) {
        const QRectF box = wordBox(page, amount);
        QVERIFY2(box.right() <= right && box.right() > right - 3, qPrintable(amount));
        QVERIFY2(box.top() > lastTop, qPrintable(amount));
        lastTop = box.top();
    }
    // The member row reads as one line, the years joined by commas between the name and the
    // amount.
    QCOMPARE(lineAt(page, wordBox(page, QStringLiteral("80.00")).top()),
             QStringLiteral("Baker, Al 2023, 2024, 2025 80.00"));
    QCOMPARE(lineAt(page, wordBox(page, QStringLiteral("155.00")).top()),
             QStringLiteral("Owed by 3 members: 155.00"));
    // The company name starts between 13 and 15, just inside the left margin.
    const QRectF hose = wordBox(page, QStringLiteral("Hose"));
    QVERIFY(hose.left() >= pageLeft + 3 && hose.left() < pageLeft + 5);
    // The exempt and the paid-up member must not appear in the arrears.
    QVERIFY(page.find(QStringLiteral("Cole,")).isNull());
    QVERIFY(page.find(QStringLiteral("Dunn,")).isNull());
}

// 259.4 mm less a 22 mm header and a 6 mm footer hold 38 rows of 6 mm.
void DuesPrintoutsTest::arrearsRunOverPages()
{
    // A bare register with one rate; the forty members join no year, so each owes only 2025's
    // 30.00.
    OpenRegister open;
    Dues::setRate(open.dm, 2025, 3000);
    // All in one company, so a single group runs over both pages.
    addFortyMembers(open.reg, QStringLiteral("Company"), QStringLiteral("Bay"));
    const PreparedReport report = prepareDuesPrintout(open.dm, arrears(2025));
    // 259.4 − 22 − 6 = 231.4 and 231.4 / 6 ≈ 38.6, so page 1 takes 38 member rows and page 2 the
    // last 2.
    QCOMPARE(report.pages.size(), size_t(2));
    QCOMPARE(pagetext::named(report.pages[0], QStringLiteral("member")).size(), size_t(38));
    // The title repeats on page 2, and the company total covers all forty members: 40 × 30.00 =
    // 1200.00.
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("member")),
             (QStringList{"Member39, A", "Member40, A"}));
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("Memo1")),
             QStringList{QStringLiteral("Dues Owed up to and including 2025")});
    // The grand total equals the only company's total.
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("company total")),
             QStringList{QStringLiteral("1200.00")});
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("total")),
             QStringList{QStringLiteral("1200.00")});
    // Two member rows and the company-total row come before it: 32 + 3 × 6 + 3 = 53.
    QCOMPARE(pagetext::named(report.pages[1], QStringLiteral("total")).at(0).box.top(),
             firstRowTop + rowHeight * 3 + 3);
    QVERIFY(pagetext::named(report.pages[0], QStringLiteral("total")).empty());
    // Page 1 has no summary; its footer still sits at the fixed footer top.
    QCOMPARE(pagetext::named(report.pages[0], QStringLiteral("Date")).at(0).box.top(), footerTop);
}

void DuesPrintoutsTest::receivedByDateWithTotalsPerMethod()
{
    // Over 2024 the ledger holds four payments: Adams's check and cash, and Dunn's two transfers.
    Ledger ledger;
    const PreparedReport report =
        prepareDuesPrintout(ledger.open.dm, received(QDate(2024, 1, 1), QDate(2024, 12, 31)));
    QCOMPARE(report.pages.size(), size_t(1));
    const PreparedPage& page = report.pages.front();
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("Memo1")),
             QStringList{QStringLiteral("Dues Received from 01/01/2024 to 12/31/2024")});
    // Rows come in payment-date order; the check number shows only for the check payment, and its
    // element is missing from the other rows.
    QCOMPARE(rowsOf(page, {"date", "member", "year", "method", "check", "amount"}),
             (QStringList{
                 "date=01/10/2024 member=Adams, Zoe year=2023 method=check check=101 amount=25.00",
                 "date=02/01/2024 member=Adams, Zoe year=2024 method=cash amount=10.00",
                 "date=03/05/2024 member=Dunn, Bo year=2023 method=transfer amount=25.00",
                 "date=12/31/2024 member=Dunn, Bo year=2024 method=transfer amount=25.00"}));
    // One total per method in the order check, cash, transfer, then the overall count; counts use
    // "payment" for one and "payments" otherwise.
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("total label")),
             (QStringList{"By check, 1 payment:", "By cash, 1 payment:", "By transfer, 2 payments:",
                          "Received, 4 payments:"}));
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("total")),
             (QStringList{"25.00", "10.00", "50.00", "85.00"}));
    // Each total's top follows the 4 data rows: the i-th sits at 32 + 6 × (4 + i) + 3, so 59, 65,
    // 71 and 77.
    const auto totals = pagetext::named(page, QStringLiteral("total"));
    for (size_t i = 0; i < totals.size(); ++i)
        QCOMPARE(totals[i].box.top(), firstRowTop + rowHeight * (4 + double(i)) + 3);
}

void DuesPrintoutsTest::receivedPdfShowsTheTotals()
{
    // A range across the year end catches only Dunn's last two transfers, 25.00 and 30.00.
    Ledger ledger;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("received.pdf"));
    // The writer returns the number of pages written, one here.
    QCOMPARE(writeDuesPrintoutPdf(ledger.open.dm, received(QDate(2024, 12, 31), QDate(2025, 1, 2)),
                                  path),
             1);
    const std::vector<pdfwords::Page> pages = pdfwords::read(path);
    QCOMPARE(pages.size(), size_t(1));
    // Methods with no payment in the range still print, with a count of 0 and 0.00; the last line
    // is the footer with its printed day and the page number.
    QCOMPARE(linesOf(pages.front()),
             (QStringList{"Dues Received from 12/31/2024 to 01/02/2025",
                          "Date Member Year Method Check # Amount",
                          "12/31/2024 Dunn, Bo 2024 transfer 25.00",
                          "01/02/2025 Dunn, Bo 2025 transfer 30.00", "By check, 0 payments: 0.00",
                          "By cash, 0 payments: 0.00", "By transfer, 2 payments: 55.00",
                          "Received, 2 payments: 55.00", "12/14/2025 Page 1"}));
}

// Payments at the largest the ledger takes, and amounts far above it that a register written
// before it may hold: every total exact.
void DuesPrintoutsTest::totalsAreExactAtAnySize()
{
    // Bypasses the ledger's own limit by inserting rows straight into the tables.
    OpenRegister open;
    // The largest qint64, 9223372036854775807 cents, printed as 92233720368547758.07.
    const qint64 stored = std::numeric_limits<qint64>::max();
    // The 2026 rate is that maximum, and every member joins 2026, so each owes one such year
    // before paying.
    open.reg.insert(QStringLiteral("DuesRates"),
                    {{QStringLiteral("DuesYear"), 2026}, {QStringLiteral("AmountCents"), stored}});
    const QVariantMap ladder{{QStringLiteral("Company"), QStringLiteral("Ladder")},
                             {QStringLiteral("Joined"), QStringLiteral("2026-01-01T00:00:00")}};
    // Fay pays twice the maximum, covers the year and is left out of the arrears; Gray pays the
    // largest amount the ledger takes; Hale pays nothing.
    const int fay = open.reg.addMember(QStringLiteral("Fay"), QStringLiteral("Di"), ladder);
    const int gray = open.reg.addMember(QStringLiteral("Gray"), QStringLiteral("Ed"), ladder);
    open.reg.addMember(QStringLiteral("Hale"), QStringLiteral("Jo"), ladder);
    // Two direct inserts, each of the maximum; their sum, 18446744073709551614 cents, cannot be
    // held in a qint64.
    for (int i = 0; i < 2; ++i)
        open.reg.insert(QStringLiteral("DuesPayments"),
                        {{QStringLiteral("MemberID"), fay},
                         {QStringLiteral("DuesYear"), 2026},
                         {QStringLiteral("AmountCents"), stored},
                         {QStringLiteral("PaidOn"), QStringLiteral("2025-11-10T00:00:00")},
                         {QStringLiteral("Method"), QStringLiteral("check")}});
    // Added through `Dues::addPayment`, which accepts `Dues::LargestAmount`; the expected cash
    // total shows it as 1000000.00.
    Dues::NewPayment largest;
    largest.memberId = gray;
    largest.year = 2026;
    // Gray then owes 9223372036854775807 − 100000000 = 9223372036754775807 cents, the first owed
    // amount.
    largest.amount = Dues::LargestAmount;
    largest.paidOn = QDate(2025, 11, 11);
    largest.method = Dues::Method::Cash;
    Dues::addPayment(open.dm, largest);

    // Gray is listed before Hale, by name; Fay, having paid in full, does not appear.
    const PreparedPage owed = prepareDuesPrintout(open.dm, arrears(2026)).pages.front();
    // Gray's 92233720367547758.07 and Hale's full 92233720368547758.07.
    QCOMPARE(pagetext::textsOf(owed, QStringLiteral("owed")),
             (QStringList{"92233720367547758.07", "92233720368547758.07"}));
    // The company total and the grand total are the exact sum 184467440736095516.14, beyond
    // qint64, so the totals must not be held in a qint64.
    QCOMPARE(pagetext::textsOf(owed, QStringLiteral("company total")),
             QStringList{QStringLiteral("184467440736095516.14")});
    QCOMPARE(pagetext::textsOf(owed, QStringLiteral("total")),
             QStringList{QStringLiteral("184467440736095516.14")});

    // November 2025 holds all three payments.
    const PreparedPage paid =
        prepareDuesPrintout(open.dm, received(QDate(2025, 11, 1), QDate(2025, 11, 30)))
            .pages.front();
    // Check: 2 × the maximum = 184467440737095516.14; cash: 1000000.00; transfer: 0.00; all
    // together 184467440738095516.14.
    QCOMPARE(pagetext::textsOf(paid, QStringLiteral("total")),
             (QStringList{"184467440737095516.14", "1000000.00", "0.00", "184467440738095516.14"}));
}

void DuesPrintoutsTest::previewShowsWhatIsPreparedAndLedgerProblems()
{
    // Drives the preview entry points, which hand prepared reports to the recorder installed by
    // `init` instead of showing them.
    Ledger ledger;
    showDuesArrears(ledger.open.dm, 2025);
    showDuesReceived(ledger.open.dm, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // Each call presents one report, in call order.
    QCOMPARE(m_recorder->presented.size(), size_t(2));
    QCOMPARE(m_recorder->presented[0].name, QStringLiteral("DuesArrears"));
    QCOMPARE(report::documentName(m_recorder->presented[0]),
             QStringLiteral("Dues Owed up to 2025 2025-12-14"));
    QCOMPARE(report::documentName(m_recorder->presented[1]),
             QStringLiteral("Dues Received 2024-01-01 to 2024-12-31 2025-12-14"));
    // Each PDF chooser offered with a preview must wrap `choosePdfPath` itself, checked through
    // the function target's stored pointer.
    for (const report::PdfPathChooser& choose : m_recorder->pdfChoosers)
        QVERIFY(*choose.target<QString (*)(QWidget*, const QString&)>() == &choosePdfPath);
    // The presented arrears carry the same 155.00 as the prepared page.
    QCOMPARE(pagetext::textsOf(m_recorder->presented[0], QStringLiteral("total")),
             QStringList{QStringLiteral("155.00")});
    QCOMPARE(m_recorder->presented[1].name, QStringLiteral("DuesReceived"));
    QCOMPARE(pagetext::textsOf(m_recorder->presented[1], QStringLiteral("amount")).size(), 4);

    // With the payments table gone, preparing the received printout fails inside the data module.
    ledger.open.reg.exec(QStringLiteral("drop table DuesPayments"));
    showDuesReceived(ledger.open.dm, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // The failure adds nothing to `presented`; it is recorded once as a problem under the
    // printout's name, and its text names the missing table.
    QCOMPARE(m_recorder->presented.size(), size_t(2));
    QCOMPARE(m_recorder->problems.size(), size_t(1));
    QCOMPARE(m_recorder->problems[0].report, QStringLiteral("DuesReceived"));
    QVERIFY(m_recorder->problems[0].problems.join(' ').contains(QStringLiteral("DuesPayments"),
                                                                Qt::CaseInsensitive));
}

void DuesPrintoutsTest::reportCommandWritesTheDuesPrintouts()
{
    // Runs both printouts through the command path, reading the register through the settings file
    // rather than the open data module.
    Ledger ledger;
    // Written once; both requests below reuse it.
    const TPermissions settings = settingsWrittenFor(ledger.open.reg);
    QTemporaryDir dir;
    ReportRequest request;
    request.name = QStringLiteral("DuesArrears");
    request.output = dir.filePath(QStringLiteral("arrears.pdf"));
    // The command takes the year as text, as given on the command line; `usageProblemOf` validates
    // it.
    request.year = QStringLiteral("2025");
    // The same owed total as the prepared page shows the command reads the same ledger.
    writeByCommand(request, settings);
    std::vector<pdfwords::Page> pages = pdfwords::read(request.output);
    QCOMPARE(pages.size(), size_t(1));
    QCOMPARE(lineAt(pages[0], wordBox(pages[0], QStringLiteral("155.00")).top()),
             QStringLiteral("Owed by 3 members: 155.00"));

    // Resets the whole request so the arrears year is not carried into the received request, which
    // refuses `--year`.
    request = {};
    request.name = QStringLiteral("DuesReceived");
    request.output = dir.filePath(QStringLiteral("received.pdf"));
    // Dates are ISO text, as the command line gives them.
    request.from = QStringLiteral("2024-01-01");
    request.to = QStringLiteral("2024-12-31");
    // Four 2024 payments total 25.00 + 10.00 + 25.00 + 25.00 = 85.00.
    writeByCommand(request, settings);
    pages = pdfwords::read(request.output);
    QCOMPARE(pages.size(), size_t(1));
    QCOMPARE(lineAt(pages[0], wordBox(pages[0], QStringLiteral("85.00")).top()),
             QStringLiteral("Received, 4 payments: 85.00"));
}

void DuesPrintoutsTest::reportCommandRefusals_data()
{
    // Each row holds a printout name, its options and a part of the message expected in the
    // refusal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // year, from, to; "-" for not given
    QTest::addColumn<QString>("problem");
    // A missing year and a year given to another printout bring the same message.
    QTest::newRow("arrears without a year")
        << "DuesArrears" << QStringList{"-", "-", "-"} << "--year YEAR goes with DuesArrears";
    QTest::newRow("a year for another printout")
        << "frxReportData" << QStringList{"2025", "-", "-"} << "--year YEAR goes with DuesArrears";
    QTest::newRow("arrears with days")
        << "DuesArrears" << QStringList{"2025", "2025-01-01", "2025-02-01"}
        << "--from DATE and --to DATE go with DuesReceived";
    QTest::newRow("received without its end")
        << "DuesReceived" << QStringList{"-", "2025-01-01", "-"}
        << "--from DATE and --to DATE go with DuesReceived";
    // The bad value itself appears in the message.
    QTest::newRow("a year that is no year")
        << "DuesArrears" << QStringList{"20x5", "-", "-"} << "20x5";
    // Refused by the year alone; what counts as too late is measured from the fixed clock set in
    // the test.
    QTest::newRow("a year after next") << "DuesArrears" << QStringList{"2030", "-", "-"} << "2030";
    QTest::newRow("a date that is no date")
        << "DuesReceived" << QStringList{"-", "2025-02-30", "2025-03-01"} << "2025-02-30";
    QTest::newRow("the end before the start")
        << "DuesReceived" << QStringList{"-", "2025-03-01", "2025-02-01"}
        << "--to 2025-02-01 is before --from 2025-03-01";
    // An unknown name gets a message that lists the three dues printouts.
    QTest::newRow("unknown name lists the dues printouts")
        << "DuesOwed" << QStringList{"-", "-", "-"} << "DuesArrears, DuesReceived, DuesSheetFilled";
    QTest::newRow("a filled sheet without its year")
        << "DuesSheetFilled" << QStringList{"-", "-", "-"}
        << "--year YEAR goes with DuesArrears and DuesSheetFilled";
    // Only 2019 and 2026 start a sheet, matching the two blank layouts used in
    // `filledSheetKeepsTheBlankSheetsHeaderAndRules`.
    QTest::newRow("a filled sheet from a year no sheet begins with")
        << "DuesSheetFilled" << QStringList{"2020", "-", "-"}
        << "--year of DuesSheetFilled must be 2019 or 2026, the first year of a dues sheet, not "
           "\"2020\"";
    QTest::newRow("a filled sheet from a year that is no year")
        << "DuesSheetFilled" << QStringList{"20x9", "-", "-"} << "not \"20x9\"";
    QTest::newRow("a filled sheet with days")
        << "DuesSheetFilled" << QStringList{"2019", "2025-01-01", "2025-02-01"}
        << "--from DATE and --to DATE go with DuesReceived";
}

// Validates the request only; nothing is prepared or written.
void DuesPrintoutsTest::reportCommandRefusals()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, problem);
    // The clock is fixed while validating, since year checks depend on the current year.
    Clock::setFixed(QDateTime(QDate(2025, 12, 14), QTime(9, 5)));
    const QString found = usageProblemOf(requestWith(name, options));
    // Released right after the call, so the fixed time does not reach later tests.
    Clock::release();
    // Every refusal starts with the command's prefix; the data rows give only the part that must
    // appear.
    QVERIFY2(found.startsWith(QStringLiteral("report: ")) && found.contains(problem),
             qPrintable(found));
}

void DuesPrintoutsTest::filledSheetCells_data()
{
    // Each row gives the sheet's first year and the expected member rows, cells named "year N" for
    // its seven years.
    QTest::addColumn<int>("firstYear");
    QTest::addColumn<QStringList>("rows");
    // Years 2019 to 2022 have no rate, so nobody gets a cell there, not even the exempt member;
    // Baker's part payment and Evans's unpaid 2025 leave empty rows.
    QTest::newRow("2019 to 2025: rates from 2023")
        << 2019
        << QStringList{"member=Adams, Zoe year 2023=01/10/2024 year 2024=06/15/2025",
                       "member=Baker, Al",
                       "member=Cole, Ann year 2023=exempt year 2024=exempt year 2025=exempt",
                       "member=Dunn, Bo year 2023=03/05/2024 year 2024=12/31/2024 year "
                       "2025=01/02/2025",
                       "member=Evans, Cy"};
    // Dunn's advance payment fills 2026 and 2027; Cole is exempt in every year of this sheet.
    QTest::newRow("2026 to 2032: paid ahead, exempt every year")
        << 2026
        << QStringList{"member=Adams, Zoe", "member=Baker, Al",
                       "member=Cole, Ann year 2026=exempt year 2027=exempt year 2028=exempt year "
                       "2029=exempt year 2030=exempt year 2031=exempt year 2032=exempt",
                       "member=Dunn, Bo year 2026=12/01/2025 year 2027=12/01/2025",
                       "member=Evans, Cy"};
}

// Checks the filled sheet's cells, their columns and row positions, for both sheets after
// `completeTheSheetLedger`.
void DuesPrintoutsTest::filledSheetCells()
{
    QFETCH(int, firstYear);
    QFETCH(QStringList, rows);
    Ledger ledger;
    // Without these three payments the 2024, 2026 and 2027 cells would differ from the expected
    // rows.
    completeTheSheetLedger(ledger);
    const PreparedReport report = prepareDuesPrintout(ledger.open.dm, sheet(firstYear));
    QCOMPARE(report.name, QStringLiteral("DuesSheetFilled"));
    QCOMPARE(report.pages.size(), size_t(1));
    const PreparedPage& page = report.pages.front();
    // The cell elements: the member, then one per year of the sheet, in column order.
    QStringList cells{"member"};
    for (int year = firstYear; year < firstYear + 7; ++year)
        cells << QStringLiteral("year %1").arg(year);
    // Members without a filled cell still get a row holding only their name.
    QCOMPARE(rowsOf(page, cells), rows);
    // Every cell of a year in that year's column, between the rules around it, row under row.
    for (int i = 0; i < 7; ++i)
        for (const report::PreparedText& cell : pagetext::named(page, cells.at(i + 1))) {
            // `sheetRules[i]` and `sheetRules[i + 1]` bound year column i, entry 0 being the name
            // column's right edge; for 2023 on the 2019 sheet i = 4, between 10 + 108 and 10 +
            // 131.
            QVERIFY(cell.box.left() >= pageLeft + sheetRules[size_t(i)]);
            QVERIFY(cell.box.right() <= pageLeft + sheetRules[size_t(i) + 1]);
        }
    // Names mark the rows: row r's top is 34 + 6r + 0.5, so the third is 46.5.
    const auto names = pagetext::named(page, QStringLiteral("member"));
    // Checks each name's top in order, which also holds the names one row apart.
    for (size_t row = 0; row < names.size(); ++row)
        QCOMPARE(names[row].box.top(), sheetFirstRowTop + rowHeight * double(row) + 0.5);
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("Page")), QStringList{"Page 1"});
}

// The filled sheet prints the blank one's title, headings and rule under them where the blank
// one does, and its rules down the page at the blank one's places, unbroken from row to row.
void DuesPrintoutsTest::filledSheetKeepsTheBlankSheetsHeaderAndRules()
{
    // The plain ledger, without the sheet payments, leaves five member rows.
    Ledger ledger;
    // Pairs each first year with the blank layout that sheet copies.
    for (const auto& [firstYear, blankLayout] :
         {std::pair{2019, layouts::frxRpt20192025()}, std::pair{2026, layouts::frxRPT20262032()}}) {
        // The blank layout is prepared with no data, for comparison only.
        const PreparedPage blank =
            report::prepare(blankLayout, nullptr, Clock::now()).pages.front();
        const PreparedPage filled =
            prepareDuesPrintout(ledger.open.dm, sheet(firstYear)).pages.front();
        QStringList years;
        for (int year = firstYear; year < firstYear + 7; ++year)
            years << QString::number(year);
        // The header's first and last year texts come from `Memo3` and `Memo9`.
        QCOMPARE(pagetext::textsOf(filled, QStringLiteral("Memo3")) +
                     pagetext::textsOf(filled, QStringLiteral("Memo9")),
                 (QStringList{years.first(), years.last()}));
        // Each of `Memo1` to `Memo9` prints once on the filled sheet, with the blank sheet's text
        // and box.
        for (int memo = 1; memo <= 9; ++memo) {
            const QString name = QStringLiteral("Memo%1").arg(memo);
            const auto before = pagetext::named(blank, name);
            const auto after = pagetext::named(filled, name);
            QCOMPARE(after.size(), size_t(1));
            QCOMPARE(after[0].text, before.at(0).text);
            QCOMPARE(after[0].box, before.at(0).box);
        }
        // Five rows of 6 starting at 34 end at 64.
        const double lastRowBottom = sheetFirstRowTop + rowHeight * 5;
        for (const report::PreparedLine& rule : blank.lines) {
            std::vector<QLineF> pieces;
            for (const report::PreparedLine& line : filled.lines)
                if (line.element == rule.element)
                    pieces.push_back(line.line);
            // A rule with a horizontal extent must appear exactly once, unchanged.
            if (rule.line.dx() != 0) {
                QCOMPARE(pieces, std::vector<QLineF>{rule.line});
                continue;
            }
            // A rule down the page is drawn as one piece per member row, five here.
            QCOMPARE(pieces.size(), size_t(5));
            // Each piece must start where the previous one ended, so the rule shows no gap.
            double top = sheetFirstRowTop;
            for (const QLineF& piece : pieces) {
                QCOMPARE(piece.x1(), rule.line.x1());
                QCOMPARE(piece.x2(), rule.line.x1());
                QCOMPARE(std::min(piece.y1(), piece.y2()), top);
                top = std::max(piece.y1(), piece.y2());
            }
            // The last piece ends at the bottom of the last row.
            QCOMPARE(top, lastRowBottom);
        }
    }
}

void DuesPrintoutsTest::filledSheetPdfPlacesCellsInTheirColumns()
{
    // Reads the 2019 sheet back from PDF to check words land between the blank sheet's rules.
    Ledger ledger;
    completeTheSheetLedger(ledger);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QCOMPARE(writeDuesPrintoutPdf(ledger.open.dm, sheet(2019), path), 1);
    const std::vector<pdfwords::Page> pages = pdfwords::read(path);
    QCOMPARE(pages.size(), size_t(1));
    const pdfwords::Page& page = pages.front();
    // The title's apostrophe comes out of pdftotext as an entity.
    QVERIFY(linesOf(page).at(0).endsWith(QStringLiteral("Kivaro Association - Dues List")));
    // The header line lists the member column heading and the sheet's seven years.
    QCOMPARE(linesOf(page).at(1),
             QStringLiteral("Members Name 2019 2020 2021 2022 2023 2024 2025"));
    // Each member's line: the name, then the cells; each cell within its year's column.
    struct Expected
    {
        // The member's last name with its comma, as the PDF gives that word; used to find the
        // row's top.
        const char* member;
        QStringList line;
        std::vector<int> years; // of the cells after the name, in order
    };
    // The same cells as the "2019 to 2025" data row, read as PDF words.
    const std::vector<Expected> expected{
        {"Adams,", {"Adams, Zoe 01/10/2024 06/15/2025"}, {2023, 2024}},
        {"Baker,", {"Baker, Al"}, {}},
        {"Cole,", {"Cole, Ann exempt exempt exempt"}, {2023, 2024, 2025}},
        {"Dunn,", {"Dunn, Bo 03/05/2024 12/31/2024 01/02/2025"}, {2023, 2024, 2025}},
        {"Evans,", {"Evans, Cy"}, {}},
    };
    double lastTop = 0;
    for (const Expected& row : expected) {
        // Each row must sit lower than the previous.
        const double top = wordBox(page, QLatin1String(row.member)).top();
        QVERIFY2(top > lastTop, row.member);
        lastTop = top;
        QCOMPARE(QStringList{lineAt(page, top)}, row.line);
        std::vector<pdfwords::Word> cells;
        // Words right of the name column's right edge, 10 + 34 = 44, count as cells; the name's
        // words lie left of it.
        for (const pdfwords::Word& word : page.words)
            if (std::abs(word.box.top() - top) < 1.5 && word.box.left() > pageLeft + sheetRules[0])
                cells.push_back(word);
        std::sort(cells.begin(), cells.end(),
                  [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
        // A member without cells must have no words beyond the name column.
        QCOMPARE(cells.size(), row.years.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            // Column index from the year: 2023 gives 4, so the cell must lie strictly between 10 +
            // 108 and 10 + 131.
            const size_t column = size_t(row.years[i] - 2019);
            QVERIFY2(cells[i].box.left() > pageLeft + sheetRules[column] &&
                         cells[i].box.right() < pageLeft + sheetRules[column + 1],
                     qPrintable(QStringLiteral("%1 %2").arg(row.member).arg(row.years[i])));
        }
    }
    // The last line is the footer with the printed day and the page number.
    QCOMPARE(linesOf(page).last(), QStringLiteral("12/14/2025 Page 1"));
}

// 259.4 mm less a 24 mm header and a 6 mm footer hold 38 rows of 6 mm.
void DuesPrintoutsTest::filledSheetRunsOverPages()
{
    // One rate in 2025, so only the 2025 column can show a cell.
    OpenRegister open;
    Dues::setRate(open.dm, 2025, 3000);
    // All forty members get the status "Life", and the sheet shows such members as exempt.
    addFortyMembers(open.reg, QStringLiteral("Status"), QStringLiteral("Life"));
    const PreparedReport report = prepareDuesPrintout(open.dm, sheet(2019));
    QCOMPARE(report.pages.size(), size_t(2));
    QCOMPARE(pagetext::named(report.pages[0], QStringLiteral("member")).size(), size_t(38));
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("member")),
             (QStringList{"Member39, A", "Member40, A"}));
    // Page 2 holds Member39 and Member40, both exempt for 2025.
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("year 2025")),
             (QStringList{"exempt", "exempt"}));
    // No 2024 rate, so no cells print in that column.
    QVERIFY(pagetext::textsOf(report.pages[1], QStringLiteral("year 2024")).isEmpty());
    // The headings repeat on page 2 of the sheet.
    QCOMPARE(pagetext::textsOf(report.pages[1], QStringLiteral("Memo2")),
             QStringList{QStringLiteral("Members Name")});
    // One page footer per page, numbered 1 and 2.
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("Page")), (QStringList{"Page 1", "Page 2"}));
}

void DuesPrintoutsTest::filledSheetPreviewAndCommand()
{
    // Covers the filled sheet's preview and command routes with the same ledger.
    Ledger ledger;
    completeTheSheetLedger(ledger);
    // 2026 is a valid first year, so the sheet is presented and named with its year range.
    showDuesSheetFilled(ledger.open.dm, 2026);
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    QCOMPARE(m_recorder->presented[0].name, QStringLiteral("DuesSheetFilled"));
    QCOMPARE(report::documentName(m_recorder->presented[0]),
             QStringLiteral("Dues Sheet 2026-2032 2025-12-14"));
    // The 2027 column holds Cole's exempt and Dunn's advance payment day; nobody else has a cell
    // there.
    QCOMPARE(pagetext::textsOf(m_recorder->presented[0], QStringLiteral("year 2027")),
             (QStringList{"exempt", "12/01/2025"}));
    // 2020 starts no sheet, so nothing new is presented and a single problem names that year.
    showDuesSheetFilled(ledger.open.dm, 2020);
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    QCOMPARE(m_recorder->problems.size(), size_t(1));
    QCOMPARE(m_recorder->problems[0].report, QStringLiteral("DuesSheetFilled"));
    QVERIFY2(m_recorder->problems[0].problems.join(' ').contains(QStringLiteral("2020")),
             qPrintable(m_recorder->problems[0].problems.join(' ')));

    QTemporaryDir dir;
    ReportRequest request;
    request.name = QStringLiteral("DuesSheetFilled");
    request.output = dir.filePath(QStringLiteral("sheet.pdf"));
    request.year = QStringLiteral("2026");
    // The command route writes one page; Dunn's line shows the same day under 2026 and 2027.
    writeByCommand(request, settingsWrittenFor(ledger.open.reg));
    const std::vector<pdfwords::Page> pages = pdfwords::read(request.output);
    QCOMPARE(pages.size(), size_t(1));
    // Finds Dunn's row by its name word, then reads the whole printed line.
    QCOMPARE(lineAt(pages[0], wordBox(pages[0], QStringLiteral("Dunn,")).top()),
             QStringLiteral("Dunn, Bo 12/01/2025 12/01/2025"));
    QVERIFY(linesOf(pages[0]).contains(
        QStringLiteral("Members Name 2026 2027 2028 2029 2030 2031 2032")));
}

namespace {
// Able, the member given and Zimmer, of one company, each behind with the dues of 2024 and later
// and having paid those of 2023, printed on prepared pages and to a PDF.
longvalues::Printed printThreeMembers(const DuesPrintout& printout, bool longest,
                                      const QString& pdf)
{
    // Builds its own register for each call, so the ordinary and longest runs do not share data.
    OpenRegister open;
    Dues::setRate(open.dm, 2023, 2500);
    // The middle member is the only thing that differs between the two runs.
    const QVariantMap middle = longest ? longvalues::longestMember() : longvalues::ordinaryMember();
    // Sorting by last name puts the middle member between Able and Zimmer.
    const std::array<std::pair<QString, QString>, 3> names{
        {{QStringLiteral("Able"), QStringLiteral("Ann")},
         {middle.value(QStringLiteral("LastName")).toString(),
          middle.value(QStringLiteral("Firstname")).toString()},
         {QStringLiteral("Zimmer"), QStringLiteral("Zoe")}}};
    // Each member gets the same company, status, joined date and one 2023 payment.
    for (const auto& [last, first] : names) {
        Dues::NewPayment payment;
        payment.memberId =
            open.reg.addMember(last, first,
                               {{QStringLiteral("Company"), QStringLiteral("Engine")},
                                {QStringLiteral("Status"), QStringLiteral("Active")},
                                {QStringLiteral("Joined"), QStringLiteral("2023-01-01T00:00:00")}});
        // Only 2023 is paid, so at 2025 each member owes 2024 and 2025.
        payment.year = 2023;
        payment.amount = 2500;
        payment.paidOn = QDate(2024, 1, 10);
        payment.method = Dues::Method::Check;
        payment.checkNumber = QStringLiteral("101");
        Dues::addPayment(open.dm, payment);
    }
    // The prepared report and the PDF read back come from the same data and printout.
    longvalues::Printed printed{prepareDuesPrintout(open.dm, printout), {}};
    // The PDF is written to the given path, then read back into the result.
    writeDuesPrintoutPdf(open.dm, printout, pdf);
    printed.pdf = pdfwords::read(pdf);
    return printed;
}

// Picks the layout each printout is drawn with, for `longValueFaults` to compare against.
report::Layout duesLayoutOf(const DuesPrintout& printout)
{
    // The year goes to the arrears layout; its dates are unused.
    if (printout.name == QLatin1String("DuesArrears"))
        return layouts::DuesArrears(printout.year);
    // The received layout gets the two dates and one pair of empty strings.
    if (printout.name == QLatin1String("DuesReceived"))
        return layouts::DuesReceived(printout.from, printout.to, {{QString(), QString()}});
    // Any name other than the two above falls back to the filled sheet.
    return layouts::DuesSheetFilled(printout.year);
}
} // namespace

// One row per dues printout, with the year or dates each needs; unused values stay 0 or null.
void DuesPrintoutsTest::longestNamesLoseNoWord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Arrears up to 2025 list each member's two unpaid years.
    QTest::newRow("arrears") << "DuesArrears" << 2025 << QDate() << QDate();
    QTest::newRow("received") << "DuesReceived" << 0 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("filled sheet") << "DuesSheetFilled" << 2019 << QDate() << QDate();
}

// Names as long as the register allows print every word, smaller where they must; everything else
// prints where and as it does beside a member of everyday names, whose texts keep their fonts.
void DuesPrintoutsTest::longestNamesLoseNoWord()
{
    // Builds the printout from the data row and prints it twice, with an ordinary and with the
    // longest middle member.
    QFETCH(QString, name);
    QFETCH(int, year);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // Fields in the order name, year, from, to.
    const DuesPrintout printout{name, year, from, to};
    QTemporaryDir dir;
    // Both runs write into the same temporary directory under different file names.
    const longvalues::Printed ordinary =
        printThreeMembers(printout, false, dir.filePath(QStringLiteral("ordinary.pdf")));
    const longvalues::Printed longest =
        printThreeMembers(printout, true, dir.filePath(QStringLiteral("long.pdf")));
    // The longest member's first and last names, passed so that every word of them can be looked
    // for.
    const QStringList names{
        longvalues::longestMember().value(QStringLiteral("Firstname")).toString(),
        longvalues::longestMember().value(QStringLiteral("LastName")).toString()};

    // Compares the long run with the ordinary one and the layout; an empty list passes, and
    // otherwise each fault prints on its own line.
    const QStringList faults =
        longvalues::longValueFaults(names, ordinary, longest, duesLayoutOf(printout));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(DuesPrintoutsTest)
#include "tst_duesprintouts.moc"
