/*
 * Checks the printed claim letters two ways: as the laid-out report from prepareClaimLetter,
 * searched by element name and box, and as the PDF from writeClaimLetterPdf, read back as
 * positioned words. A death fixture records a claim and moves it into the state each letter needs.
 * Envelope-window helpers turn envelope measures into the area of the sheet, in millimetres, that
 * the address must fill. Other tests cover refusing letters that don't suit the claim's state, a
 * long body running onto a second page, the preview path through the recording presenter, and
 * parsing paper names.
 */
#include "ClaimPrintouts.h"
#include "ClaimSetup.h"
#include "LetterTemplates.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "PdfLines.h"
#include "RecordingPresenter.h"
#include "ReportError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace claimsetup;
using Claims::Action;
using Claims::Claim;
using Letters::Kind;
using report::PreparedReport;

// Registering both enums as metatypes lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(Paper)
Q_DECLARE_METATYPE(Letters::Kind)

namespace {
// Millimetres per inch, used to turn the US envelope's inch measures into the sheet's millimetres.
constexpr double inch = 25.4;

// Where an envelope's window shows the sheet, in millimetres from the sheet's top left corner.
struct Window
{
    QRectF address;    // where the recipient's lines must lie
    QRectF returnLine; // where the sender's line lies above them (A4 only)
};

// DIN 5008 form B: the field 20 mm from the left, 45 mm from the top, 85 x 45 mm; its top
// 17.7 mm hold the return line, the address the rest.
Window dinWindow()
{
    // The address rectangle starts where the return line ends: its top is 45 + 17.7 = 62.7 mm and
    // its height is 45 − 17.7 = 27.3 mm, so the two rectangles share an edge without overlapping.
    return {QRectF(20, 45 + 17.7, 85, 45 - 17.7), QRectF(20, 45, 85, 17.7)};
}

// A #10 envelope (4 1/8 x 9 1/2 in) with its window 7/8 in from the left and 1/2 in from the
// bottom, 4 1/2 x 1 1/8 in, holding a letter tri-folded into thirds of 11 in: the part of the
// sheet the window shows however far the folded letter slides, up and down and sideways.
Window usWindow()
{
    const double envelopeHeight = 4.125, envelopeWidth = 9.5;
    const double windowLeft = 0.875, windowBottom = 0.5, windowWidth = 4.5, windowHeight = 1.125;
    const double panel = 11.0 / 3, sheetWidth = 8.5;
    // The window's top, measured from the envelope's top: 4.125 − 0.5 − 1.125 = 2.5 in.
    const double windowTop = envelopeHeight - windowBottom - windowHeight;
    // Vertical play of the folded panel inside the envelope: 4.125 − 11/3 ≈ 0.458 in.
    const double upAndDown = envelopeHeight - panel;
    // Horizontal play of the sheet: 9.5 − 8.5 = 1 in.
    const double sideways = envelopeWidth - sheetWidth;
    // A sheet shifted down or right by any offset from zero up to the play shows the window's area
    // minus that offset. The part seen at every offset keeps the window's top left and loses the
    // play from its bottom and right. Here that runs from 0.875 to 4.375 in across and from 2.5 to
    // about 3.167 in down.
    const QRectF shown(
        QPointF(windowLeft, windowTop),
        QPointF(windowLeft + windowWidth - sideways, windowTop + windowHeight - upAndDown));
    // Scaled to millimetres, the area runs from about (22.2, 63.5) to (111.1, 80.4). The
    // return-line rectangle is empty because this envelope shows no sender's line.
    return {QRectF(shown.topLeft() * inch, shown.bottomRight() * inch), QRectF()};
}

Window windowOf(Paper paper)
{
    return paper == Paper::A4 ? dinWindow() : usWindow();
}

bool holds(const QRectF& area, const QRectF& box)
{
    // Widens the area by 0.05 mm on each side before testing containment. A box whose edges fall
    // on the area's edges within that margin still counts as inside, but a box that only overlaps
    // the area does not.
    constexpr double tolerance = 0.05;
    return area.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(box);
}

// The words of the page that lie in the area, in reading order.
QString wordsIn(const pdfwords::Page& page, const QRectF& area)
{
    QStringList words;
    for (const pdfwords::Word& word : page.words)
        if (holds(area, word.box))
            words << pdfwords::printed(word.text);
    // Joining with single spaces makes the result comparable with recipientWords, which also
    // reduces the name and address to single-spaced words.
    return words.join(QLatin1Char(' '));
}

// Every line printed on the pages, one after the other.
QString linesOf(const PreparedReport& report)
{
    QStringList lines;
    for (const report::PreparedPage& page : report.pages)
        for (const report::PreparedText& text : page.texts)
            lines << text.lines;
    // All texts' lines are joined with spaces, so an expected phrase that the layout broke across
    // two lines is still found, as long as it broke at a space.
    return lines.join(QLatin1Char(' '));
}

// The member John Smith of Engine, joined on March 1, 2005, died on November 2, 2025; Mary
// Smith, his beneficiary, is the claim's first payee. The clock stands at December 14, 2025.
struct Death
{
    OpenRegister open;
    Claim claim;

    // Each test builds a fresh fixture, so claims, payees and letter bodies saved by one test
    // never reach another.
    Death()
    {
        setRules(open.dm);
        const int smith =
            addMember(open, QStringLiteral("Smith"), QStringLiteral("John"), QDate(2005, 3, 1));
        claim = died(open.dm, smith, QDate(2025, 11, 2));
    }

    // Moves the claim through the actions each state needs and returns it as the last action left
    // it. Callers compare the result's state with the one they asked for, so a state this switch
    // can't reach fails the test.
    Claim inState(Claims::State state)
    {
        switch (state) {
        case Claims::State::Approved:
            return approved(open.dm, claim);
        case Claims::State::Denied:
            // A denial needs a review first; the reason given is the one the denial letter is
            // expected to print.
            return step(open.dm, step(open.dm, claim, Action::Review), Action::Deny,
                        QStringLiteral("The member owed dues for 2023 and 2024"));
        case Claims::State::Paid:
            // 125000 cents is the $1,250.00 that the award and voucher rows expect; the two
            // strings are the check and voucher numbers those rows look for.
            return payOut(open.dm, approved(open.dm, claim), 125000, QStringLiteral("1234"),
                          QStringLiteral("V-7"));
        case Claims::State::Void:
            return step(open.dm, claim, Action::Void, QStringLiteral("Recorded in error"));
        default:
            // Any other state, the reported one among them, reads the claim back without acting on
            // it.
            return Claims::claimById(open.dm, claim.id);
        }
    }

    // The recipient as the address block prints her: the first payee's name and address.
    QString recipientWords()
    {
        // front() needs the claim to have at least one payee; calling it on an empty vector is
        // undefined behaviour.
        const Claims::Payee payee = Claims::payeesOf(open.dm, claim.id).front();
        // Splitting on any run of whitespace and rejoining with single spaces turns a multi-line
        // address into one line of words, e.g. "a\nb  c" becomes "a b c".
        return (payee.name + QLatin1Char(' ') + payee.address)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
            .join(QLatin1Char(' '));
    }
};

// The first payee a funeral home by assignment, with a six-line address.
void funeralHomeFirst(Death& death)
{
    std::vector<Claims::Payee> payees = Claims::payeesOf(death.open.dm, death.claim.id);
    payees.front().name = QStringLiteral("Hollis Funeral Home");
    payees.front().role = Claims::PayeeRole::FuneralHome;
    payees.front().address = QStringLiteral("Attn: Accounts Payable\n400 Main Street\nSuite "
                                            "2\nDunveyholt, NY 12588\nUnited States");
    // Saving the payee back means later prepare and write calls read the change. The name line
    // plus the five address lines gives the six lines the window test expects.
    Claims::savePayees(death.open.dm, death.claim.id, payees);
}
} // namespace

class ClaimLettersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before every test function, so each test gets a new recorder whose
    // presented and problems lists hold only its own calls.
    void init() { m_recorder = RecordingPresenter::install(); }

    void addressLiesInTheEnvelopesWindow_data();
    void addressLiesInTheEnvelopesWindow();
    void lettersSayWhatTheyAreFor_data();
    void lettersSayWhatTheyAreFor();
    void receiptIsSignedAndDatedBelowItsText();
    void stateThatDoesNotSuitTheLetterIsRefused_data();
    void stateThatDoesNotSuitTheLetterIsRefused();
    void longTextRunsOverPages();
    void previewShowsTheLetterOrWhyNot();
    void papersByName();

private:
    RecordingPresenter* m_recorder = nullptr;
};

void ClaimLettersTest::addressLiesInTheEnvelopesWindow_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<bool>("sixLines");
    QTest::newRow("A4, the beneficiary") << Paper::A4 << false;
    QTest::newRow("A4, a six-line address") << Paper::A4 << true;
    QTest::newRow("Letter, the beneficiary") << Paper::Letter << false;
    QTest::newRow("Letter, a six-line address") << Paper::Letter << true;
}

void ClaimLettersTest::addressLiesInTheEnvelopesWindow()
{
    QFETCH(Paper, paper);
    QFETCH(bool, sixLines);
    Death death;
    if (sixLines)
        funeralHomeFirst(death);
    const Window window = windowOf(paper);

    // The layout is checked first: exactly one text named "address" on the first page, wholly
    // inside the window's address area, with withinBox set.
    const PreparedReport prepared =
        prepareClaimLetter(death.open.dm, death.claim, Kind::Condolence, paper);
    const auto address = pagetext::named(prepared.pages.front(), QStringLiteral("address"));
    QCOMPARE(address.size(), size_t(1));
    QVERIFY(holds(window.address, address.front().box));
    // The address block has three lines for the beneficiary and six for the payee set up by
    // funeralHomeFirst.
    QCOMPARE(address.front().lines.size(), sixLines ? 6 : 3);
    QVERIFY(address.front().withinBox);

    // The written PDF is checked next, read back as words whose boxes use the same millimetre
    // frame as the window rectangles.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("condolence.pdf"));
    QCOMPARE(writeClaimLetterPdf(death.open.dm, death.claim, Kind::Condolence, paper, path), 1);
    const std::vector<pdfwords::Page> pages = pdfwords::read(path);
    QCOMPARE(pages.size(), size_t(1));
    // The page width must be within half a millimetre of 210 mm for A4 or 215.9 mm (8.5 × 25.4)
    // for Letter.
    QVERIFY(std::abs(pages.front().size.width() - (paper == Paper::A4 ? 210 : 215.9)) < 0.5);
    // Nothing but the recipient shows through the window, and all of her.
    QCOMPARE(wordsIn(pages.front(), window.address), death.recipientWords());
    // Only the A4 window has a return-line area, and there it must hold the sender's line and
    // nothing else.
    if (paper == Paper::A4)
        QCOMPARE(wordsIn(pages.front(), window.returnLine),
                 QStringLiteral("Dunveyholt Exempt Firemen's Association, PO Box 40, Kivaro "
                                "Falls, NY 12500"));
}

void ClaimLettersTest::lettersSayWhatTheyAreFor_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Claims::State>("state");
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<QStringList>("words");
    // 125000 cents written out in words, shared by the award and voucher rows.
    const QString inWords = QStringLiteral("One thousand two hundred fifty and 00/100");
    // The expected deadline is the day of the death one year on; the claim number is the first of
    // the death's year.
    QTest::newRow("condolence: the documents still wanted and by when")
        << Kind::Condolence << Claims::State::Reported << Paper::Letter
        << QStringList{"Dear Mary Smith,", "\u2022 Death certificate",
                       "\u2022 Claimant's statement", "November 2, 2026",
                       "Death benefit claim 2025-001: John Smith"};
    QTest::newRow("award: the amount in figures and in words, a receipt")
        << Kind::Award << Claims::State::Approved << Paper::A4
        << QStringList{"$1,250.00", inWords, "Receipt",
                       "I, Mary Smith, acknowledge receipt of $1,250.00 (" + inWords + " dollars)",
                       "Signature of Mary Smith"};
    QTest::newRow("denial: the reason")
        << Kind::Denial << Claims::State::Denied << Paper::Letter
        << QStringList{"The member owed dues for 2023 and 2024", "the board's decision"};
    QTest::newRow("voucher: payee, amount, check, voucher, approvers")
        << Kind::Voucher << Claims::State::Paid << Paper::A4
        << QStringList{"Payment Voucher",        "Voucher number: V-7",
                       "Claim number: 2025-001", "Payee: Mary Smith (Beneficiary)",
                       "Amount: 1,250.00",       "Amount in words: " + inWords,
                       "Check number: 1234",     "Approved: Ann Lee",
                       "Approved: Bob Ray"};
    // Years of membership: joined in 2005 and died in 2025, so 20.
    QTest::newRow("death notice: name, company, years, day")
        << Kind::Notice << Claims::State::Reported << Paper::Letter
        << QStringList{"Death Notice", "John Smith, of Engine, on November 2, 2025",
                       "Years of membership: 20."};
}

void ClaimLettersTest::lettersSayWhatTheyAreFor()
{
    QFETCH(Kind, kind);
    QFETCH(Claims::State, state);
    QFETCH(Paper, paper);
    QFETCH(QStringList, words);
    Death death;
    const Claim claim = death.inState(state);
    QCOMPARE(claim.state, state);
    // Each expected phrase is searched twice: in the prepared lines and in the text read back from
    // the PDF.
    const QString printed = linesOf(prepareClaimLetter(death.open.dm, claim, kind, paper));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    writeClaimLetterPdf(death.open.dm, claim, kind, paper, path);
    const QString inPdf = pdfwords::linesOf(path).join(QLatin1Char(' '));
    for (const QString& expected : words) {
        QVERIFY2(printed.contains(expected), qPrintable(expected + " | " + printed));
        // The PDF text comes back with words separated by single spaces, so the expected phrase is
        // compared in simplified form there, while the prepared lines are searched as written.
        const QString asWords = expected.simplified();
        QVERIFY2(inPdf.contains(asWords), qPrintable(asWords + " | " + inPdf));
    }
    // The letterhead on every letter; the date on those that are posted.
    QVERIFY(printed.contains(QStringLiteral("Dunveyholt Exempt Firemen's Association")));
    // Every kind except the death notice carries the date line with the clock's day.
    QCOMPARE(printed.contains(QStringLiteral("Date: December 14, 2025")), kind != Kind::Notice);
}

void ClaimLettersTest::receiptIsSignedAndDatedBelowItsText()
{
    Death death;
    const Claim claim = death.inState(Claims::State::Approved);
    const PreparedReport prepared =
        prepareClaimLetter(death.open.dm, claim, Kind::Award, Paper::Letter);
    // The receipt sits on the last page, however many pages the award letter takes.
    const report::PreparedPage& last = prepared.pages.back();
    const auto receipt = pagetext::named(last, QStringLiteral("receipt"));
    QCOMPARE(receipt.size(), size_t(1));
    // The rule to cut along above the receipt, the lines to sign and date on below it.
    QStringList lines;
    // Page y grows downward, so a line above the receipt has a smaller y than the receipt's top,
    // and a line below has a larger y than its bottom.
    for (const report::PreparedLine& line : last.lines) {
        lines << line.element;
        if (line.element == QLatin1String("cut"))
            QVERIFY(line.line.y1() < receipt.front().box.top());
        else
            QVERIFY(line.line.y1() > receipt.front().box.bottom());
    }
    // The last page must hold exactly these three lines in this order, so an extra rule anywhere
    // on it fails the test.
    QCOMPARE(lines, (QStringList{"cut", "signature", "date"}));
    QCOMPARE(pagetext::textsOf(last, QStringLiteral("date caption")), QStringList{"Date"});
}

void ClaimLettersTest::stateThatDoesNotSuitTheLetterIsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Claims::State>("state");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("an award before the decision")
        << Kind::Award << Claims::State::Reported
        << "Claim 2025-001 is Reported: a claim that is Reported has no award letter; it goes "
           "with a claim that is Approved, Compromised or Paid";
    QTest::newRow("an award of a denied claim")
        << Kind::Award << Claims::State::Denied << "a claim that is Denied has no award letter";
    QTest::newRow("a denial of an approved claim")
        << Kind::Denial << Claims::State::Approved
        << "a claim that is Approved has no denial letter; it goes with a claim that is Denied";
    QTest::newRow("a voucher before the decision")
        << Kind::Voucher << Claims::State::Reported
        << "a claim that is Reported has no payment voucher";
    QTest::newRow("condolences on a void claim")
        << Kind::Condolence << Claims::State::Void << "a claim that is Void has no condolence";
}

void ClaimLettersTest::stateThatDoesNotSuitTheLetterIsRefused()
{
    QFETCH(Kind, kind);
    QFETCH(Claims::State, state);
    QFETCH(QString, refusal);
    Death death;
    const Claim claim = death.inState(state);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.pdf"));
    // Both papers must refuse in the same way, and the same path is reused for each.
    for (Paper paper : {Paper::A4, Paper::Letter}) {
        try {
            // Must throw report::ReportError; returning normally reaches QFAIL.
            writeClaimLetterPdf(death.open.dm, claim, kind, paper, path);
            QFAIL("the letter was written");
        } catch (const report::ReportError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(refusal), error.what());
        }
        // The refusal must leave no file behind at the target path; this is checked after each
        // paper.
        QVERIFY(!QFile::exists(path));
    }
}

// A text longer than a page goes on over the next, every line kept, in order, above the foot of
// its page; the pages after the first say whose letter they continue.
void ClaimLettersTest::longTextRunsOverPages()
{
    Death death;
    QStringList paragraphs;
    // Forty paragraphs, each naming the beneficiary through the placeholder, which the letter must
    // fill in.
    for (int i = 1; i <= 40; ++i)
        paragraphs << QStringLiteral("Paragraph %1 for {BeneficiaryName}.").arg(i);
    // Saving this body in the register changes the condolence text for this fixture's letters.
    Letters::saveBody(death.open.dm, Kind::Condolence, paragraphs.join(QStringLiteral("\n\n")));
    const PreparedReport prepared =
        prepareClaimLetter(death.open.dm, death.claim, Kind::Condolence, Paper::A4);
    // Forty lines overflow one A4 page and fit on two.
    QCOMPARE(prepared.pages.size(), size_t(2));
    // The continuation heading is absent from page 1; on page 2 it names the letter kind, the
    // claim and the page number.
    QCOMPARE(pagetext::textsOf(prepared.pages[0], QStringLiteral("continued")), QStringList());
    QCOMPARE(pagetext::textsOf(prepared.pages[1], QStringLiteral("continued")),
             QStringList{QStringLiteral("Condolence letter, claim 2025-001, page 2")});
    // The address block prints on the first page only.
    QVERIFY(pagetext::named(prepared.pages[1], QStringLiteral("address")).empty());
    QStringList printed;
    for (const report::PreparedPage& page : prepared.pages)
        for (const report::PreparedText& line : pagetext::named(page, QStringLiteral("line"))) {
            // 297 − 15 = 282 mm: every body line must end above the A4 sheet's 15 mm foot, with
            // 1e-6 absorbing floating-point error.
            QVERIFY(line.box.bottom() <= 297 - 15 + 1e-6);
            printed << line.text;
        }
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QStringLiteral("Paragraph %1 for Mary Smith.").arg(i);
    // Collected page by page, the lines must be the forty paragraphs in order with the placeholder
    // filled, so nothing is dropped or repeated at the page break.
    QCOMPARE(printed, expected);
    const auto firstOnPage2 = pagetext::named(prepared.pages[1], QStringLiteral("line")).front();
    // Text on page 2 starts within 30 mm of the top, since no address block pushes it down.
    QVERIFY(firstOnPage2.box.top() < 30);
}

void ClaimLettersTest::previewShowsTheLetterOrWhyNot()
{
    Death death;
    const Claim claim = death.inState(Claims::State::Approved);
    showClaimLetter(death.open.dm, claim, Kind::Award, Paper::A4);
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    // The document name is built from the letter kind, the claim number and the clock's day.
    QCOMPARE(report::documentName(m_recorder->presented[0]),
             QStringLiteral("Award letter 2025-001 2025-12-14"));
    QCOMPARE(m_recorder->presented[0].paper, QSizeF(210, 297));
    // A denial doesn't suit an approved claim. Nothing more is presented; the refusal lands in the
    // recorder's problems instead of escaping as an exception.
    showClaimLetter(death.open.dm, claim, Kind::Denial, Paper::A4);
    QCOMPARE(m_recorder->presented.size(), size_t(1));
    QCOMPARE(m_recorder->problems.size(), size_t(1));
    QVERIFY(m_recorder->problems[0].problems.join(' ').contains(
        QStringLiteral("a claim that is Approved has no denial letter")));
}

void ClaimLettersTest::papersByName()
{
    // Surrounding spaces are ignored and capitalised names parse, while paperName returns the
    // lower-case form.
    QCOMPARE(parsePaper(QStringLiteral(" A4 ")), Paper::A4);
    QCOMPARE(parsePaper(QStringLiteral("Letter")), Paper::Letter);
    QCOMPARE(paperName(Paper::A4), QStringLiteral("a4"));
    try {
        // An unknown paper throws ReportError, and its message quotes the name that was given.
        parsePaper(QStringLiteral("legal"));
        QFAIL("legal paper was taken");
    } catch (const report::ReportError& error) {
        QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("\"legal\"")));
    }
}

// The .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ClaimLettersTest)
#include "tst_claimletters.moc"
