/*
 * Builds one register through two years of membership changes and claims, each action taken in
 * calendar order, then checks the three claim printouts against it: the claims register, the
 * annual statement and the memorial roll. Figures are read from the prepared layout row by row,
 * from the PDF text and, where the register can compute them, from SQL over its own tables, so
 * printed totals must agree with stored data. Other tests drive the command-line report path and
 * its option checks, and the preview path through the recording presenter.
 */
#include "ClaimPrintouts.h"
#include "ClaimReaders.h"
#include "ClaimSetup.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "PdfLines.h"
#include "RecordingPresenter.h"
#include "ReportError.h"
#include "ReportOptions.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace claimsetup;
using Claims::Action;
using report::PreparedPage;
using report::PreparedReport;

namespace {
// The register as the claims of two years left it, each step taken on its day:
// - members still in the register: Adams (joined 2010), Baker (joined on January 1, 2025), Cole
//   (joined on December 31, 2025), Drew (joined on January 1, 2026), Ennis (no joining date on
//   record), and Fox, a non-member ("****", joined 2010);
// - archived without a claim: Irwin (moved away March 1, 2025), Jones (resigned 2024), Kerr
//   (resigned on January 1, 2026), all three joined 2003; Lamb (joined on January 1, 2025,
//   resigned June 30, 2025);
// - deaths, each removing the member on the day it was recorded:
//   Parr (joined 1990) died 11/10/2024, claim 2024-001, approved, paid 400.00 on 12/31/2024 and
//     850.00 on 1/1/2025;
//   Gale (joined 2000) died 12/31/2024, claim 2025-001 recorded 1/2/2025, denied at 11 pm on
//     12/31/2025;
//   Rich (joined 2012) died 2/1/2025, claim 2025-002, void;
//   Hart (joined 2001) died 6/1/2025, claim 2025-003, compromised at 500.00 and paid;
//   Snow (joined 2011) died 10/1/2025, claim 2025-004, under review at the year's end, denied on
//     1/1/2026;
//   Quinn (joined 2015) died 12/30/2025, claim 2025-005 recorded 12/31/2025, not yet reviewed.
struct TwoYears
{
    // The fixture's register; every test builds a fresh one, so each starts from the same history.
    OpenRegister open;

    TwoYears()
    {
        TDM& dm = open.dm;
        setRules(dm);
        member("Adams", QDate(2010, 5, 1));
        member("Baker", QDate(2025, 1, 1));
        member("Cole", QDate(2025, 12, 31));
        member("Drew", QDate(2026, 1, 1));
        member("Ennis", QDate());
        member("Fox", QDate(2010, 1, 1), {{QStringLiteral("Relation"), QStringLiteral("****")}});
        archived("Irwin", QDate(2003, 1, 1), QDate(2025, 3, 1), "Moved away");
        archived("Jones", QDate(2003, 1, 1), QDate(2024, 5, 5), "Resigned");
        archived("Kerr", QDate(2003, 1, 1), QDate(2026, 1, 1), "Resigned");
        archived("Lamb", QDate(2025, 1, 1), QDate(2025, 6, 30), "Resigned");
        const int parr = member("Parr", QDate(1990, 1, 1));
        const int gale = member("Gale", QDate(2000, 1, 1));
        const int rich = member("Rich", QDate(2012, 1, 1));
        const int hart = member("Hart", QDate(2001, 1, 1));
        const int snow = member("Snow", QDate(2011, 1, 1));
        const int quinn = member("Quinn", QDate(2015, 1, 1));

        at(QDate(2024, 11, 12));
        const Claims::Claim parrClaim = died(dm, parr, QDate(2024, 11, 10));
        at(QDate(2024, 12, 20));
        approved(dm, parrClaim);
        at(QDate(2024, 12, 31));
        // Two payments split the 1,250.00: 400.00 on the last day of 2024 and 850.00 on the first
        // day of 2025. The 2024 statement therefore shows 400.00 paid, and the 2025 statement
        // counts the rest.
        payOut(dm, parrClaim, 40000, QStringLiteral("501"));
        at(QDate(2025, 1, 1));
        payOut(dm, parrClaim, 85000, QStringLiteral("502"));

        // The death is in 2024 but the claim is recorded in 2025, so the register lists it as
        // 2025-001 with a 2024 death date.
        at(QDate(2025, 1, 2));
        const Claims::Claim galeClaim = died(dm, gale, QDate(2024, 12, 31));
        at(QDate(2025, 2, 2));
        step(dm, died(dm, rich, QDate(2025, 2, 1)), Action::Void,
             QStringLiteral("Recorded in error"));
        at(QDate(2025, 3, 1));
        step(dm, galeClaim, Action::Review);
        at(QDate(2025, 6, 5));
        const Claims::Claim hartClaim = died(dm, hart, QDate(2025, 6, 1));
        at(QDate(2025, 7, 1));
        // Compromised at 50000 cents, that is 500.00 payable, then paid in full.
        step(dm, step(dm, hartClaim, Action::Review), Action::Compromise,
             QStringLiteral("Documents came in late"), 50000);
        at(QDate(2025, 7, 15));
        payOut(dm, hartClaim, 50000, QStringLiteral("777"));
        at(QDate(2025, 10, 2));
        const Claims::Claim snowClaim = died(dm, snow, QDate(2025, 10, 1));
        at(QDate(2025, 11, 1));
        step(dm, snowClaim, Action::Review);
        at(QDate(2025, 12, 31));
        died(dm, quinn, QDate(2025, 12, 30));
        // Denied at 11 pm on the year's last day, so the 2025 statement counts it as denied in the
        // year.
        at(QDate(2025, 12, 31), QTime(23, 0));
        step(dm, galeClaim, Action::Deny, QStringLiteral("Dues owed for 2023 and 2024"));
        // Denied five seconds after midnight. The 2025 statement still shows this claim as under
        // review, while the claims register, which shows the current state, lists it as denied.
        at(QDate(2026, 1, 1), QTime(0, 0, 5));
        step(dm, snowClaim, Action::Deny, QStringLiteral("Not a regular member"));
        at(QDate(2026, 1, 2));
    }

    // Every member gets the same first name; only the last name, the joining date and any extra
    // fields vary. An invalid QDate stands for no joining date on record.
    int member(const char* last, const QDate& joined, const QVariantMap& more = {})
    {
        return addMember(open, QLatin1String(last), QStringLiteral("Al"), joined, more);
    }

    void archived(const char* last, const QDate& joined, const QDate& removed, const char* reason)
    {
        // Writes the row straight into the Deletions table as a member removed without a claim,
        // with the reason and the removal day.
        open.reg.insert(QStringLiteral("Deletions"),
                        {{QStringLiteral("firstname"), QStringLiteral("Al")},
                         {QStringLiteral("Lastname"), QLatin1String(last)},
                         {QStringLiteral("datejoin"), stored(joined)},
                         {QStringLiteral("Reason"), QLatin1String(reason)},
                         {QStringLiteral("DateDeleted"), stored(removed)}});
    }

    // The register's own sum of the amounts, in cents.
    qint64 sum(const QString& sql) const { return open.reg.scalar(sql).toLongLong(); }
};

ClaimRegisterPrintout ofYear(const char* name, int year)
{
    // The two empty dates are the first and last day, which only the memorial roll uses.
    return {QLatin1String(name), year, {}, {}};
}

// Each row of the page as its texts, element by element; rows are told apart by their top.
QStringList rowsOf(const PreparedPage& page, const QStringList& elements)
{
    // Rows are keyed by each text's top coordinate, and std::map keeps keys ascending, so rows
    // come out top to bottom. Texts in one row need exactly equal tops; within a row, cells keep
    // the page's text order.
    std::map<double, QStringList> rows;
    for (const report::PreparedText& text : page.texts)
        if (elements.contains(text.element))
            rows[text.box.top()] << text.text;
    QStringList lines;
    for (const auto& [top, texts] : rows)
        lines << texts.join(QStringLiteral(" | "));
    return lines;
}

QString amountOf(qint64 cents)
{
    // Formats cents as the printouts do, e.g. 135000 becomes "1,350.00".
    return Claims::amountText(cents);
}

} // namespace

class ClaimRegistersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before every test, giving each one a fresh recorder.
    void init() { m_recorder = RecordingPresenter::install(); }

    void claimsRegisterListsTheYearsClaims_data();
    void claimsRegisterListsTheYearsClaims();
    void claimsRegisterTotalsEqualTheRegistersSums();
    void statementCountsAtTheYearsEdges_data();
    void statementCountsAtTheYearsEdges();
    void statementNamesDecisionsAndOpenClaims();
    void statementKeepsALongReasonWhole();
    void memorialRollInTheOrderOfTheDeaths();
    void reportCommandWritesTheRegisters();
    void reportCommandNamesWhatIsMissing_data();
    void reportCommandNamesWhatIsMissing();
    void previewShowsTheRegisterOrWhyNot();

private:
    RecordingPresenter* m_recorder = nullptr;
};

void ClaimRegistersTest::claimsRegisterListsTheYearsClaims_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("rows");
    // Payable and paid are both 1,250.00 (400.00 + 850.00): the claim is listed under its own year
    // although the second check fell in the next year.
    QTest::newRow("2024: paid in two checks across the new year")
        << 2024
        << QStringList{"2024-001 | Parr, Al | Engine | 11/10/2024 | Natural | Paid | 1,250.00 | "
                       "1,250.00 | 501, 502"};
    // Denied, void and merely reported claims show 0.00 payable and no paid or checks cell; the
    // compromised claim shows its 500.00.
    QTest::newRow("2025: denied, void, compromised and paid, under review, reported")
        << 2025
        << QStringList{
               "2025-001 | Gale, Al | Engine | 12/31/2024 | Natural | Denied | 0.00",
               "2025-002 | Rich, Al | Engine | 02/01/2025 | Natural | Void | 0.00",
               "2025-003 | Hart, Al | Engine | 06/01/2025 | Natural | Paid | 500.00 | 500.00 | 777",
               "2025-004 | Snow, Al | Engine | 10/01/2025 | Natural | Denied | 0.00",
               "2025-005 | Quinn, Al | Engine | 12/30/2025 | Natural | Reported | 0.00"};
}

void ClaimRegistersTest::claimsRegisterListsTheYearsClaims()
{
    QFETCH(int, year);
    QFETCH(QStringList, rows);
    TwoYears register_;
    const PreparedReport report =
        prepareClaimRegister(register_.open.dm, ofYear("ClaimsRegister", year));
    QCOMPARE(report.pages.size(), size_t(1));
    // Landscape Letter: 11 × 25.4 = 279.4 mm wide and 8.5 × 25.4 = 215.9 mm high.
    QCOMPARE(report.paper, QSizeF(279.4, 215.9));
    QCOMPARE(rowsOf(report.pages.front(), {"number", "member", "company", "died", "cause", "state",
                                           "payable", "paid", "checks"}),
             rows);
}

// Every total summed in cents as the register sums them: the payable amount of the claims the
// board decided to pay (approved, compromised, paid, or closed after a payment), and what was
// paid on all of them.
void ClaimRegistersTest::claimsRegisterTotalsEqualTheRegistersSums()
{
    TwoYears register_;
    for (int year : {2024, 2025}) {
        // In 2025 this gives 500.00, from the compromised claim, the only claim of that year in a
        // counted state.
        const qint64 payable = register_.sum(
            QStringLiteral("select sum(PayableCents) from Claims c where ClaimYear = %1 and "
                           "(State in ('approved', 'compromised', 'paid') or (State = 'closed' "
                           "and exists (select 1 from ClaimPayments p where p.ClaimID = "
                           "c.ClaimID)))")
                .arg(year));
        // Paid is summed by the claim's year, not the payment's, so for 2024 both checks count,
        // giving 1,250.00.
        const qint64 paid = register_.sum(
            QStringLiteral("select sum(p.AmountCents) from ClaimPayments p join Claims c on "
                           "c.ClaimID = p.ClaimID where c.ClaimYear = %1")
                .arg(year));
        const qint64 claims = register_.sum(
            QStringLiteral("select count(*) from Claims where ClaimYear = %1").arg(year));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("register.pdf"));
        QCOMPARE(writeClaimRegisterPdf(register_.open.dm, ofYear("ClaimsRegister", year), path), 1);
        // The plural s is dropped only for a count of 1: "Total of 1 claim" for 2024, "Total of 5
        // claims" for 2025. The multi-argument arg fills %2 to %4 in one pass, so text inside an
        // amount is never taken for a placeholder.
        const QString totals = QStringLiteral("Total of %1 claim%2: %3 %4")
                                   .arg(claims)
                                   .arg(claims == 1 ? "" : "s", amountOf(payable), amountOf(paid));
        // The totals string must equal one whole PDF line, whose cells are read back joined by
        // single spaces.
        QVERIFY2(pdfwords::linesOf(path).contains(totals),
                 qPrintable(pdfwords::linesOf(path).join('\n')));
    }
}

void ClaimRegistersTest::statementCountsAtTheYearsEdges_data()
{
    QTest::addColumn<int>("year");
    // The figures balance from the start of the year to its end: 9 + 3 − 5 − 2 = 5 in 2025 and 11
    // + 0 − 1 − 1 = 9 in 2024. The 2025 payments are 850.00 and 500.00.
    QTest::addColumn<QStringList>("figures");
    // 2025: on January 1 Adams, Ennis and the seven archived after it (Gale, Rich, Hart, Snow,
    // Quinn, Irwin, Kerr); Baker, Cole and Lamb joined; five died, Irwin moved, Lamb resigned; on
    // December 31 Adams, Baker, Cole, Ennis and Kerr.
    QTest::newRow("2025") << 2025
                          << QStringList{"Members on 01/01/2025 | 9",
                                         "Joined | 3",
                                         "Removed as deceased | 5",
                                         "Removed otherwise | 2",
                                         "Members on 12/31/2025 | 5",
                                         "Claims reported | 5",
                                         "Of them void | 1",
                                         "Claims paid (2 payments) | 2",
                                         "Paid in the year | 1,350.00",
                                         "Denied in the year | 1",
                                         "Compromised in the year | 1",
                                         "Outstanding on 12/31/2025 | 2"};
    // 2024: on January 1 Adams, Ennis and the nine archived after it; Jones left, Parr died; on
    // December 31 Adams, Ennis and the seven archived in 2025 or later.
    QTest::newRow("2024") << 2024
                          << QStringList{"Members on 01/01/2024 | 11",
                                         "Joined | 0",
                                         "Removed as deceased | 1",
                                         "Removed otherwise | 1",
                                         "Members on 12/31/2024 | 9",
                                         "Claims reported | 1",
                                         "Of them void | 0",
                                         "Claims paid (1 payment) | 1",
                                         "Paid in the year | 400.00",
                                         "Denied in the year | 0",
                                         "Compromised in the year | 0",
                                         "Outstanding on 12/31/2024 | 1"};
}

void ClaimRegistersTest::statementCountsAtTheYearsEdges()
{
    QFETCH(int, year);
    QFETCH(QStringList, figures);
    TwoYears register_;
    const PreparedReport report =
        prepareClaimRegister(register_.open.dm, ofYear("AnnualStatement", year));
    // The whole statement fits on one page.
    QCOMPARE(report.pages.size(), size_t(1));
    // Each label and its value share a row, so rows read "label | value", and the whole list must
    // match, order included.
    QCOMPARE(rowsOf(report.pages.front(), {"label", "value"}), figures);
    // The year's payments as the register sums them.
    const qint64 paid = register_.sum(
        QStringLiteral("select sum(AmountCents) from ClaimPayments where PaidOn >= '%1-01-01' "
                       "and PaidOn < '%2-01-01'")
            .arg(year)
            .arg(year + 1));
    // Payments are counted by their own day, from January 1 up to but not including the next
    // January 1; for 2024 this gives 400.00.
    QVERIFY(figures.contains(QStringLiteral("Paid in the year | ") + amountOf(paid)));
}

void ClaimRegistersTest::statementNamesDecisionsAndOpenClaims()
{
    TwoYears register_;
    const PreparedReport report =
        prepareClaimRegister(register_.open.dm, ofYear("AnnualStatement", 2025));
    // Decided claims show their reason, with the payable amount when compromised. Open claims show
    // their state and amounts as the year left them, so the claim denied just after midnight
    // appears as under review with its full 1,250.00 payable. The void claim has no detail line.
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("detail")),
             (QStringList{"2025-001  Gale, Al: Dues owed for 2023 and 2024",
                          "2025-003  Hart, Al, payable 500.00: Documents came in late",
                          "2025-004  Snow, Al: Under review, payable 1,250.00, paid 0.00",
                          "2025-005  Quinn, Al: Reported, payable 0.00, paid 0.00"}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("section")),
             (QStringList{"Members", "Claims"}));
    // The 2024 statement from the same register shows the claim paid across the new year as
    // approved, with only the 400.00 paid in 2024.
    const QStringList at2024 =
        pagetext::textsOf(prepareClaimRegister(register_.open.dm, ofYear("AnnualStatement", 2024)),
                          QStringLiteral("detail"));
    QCOMPARE(at2024, QStringList{QStringLiteral(
                         "2024-001  Parr, Al: Approved, payable 1,250.00, paid 400.00")});
}

// A reason as long as the register keeps goes on over the rows after its claim's, every word.
void ClaimRegistersTest::statementKeepsALongReasonWhole()
{
    OpenRegister open;
    setRules(open.dm);
    const int york =
        addMember(open, QStringLiteral("York"), QStringLiteral("Al"), QDate(2000, 1, 1));
    QStringList words;
    // The condition is checked before each word is added, so words keep coming until the joined
    // reason is at least 240 characters long.
    for (int i = 1; words.join(' ').size() < 240; ++i)
        words << QStringLiteral("reason%1").arg(i);
    const QString reason = words.join(QLatin1Char(' '));
    at(QDate(2025, 3, 2));
    // Recorded, reviewed, then denied with the long reason; it is this register's only claim,
    // hence 2025-001.
    step(open.dm, step(open.dm, died(open.dm, york, QDate(2025, 3, 1)), Action::Review),
         Action::Deny, reason);
    const QStringList details = pagetext::textsOf(
        prepareClaimRegister(open.dm, ofYear("AnnualStatement", 2025)), QStringLiteral("detail"));
    // More than one detail text shows that the reason was carried onto further rows.
    QVERIFY2(details.size() > 1, qPrintable(details.join('\n')));
    // Rejoined with single spaces, the parts must give back the whole line, so the reason was
    // split only at spaces and lost no word. The claim number is followed by two spaces.
    QCOMPARE(details.join(QLatin1Char(' ')), QStringLiteral("2025-001  York, Al: ") + reason);
}

void ClaimRegistersTest::memorialRollInTheOrderOfTheDeaths()
{
    TwoYears register_;
    const PreparedReport report =
        prepareClaimRegister(register_.open.dm, {QStringLiteral("MemorialRoll"), 0,
                                                 QDate(2024, 12, 31), QDate(2025, 12, 30)});
    // The death on the void claim falls inside the range but isn't listed, and the earlier one
    // lies outside it. Years count completed membership: joined in 2011 and died in 2025 gives 14;
    // joined in 2015 and died on the year's second-to-last day gives 10.
    QCOMPARE(rowsOf(report.pages.front(), {"died", "member", "company", "years"}),
             (QStringList{
                 "12/31/2024 | Gale, Al | Engine | 24", "06/01/2025 | Hart, Al | Engine | 24",
                 "10/01/2025 | Snow, Al | Engine | 14", "12/30/2025 | Quinn, Al | Engine | 10"}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("count")),
             QStringList{QStringLiteral("4 deaths from 12/31/2024 to 12/30/2025")});
}

void ClaimRegistersTest::reportCommandWritesTheRegisters()
{
    TwoYears register_;
    // writeReport gets only paths in its settings, so the register's settings are written out
    // first.
    register_.open.reg.writeSettings();
    TPermissions settings;
    settings.DataPath = register_.open.reg.databasePath();
    settings.Documents = register_.open.reg.documentsPath();
    QTemporaryDir dir;
    // Every printout name goes through the command path, each written to its own PDF named after
    // it.
    for (const QString& name : claimRegisterNames()) {
        ReportRequest request;
        request.name = name;
        request.output = dir.filePath(name + QStringLiteral(".pdf"));
        // The memorial roll takes a day range and the other printouts a year; the option tests
        // below show each refuses the other's options.
        if (name == QLatin1String("MemorialRoll")) {
            request.from = QStringLiteral("2025-01-01");
            request.to = QStringLiteral("2025-12-31");
        } else {
            request.year = QStringLiteral("2025");
        }
        // An empty usage problem means the request passes the option checks.
        QCOMPARE(usageProblemOf(request), QString());
        QString said;
        QTextStream out(&said);
        writeReport(request, settings, out);
        // The command reports the name, the page count and the target file, ending with a newline.
        QCOMPARE(said, QStringLiteral("Wrote %1 (1 page(s)) to %2\n").arg(name, request.output));
        QVERIFY(!pdfwords::linesOf(request.output).isEmpty());
    }
    // PDF lines join their cells with single spaces, hence "…12/31/2025 5", the year-end count the
    // statement test also expects.
    QVERIFY(pdfwords::linesOf(dir.filePath(QStringLiteral("AnnualStatement.pdf")))
                .contains(QStringLiteral("Members on 12/31/2025 5")));
    QVERIFY(pdfwords::linesOf(dir.filePath(QStringLiteral("MemorialRoll.pdf")))
                .contains(QStringLiteral("06/01/2025 Hart, Al Engine 24")));
}

void ClaimRegistersTest::reportCommandNamesWhatIsMissing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // year, from, to; "-" for not given
    QTest::addColumn<QString>("problem");
    QTest::newRow("a register without its year") << "ClaimsRegister" << QStringList{"-", "-", "-"}
                                                 << "report: ClaimsRegister needs --year YEAR";
    QTest::newRow("a statement without its year") << "AnnualStatement" << QStringList{"-", "-", "-"}
                                                  << "report: AnnualStatement needs --year YEAR";
    QTest::newRow("a roll without its last day")
        << "MemorialRoll" << QStringList{"-", "2025-01-01", "-"}
        << "report: MemorialRoll needs --from DATE and --to DATE";
    QTest::newRow("a roll with a year")
        << "MemorialRoll" << QStringList{"2025", "2025-01-01", "2025-12-31"}
        << "report: MemorialRoll takes no --year YEAR";
    QTest::newRow("a register with days")
        << "ClaimsRegister" << QStringList{"2025", "2025-01-01", "2025-12-31"}
        << "report: ClaimsRegister takes no --from or --to";
    // For a malformed year, only the bad text itself is looked for in the message.
    QTest::newRow("a year that is no year")
        << "AnnualStatement" << QStringList{"20x5", "-", "-"} << "20x5";
    QTest::newRow("the last day before the first")
        << "MemorialRoll" << QStringList{"-", "2025-03-01", "2025-02-01"}
        << "report: --to 2025-02-01 is before --from 2025-03-01";
    // An unknown name draws a message listing the valid names in this order.
    QTest::newRow("an unknown name lists the registers")
        << "ClaimList" << QStringList{"-", "-", "-"}
        << "ClaimsRegister, AnnualStatement, MemorialRoll";
}

void ClaimRegistersTest::reportCommandNamesWhatIsMissing()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, problem);
    // Only the option checks run here; nothing is prepared or written, and a row needs to give
    // only part of the message.
    const QString found = usageProblemOf(requestWith(name, options));
    QVERIFY2(found.contains(problem), qPrintable(found));
}

void ClaimRegistersTest::previewShowsTheRegisterOrWhyNot()
{
    TwoYears register_;
    showClaimRegister(register_.open.dm, ofYear("ClaimsRegister", 2025));
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    // The name joins the title, the year and 2026-01-02, the day on which the fixture's history
    // ends.
    QCOMPARE(report::documentName(m_recorder->presented[0]),
             QStringLiteral("Claims Register 2025 2026-01-02"));
    // Dropping the payments table makes preparing the register fail.
    register_.open.reg.exec(QStringLiteral("drop table ClaimPayments"));
    // This time nothing new is presented; the failure is recorded as a problem against the
    // ClaimsRegister report, its message naming the missing table in any letter case.
    showClaimRegister(register_.open.dm, ofYear("ClaimsRegister", 2025));
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    QCOMPARE(m_recorder->problems.size(), size_t(1));
    QCOMPARE(m_recorder->problems[0].report, QStringLiteral("ClaimsRegister"));
    QVERIFY(m_recorder->problems[0].problems.join(' ').contains(QStringLiteral("ClaimPayments"),
                                                                Qt::CaseInsensitive));
}

// The .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ClaimRegistersTest)
#include "tst_claimregisters.moc"
