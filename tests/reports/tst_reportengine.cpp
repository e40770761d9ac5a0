/*
 * Checks the report engine end to end: expression text compiled against a data scope and
 * evaluated, layouts prepared into pages of placed texts, texts wrapped or shrunk to their boxes,
 * and prepared pages written to PDF, previewed or handed to a presenter. Most checks build a small
 * layout and a cursor of numbered rows, run prepare or writePdf, and look at the placed texts by
 * element name through pagetext. PDF output is read back, either as plain text from the external
 * pdftotext tool or as positioned words through pdfwords. Presenter checks install a
 * RecordingPresenter before ShowReport, so problems and presented reports can be inspected
 * afterwards. The preview check needs a running application, since it finds the modal print
 * preview dialog with a polling timer.
 */
#include "Expression.h"
#include "PageText.h"
#include "Paint.h"
#include "PdfWords.h"
#include "Prepare.h"
#include "RecordingPresenter.h"
#include "ReportError.h"
#include "RowsCursor.h"
#include "TextMeasure.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace report;

namespace {
// One fixed moment, used as the prepared-at time everywhere, so the Date and Time fields and the
// preview title can be compared with fixed texts.
const QDateTime preparedAt(QDate(2025, 12, 14), QTime(9, 5, 0));

// A PDF path chooser that chooses no file at all, returning an empty string.
QString noPdf(QWidget*, const QString&)
{
    return {};
}

// One data row whose values cover the cases the expressions must handle: blanks around text, true
// and false Booleans, a date at midnight, a date with a time of day, an integer, a null Relation,
// an empty Town and a fractional Amount.
RowsCursor oneMember()
{
    return RowsCursor(
        {"Cards", "Special", "FirstName", "Lastname", "Company", "DOB", "DateDeleted",
         "Certificate", "Relation", "Town", "Amount"},
        {{true, false, "  John ", "Smith", " Engine ", QDateTime(QDate(1998, 5, 1), QTime(0, 0)),
          QDateTime(QDate(2024, 3, 14), QTime(15, 7, 9)), qlonglong(42), QVariant(), "", 12.5}});
}

// Compiles the text against a scope that knows the data link "ds" and two band names, then
// evaluates it on page 3; compile problems are appended to problems rather than thrown.
QString evaluated(const QString& text, DataCursor& data, QStringList& problems)
{
    // COUNT reads its result from this map, so COUNT(MasterData1,...) gives 7 whatever rows the
    // cursor holds.
    const QHash<QString, int> rows{{QStringLiteral("MasterData1"), 7}};
    const Scope scope{QStringLiteral("ds"),
                      &data,
                      {QStringLiteral("PageHeader1"), QStringLiteral("MasterData1")}};
    const TextTemplate compiled = TextTemplate::compile(text, scope, problems);
    // Evaluation takes the cursor, page number 3, the prepared-at moment and the row counts, which
    // is where "Page 3" and "Total Records: 7" come from.
    return compiled.evaluate(EvalContext{&data, 3, preparedAt, &rows});
}

// A small page: 100 x 100 mm without margins; a header of 10, rows of 20, a summary of 5 and a
// footer of 10 leave room for four rows.
Layout smallLayout()
{
    // The page footer begins at 100 - 10 = 90, so rows occupy 10 to 90; after three rows the
    // summary begins at 70 and ends at 75, but after four rows it would start at 90 and must move
    // to a new page.
    return Layout{
        .name = QStringLiteral("small"),
        .paper = {100, 100},
        .dataLink = QStringLiteral("ds"),
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 10,
                 {TextElement{"title", 0, 0, 100, 5, {}, Align::Left, "Title"}}},
                {BandKind::MasterData,
                 "MasterData1",
                 20,
                 {TextElement{"row", 0, 0, 100, 5, {}, Align::Left, R"([ds."n"])"}}},
                {BandKind::ReportSummary,
                 "ReportSummary1",
                 5,
                 {TextElement{
                     "total", 0, 0, 100, 5, {}, Align::Left, "Total [COUNT(MasterData1,2)]"}}},
                {BandKind::PageFooter,
                 "PageFooter1",
                 10,
                 {TextElement{"page", 0, 0, 100, 5, {}, Align::Left, "Page [Page]"}}},
            },
    };
}

// One column "n" holding 1 to count; a count of 0 gives a cursor with no rows.
RowsCursor numbers(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i};
    return RowsCursor({"n"}, rows);
}

// A page painted the long way: every line laid out by the painter in a box of its own, clipped to
// its text's box.
void writeLaidOutPdf(const PreparedReport& report, const QString& path)
{
    // Paints only the first prepared page, always laying each line out through QPainter, as the
    // yardstick the engine's own painting is compared with.
    QPdfWriter writer(path);
    writer.setPageLayout(pageLayoutOf(report));
    QPainter painter(&writer);
    // Dots per millimetre on the writer; at 1200 dpi that is 1200 / 25.4, about 47.24 dots to each
    // millimetre of the layout.
    const double dots = writer.logicalDpiX() / 25.4;
    const auto scaled = [dots](const QRectF& mm) {
        return QRectF(mm.left() * dots, mm.top() * dots, mm.width() * dots, mm.height() * dots);
    };
    for (const PreparedText& text : report.pages.at(0).texts) {
        painter.save();
        // The clip is the whole text box, so a line that runs past its box is cut at the box edge
        // and nowhere else.
        painter.setClipRect(scaled(text.box));
        painter.setFont(qFontOf(text.font));
        // Centre and Right map to their Qt flags; any other alignment is painted left-aligned.
        const Qt::Alignment align = text.align == Align::Centre  ? Qt::AlignHCenter
                                    : text.align == Align::Right ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
        for (qsizetype i = 0; i < text.lines.size(); ++i) {
            const QRectF line(text.box.left() + textGapX,
                              text.box.top() + textGapY + i * text.lineSpacing,
                              text.box.width() - 2 * textGapX, text.lineSpacing);
            // TextDontClip stops drawText from cutting at the per-line box, leaving the clip rect
            // set above as the only limit.
            painter.drawText(scaled(line),
                             int(align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                             text.lines.at(i));
        }
        // Restoring drops this text's clip and font before the next text is painted.
        painter.restore();
    }
}

// Extracts the PDF's text with pdftotext, keeping the layout, and writes it to standard output
// ("-").
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // On a timeout or a nonzero exit the error output comes back as the text, so a later contains
    // check fails and prints why.
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") +
               QString::fromLocal8Bit(pdftotext.readAllStandardError());
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
} // namespace

// Qt Test slots, each run once in declaration order; the _data slots supply rows for the slot of
// the same name.
class ReportEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expressions_data();
    void expressions();
    void problemsNameWhatIsWrong_data();
    void problemsNameWhatIsWrong();
    void iifNeedsAYesOrNo();
    void showReportListsProblemsInsteadOfPresenting();
    void failingDataIsShownAsAProblem();
    void rowsFlowDownThenOntoANewPage_data();
    void rowsFlowDownThenOntoANewPage();
    void columnsFillDownThenAcross();
    void skippedPlacesStayEmptyOnTheFirstPageOnly();
    void emptyDataWithoutPrintIfEmptyHasNoPage();
    void layoutWithoutDataPrintsOnePage();
    void bandTallerThanThePageStillEnds();
    void textWrapsWithinWidthAndIsClippedAtHeight();
    void shrinkingTextKeepsItWhole();
    void pdfHoldsThePagesTexts();
    void pdfOfNoPagesIsRefused();
    void pdfIsTheOwnersOnly();
    void pagesGoToTheSinkAsSoonAsTheyAreFinished();
    void pdfWrittenAsTheRowsAreReadHoldsEveryPage();
    void failureOnALaterPageLeavesTheFileAsItWas();
    void oneLineShortcutGivesTheLaidOutLines_data();
    void oneLineShortcutGivesTheLaidOutLines();
    void measuringAgainGivesWhatMeasuringAfreshGives();
    void onlyTextsThatMayLeaveTheirBoxAreClipped_data();
    void onlyTextsThatMayLeaveTheirBoxAreClipped();
    void textsStandWhereThePainterSetsThemInTheirBoxes();
    void previewOpensAtTheTopNamedAfterTheReport();
};

// Each row pairs a template with the exact text it must evaluate to on the oneMember row; none of
// them may report a problem.
void ReportEngineTest::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field in brackets") << R"([ds."Certificate"])"
                                       << "42";
    QTest::newRow("field in angle brackets") << R"([<ds."Lastname">])"
                                             << "Smith";
    QTest::newRow("names ignore case") << R"([DS."lastname"])"
                                       << "Smith";
    QTest::newRow("Trim") << R"([Trim(<ds."FirstName">)])"
                          << "John";
    QTest::newRow("trim in lower case") << R"([trim(<ds."FirstName">)])"
                                        << "John";
    // A true Cards yields "**", which the literal blank then separates from the trimmed first
    // name; the false case below keeps only that blank.
    QTest::newRow("IIF on a true Boolean")
        << R"([IIF(<ds."Cards">,'**','')] [Trim(<ds."FirstName">)])"
        << "** John";
    QTest::newRow("IIF on a false Boolean")
        << R"([IIF(<ds."Special">,'**','')] [Trim(<ds."FirstName">)])"
        << " John";
    QTest::newRow("IIF on an equal text")
        << R"([IIF(trim(<ds."Company">)='Engine','Vardeln Engine Company #1','')])"
        << "Vardeln Engine Company #1";
    QTest::newRow("IIF on another text")
        << R"([IIF(trim(<ds."Company">)='Hooks','Corvel Hook & Ladder Co. #1','')])"
        << "";
    // A null Relation and an empty Town both trim to nothing, while the brackets, blank and comma
    // around them stay as literal text.
    QTest::newRow("separators around nothing")
        << R"(([Trim(<ds."Relation">)]) [Trim(<ds."Town">)], x)"
        << "() , x";
    // Dates come out as month/day/year; a midnight time adds nothing, as the trimmed copy below
    // shows too.
    QTest::newRow("date") << R"([ds."DOB"])"
                          << "05/01/1998";
    QTest::newRow("trimmed date") << R"([Trim(<ds."DOB">)])"
                                  << "05/01/1998";
    // A date with a time of day gains a 12-hour time with seconds and AM or PM.
    QTest::newRow("date with a time of day") << R"([ds."DateDeleted"])"
                                             << "03/14/2024 3:07:09 PM";
    QTest::newRow("Boolean") << R"([ds."Cards"])"
                             << "True";
    QTest::newRow("number") << R"([ds."Amount"])"
                            << "12.5";
    // Date and Time come from the prepared-at moment, and Page from the page number given to
    // evaluate.
    QTest::newRow("Date, Time, Page") << "[Date] [Time] Page [Page]"
                                      << "12/14/2025 9:05:00 AM Page 3";
    QTest::newRow("COUNT") << "Total Records: [COUNT(MasterData1,2)]"
                           << "Total Records: 7";
    // Inside single quotes a doubled quote stands for one quote.
    QTest::newRow("doubled quote") << R"([IIF(<ds."Cards">,'it''s','')])"
                                   << "it's";
    QTest::newRow("plain text keeps its blanks") << "a  b "
                                                 << "a  b ";
}

// Compares the evaluated text exactly, blanks included, and then requires that compiling raised no
// problem.
void ReportEngineTest::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    RowsCursor data = oneMember();
    QStringList problems;
    QCOMPARE(evaluated(text, data, problems), expected);
    // Also proves that a valid template reports nothing, so problem lists elsewhere hold only real
    // faults.
    QCOMPARE(problems, QStringList());
}

// Each bad template must produce exactly one problem whose message contains the named fragment.
void ReportEngineTest::problemsNameWhatIsWrong_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("function") << R"(x [Foo(<ds."Cards">)])"
                              << R"(unknown function "Foo")";
    QTest::newRow("field") << R"([Trim(<ds."Nope">)])"
                           << R"(unknown field "Nope" of ds)";
    QTest::newRow("data link") << R"([other."Cards"])"
                               << R"(unknown data link "other")";
    QTest::newRow("band") << "[COUNT(MasterData9,2)]"
                          << R"(unknown band "MasterData9")";
    QTest::newRow("name") << "[Whatever]"
                          << R"(unknown name "Whatever")";
    QTest::newRow("arguments") << "[Trim('a', 'b')]"
                               << "Trim takes 1 argument(s)";
    // With the closing parenthesis missing, the parser reaches "]" while it still expects another
    // argument, so the message names ",".
    QTest::newRow("missing parenthesis") << R"([Trim(<ds."Town">])"
                                         << R"(expected ",")";
    QTest::newRow("unclosed bracket") << R"(a [Trim(<ds."Town">))"
                                      << R"(unclosed "[")";
}

// The evaluated result is ignored; only the problem list matters here.
void ReportEngineTest::problemsNameWhatIsWrong()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    RowsCursor data = oneMember();
    QStringList problems;
    evaluated(text, data, problems);
    // One problem only: later text in the template must not add follow-on problems.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(named), qPrintable(problems.first()));
}

// A non-Boolean IIF condition compiles without a problem but raises ReportError when evaluated,
// and the message quotes the value that was not a condition.
void ReportEngineTest::iifNeedsAYesOrNo()
{
    RowsCursor data = oneMember();
    QStringList problems;
    try {
        evaluated(R"([IIF(<ds."Lastname">,'a','b')])", data, problems);
        // Reached only if evaluation returned instead of throwing.
        QFAIL("a text is not a condition");
    } catch (const ReportError& error) {
        QVERIFY2(error.problems().first().contains(QStringLiteral("Smith")), error.what());
    }
}

// Problems in any element stop ShowReport from presenting; they are gathered into one record for
// the report, prefixed by the element's name, in the order the elements stand.
void ReportEngineTest::showReportListsProblemsInsteadOfPresenting()
{
    // Installs the recorder that ShowReport presents through, so both its outcomes can be
    // inspected afterwards.
    RecordingPresenter* recorder = RecordingPresenter::install();
    Layout layout = smallLayout();
    auto& rowElements = layout.bands[1].elements;
    // Both bad elements are added to the master data band after its valid row element.
    rowElements.push_back(TextElement{"bad function", 0, 5, 50, 5, {}, Align::Left, "[Nope(1)]"});
    rowElements.push_back(
        TextElement{"bad field", 50, 5, 50, 5, {}, Align::Left, R"([ds."missing"])"});
    RowsCursor data = numbers(3);
    ShowReport(layout, &data, preparedAt, noPdf);
    QVERIFY(recorder->presented.empty());
    // Two bad elements still give a single record, bearing the layout's name and both messages.
    QCOMPARE(recorder->problems.size(), size_t(1));
    QCOMPARE(recorder->problems[0].report, QStringLiteral("small"));
    const QStringList& problems = recorder->problems[0].problems;
    QCOMPARE(problems.size(), 2);
    QVERIFY2(problems[0].startsWith(QStringLiteral("bad function: ")) &&
                 problems[0].contains(QStringLiteral("Nope")),
             qPrintable(problems[0]));
    QVERIFY2(problems[1].startsWith(QStringLiteral("bad field: ")) &&
                 problems[1].contains(QStringLiteral("missing")),
             qPrintable(problems[1]));
}

// A cursor that fails to read is reported through the same problem path, with its message passed
// on unchanged as the only problem.
void ReportEngineTest::failingDataIsShownAsAProblem()
{
    RecordingPresenter* recorder = RecordingPresenter::install();
    RowsCursor data = numbers(3);
    // Setting failure makes the cursor fail with this text when it is read.
    data.failure = QStringLiteral("no such table: KivMaster");
    ShowReport(smallLayout(), &data, preparedAt, noPdf);
    QVERIFY(recorder->presented.empty());
    QCOMPARE(recorder->problems.size(), size_t(1));
    QCOMPARE(recorder->problems[0].problems,
             QStringList{QStringLiteral("no such table: KivMaster")});
}

// Expected row counts per page and the summary's top, traced from the page geometry of
// smallLayout.
void ReportEngineTest::rowsFlowDownThenOntoANewPage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<double>("summaryTop");
    // No rows still gives one page, with the summary straight under the header at 10.
    QTest::newRow("none") << 0 << QList<int>{0} << 10.0;
    QTest::newRow("one") << 1 << QList<int>{1} << 30.0;
    // Four rows fill 10 to 90, so the summary needs a second page, where it lands at 10 with no
    // rows.
    QTest::newRow("a full page, summary does not fit") << 4 << QList<int>{4, 0} << 10.0;
    // Three rows end at 70, and the 5 mm summary fits above the footer at 90.
    QTest::newRow("three, summary fits") << 3 << QList<int>{3} << 70.0;
    // The fifth row starts page 2 at 10 and ends at 30, where the summary follows.
    QTest::newRow("five") << 5 << QList<int>{4, 1} << 30.0;
    QTest::newRow("nine") << 9 << QList<int>{4, 4, 1} << 30.0;
}

// Rows must be numbered in order across all pages, and every page must carry the title and its own
// page footer.
void ReportEngineTest::rowsFlowDownThenOntoANewPage()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(double, summaryTop);
    RowsCursor data = numbers(rows);
    const PreparedReport prepared = prepare(smallLayout(), &data, preparedAt);
    QCOMPARE(int(prepared.pages.size()), rowsPerPage.size());
    int n = 0;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const PreparedPage& page = prepared.pages[p];
        const auto placed = pagetext::named(page, QStringLiteral("row"));
        QCOMPARE(int(placed.size()), rowsPerPage[int(p)]);
        for (size_t i = 0; i < placed.size(); ++i) {
            QCOMPARE(placed[i].text, QString::number(++n));
            // Each page restarts its rows under the 10 mm header, 20 mm apart: 10, 30, 50, 70.
            QCOMPARE(placed[i].box.top(), 10.0 + 20.0 * double(i));
        }
        QCOMPARE(pagetext::textsOf(page, QStringLiteral("title")),
                 QStringList{QStringLiteral("Title")});
        const auto footer = pagetext::named(page, QStringLiteral("page"));
        QCOMPARE(footer.size(), size_t(1));
        QCOMPARE(footer[0].text, QStringLiteral("Page %1").arg(p + 1));
        // The footer is pinned to the bottom of the page, 10 mm above the 100 mm edge, whatever
        // the rows above it hold.
        QCOMPARE(footer[0].box.top(), 90.0);
    }
    const auto total = pagetext::named(prepared.pages.back(), QStringLiteral("total"));
    QCOMPARE(total.size(), size_t(1));
    QCOMPARE(total[0].text, QStringLiteral("Total %1").arg(rows));
    QCOMPARE(total[0].box.top(), summaryTop);
}

// Three 30 mm columns at 0, 30 and 60 hold four rows each, so 14 rows make 12 on page 1 and 2 on
// page 2.
void ReportEngineTest::columnsFillDownThenAcross()
{
    Layout layout = smallLayout();
    // Columns{30, lefts}: each column is 30 wide and starts at one of the listed lefts.
    layout.columns = Columns{30, {0, 30, 60}};
    layout.bands.erase(layout.bands.begin() + 2); // no summary
    RowsCursor data = numbers(14);
    const PreparedReport prepared = prepare(layout, &data, preparedAt);
    QCOMPARE(prepared.pages.size(), size_t(2));
    const auto first = pagetext::named(prepared.pages[0], QStringLiteral("row"));
    QCOMPARE(first.size(), size_t(12));
    // Place i goes into column i / 4 and slot i % 4: place 5 is in column 1, slot 1, at (30, 30).
    for (size_t i = 0; i < first.size(); ++i)
        QCOMPARE(first[i].box.topLeft(),
                 QPointF(30.0 * double(i / 4), 10.0 + 20.0 * double(i % 4)));
    const auto second = pagetext::named(prepared.pages[1], QStringLiteral("row"));
    QCOMPARE(second.size(), size_t(2));
    QCOMPARE(second[1].text, QStringLiteral("14"));
    // Row 14 is the second place on page 2, in the first column at 10 + 20 = 30.
    QCOMPARE(second[1].box.topLeft(), QPointF(0, 30));
}

// The first five places of page 1 are left blank, so that page takes 12 - 5 = 7 rows; the page
// after it starts from place 0 again.
void ReportEngineTest::skippedPlacesStayEmptyOnTheFirstPageOnly()
{
    Layout layout = smallLayout();
    layout.columns = Columns{30, {0, 30, 60}};
    layout.bands.erase(layout.bands.begin() + 2); // no summary
    // With four slots per column, five skipped places use up column 0 and the top slot of column
    // 1.
    layout.skippedPlaces = 5;
    RowsCursor data = numbers(10);
    const PreparedReport prepared = prepare(layout, &data, preparedAt);
    QCOMPARE(prepared.pages.size(), size_t(2));
    const auto first = pagetext::named(prepared.pages[0], QStringLiteral("row"));
    QCOMPARE(first.size(), size_t(7));
    QCOMPARE(first[0].text, QStringLiteral("1"));
    // The first row takes place 5: column 1, slot 1, hence (30, 30).
    QCOMPARE(first[0].box.topLeft(), QPointF(30, 30));
    // The seventh row takes place 11: column 2, slot 3, hence (60, 70).
    QCOMPARE(first[6].box.topLeft(), QPointF(60, 70));
    const auto second = pagetext::named(prepared.pages[1], QStringLiteral("row"));
    QCOMPARE(second.size(), size_t(3));
    QCOMPARE(second[0].text, QStringLiteral("8"));
    // Rows 8 to 10 start page 2 at the first place, (0, 10).
    QCOMPARE(second[0].box.topLeft(), QPointF(0, 10));
}

// With printIfEmpty off, a cursor with no rows gives no pages, while a single row gives the usual
// one.
void ReportEngineTest::emptyDataWithoutPrintIfEmptyHasNoPage()
{
    Layout layout = smallLayout();
    layout.printIfEmpty = false;
    RowsCursor none = numbers(0);
    QCOMPARE(prepare(layout, &none, preparedAt).pages.size(), size_t(0));
    RowsCursor one = numbers(1);
    QCOMPARE(prepare(layout, &one, preparedAt).pages.size(), size_t(1));
}

// A layout with no data link, given a null cursor, still makes exactly one page from its other
// bands.
void ReportEngineTest::layoutWithoutDataPrintsOnePage()
{
    Layout layout = smallLayout();
    layout.dataLink.clear();
    // Removes the master data and summary bands, at positions 1 and 2, leaving the page header and
    // footer.
    layout.bands.erase(layout.bands.begin() + 1,
                       layout.bands.begin() + 3); // header and footer only
    // A null cursor is accepted here because the layout names no data link.
    const PreparedReport prepared = prepare(layout, nullptr, preparedAt);
    QCOMPARE(prepared.pages.size(), size_t(1));
    QCOMPARE(pagetext::textsOf(prepared, QStringLiteral("title")),
             QStringList{QStringLiteral("Title")});
    QCOMPARE(pagetext::textsOf(prepared, QStringLiteral("page")),
             QStringList{QStringLiteral("Page 1")});
}

// A master band 150 mm high never fits the 80 mm between header and footer; preparing must still
// finish, with both rows placed, rather than loop looking for room.
void ReportEngineTest::bandTallerThanThePageStillEnds()
{
    Layout layout = smallLayout();
    layout.bands[1].height = 150;
    RowsCursor data = numbers(2);
    const PreparedReport prepared = prepare(layout, &data, preparedAt);
    QCOMPARE(pagetext::textsOf(prepared, QStringLiteral("row")), (QStringList{"1", "2"}));
    // Three pages for the two rows and what follows them; the count is fixed so that any change in
    // overflow handling shows.
    QCOMPARE(prepared.pages.size(), size_t(3));
}

// A text the box holds on lines keeps its size; one that does not fit even at the smallest size
// keeps the lines the height holds, and the rest is cut off.
void ReportEngineTest::textWrapsWithinWidthAndIsClippedAtHeight()
{
    const QString text = QStringLiteral("Corvel Hook and Ladder Company Number One of Dunveyholt");
    // Four copies joined by blanks, far more than a 40 x 5 box holds even at the smallest size.
    const QString tooLong = QStringList(4, text).join(QLatin1Char(' '));
    Layout layout = smallLayout();
    layout.bands[1].elements = {
        TextElement{"tall", 0, 0, 40, 30, {}, Align::Left, text},
        TextElement{"short", 50, 0, 40, 5, {}, Align::Left, tooLong},
        TextElement{"wide", 0, 0, 100, 5, {}, Align::Left, text},
    };
    RowsCursor data = numbers(1);
    const PreparedPage page = prepare(layout, &data, preparedAt).pages.at(0);
    const PreparedText tall = pagetext::named(page, QStringLiteral("tall")).at(0);
    QVERIFY2(tall.lines.size() > 2, qPrintable(tall.lines.join(QLatin1Char('|'))));
    QCOMPARE(tall.lines.join(QLatin1Char(' ')), text);
    // The tall box holds the wrapped text at the 10 pt it started with, so it is not shrunk.
    QCOMPARE(tall.font.points, 10.0);
    const PreparedText cut = pagetext::named(page, QStringLiteral("short")).at(0);
    // 6 pt is the smallest size, reached when the text still does not fit.
    QCOMPARE(cut.font.points, 6.0);
    QVERIFY2(!cut.lines.isEmpty() && tooLong.startsWith(cut.lines.join(QLatin1Char(' '))) &&
                 cut.lines.join(QLatin1Char(' ')).size() < tooLong.size(),
             qPrintable(cut.lines.join(QLatin1Char('|'))));
    // The kept lines plus the top gap must fit the 5 mm height; the 1e-9 absorbs rounding.
    QVERIFY(cut.lines.size() * cut.lineSpacing + textGapY <= 5 + 1e-9);
    // The box is not stretched for the cut text: left 50 and band top 10, width 40 and height 5 as
    // given.
    QCOMPARE(cut.box, QRectF(50, 10, 40, 5));
    QCOMPARE(pagetext::named(page, QStringLiteral("wide")).at(0).lines, QStringList{text});
}

// Set smaller, on as many lines as the height holds; a text that fits keeps its size.
void ReportEngineTest::shrinkingTextKeepsItWhole()
{
    const QString text = QStringLiteral("Corvel Hook and Ladder Company Number One");
    Layout layout = smallLayout();
    layout.bands[1].elements = {
        TextElement{"one line", 0, 0, 60, 5, {}, Align::Left, text},
        TextElement{"two lines", 0, 5, 40, 9, {}, Align::Left, text},
        TextElement{"fits", 60, 0, 40, 5, {}, Align::Left, QStringLiteral("Page")},
    };
    RowsCursor data = numbers(1);
    const PreparedPage page = prepare(layout, &data, preparedAt).pages.at(0);
    const PreparedText one = pagetext::named(page, QStringLiteral("one line")).at(0);
    // At 60 mm the text fits on one line only once it is shrunk, somewhere between 6 and 10
    // points.
    QCOMPARE(one.lines, QStringList{text});
    QVERIFY(one.font.points < 10 && one.font.points >= 6);
    const PreparedText two = pagetext::named(page, QStringLiteral("two lines")).at(0);
    QCOMPARE(two.lines.join(QLatin1Char(' ')), text);
    // Two lines fit in 9 mm, so that text may stay larger than the one squeezed into a single 5 mm
    // line.
    QVERIFY(two.lines.size() * two.lineSpacing + textGapY <= 9);
    QVERIFY(two.font.points > one.font.points);
    QCOMPARE(pagetext::named(page, QStringLiteral("fits")).at(0).font.points, 10.0);
}

// Five rows make two pages, and the check looks for the title, both page footers and the total in
// the extracted text.
void ReportEngineTest::pdfHoldsThePagesTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.pdf"));
    RowsCursor data = numbers(5);
    writePdf(prepare(smallLayout(), &data, preparedAt), path);
    const QString text = pdfText(path);
    for (const char* expected : {"Title", "Page 1", "Page 2", "Total 5"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
    // pdftotext ends each page with a form feed, so two of them stand for the two pages.
    QCOMPARE(text.count(QLatin1Char('\f')), 2);
}

// A report with no pages makes writePdf throw ReportError, and it must leave no file at the path.
void ReportEngineTest::pdfOfNoPagesIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.pdf"));
    Layout layout = smallLayout();
    layout.printIfEmpty = false;
    RowsCursor none = numbers(0);
    QVERIFY_THROWS_EXCEPTION(ReportError, writePdf(prepare(layout, &none, preparedAt), path));
    QVERIFY(!QFile::exists(path));
}

// The file is first made readable by group and others, so the check shows that writePdf sets
// permissions itself rather than keeping the old ones.
void ReportEngineTest::pdfIsTheOwnersOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.pdf"));
    // Written over a file that others could read, the printout still becomes the owner's only.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    QVERIFY(earlier.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::ReadOther));
    RowsCursor data = numbers(2);
    writePdf(prepare(smallLayout(), &data, preparedAt), path);
    // The User bits are masked out since Qt reports them for whoever runs the check; what is left
    // must be the owner's read and write alone.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(pdfText(path).contains(QLatin1String("Total 2")));
}

// Each page leaves as soon as the row after its last is read, before any later row, and the pages
// that leave are those the whole report keeps.
void ReportEngineTest::pagesGoToTheSinkAsSoonAsTheyAreFinished()
{
    // The sink is called once per page, and data.row() records where the cursor stood at that
    // moment.
    RowsCursor data = numbers(9);
    std::vector<PreparedPage> sunk;
    std::vector<qsizetype> rowAtSink;
    const int pages = preparePages(smallLayout(), &data, preparedAt, [&](const PreparedPage& page) {
        sunk.push_back(page);
        // row() gives the cursor's current index from 0; after the last of nine rows it reads 9.
        rowAtSink.push_back(data.row());
    });
    QCOMPARE(pages, 3);
    // Rows 5 and 9 (from 0: 4 and 8) start pages 2 and 3; the last page leaves after the last row.
    QCOMPARE(rowAtSink, (std::vector<qsizetype>{4, 8, 9}));
    RowsCursor again = numbers(9);
    const PreparedReport whole = prepare(smallLayout(), &again, preparedAt);
    // Preparing the same rows as a whole report must give the same pages, text by text, as the
    // sink received.
    QCOMPARE(whole.pages.size(), sunk.size());
    for (size_t p = 0; p < sunk.size(); ++p) {
        QCOMPARE(sunk[p].texts.size(), whole.pages[p].texts.size());
        for (size_t t = 0; t < sunk[p].texts.size(); ++t) {
            QCOMPARE(sunk[p].texts[t].text, whole.pages[p].texts[t].text);
            QCOMPARE(sunk[p].texts[t].box, whole.pages[p].texts[t].box);
            QCOMPARE(sunk[p].texts[t].lines, whole.pages[p].texts[t].lines);
        }
        // Each sunk page already carries its own final page number, though the sink never waits
        // for the pages after it.
        QCOMPARE(pagetext::textsOf(sunk[p], QStringLiteral("page")),
                 QStringList{QStringLiteral("Page %1").arg(p + 1)});
    }
}

// Many pages, each written as it is prepared: every page is in the file, in order, each with
// its own rows, the total after the last.
void ReportEngineTest::pdfWrittenAsTheRowsAreReadHoldsEveryPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    // 1001 rows at four a page give 250 full pages and one more holding row 1001 and the total:
    // 251 in all.
    constexpr int rows = 1001;
    RowsCursor data = numbers(rows);
    QCOMPARE(writePdf(smallLayout(), &data, preparedAt, path), 251);
    const std::vector<pdfwords::Page> pages = pdfwords::read(path);
    QCOMPARE(int(pages.size()), 251);
    for (int p = 0; p < int(pages.size()); ++p) {
        QStringList words;
        for (const pdfwords::Word& word : pages[size_t(p)].words)
            words << word.text;
        QStringList expected{QStringLiteral("Title")};
        // Page p, counted from 0, holds rows 4p + 1 to 4p + 4, cut off at the last row.
        for (int n = 4 * p + 1; n <= std::min(4 * p + 4, rows); ++n)
            expected << QString::number(n);
        // Only the last page has the summary, read as the words "Total" and the row count, before
        // its footer.
        if (p + 1 == int(pages.size()))
            expected << QStringLiteral("Total") << QString::number(rows);
        expected << QStringLiteral("Page") << QString::number(p + 1);
        QCOMPARE(words, expected);
    }
}

// A row that cannot be read on a later page, when earlier pages are written already: the file
// the path held stays as it was and nothing else is left beside it.
void ReportEngineTest::failureOnALaterPageLeavesTheFileAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.pdf"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the printout of last week");
    earlier.close();
    RowsCursor data = numbers(100);
    // Reading fails at row index 50, which lies on page 13, after twelve pages have been written
    // already.
    data.failAtRow = 50;
    QVERIFY_THROWS_EXCEPTION(ReportError, writePdf(smallLayout(), &data, preparedAt, path));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the printout of last week"));
    // Hidden entries are listed too, so a temporary file left beside the output would also show up
    // here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("members.pdf")});
}

// Texts on both sides of the width of their line, with blanks, breaks and letters of other
// scripts: the shortcut for a text on one line gives exactly what laying it out gives.
void ReportEngineTest::oneLineShortcutGivesTheLaidOutLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    const QStringList texts{
        QStringLiteral("** Émile Østergaard-Jones"),
        QStringLiteral(" Zoë García "),
        QStringLiteral("1234 Main Street Søndervig, NY 11550, "),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
        QStringLiteral("AVAVAV To Ty Te LT fi fl ffi"),
        QStringLiteral("Two\nlines"),
        QStringLiteral("Tab\there"),
        QStringLiteral("Line\u2028separated"),
        QStringLiteral("Ζωή Ελληνικά Кириллица"),
    };
    // Ten texts, two weights, and widths from 4 to 90 mm in steps of 0.35 give about 246 widths
    // each; boxes wider than 40 mm are one line high, narrower ones 12 mm high, so both single
    // lines and wrapping are covered.
    for (const QString& text : texts)
        for (const bool bold : {false, true})
            // From far too narrow, through the width of the text itself, to ample.
            for (double width = 4; width <= 90; width += 0.35)
                QTest::addRow("%s %s %.2f", qPrintable(text.left(12)), bold ? "bold" : "regular",
                              width)
                    << text << bold << width << (width > 40 ? 5.0 : 12.0);
}

// wrapText's shortcut and layOutText's full layout must agree exactly on lines, line spacing and
// whether the whole text fits.
void ReportEngineTest::oneLineShortcutGivesTheLaidOutLines()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(double, width);
    QFETCH(double, height);
    // bold is written with its namespace here, since the column fetched above has the same name
    // and would hide the function.
    const Font font = bold ? report::bold(10) : regular(10);
    const WrappedText quick = wrapText(text, font, width, height);
    const WrappedText laidOut = layOutText(text, font, width, height);
    QCOMPARE(quick.lines, laidOut.lines);
    QCOMPARE(quick.lineSpacing, laidOut.lineSpacing);
    QCOMPARE(quick.whole, laidOut.whole);
}

namespace {
// Two wrappings are the same when their lines, line spacing, whole flag and withinBox flag all
// match.
bool sameWrapped(const WrappedText& a, const WrappedText& b)
{
    return a.lines == b.lines && a.lineSpacing == b.lineSpacing && a.whole == b.whole &&
           a.withinBox == b.withinBox;
}
} // namespace

// Texts that repeat, in fonts and boxes that give them different lines, measured in a shuffled
// order among enough once-only texts that the measurer forgets some of what it measured.
void ReportEngineTest::measuringAgainGivesWhatMeasuringAfreshGives()
{
    const QStringList repeated{
        QStringLiteral("True"),
        QStringLiteral("Søndervig"),
        QStringLiteral(" Engine "),
        QStringLiteral("Corvel Hook and Ladder Company Number One of Dunveyholt"),
        QStringLiteral("Two\nlines"),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
    };
    // A second weight and a second size, so the same text is measured in differently remembered
    // fonts.
    const QList<Font> fonts{regular(10), report::bold(10), regular(14)};
    struct Box
    {
        double width;
        double height;
    };
    // Wide and narrow, one line high and several: each gives some text other lines.
    const QList<Box> boxes{{60, 5}, {60, 30}, {14, 5}, {14, 30}, {3, 12}};

    // One measurer is used all the way through, so what it remembers carries from one step to the
    // next.
    TextMeasurer measurer;
    // A fixed seed keeps the shuffled order the same on every run, so a failure can be repeated.
    QRandomGenerator pick(20251214);
    // Three times what the measurer may remember, so older results must be dropped along the way.
    const int measurings = int(3 * TextMeasurer::rememberedAtMost);
    for (int i = 0; i < measurings; ++i) {
        // Odd steps draw a repeated text, even steps a text used once, which fills the memory and
        // forces some repeated texts out.
        const QString text =
            i % 2 ? repeated.at(pick.bounded(repeated.size())) : QStringLiteral("Member %1").arg(i);
        const Font font = fonts.at(pick.bounded(fonts.size()));
        const Box box = boxes.at(pick.bounded(boxes.size()));
        const QString what = QStringLiteral("%1 in %2 pt %3 x %4")
                                 .arg(text)
                                 .arg(font.points)
                                 .arg(box.width)
                                 .arg(box.height);
        // A new TextMeasurer remembers nothing, so it gives the reference result for the shared
        // one.
        QVERIFY2(sameWrapped(measurer.wrap(text, font, box.width, box.height),
                             TextMeasurer().wrap(text, font, box.width, box.height)),
                 qPrintable(what));
        // fit is checked too, both its chosen font and its wrapping, since its result may be
        // remembered apart from wrap's.
        const FittedText fitted = measurer.fit(text, font, box.width, box.height);
        const FittedText fresh = TextMeasurer().fit(text, font, box.width, box.height);
        QVERIFY2(fitted.font == fresh.font && sameWrapped(fitted.wrapped, fresh.wrapped),
                 qPrintable(what));
        // The memory never grows past its limit, at any step.
        QVERIFY(measurer.remembered() <= TextMeasurer::rememberedAtMost);
    }
}

// withinBox is true only when every kept line lies inside the box; what does not fit is left out
// instead of drawn past the edge.
void ReportEngineTest::onlyTextsThatMayLeaveTheirBoxAreClipped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("withinBox");
    const QString longText =
        QStringLiteral("Corvel Hook and Ladder Company Number One of Dunveyholt");
    QTest::newRow("one line") << "John Smith" << 60.0 << 5.0 << true;
    QTest::newRow("lines the height holds") << longText << 40.0 << 30.0 << true;
    // What does not fit the height even at the smallest size is left out, not cut off.
    QTest::newRow("more lines than the height holds")
        << QStringList(4, longText).join(QLatin1Char(' ')) << 40.0 << 5.0 << true;
    // A 3 mm box is lower than one line even at the smallest size, so the line must cross its
    // edge.
    QTest::newRow("lower than a line") << "John Smith" << 60.0 << 3.0 << false;
    // A single W is wider than 1.2 mm at every size, and a word cannot be broken narrower than one
    // letter.
    QTest::newRow("a letter wider than the box") << "W" << 1.2 << 5.0 << false;
    QTest::newRow("letters wider than the box, on lines") << "WWW" << 1.2 << 30.0 << false;
}

// For texts within their box, each line is measured again independently of the engine, checking
// that withinBox is more than a flag.
void ReportEngineTest::onlyTextsThatMayLeaveTheirBoxAreClipped()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, withinBox);
    Layout layout = smallLayout();
    layout.bands[1].elements = {TextElement{"t", 0, 0, width, height, {}, Align::Left, text}};
    RowsCursor data = numbers(1);
    const PreparedText prepared =
        pagetext::named(prepare(layout, &data, preparedAt).pages.at(0), QStringLiteral("t")).at(0);
    QCOMPARE(prepared.withinBox, withinBox);
    // A text outside its box is clipped when painted, so no size check applies.
    if (!withinBox)
        return;
    // Measured at the paint's own resolution: every line inside the box, as far as it goes.
    const QFont font = qFontOf(prepared.font);
    // A 1 x 1 image serves only as a device with 1200 dots per inch; 1200 / 0.0254 gives its dots
    // per metre.
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const QFontMetricsF metrics(font, &device);
    // An advance in dots times 25.4 / 1200 gives millimetres, which must fit in the width less a
    // gap on each side.
    for (const QString& line : prepared.lines)
        QVERIFY2(metrics.horizontalAdvance(line) * 25.4 / 1200 <= width - 2 * textGapX,
                 qPrintable(line));
    // The lines plus the top gap fit the height, with 1e-9 for rounding.
    QVERIFY(prepared.lines.size() * prepared.lineSpacing + textGapY <= height + 1e-9);
}

// Texts painted where they stand are where the painter, laying each line out in its box and
// clipping it, set them: the same words in the same places.
void ReportEngineTest::textsStandWhereThePainterSetsThemInTheirBoxes()
{
    // Covers plain, bold, accented, Greek, Cyrillic, wrapped, cut, too low, too narrow, centred,
    // right-aligned, tabbed and mixed right-to-left text, each in a box of its own 2 mm from the
    // left.
    Layout layout = smallLayout();
    const auto text = [](const char* name, double top, double width, double height, Font font,
                         Align align, const QString& text) {
        return TextElement{name, 2, top, width, height, font, align, text};
    };
    // 95 mm lets all twelve texts, down to the one at 80, stand in one band.
    layout.bands[1].height = 95;
    layout.bands[1].elements = {
        text("left", 0, 60, 5, regular(10), Align::Left, QStringLiteral("** John Smith")),
        text("bold", 5, 90, 5, bold(10), Align::Left,
             QStringLiteral("Engine Active  05/01/1998 06/02/2001  (516) 555-0100")),
        text("accents", 10, 90, 5, regular(10), Align::Left,
             QStringLiteral("Émile Østergaard-Jones, Zoë García")),
        text("scripts", 15, 90, 5, regular(10), Align::Left,
             QStringLiteral("Ζωή Ελληνικά Кириллица")),
        text("wrapped", 20, 40, 20, bold(10), Align::Left,
             QStringLiteral("Corvel Hook and Ladder Company Number One of Dunveyholt")),
        text("cut", 40, 40, 5, regular(10), Align::Left,
             QStringList(4, QStringLiteral("Corvel Hook and Ladder Company Number One"))
                 .join(QLatin1Char(' '))),
        text("low", 45, 60, 3, regular(10), Align::Left, QStringLiteral("Low Text")),
        text("narrow", 50, 1.2, 10, regular(10), Align::Left, QStringLiteral("WW")),
        text("centre", 60, 90, 9, bold(16), Align::Centre, QStringLiteral("Centred Title")),
        text("right", 70, 90, 5, regular(10), Align::Right, QStringLiteral("9:05:00 AM")),
        text("tab", 75, 90, 5, regular(10), Align::Left, QStringLiteral("Tab\there")),
        text("right to left", 80, 90, 5, regular(10), Align::Left,
             QStringLiteral("Smith \u05e9\u05dc\u05d5\u05dd 12")),
    };
    // Drops the summary and footer and empties the header, so the page holds only the texts under
    // test.
    layout.bands.erase(layout.bands.begin() + 2, layout.bands.end());
    layout.bands.front().elements.clear();
    RowsCursor data = numbers(1);
    const PreparedReport prepared = prepare(layout, &data, preparedAt);
    QTemporaryDir dir;
    const QString painted = dir.filePath(QStringLiteral("painted.pdf"));
    const QString laidOut = dir.filePath(QStringLiteral("laid-out.pdf"));
    // Painted once by writePdf and once by writeLaidOutPdf, one line at a time; both PDFs are then
    // read back as positioned words.
    writePdf(prepared, painted);
    writeLaidOutPdf(prepared, laidOut);
    const std::vector<pdfwords::Page> expected = pdfwords::read(laidOut);
    const std::vector<pdfwords::Page> actual = pdfwords::read(painted);
    QCOMPARE(actual.size(), size_t(1));
    QCOMPARE(expected.size(), size_t(1));
    // More than 20 words ensures the comparison does not pass on a nearly blank page.
    QVERIFY(expected[0].words.size() > 20);
    QCOMPARE(actual[0].words.size(), expected[0].words.size());
    // Words are compared in order, so they must match both in text and in box, one by one.
    for (size_t i = 0; i < expected[0].words.size(); ++i) {
        const pdfwords::Word& want = expected[0].words[i];
        const pdfwords::Word& got = actual[0].words[i];
        QCOMPARE(got.text, want.text);
        QCOMPARE(got.box, want.box);
    }
}

namespace {
// What the preview showed once it was open at its zoom: the state it was looked at in.
struct PreviewSeen
{
    // The dialog's window title when the preview was seen.
    QString title;
    // The vertical scroll value; -1 shows the preview was never seen.
    int scroll = -1;
    // The scroll bar's minimum, the top of the first page.
    int top = 0;
    // The scroll bar's maximum; above top only when the pages are taller than the view.
    int bottom = 0;
};

// Looks at the preview once it stands at 100 %, saves it as PDF, and closes it; closes it
// unseen when it does not get there within a few seconds.
void lookAtPreviewWhenOpen(PreviewSeen& seen)
{
    // The timer has no parent and deletes itself once it is done.
    auto* poll = new QTimer;
    // Polls every 10 ms; ticks counts only polls made while a preview dialog is open, the mutable
    // lambda keeping the count between calls.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, ticks = 0]() mutable {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* zoom = dialog ? dialog->findChild<QComboBox*>() : nullptr;
        // After 300 polls with the dialog open, about three seconds, it is closed with seen left
        // unset, so the checks fail instead of hanging.
        if (dialog && ++ticks > 300) {
            dialog->reject();
            poll->deleteLater();
            return;
        }
        // The zoom box reading 100% marks the preview as having reached its opening zoom; until
        // then polling goes on.
        if (!zoom || zoom->currentText() != QLatin1String("100%"))
            return;
        // Records the vertical scroll bar of the page view, so the position can be compared with
        // its top.
        const QScrollBar* bar = dialog->findChild<QGraphicsView*>()->verticalScrollBar();
        seen = {dialog->windowTitle(), bar->value(), bar->minimum(), bar->maximum()};
        // Triggers the dialog's own save-as-PDF action, which asks the path chooser for a file
        // name.
        dialog->findChild<QAction*>(QStringLiteral("saveAsPdf"))->trigger();
        dialog->reject();
        poll->deleteLater();
    });
    poll->start(10);
}
} // namespace

// Opened at the top of the first page, the preview and the PDF it proposes bear the report's
// title and the day it was prepared.
void ReportEngineTest::previewOpensAtTheTopNamedAfterTheReport()
{
    // Nine rows make three pages, taller than the preview window, so the scroll position at
    // opening means something.
    Layout layout = smallLayout();
    layout.title = QStringLiteral("Small Printout");
    RowsCursor data = numbers(9);
    const PreparedReport prepared = prepare(layout, &data, preparedAt);
    QTemporaryDir dir;
    QString proposed;
    // Records the file name the preview proposes and writes the PDF into the temporary directory
    // under it.
    const PdfPathChooser choose = [&](QWidget*, const QString& fileName) {
        proposed = fileName;
        return dir.filePath(fileName);
    };
    PreviewSeen seen;
    // The polling starts before present, so it is already running when the modal dialog opens.
    lookAtPreviewWhenOpen(seen);
    PreviewPresenter().present(prepared, choose);
    // The title is the report's title followed by its prepared day in year-month-day form.
    QCOMPARE(seen.title, QStringLiteral("Small Printout 2025-12-14"));
    QVERIFY2(seen.bottom > seen.top, "three pages are more than the window shows");
    QCOMPARE(seen.scroll, seen.top);
    QCOMPARE(proposed, QStringLiteral("Small Printout 2025-12-14.pdf"));
    // The saved PDF holds all three pages, not just the ones on screen.
    QCOMPARE(pdfwords::read(dir.filePath(proposed)).size(), size_t(3));
}

// Creates the application the preview dialog needs and runs every slot of ReportEngineTest.
QTEST_MAIN(ReportEngineTest)
#include "tst_reportengine.moc"
