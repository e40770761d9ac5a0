/*
 * Tests the three assessment printouts (the call register, the collection by company and the
 * members owing) against a register that the TwoCalls fixture builds one dated step at a time.
 * Each expected total is worked out again by SQL over the same AssessmentShares rows, so the
 * printed figures are checked against the stored shares and not against copied numbers.
 * expectPrinted checks the prepared pages, grouping texts into rows by their top, and then looks
 * for the same lines in the text taken from the written PDF. The other tests check that a missing
 * assessment is refused when preparing, writing and showing, that the report command writes each
 * printout, and that usageProblemOf turns down wrong option sets.
 */
#include "AssessmentRegisters.h"
#include "Assessments.h"
#include "ClaimSetup.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "Membership.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "PdfLines.h"
#include "RecordingPresenter.h"
#include "RecordState.h"
#include "ReportError.h"
#include "ReportOptions.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace claimsetup;
using report::PreparedPage;
using report::PreparedReport;

namespace {
// Element names whose texts make up one printed row; only membership in this list counts, so the
// order of texts in a joined row comes from page.texts, not from this list.
const QStringList callRegisterColumns{"claim",    "deceased",  "calledOn",   "dueOn",
                                      "closedOn", "share",     "called",     "paid",
                                      "owing",    "collected", "outstanding"};
// Elements of the single totals row; the collection-by-company test reuses these same names for
// its totals.
const QStringList callRegisterTotals{"totalLabel", "totalCalled",    "totalPaid",
                                     "totalOwing", "totalCollected", "totalOutstanding"};
const QStringList companyColumns{"company", "called", "paid", "owing", "collected", "outstanding"};
// The members-owing printout has no called, paid or collected columns, only the one share each row
// owes.
const QStringList owingColumns{"member", "company", "claim", "dueOn", "share"};
const QStringList owingTotals{"totalLabel", "totalShare"};

// Two deaths assessed at 2.00 a member, each step on its day:
// - Adams and Baker (Engine), Cole and Drew (Hose), Ennis and Fox (Rescue), Parr (Hose) and Quinn
//   (Engine), all joined 1990 and paid up for 2025;
// - Parr died 11/10/2025: claim 2025-001, called 11/20/2025 (the seven others), all but Drew paid
//   by check on 12/10/2025, closed 01/05/2026;
// - Quinn died 04/01/2026: claim 2026-001, called 05/10/2026 (the six left), Adams and Cole paid
//   cash on 05/20/2026; Ennis, still owing, was archived (moved away) on 06/01/2026.
struct TwoCalls
{
    // Gives the tests both the data layer (dm) and the register handle (reg), which they use for
    // SQL checks and the report command.
    OpenRegister open;
    // Id of Parr's call, which is closed later; second holds Quinn's call, which stays open. Both
    // are zero until the constructor sets them.
    qint64 first = 0;
    qint64 second = 0;

    // The steps must run in this order, each after its at() call: claims, calls, payments and the
    // archiving take their days from it. The final day, 06/15/2026, is the one that shows in the
    // presented document's name.
    TwoCalls()
    {
        TDM& dm = open.dm;
        at(QDate(2025, 3, 1));
        // The 2.00 share set here is what the rows print as share and what the company heading
        // ends with.
        Claims::setRules(dm, {{QStringLiteral("AmountMethod"), QStringLiteral("assessment")},
                              {QStringLiteral("AssessmentShare"), QStringLiteral("2.00")}});
        Dues::setRate(dm, 2025, 3000);
        const int adams = member("Adams", "Engine");
        const int baker = member("Baker", "Engine");
        const int cole = member("Cole", "Hose");
        // Drew's id is not kept because Drew never pays, so no payment list needs it.
        member("Drew", "Hose");
        const int ennis = member("Ennis", "Rescue");
        const int fox = member("Fox", "Rescue");
        const int parr = member("Parr", "Hose");
        const int quinn = member("Quinn", "Engine");

        at(QDate(2025, 11, 12));
        // Parr is left out of his own call: eight members minus the deceased gives the 7 called in
        // the Parr row.
        const Claims::Claim parrClaim = approved(dm, died(dm, parr, QDate(2025, 11, 10)));
        at(QDate(2025, 11, 20));
        // The due day passed here is the 12/20/2025 shown in the Parr row's dueOn column.
        first = Assessments::call(dm, parrClaim.id, QDate(2025, 12, 20)).id;
        at(QDate(2025, 12, 10));
        // Six of the seven pay, with Drew left out, giving 6 paid, 1 owing, 12.00 collected and
        // 2.00 outstanding.
        Assessments::collect(dm, first, Dues::Method::Check, QDate(2025, 12, 10),
                             {{adams, QStringLiteral("101")},
                              {baker, QStringLiteral("102")},
                              {cole, QStringLiteral("103")},
                              {ennis, QStringLiteral("105")},
                              {fox, QStringLiteral("106")},
                              {quinn, QStringLiteral("107")}});
        at(QDate(2026, 1, 5));
        Assessments::close(dm, first);

        at(QDate(2026, 4, 3));
        // With Parr and Quinn both dead, the second call reaches the six members left.
        const Claims::Claim quinnClaim = approved(dm, died(dm, quinn, QDate(2026, 4, 1)));
        at(QDate(2026, 5, 10));
        second = Assessments::call(dm, quinnClaim.id, QDate(2026, 5, 31)).id;
        at(QDate(2026, 5, 20));
        // Two of the six pay, which gives Quinn's row 2 paid, 4 owing, 4.00 collected and 8.00
        // outstanding.
        for (int paying : {adams, cole})
            Assessments::pay(dm, second, paying, Dues::Method::Cash, QDate(2026, 5, 20));
        at(QDate(2026, 6, 1));
        // Ennis's unpaid share on the open call stays in AssessmentShares. The call register still
        // counts it, while the members-owing list, which joins KivMaster, drops it.
        dm.inTransaction([&] {
            Membership::archiveAndRemove(
                dm, ennis,
                RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), ennis),
                QStringLiteral("Moved away"));
        });
        at(QDate(2026, 6, 15));
    }

    // Adds a member joined 05/01/1990 in the given company and records 2025 dues paid on
    // 03/01/2025, so every fixture member is paid up for 2025. Returns the new member's id.
    int member(const char* last, const char* company)
    {
        const int id =
            addMember(open, QLatin1String(last), QStringLiteral("Pat"), QDate(1990, 5, 1),
                      {{QStringLiteral("Company"), QLatin1String(company)}});
        Dues::NewPayment payment;
        payment.memberId = id;
        payment.year = 2025;
        payment.paidOn = QDate(2025, 3, 1);
        Dues::addPayment(open.dm, payment);
        return id;
    }

    // The register's own figure.
    qint64 figure(const QString& sql) const { return open.reg.scalar(sql).toLongLong(); }
};

// Each row of the page as its texts, element by element; rows are told apart by their top.
QStringList rowsOf(const PreparedReport& report, const QStringList& elements)
{
    // Goes page by page, so rows from different pages are never merged even when they have the
    // same top.
    QStringList lines;
    for (const PreparedPage& page : report.pages) {
        // std::map keeps the rows sorted by ascending top, which is the order they are compared
        // in. Texts count as one row only when their tops are exactly equal.
        std::map<double, QStringList> rows;
        for (const report::PreparedText& text : page.texts)
            if (elements.contains(text.element))
                rows[text.box.top()] << text.text;
        for (const auto& [top, texts] : rows)
            lines << texts.join(QStringLiteral(" | "));
    }
    return lines;
}

// Uses the same formatter as the printout, for example 1200 cents gives "12.00", so the expected
// totals match its spelling.
QString amountOf(qint64 cents)
{
    return Claims::amountText(cents);
}

QString countOf(qint64 count, const char* one, const char* many)
{
    // Picks the singular only for exactly one: countOf(1, "assessment", "assessments") gives "1
    // assessment", and 0 or 4 take the plural, as in "0 assessments".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The printout prepared and written: the same rows and totals on the pages and in the PDF.
void expectPrinted(TDM& dm, const AssessmentRegisterPrintout& printout, const QStringList& columns,
                   const QStringList& rows, const QStringList& totalColumns,
                   const QStringList& totals)
{
    // Preparing and writing are checked separately, so a difference between the pages and the PDF
    // would show up.
    const PreparedReport report = prepareAssessmentRegister(dm, printout);
    QCOMPARE(rowsOf(report, columns), rows);
    // All the total texts share one top, so they join into a single expected row.
    QCOMPARE(rowsOf(report, totalColumns), QStringList{totals.join(QStringLiteral(" | "))});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printout.pdf"));
    // The expected 1 agrees with the one page the report command reports for these printouts.
    QCOMPARE(writeAssessmentRegisterPdf(dm, printout, path), 1);
    const QStringList lines = pdfwords::linesOf(path);
    // Words in the PDF lines are separated by single spaces, so each " | " is turned into a space
    // before the search. The totals are checked even when there are no rows.
    for (const QString& row : rows + QStringList{totals.join(QStringLiteral(" | "))})
        QVERIFY2(lines.contains(QString(row).replace(QStringLiteral(" | "), QStringLiteral(" "))),
                 qPrintable(row + QStringLiteral("\nnot in\n") + lines.join('\n')));
}

} // namespace

class AssessmentRegistersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so the recorder's presented and problems lists start empty
    // in every test.
    void init() { m_recorder = RecordingPresenter::install(); }

    void callRegisterListsTheCalls_data();
    void callRegisterListsTheCalls();
    void collectionByCompanySumsEachCompany_data();
    void collectionByCompanySumsEachCompany();
    void membersOwingListsEveryShareOwing();
    void aMissingAssessmentIsRefused();
    void reportCommandWritesThePrintouts();
    void reportCommandRefusesWrongOptions_data();
    void reportCommandRefusesWrongOptions();

private:
    RecordingPresenter* m_recorder = nullptr;
};

void AssessmentRegistersTest::callRegisterListsTheCalls_data()
{
    // Parr's call: 7 called, 6 paid, 7 - 6 = 1 owing, 6 × 2.00 = 12.00 collected, and Drew's 2.00
    // outstanding.
    const QString parr = QStringLiteral(
        "2025-001 | Parr, Pat | 11/20/2025 | 12/20/2025 | 01/05/2026 | 2.00 | 7 | 6 | 1 | 12.00 | "
        "2.00");
    // Quinn's call is still open, so there is no closedOn text and the row has ten pieces instead
    // of eleven.
    const QString quinn =
        QStringLiteral("2026-001 | Quinn, Pat | 05/10/2026 | 05/31/2026 | 2.00 | 6 | 2 | 4 | 4.00 "
                       "| 8.00");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("calledIn"); // the SQL condition on the call's day
    // Year 0 asks for every call, and the SQL condition "1 = 1" matches them all.
    QTest::newRow("every call") << 0 << QStringList{parr, quinn} << "1 = 1";
    QTest::newRow("2025") << 2025 << QStringList{parr}
                          << "a.CalledOn >= '2025-01-01' and a.CalledOn < '2026-01-01'";
    QTest::newRow("2026") << 2026 << QStringList{quinn}
                          << "a.CalledOn >= '2026-01-01' and a.CalledOn < '2027-01-01'";
    // A year with no calls prints no rows, but the totals row still appears, reading "Total of 0
    // assessments:".
    QTest::newRow("a year without calls") << 2024 << QStringList{} << "a.CalledOn < '2025-01-01'";
}

// The totals are the register's: the calls counted, the shares counted, paid and owing, and the
// shares' sums paid and owing, each in SQL over the same calls.
void AssessmentRegistersTest::callRegisterListsTheCalls()
{
    QFETCH(int, year);
    QFETCH(QStringList, rows);
    QFETCH(QString, calledIn);
    TwoCalls register_;
    // The condition is appended straight after the trailing "where ", so it must be a complete SQL
    // predicate on a.CalledOn.
    const QString shares = QStringLiteral(
        "from AssessmentShares s join Assessments a on a.AssessmentID = s.AssessmentID where ");
    const qint64 calls =
        register_.figure(QStringLiteral("select count(*) from Assessments a where ") + calledIn);
    const qint64 called = register_.figure(QStringLiteral("select count(*) ") + shares + calledIn);
    // count over the column counts only non-null PaidOn values, that is, the paid shares.
    const qint64 paid =
        register_.figure(QStringLiteral("select count(s.PaidOn) ") + shares + calledIn);
    // coalesce turns the NULL sum of a year without calls into 0, so the expected amount is
    // "0.00".
    const qint64 collected = register_.figure(QStringLiteral("select coalesce(sum(s.ShareCents), "
                                                             "0) ") +
                                              shares + calledIn + " and s.PaidOn is not null");
    const qint64 outstanding =
        register_.figure(QStringLiteral("select coalesce(sum(s.ShareCents), 0) ") + shares +
                         calledIn + " and s.PaidOn is null");
    // Checks that the data row's SQL condition picks out as many calls as the rows it expects to
    // be printed.
    QCOMPARE(calls, qint64(rows.size()));
    // The printout is given as the report name, the year, and assessment id 0, since the call
    // register takes no assessment.
    expectPrinted(register_.open.dm, {QStringLiteral("AssessmentRegister"), year, 0},
                  callRegisterColumns, rows, callRegisterTotals,
                  {QStringLiteral("Total of %1:").arg(countOf(calls, "assessment", "assessments")),
                   QString::number(called), QString::number(paid), QString::number(called - paid),
                   amountOf(collected), amountOf(outstanding)});
}

void AssessmentRegistersTest::collectionByCompanySumsEachCompany_data()
{
    // true checks Quinn's open call; false checks Parr's closed call.
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("rows");
    // Quinn, dead since, and Ennis, archived, are no longer in the register.
    QTest::newRow("the closed call")
        << false
        << QStringList{"(not on record) | 2 | 2 | 0 | 4.00 | 0.00",
                       "Engine | 2 | 2 | 0 | 4.00 | 0.00", "Hose | 2 | 1 | 1 | 2.00 | 2.00",
                       "Rescue | 1 | 1 | 0 | 2.00 | 0.00"};
    QTest::newRow("the open call")
        << true
        << QStringList{"(not on record) | 1 | 0 | 1 | 0.00 | 2.00",
                       "Engine | 2 | 1 | 1 | 2.00 | 2.00", "Hose | 2 | 1 | 1 | 2.00 | 2.00",
                       "Rescue | 1 | 0 | 1 | 0.00 | 2.00"};
}

void AssessmentRegistersTest::collectionByCompanySumsEachCompany()
{
    QFETCH(bool, second);
    QFETCH(QStringList, rows);
    TwoCalls register_;
    const qint64 id = second ? register_.second : register_.first;
    const QString shares =
        QStringLiteral(" from AssessmentShares s where s.AssessmentID = %1").arg(id);
    // Members missing from KivMaster have a NULL company, which coalesce folds into one group;
    // this matches the "(not on record)" row. Each call has 4 groups, namely Engine, Hose, Rescue
    // and that one.
    const qint64 companies = register_.figure(
        QStringLiteral("select count(distinct coalesce(m.Company, '')) from AssessmentShares s "
                       "left join KivMaster m on m.ID = s.MemberID where s.AssessmentID = %1")
            .arg(id));
    const qint64 called = register_.figure(QStringLiteral("select count(*)") + shares);
    const qint64 paid = register_.figure(QStringLiteral("select count(s.PaidOn)") + shares);
    const qint64 collected =
        register_.figure(QStringLiteral("select coalesce(sum(ShareCents), 0)") + shares +
                         " and s.PaidOn is not null");
    const qint64 outstanding = register_.figure(
        QStringLiteral("select coalesce(sum(ShareCents), 0)") + shares + " and s.PaidOn is null");
    // Read back so the expected heading uses the stored claim number and call day rather than
    // copied text.
    const Assessments::Assessment assessment = Assessments::assessmentById(register_.open.dm, id);
    const PreparedReport report = prepareAssessmentRegister(
        register_.open.dm, {QStringLiteral("CollectionByCompany"), 0, id});
    // The call day prints as MM/dd/yyyy, for example 11/20/2025 for Parr's call.
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("heading")),
             QStringList{QStringLiteral("Assessment Collection by Company, claim %1, called %2, "
                                        "share 2.00")
                             .arg(assessment.claimNumber,
                                  assessment.calledOn.toString(QStringLiteral("MM/dd/yyyy")))});
    // The company totals are counted in companies, while called through outstanding are summed the
    // same way as in the call register.
    expectPrinted(register_.open.dm, {QStringLiteral("CollectionByCompany"), 0, id}, companyColumns,
                  rows, callRegisterTotals,
                  {QStringLiteral("Total of %1:").arg(countOf(companies, "company", "companies")),
                   QString::number(called), QString::number(paid), QString::number(called - paid),
                   amountOf(collected), amountOf(outstanding)});
}

// Every share owing of a member still in the register, closed call or open; Ennis's share stays
// owing in the call register only.
void AssessmentRegistersTest::membersOwingListsEveryShareOwing()
{
    TwoCalls register_;
    // The inner join with KivMaster drops shares of members no longer in the register. This
    // removes Ennis, leaving Baker, Drew twice, and Fox.
    const QString owing = QStringLiteral(
        " from AssessmentShares s join KivMaster m on m.ID = s.MemberID where s.PaidOn is null");
    const qint64 shares = register_.figure(QStringLiteral("select count(*)") + owing);
    const qint64 members =
        register_.figure(QStringLiteral("select count(distinct s.MemberID)") + owing);
    // No coalesce is needed here because the fixture leaves four shares owing: 4 × 200 cents =
    // 800, printed as "8.00", owed by 3 members.
    const qint64 owed = register_.figure(QStringLiteral("select sum(s.ShareCents)") + owing);
    expectPrinted(
        register_.open.dm, {QStringLiteral("MembersOwing"), 0, 0}, owingColumns,
        {"Baker, Pat | Engine | 2026-001 | 05/31/2026 | 2.00",
         "Drew, Pat | Hose | 2025-001 | 12/20/2025 | 2.00",
         "Drew, Pat | Hose | 2026-001 | 05/31/2026 | 2.00",
         "Fox, Pat | Rescue | 2026-001 | 05/31/2026 | 2.00"},
        owingTotals,
        {QStringLiteral("Total of %1 owing by %2:")
             .arg(countOf(shares, "share", "shares"), countOf(members, "member", "members")),
         amountOf(owed)});
}

void AssessmentRegistersTest::aMissingAssessmentIsRefused()
{
    TwoCalls register_;
    // One past the open call's id, used as an id that no assessment in the fixture holds.
    const qint64 missing = register_.second + 1;
    const AssessmentRegisterPrintout printout{QStringLiteral("CollectionByCompany"), 0, missing};
    // The exception is caught here, rather than only expected, so its problem text can be checked
    // for the missing id.
    try {
        prepareAssessmentRegister(register_.open.dm, printout);
        QFAIL("a missing assessment was printed");
    } catch (const report::ReportError& error) {
        QVERIFY2(error.problems().join(' ').contains(
                     QStringLiteral("There is no assessment %1").arg(missing)),
                 qPrintable(error.problems().join(' ')));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.pdf"));
    // Writing is refused in the same way, and the file is not created.
    QVERIFY_THROWS_EXCEPTION(report::ReportError,
                             writeAssessmentRegisterPdf(register_.open.dm, printout, path));
    QVERIFY(!QFile::exists(path));
    // Showing does not throw: the refusal goes to the presenter as one problem tagged with the
    // report's name, and nothing is presented.
    showAssessmentRegister(register_.open.dm, printout);
    QCOMPARE(m_recorder->presented.size(), size_t(0));
    QCOMPARE(m_recorder->problems.size(), size_t(1));
    QCOMPARE(m_recorder->problems[0].report, QStringLiteral("CollectionByCompany"));
    // A valid printout is presented once, and its document name carries the fixture's last day,
    // 2026-06-15.
    showAssessmentRegister(register_.open.dm, {QStringLiteral("AssessmentRegister"), 0, 0});
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    QCOMPARE(report::documentName(m_recorder->presented[0]),
             QStringLiteral("Assessment Call Register 2026-06-15"));
}

void AssessmentRegistersTest::reportCommandWritesThePrintouts()
{
    TwoCalls register_;
    // Settings are written and the paths handed over, so writeReport opens this same register
    // through TPermissions and not through the fixture's objects.
    register_.open.reg.writeSettings();
    TPermissions settings;
    settings.DataPath = register_.open.reg.databasePath();
    settings.Documents = register_.open.reg.documentsPath();
    QTemporaryDir dir;
    const QStringList totals{QStringLiteral("Total of 1 assessment: 6 2 4 4.00 8.00"),
                             QStringLiteral("Total of 4 companies: 6 2 4 4.00 8.00"),
                             QStringLiteral("Total of 4 shares owing by 3 members: 8.00")};
    // totals is read by the same index as assessmentRegisterNames(), so it assumes the order
    // AssessmentRegister, CollectionByCompany, MembersOwing.
    for (qsizetype i = 0; i < assessmentRegisterNames().size(); ++i) {
        const QString name = assessmentRegisterNames().at(i);
        ReportRequest request;
        request.name = name;
        request.output = dir.filePath(name + QStringLiteral(".pdf"));
        // Year 2026 narrows the call register to Quinn's call: 1 assessment with 6 called, 2 paid,
        // 4 owing, 4.00 collected and 8.00 outstanding.
        if (name == QLatin1String("AssessmentRegister"))
            request.year = QStringLiteral("2026");
        // The open call spreads the same six shares over 4 company groups, so its totals match the
        // 2026 call register.
        if (name == QLatin1String("CollectionByCompany"))
            request.assessment = QString::number(register_.second);
        // An empty problem means the request's options are accepted.
        QCOMPARE(usageProblemOf(request), QString());
        QString said;
        QTextStream out(&said);
        writeReport(request, settings, out);
        // The command's only output is this one line, which names the printout, its single page
        // and the output path.
        QCOMPARE(said, QStringLiteral("Wrote %1 (1 page(s)) to %2\n").arg(name, request.output));
        QVERIFY2(pdfwords::linesOf(request.output).contains(totals.at(i)),
                 qPrintable(pdfwords::linesOf(request.output).join('\n')));
    }
}

void AssessmentRegistersTest::reportCommandRefusesWrongOptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // year, from, to, assessment; "-" for not given
    QTest::addColumn<QString>("problem");
    QTest::newRow("a collection without its assessment")
        << "CollectionByCompany" << QStringList{"-", "-", "-", "-"}
        << "report: CollectionByCompany needs --assessment ID";
    QTest::newRow("an assessment that is no number")
        << "CollectionByCompany" << QStringList{"-", "-", "-", "x1"}
        << "report: --assessment must be an assessment's number, not \"x1\"";
    QTest::newRow("an assessment of zero")
        << "CollectionByCompany" << QStringList{"-", "-", "-", "0"}
        << "report: --assessment must be an assessment's number, not \"0\"";
    QTest::newRow("a collection with a year")
        << "CollectionByCompany" << QStringList{"2026", "-", "-", "1"}
        << "report: CollectionByCompany takes no --year YEAR";
    QTest::newRow("the members owing with a year")
        << "MembersOwing" << QStringList{"2026", "-", "-", "-"}
        << "report: MembersOwing takes no --year YEAR";
    QTest::newRow("the call register with days")
        << "AssessmentRegister" << QStringList{"-", "2026-01-01", "2026-12-31", "-"}
        << "report: AssessmentRegister takes no --from or --to";
    QTest::newRow("the call register with an assessment")
        << "AssessmentRegister" << QStringList{"-", "-", "-", "1"}
        << "report: --assessment ID goes with CollectionByCompany, and only with it";
    QTest::newRow("another report with an assessment")
        << "ClaimsRegister" << QStringList{"2026", "-", "-", "1"}
        << "report: --assessment ID goes with CollectionByCompany, and only with it";
    // Only the bad year text is required in the message; the rest of its wording is not checked.
    QTest::newRow("a year that is no year")
        << "AssessmentRegister" << QStringList{"20x6", "-", "-", "-"} << "20x6";
    // An unknown name gets a message that lists the three printout names.
    QTest::newRow("an unknown name lists the printouts")
        << "AssessmentList" << QStringList{"-", "-", "-", "-"}
        << "AssessmentRegister, CollectionByCompany, MembersOwing";
}

void AssessmentRegistersTest::reportCommandRefusesWrongOptions()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, problem);
    // found.contains lets each expected problem be a part of the full message.
    const QString found = usageProblemOf(requestWith(name, options));
    QVERIFY2(found.contains(problem), qPrintable(found));
}

// QTEST_MAIN supplies main(). The moc include after it is needed because the Q_OBJECT test class
// is declared in this .cpp file.
QTEST_MAIN(AssessmentRegistersTest)
#include "tst_assessmentregisters.moc"
