/*
 * Checks the notices an assessment produces: call and reminder letters, their PDF, labels on
 * several stocks, the email list with its CSV, and the refusals. Each test builds a Called
 * fixture, a fresh register with association rules, a dues rate, five members who each paid 2025
 * dues, and an approved death claim whose assessment calls the other four. The tests then prepare
 * pages or write PDFs and compare texts found by element name, or PDF words inside the address
 * window, against expected address lines. Tests that move the day or pay shares do so on their own
 * fixture after it is built.
 */
#include "AssessmentMail.h"
#include "AssessmentMailCsv.h"
#include "AssessmentPrintouts.h"
#include "Assessments.h"
#include "ClaimLayouts.h"
#include "ClaimSetup.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "LetterTemplates.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "PdfLines.h"
#include "ReportError.h"

#include <QTemporaryDir>
#include <QTest>

using namespace claimsetup;
using Letters::Kind;
using report::PreparedReport;

// These declarations let Paper, Kind and AssessmentGroup serve as QTest data columns and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Paper)
Q_DECLARE_METATYPE(Letters::Kind)
Q_DECLARE_METATYPE(AssessmentGroup)

namespace {
// CalledOn is both the day the assessment is called and the day shares are paid; DueOn is the due
// day the letters must state.
const QDate CalledOn(2026, 6, 15);
const QDate DueOn(2026, 6, 30);

// Every member with an address shares town, state and zip, so the expected address blocks differ
// only in name and street.
QVariantMap addressOf(const QString& street, const QString& email)
{
    return {{QStringLiteral("Address"), street},
            {QStringLiteral("Town"), QStringLiteral("Dunveyholt")},
            {QStringLiteral("State"), QStringLiteral("NY")},
            {QStringLiteral("Zip"), QStringLiteral("12588")},
            {QStringLiteral("EmailAddress"), email}};
}

// Four members called for the death of Vera Quinn of Hose: Eve Adams, Carl Baker, Dora Cole (no
// address on record) and Ann Young, a share of 2.00 each, due June 30, 2026.
struct Called
{
    // Declared first, so the register and its data module exist before the claim and assessment
    // are made from open.dm, and are destroyed last.
    OpenRegister open;
    Claims::Claim claim;
    Assessments::Assessment assessment;
    // The ids of the four called members, set by the constructor and used to pay shares or to name
    // members in expected text.
    int adams = 0, baker = 0, cole = 0, young = 0;

    Called()
    {
        at(CalledOn);
        // The letters' expected "a share of $2.00" and the reminder's "10 days" follow from
        // AssessmentShare and StandingDays here.
        Claims::setRules(open.dm, {{QStringLiteral("AssociationName"),
                                    QStringLiteral("Dunveyholt Exempt Firemen's Association")},
                                   {QStringLiteral("AssociationAddress"),
                                    QStringLiteral("PO Box 40\\nKivaro Falls, NY")},
                                   {QStringLiteral("AmountMethod"), QStringLiteral("assessment")},
                                   {QStringLiteral("AssessmentShare"), QStringLiteral("2.00")},
                                   {QStringLiteral("StandingDays"), QStringLiteral("10")}});
        // The dues rate for 2025, the year every member's payment in member() is for.
        Dues::setRate(open.dm, 2025, 3000);
        // Members are entered as young, baker, cole, adams, yet every expected list runs adams,
        // baker, young, so the order of the printouts does not follow the order of entry.
        young = member(
            "Young", "Ann",
            addressOf(QStringLiteral("4 Pine Lane"), QStringLiteral("ann.young@example.org")));
        baker = member("Baker", "Carl", addressOf(QStringLiteral("9 Hill Road"), QString()));
        // cole gets no street and an email without an at sign, so the letters leave her out and
        // name her, and the mail list puts her among those without an address.
        cole = member("Cole", "Dora", {{QStringLiteral("EmailAddress"), QStringLiteral("dora")}});
        // adams' email has spaces around it; the mail list test expects it trimmed.
        adams = member(
            "Adams", "Eve",
            addressOf(QStringLiteral("1 Oak Road"), QStringLiteral(" eve@adams.example.com ")));
        // quinn is the member whose death the claim records, and is not among those called.
        const int quinn =
            member("Quinn", "Vera", {{QStringLiteral("Company"), QStringLiteral("Hose")}});
        claim = approved(open.dm, died(open.dm, quinn, QDate(2026, 6, 1)));
        assessment = Assessments::call(open.dm, claim.id, DueOn, CalledOn);
    }

    // Joined is set before the caller's columns are copied in, and insert replaces an existing
    // key, so a Joined in more overrides the default.
    int member(const char* last, const char* first, const QVariantMap& more)
    {
        QVariantMap columns{{QStringLiteral("Joined"), stored(QDate(1990, 5, 1))}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        const int id = addMember(open, QLatin1String(last), QLatin1String(first), {}, columns);
        // Every member, quinn included, gets a 2025 dues payment.
        Dues::NewPayment payment;
        payment.memberId = id;
        payment.year = 2025;
        payment.paidOn = QDate(2025, 3, 1);
        Dues::addPayment(open.dm, payment);
        return id;
    }

    // Records the member's share as paid in cash on the calling day.
    void paid(int memberId)
    {
        Assessments::pay(open.dm, assessment.id, memberId, Dues::Method::Cash, CalledOn);
    }
};

// Collapses every run of whitespace, line breaks included, to one space, so an address block set
// on several lines compares equal to a one-line string: "A\n 1 Oak Road" becomes "A 1 Oak Road".
QString wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
        .join(QLatin1Char(' '));
}

// Every line printed on the page, one after the other.
QString linesOf(const report::PreparedPage& page)
{
    // Joining the lines of all texts in page order lets a phrase that wrapped across lines or
    // texts still be found with contains.
    QStringList lines;
    for (const report::PreparedText& text : page.texts)
        lines << text.lines;
    return wordsOf(lines.join(QLatin1Char(' ')));
}

// The first page of each letter: the one with an address block.
QStringList addressesOf(const PreparedReport& prepared)
{
    // Empty address texts are skipped, and pages without an address element add nothing, so there
    // is one entry per letter written.
    QStringList addresses;
    for (const report::PreparedPage& page : prepared.pages)
        for (const report::PreparedText& text : pagetext::named(page, QStringLiteral("address")))
            if (!text.text.isEmpty())
                addresses << wordsOf(text.text);
    return addresses;
}

bool holds(const QRectF& area, const QRectF& box)
{
    // The area grows by 0.05 mm on each side so a word touching the window edge counts; unlike the
    // centre test elsewhere, the whole word box must lie inside.
    constexpr double tolerance = 0.05;
    return area.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(box);
}

QString wordsIn(const pdfwords::Page& page, const QRectF& area)
{
    // Words keep the order pdftotext gives them, with entities turned back into characters by
    // printed.
    QStringList words;
    for (const pdfwords::Word& word : page.words)
        if (holds(area, word.box))
            words << pdfwords::printed(word.text);
    return words.join(QLatin1Char(' '));
}

// Only ReportError is caught; any other exception leaves the test. "(not refused)" makes a missing
// refusal show up in QCOMPARE's output instead of passing silently.
QString refusal(const std::function<void()>& act)
{
    try {
        act();
    } catch (const report::ReportError& error) {
        return error.problems().join(QStringLiteral("; "));
    }
    return QStringLiteral("(not refused)");
}

// The address blocks as wordsOf leaves them: name, street, town with a comma, state and zip on one
// line.
const QString EveAdams = QStringLiteral("Eve Adams 1 Oak Road Dunveyholt, NY 12588");
const QString CarlBaker = QStringLiteral("Carl Baker 9 Hill Road Dunveyholt, NY 12588");
const QString AnnYoung = QStringLiteral("Ann Young 4 Pine Lane Dunveyholt, NY 12588");
} // namespace

class AssessmentNoticesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row, releasing the fixed clock.
    void cleanup() { Clock::release(); }

    void callLetterSaysWhatIsOwed_data();
    void callLetterSaysWhatIsOwed();
    void addressLiesInTheWindowOnePageAMember_data();
    void addressLiesInTheWindowOnePageAMember();
    void memberWithoutAddressIsLeftOutAndNamed();
    void longLetterKeepsTheNextOnAPageOfItsOwn();
    void reminderGoesOnlyToThoseOwing();
    void refusals_data();
    void refusals();
    void labelsOnTheStockFromTheFirstLabel_data();
    void labelsOnTheStockFromTheFirstLabel();
    void emailForm_data();
    void emailForm();
    void mailListAndItsCsv();
};

void AssessmentNoticesTest::callLetterSaysWhatIsOwed_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::newRow("Letter") << Paper::Letter;
    QTest::newRow("A4") << Paper::A4;
}

void AssessmentNoticesTest::callLetterSaysWhatIsOwed()
{
    QFETCH(Paper, paper);
    // A fresh fixture per data row, so nothing carries over between papers.
    Called called;
    const PreparedReport prepared =
        prepareAssessmentNotices(called.open.dm, called.assessment.id, Kind::AssessmentCall, paper);
    // Only the first page is read: it belongs to the first letter, whose greeting is checked.
    const QString first = linesOf(prepared.pages.front());
    // The count of members called is 4 though only three letters are written, since cole is called
    // but has no address.
    for (const QString& words :
         {QStringLiteral("Dear Eve,"),
          QStringLiteral("the death of Vera Quinn, of Hose, on June 1, 2026"),
          QStringLiteral("claim ") + called.claim.number, QStringLiteral("a share of $2.00"),
          QStringLiteral("pay your share by June 30, 2026"),
          QStringLiteral("Members called for this benefit: 4."),
          QStringLiteral("Date: June 15, 2026")})
        QVERIFY2(first.contains(words), qPrintable(words + QStringLiteral(" | ") + first));
}

void AssessmentNoticesTest::addressLiesInTheWindowOnePageAMember_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<double>("width");
    QTest::newRow("Letter") << Paper::Letter << 215.9;
    QTest::newRow("A4") << Paper::A4 << 210.0;
}

void AssessmentNoticesTest::addressLiesInTheWindowOnePageAMember()
{
    QFETCH(Paper, paper);
    QFETCH(double, width);
    Called called;
    // The address window of the letter sheet for this paper, the area every address must fall
    // inside.
    const QRectF window = layouts::letterSheet(paper).address;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("call.pdf"));
    // Three letters, then the page naming the member left out.
    QCOMPARE(writeAssessmentNoticesPdf(called.open.dm, called.assessment.id, Kind::AssessmentCall,
                                       paper, path),
             4);
    const std::vector<pdfwords::Page> pages = pdfwords::read(path);
    QCOMPARE(pages.size(), size_t(4));
    // Page width in millimetres must match the paper within 0.5: 215.9 for Letter, 210 for A4.
    QVERIFY(std::abs(pages.front().size.width() - width) < 0.5);
    QStringList shown;
    for (size_t i = 0; i < 3; ++i)
        shown << wordsIn(pages.at(i), window);
    QCOMPARE(shown, (QStringList{EveAdams, CarlBaker, AnnYoung}));
    // The note page prints nothing inside the address window.
    QCOMPARE(wordsIn(pages.at(3), window), QString());
}

void AssessmentNoticesTest::memberWithoutAddressIsLeftOutAndNamed()
{
    Called called;
    const PreparedReport prepared = prepareAssessmentNotices(called.open.dm, called.assessment.id,
                                                             Kind::AssessmentCall, Paper::Letter);
    QCOMPARE(prepared.pages.size(), size_t(4));
    QCOMPARE(addressesOf(prepared), (QStringList{EveAdams, CarlBaker, AnnYoung}));
    const QString named = QStringLiteral("Cole, Dora (member %1)").arg(called.cole);
    // The note page holds only the heading and the name and id of each member left out.
    QCOMPARE(linesOf(prepared.pages.back()),
             QStringLiteral("Not written: no address on record ") + named);
    QCOMPARE(skippedForAddress(called.open.dm, called.assessment.id, Kind::AssessmentCall),
             QStringList{named});
}

void AssessmentNoticesTest::longLetterKeepsTheNextOnAPageOfItsOwn()
{
    Called called;
    QStringList paragraphs;
    // Forty paragraphs push each letter onto a second page; {MemberFirst} is replaced per member,
    // as the check on page index 3 shows.
    for (int i = 1; i <= 40; ++i)
        paragraphs << QStringLiteral("Paragraph %1 for {MemberFirst}.").arg(i);
    Letters::saveBody(called.open.dm, Kind::AssessmentCall,
                      paragraphs.join(QStringLiteral("\n\n")));

    const PreparedReport prepared = prepareAssessmentNotices(called.open.dm, called.assessment.id,
                                                             Kind::AssessmentCall, Paper::A4);
    // Two pages a letter, then the note.
    QCOMPARE(prepared.pages.size(), size_t(7));
    QStringList firstPages;
    // i takes 0, 2 and 4, the first page of each two-page letter.
    for (size_t i = 0; i < 6; i += 2)
        firstPages << wordsOf(pagetext::textsOf(prepared.pages.at(i), QStringLiteral("address"))
                                  .join(QLatin1Char(' ')));
    QCOMPARE(firstPages, (QStringList{EveAdams, CarlBaker, AnnYoung}));
    // Page index 3 is the second page of the second letter, which carries the continued header
    // with its page number.
    QCOMPARE(pagetext::textsOf(prepared.pages.at(3), QStringLiteral("continued")),
             QStringList{QStringLiteral("Assessment call, claim %1, to Carl Baker, page 2")
                             .arg(called.claim.number)});
    QVERIFY(linesOf(prepared.pages.at(3)).contains(QStringLiteral("Paragraph 40 for Carl.")));
    // A letter's first page has no header, though the printout's page before it had one.
    QCOMPARE(pagetext::textsOf(prepared.pages.at(2), QStringLiteral("continued")), QStringList());
}

void AssessmentNoticesTest::reminderGoesOnlyToThoseOwing()
{
    Called called;
    // adams pays before the reminder, so the reminder must leave them out.
    called.paid(called.adams);
    at(QDate(2026, 7, 6));
    Assessments::remind(called.open.dm, called.assessment.id, QDate(2026, 7, 5));

    const PreparedReport prepared = prepareAssessmentNotices(
        called.open.dm, called.assessment.id, Kind::AssessmentReminder, Paper::Letter);
    QCOMPARE(addressesOf(prepared), (QStringList{CarlBaker, AnnYoung}));
    // Three pages: the two reminders with addresses plus the note for cole, who still owes but has
    // no address.
    QCOMPARE(prepared.pages.size(), size_t(3));
    const QString first = linesOf(prepared.pages.front());
    for (const QString& words :
         {QStringLiteral("your share of $2.00 for the death benefit of Vera Quinn"),
          QStringLiteral("due by June 30, 2026, is still unpaid"),
          QStringLiteral("still unpaid 10 days after July 5, 2026")})
        QVERIFY2(first.contains(words), qPrintable(words + QStringLiteral(" | ") + first));

    // With every share paid there is nobody to remind.
    for (int member : {called.baker, called.cole, called.young})
        called.paid(member);
    // Once every share is paid, preparing a reminder is refused with the message below instead of
    // producing empty pages.
    QCOMPARE(refusal([&] {
                 prepareAssessmentNotices(called.open.dm, called.assessment.id,
                                          Kind::AssessmentReminder, Paper::Letter);
             }),
             QStringLiteral("Nobody still owes assessment %1").arg(called.assessment.id));
}

void AssessmentNoticesTest::refusals_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a claim's letter")
        << Kind::Award << true
        << "The award letter is not an assessment's letter; an assessment has the assessment "
           "call and the assessment reminder";
    QTest::newRow("no such assessment")
        << Kind::AssessmentCall << false << "There is no assessment 999";
}

void AssessmentNoticesTest::refusals()
{
    QFETCH(Kind, kind);
    QFETCH(bool, known);
    QFETCH(QString, expected);
    Called called;
    // The fixture creates a single assessment, so 999 names none.
    const qint64 id = known ? called.assessment.id : 999;
    QCOMPARE(refusal([&] { prepareAssessmentNotices(called.open.dm, id, kind, Paper::A4); }),
             expected);
    // An assessment's letter is not written from the claim.
    if (kind == Kind::AssessmentCall)
        QCOMPARE(
            refusal([&] { prepareClaimLetter(called.open.dm, called.claim, kind, Paper::A4); }),
            QStringLiteral("The assessment call is written to the members an assessment "
                           "calls, not from claim %1; print it from the claim's assessment")
                .arg(called.claim.number));
}

void AssessmentNoticesTest::labelsOnTheStockFromTheFirstLabel_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<int>("firstLabel");
    QTest::addColumn<AssessmentGroup>("group");
    QTest::addColumn<QStringList>("names");
    // cole is missing from every label list because she has no address.
    const QStringList called{"Eve Adams", "Carl Baker", "Ann Young"};
    QTest::newRow("kivaro-30, from 1, called")
        << "kivaro-30" << 1 << AssessmentGroup::Called << called;
    QTest::newRow("a4-21, from 9, called") << "a4-21" << 9 << AssessmentGroup::Called << called;
    // Owing leaves out adams, who pays before the labels are prepared.
    QTest::newRow("letter-30, from 30, owing")
        << "letter-30" << 30 << AssessmentGroup::Owing << QStringList{"Carl Baker", "Ann Young"};
}

void AssessmentNoticesTest::labelsOnTheStockFromTheFirstLabel()
{
    QFETCH(QString, stock);
    QFETCH(int, firstLabel);
    QFETCH(AssessmentGroup, group);
    QFETCH(QStringList, names);
    Called called;
    called.paid(called.adams);
    LabelOptions options;
    options.stock = labelStockNamed(stock);
    options.firstLabel = firstLabel;

    const PreparedReport prepared =
        prepareAssessmentLabels(called.open.dm, called.assessment.id, group, options);
    QCOMPARE(pagetext::textsOf(prepared, QStringLiteral("Memo1")), names);
    // The first name stands on the label chosen: counted down each column, then across.
    const LabelStock& sheet = *options.stock;
    // place counts labels from 0; the column is place / rows and the row is place % rows. On a
    // sheet of 7 rows, label 9 is place 8: column 1, row 1. The expected corner adds the sheet
    // margin, that column's left or that row's pitch offset, and the first line's offset on the
    // label.
    const int place = firstLabel - 1;
    const QPointF expected(
        sheet.margins.left() + sheet.columns.lefts.at(place / sheet.rows) + sheet.lines[0].left(),
        sheet.margins.top() + sheet.pitch * (place % sheet.rows) + sheet.lines[0].top());
    const QRectF box = pagetext::named(prepared.pages.front(), QStringLiteral("Memo1")).front().box;
    // The Manhattan distance between corners must stay under 0.01, allowing for floating-point
    // rounding.
    QVERIFY2((box.topLeft() - expected).manhattanLength() < 0.01,
             qPrintable(QStringLiteral("%1,%2").arg(box.left()).arg(box.top())));
    QCOMPARE(prepared.paper, sheet.paper);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    // Writing the PDF must give as many pages as preparing did.
    QCOMPARE(writeAssessmentLabelsPdf(called.open.dm, called.assessment.id, group, options, path),
             int(prepared.pages.size()));
}

void AssessmentNoticesTest::emailForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");
    QTest::newRow("plain") << "ann.young@example.org" << true;
    QTest::newRow("subdomain") << "x@mail.fire.example.com" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "dora" << false;
    QTest::newRow("no dot in the domain") << "dora@localhost" << false;
    QTest::newRow("two ats") << "a@b@example.org" << false;
    QTest::newRow("a space") << "ann young@example.org" << false;
    QTest::newRow("two addresses") << "a@example.org,b@example.org" << false;
    QTest::newRow("nothing before the at") << "@example.org" << false;
    QTest::newRow("an empty domain part") << "a@example..org" << false;
    QTest::newRow("a dot to end") << "a@example.org." << false;
    QTest::newRow("a display name") << "Ann <ann@example.org>" << false;
}

void AssessmentNoticesTest::emailForm()
{
    QFETCH(QString, text);
    QFETCH(bool, address);
    QCOMPARE(Assessments::isEmailAddress(text), address);
}

void AssessmentNoticesTest::mailListAndItsCsv()
{
    Called called;
    // A leading "-" still passes as an address, and is the case the CSV's Neutralised mode must
    // alter.
    called.open.reg.exec(QStringLiteral("update KivMaster set EmailAddress = '-ann@example.org' "
                                        "where ID = %1")
                             .arg(called.young));
    const Assessments::MailList list =
        Assessments::mailOf(called.open.dm, called.assessment.id, false);
    QStringList addressed, without;
    for (const Assessments::MailLine& line : list.addressed)
        addressed << line.email;
    for (const Assessments::MailLine& line : list.without)
        without << line.lastName;
    // adams' email comes back trimmed; baker has an empty email and cole one that is not an
    // address, so both go to without.
    QCOMPARE(addressed, (QStringList{"eve@adams.example.com", "-ann@example.org"}));
    QCOMPARE(without, (QStringList{"Baker", "Cole"}));
    // true joins the addresses with a comma and a space, false puts each on its own line.
    QCOMPARE(Assessments::addressesText(list, true),
             QStringLiteral("eve@adams.example.com, -ann@example.org"));
    QCOMPARE(Assessments::addressesText(list, false),
             QStringLiteral("eve@adams.example.com\n-ann@example.org"));

    called.paid(called.adams);
    // true limits the list to those still owing, which drops adams after the payment above.
    const Assessments::MailList owing =
        Assessments::mailOf(called.open.dm, called.assessment.id, true);
    QCOMPARE(Assessments::addressesText(owing, false), QStringLiteral("-ann@example.org"));
    // %2 is filled in per mode below: Neutralised puts an apostrophe before the leading "-", Raw
    // leaves the value as stored.
    const QString row =
        QStringLiteral("%1,\"Young\",\"Ann\",\"Engine\",\"%2\",yes\r\n").arg(called.young);
    // baker's row follows with an empty email and usable "no", showing that members without an
    // address stay in the CSV after those with one.
    QVERIFY(
        assessmentMailCsv(owing, CsvValues::Neutralised)
            .startsWith(
                QStringLiteral("member,last name,first name,company,email,usable\r\n") +
                row.arg(QStringLiteral("'-ann@example.org")) +
                QStringLiteral("%1,\"Baker\",\"Carl\",\"Engine\",\"\",no\r\n").arg(called.baker)));
    QVERIFY(assessmentMailCsv(owing, CsvValues::Raw)
                .contains(row.arg(QStringLiteral("-ann@example.org"))));
}

// QTEST_MAIN builds the application and runs every private slot, each data row in turn.
QTEST_MAIN(AssessmentNoticesTest)
#include "tst_assessmentnotices.moc"
