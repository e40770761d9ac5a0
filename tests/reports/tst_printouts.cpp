/*
 * Checks each printout by running it on a fresh register and inspecting what it produced. Each
 * test fills an OpenRegister, selects rows where a layout needs its caller to, and calls
 * showPrintout, preparePrintout or writePrintoutPdf. It then examines the PreparedReport that the
 * RecordingPresenter captured, or the words pdfwords reads back from a written PDF. init installs
 * a new recorder before every test function, and printed() takes the last report it holds. Helpers
 * build rows of ordinary and of longest values, and longvalues::longValueFaults compares the two
 * printings of every layout.
 */
#include "DatabaseError.h"
#include "Layouts.h"
#include "LongValues.h"
#include "OpenRegister.h"
#include "PageText.h"
#include "Paint.h"
#include "PdfWords.h"
#include "PrintoutCatalogue.h"
#include "Printouts.h"
#include "RecordingPresenter.h"

#include <QTemporaryDir>
#include <QTest>

using report::PreparedPage;
using report::PreparedReport;

namespace {
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// First01 Last<count>, First02 Last<count - 1>, ... so that the two name orders differ.
void addMembers(const TestRegister& reg, int count)
{
    reg.exec(QStringLiteral("begin")); // one commit instead of one per member
    // Last names count down while first names count up, so the two name orders are reversed. With
    // 3 members: First01 Last03, First02 Last02, First03 Last01. Relation Wife keeps every one of
    // them a member.
    for (int i = 1; i <= count; ++i)
        reg.addMember(QStringLiteral("Last%1").arg(twoDigits(count + 1 - i)),
                      QStringLiteral("First%1").arg(twoDigits(i)),
                      {{QStringLiteral("Relation"), QStringLiteral("Wife")}});
    reg.exec(QStringLiteral("commit"));
}

const PreparedReport& printed(RecordingPresenter* recorder)
{
    // Aborts the run instead of reading from an empty list when a print presented nothing.
    if (recorder->presented.empty())
        qFatal("nothing was presented");
    return recorder->presented.back();
}

bool anyTextContains(const PreparedReport& report, const QString& part)
{
    for (const PreparedPage& page : report.pages)
        for (const report::PreparedText& text : page.texts)
            if (text.text.contains(part))
                return true;
    return false;
}

// The page's top margin in millimetres. Blocks start below it and a 13 mm header.
const double pageTop = 10;
// 279.4 − 10 − 6 = 263.4: the Letter page height less a 10 mm bottom margin and the 6 mm footer.
const double footerTop = 279.4 - 10 - 6;

QVariantMap with(QVariantMap columns, const QVariantMap& more)
{
    // Values in more replace those with the same key in the copy, so more overrides the shared
    // columns.
    columns.insert(more);
    return columns;
}

// Able, the row given and Zimmer in the table the printout reads, all three printed by it: members
// of the Engine company with certificates 1 to 3, the one between card-marked.
void addThreeRows(const TestRegister& reg, const QString& layout, bool longest)
{
    using namespace longvalues;
    // Each side register gets its own three rows. Only the middle row comes from the longvalues
    // set, ordinary or longest.
    if (layout == QLatin1String("frxNonMembers")) {
        reg.insert(QStringLiteral("NonMembers"),
                   {{QStringLiteral("Last"), QStringLiteral("Able")},
                    {QStringLiteral("First"), QStringLiteral("Ann")}});
        reg.insert(QStringLiteral("NonMembers"),
                   longest ? longestNonMember() : ordinaryNonMember());
        reg.insert(QStringLiteral("NonMembers"),
                   {{QStringLiteral("Last"), QStringLiteral("Zimmer")},
                    {QStringLiteral("First"), QStringLiteral("Zoe")}});
        return;
    }
    if (layout == QLatin1String("frxDeleted")) {
        reg.insert(QStringLiteral("Deletions"),
                   {{QStringLiteral("Lastname"), QStringLiteral("Able")},
                    {QStringLiteral("DateDeleted"), QStringLiteral("2024-03-14T15:07:09")}});
        // Each deletion row gets its own moment, so the middle row carries a date between the
        // other two.
        reg.insert(QStringLiteral("Deletions"),
                   with(longest ? longestDeletion() : ordinaryDeletion(),
                        {{QStringLiteral("DateDeleted"), QStringLiteral("2024-03-15T10:00:00")}}));
        reg.insert(QStringLiteral("Deletions"),
                   {{QStringLiteral("Lastname"), QStringLiteral("Zimmer")},
                    {QStringLiteral("DateDeleted"), QStringLiteral("2024-03-16T11:00:00")}});
        return;
    }
    // Columns shared by all three members, so only the middle member's values differ between the
    // ordinary and the longest run.
    const QVariantMap everyone{{QStringLiteral("Company"), QStringLiteral("Engine")},
                               {QStringLiteral("Relation"), QStringLiteral("Wife")},
                               {QStringLiteral("DOB"), QStringLiteral("1950-05-01T00:00:00")},
                               {QStringLiteral("Joined"), QStringLiteral("1971-06-02T00:00:00")},
                               {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-07T00:00:00")}};
    reg.addMember(QStringLiteral("Able"), QStringLiteral("Ann"),
                  with(everyone, {{QStringLiteral("Certificate"), 1}}));
    QVariantMap middle = with(everyone, longest ? longestMember() : ordinaryMember());
    // The names are taken out of the map so they go in as addMember's arguments and not again as
    // extra columns.
    const QString last = middle.take(QStringLiteral("LastName")).toString();
    const QString first = middle.take(QStringLiteral("Firstname")).toString();
    reg.addMember(last, first,
                  with(middle, {{QStringLiteral("Certificate"), 2}, {QStringLiteral("Cards"), 1}}));
    reg.addMember(QStringLiteral("Zimmer"), QStringLiteral("Zoe"),
                  with(everyone, {{QStringLiteral("Certificate"), 3}}));
}

// What the company list and the certificate list print is selected by their callers.
void selectRowsFor(TDM& dm, const QString& layout)
{
    // Only these two layouts are opened here. The rest are left to the print call itself.
    if (layout == QLatin1String("frxRptCompanies"))
        openCompanyList(dm.FDCompanies, QStringLiteral("Engine"));
    else if (layout == QLatin1String("frxDuplicates"))
        openCertificateList(dm.FDActionQuery);
}

// The three rows printed on prepared pages and to a PDF as kivaro-admin writes it.
longvalues::Printed printThreeRows(const QString& layout, bool longest, const QString& pdf)
{
    OpenRegister open;
    addThreeRows(open.reg, layout, longest);
    selectRowsFor(open.dm, layout);
    longvalues::Printed printed{preparePrintout(open.dm, layout), {}};
    // Opened again before the second print, so that the PDF reads the same selection the prepared
    // pages did.
    selectRowsFor(open.dm, layout);
    writePrintoutPdf(open.dm, layout, pdf);
    printed.pdf = pdfwords::read(pdf);
    return printed;
}

report::Layout layoutNamed(const QString& name)
{
    // Precondition: name is one of these seven. For any other name, value() returns a null
    // function pointer.
    const QHash<QString, report::Layout (*)()> layouts{
        {QStringLiteral("frxReportData"), layouts::frxReportData},
        {QStringLiteral("frxLastNameReport"), layouts::frxLastNameReport},
        {QStringLiteral("frxRptCompanies"), layouts::frxRptCompanies},
        {QStringLiteral("frxRptLabels"), layouts::frxRptLabels},
        {QStringLiteral("frxDuplicates"), layouts::frxDuplicates},
        {QStringLiteral("frxNonMembers"), layouts::frxNonMembers},
        {QStringLiteral("frxDeleted"), layouts::frxDeleted},
    };
    return layouts.value(name)();
}

QStringList valuesOf(const QVariantMap& row, const QStringList& columns)
{
    QStringList values;
    // A column missing from the row gives an empty string.
    for (const QString& column : columns)
        values << row.value(column).toString();
    return values;
}
} // namespace

class PrintoutsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so presented and problems start empty in every test.
    void init() { m_recorder = RecordingPresenter::install(); }

    void firstNameListBlocksAndPageBreaks_data();
    void firstNameListBlocksAndPageBreaks();
    void memberBlockTexts();
    void labelsFillDownThenAcross_data();
    void labelsFillDownThenAcross();
    void companyListTitleFollowsTheCode_data();
    void companyListTitleFollowsTheCode();
    void duesSheetsPrintOnePageWithTheirYears_data();
    void duesSheetsPrintOnePageWithTheirYears();
    void certificateListShowsEveryMemberInNumberOrder();
    void deletedMemberListCountsAndShowsTheMoment();
    void footerDatesPrintWhole_data();
    void footerDatesPrintWhole();
    void emptySideRegistersPrintTheirHeadings_data();
    void emptySideRegistersPrintTheirHeadings();
    void everyPrintReadsTheRegisterAsItIsNow_data();
    void everyPrintReadsTheRegisterAsItIsNow();
    void fullListsLeaveOutOnlyNonMembers_data();
    void fullListsLeaveOutOnlyNonMembers();
    void unreadableRegisterIsShownByTheEngine();
    void certificateListErrorGoesToTheCaller();
    void pdfWrittenRowByRowIsThePreparedPrintout_data();
    void pdfWrittenRowByRowIsThePreparedPrintout();
    void longestValuesLoseNoWord_data();
    void longestValuesLoseNoWord();

private:
    RecordingPresenter* m_recorder = nullptr;
};

void PrintoutsTest::firstNameListBlocksAndPageBreaks_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<QList<int>>("rowsPerPage");
    // No members still gives one page, with no name blocks.
    QTest::newRow("none") << 0 << QList<int>{0};
    QTest::newRow("one") << 1 << QList<int>{1};
    QTest::newRow("a full page with its summary") << 12 << QList<int>{12};
    QTest::newRow("one over") << 13 << QList<int>{12, 1};
    QTest::newRow("three pages") << 25 << QList<int>{12, 12, 1};
}

// 259.4 mm of printable height less a 13 mm header and a 6 mm footer hold twelve blocks of 19 mm,
// and the 6 mm summary still fits under the twelfth.
void PrintoutsTest::firstNameListBlocksAndPageBreaks()
{
    QFETCH(int, members);
    QFETCH(QList<int>, rowsPerPage);
    OpenRegister open;
    addMembers(open.reg, members);
    showPrintout(open.dm, QStringLiteral("frxReportData"));
    const PreparedReport& report = printed(m_recorder);
    QCOMPARE(int(report.pages.size()), rowsPerPage.size());
    QCOMPARE(report.paper, QSizeF(215.9, 279.4));
    int n = 0;
    for (int p = 0; p < rowsPerPage.size(); ++p) {
        const PreparedPage& page = report.pages[size_t(p)];
        QCOMPARE(pagetext::textsOf(page, QStringLiteral("Memo1")),
                 QStringList{QStringLiteral("All Members by first name Report")});
        const auto names = pagetext::named(page, QStringLiteral("name line"));
        QCOMPARE(int(names.size()), rowsPerPage[p]);
        for (size_t i = 0; i < names.size(); ++i) {
            QCOMPARE(
                names[i].text,
                QStringLiteral(" First%1 Last%2").arg(twoDigits(n + 1), twoDigits(members - n)));
            // x is the 10 mm margin plus 2. y is pageTop + 13 mm header + 19 mm per block + 1. For
            // the twelfth block (i = 11): 10 + 13 + 209 + 1 = 233.
            QCOMPARE(names[i].box, QRectF(10 + 2, pageTop + 13 + 19 * double(i) + 1, 47, 5));
            ++n;
        }
        QCOMPARE(pagetext::named(page, QStringLiteral("Date")).at(0).box.top(), footerTop);
        QCOMPARE(pagetext::textsOf(page, QStringLiteral("Date")),
                 QStringList{QStringLiteral("12/14/2025")});
        QCOMPARE(pagetext::textsOf(page, QStringLiteral("Time")),
                 QStringList{QStringLiteral("9:05:00 AM")});
        // size_t of the comparison: 1 on the last page and 0 elsewhere, so the COUNT summary
        // appears once, at the end.
        QCOMPARE(pagetext::named(page, QStringLiteral("COUNT")).size(),
                 size_t(p == rowsPerPage.size() - 1));
    }
    const auto count = pagetext::named(report.pages.back(), QStringLiteral("COUNT"));
    QCOMPARE(count.at(0).text, QStringLiteral("Total Records: %1").arg(members));
    // The summary sits right under the last block. After twelve blocks its top is 10 + 13 + 228 =
    // 251, so it ends at 257, above the footer at 263.4.
    QCOMPARE(count.at(0).box.top(), pageTop + 13 + 19 * double(rowsPerPage.last()));
}

void PrintoutsTest::memberBlockTexts()
{
    OpenRegister open;
    // The stored names carry a leading and a trailing space, and the expected name line shows
    // neither. The Town column is left unset, which leaves an empty slot in the address line.
    open.reg.addMember(QStringLiteral("Smith "), QStringLiteral(" John"),
                       {{QStringLiteral("Cards"), 1},
                        {QStringLiteral("Address"), QStringLiteral("12 Elm St")},
                        {QStringLiteral("State"), QStringLiteral("NY")},
                        {QStringLiteral("Zip"), QStringLiteral("11901")},
                        {QStringLiteral("Company"), QStringLiteral("Engine")},
                        {QStringLiteral("Status"), QStringLiteral("Active")},
                        {QStringLiteral("DOB"), QStringLiteral("1950-05-01T00:00:00")},
                        {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-07T00:00:00")},
                        {QStringLiteral("Phone"), QStringLiteral("555-0101")},
                        {QStringLiteral("KivLast"), QStringLiteral("Smith")},
                        {QStringLiteral("KivFirst"), QStringLiteral("Mary")}});
    showPrintout(open.dm, QStringLiteral("frxReportData"));
    const PreparedPage& page = printed(m_recorder).pages.at(0);
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("name line")),
             QStringList{QStringLiteral("** John Smith")});
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("address line")),
             QStringList{QStringLiteral("12 Elm St , NY 11901, ")});
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("company line")),
             QStringList{QStringLiteral("Engine Active  05/01/1950  03/07/1998  555-0101")});
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("beneficiary line")),
             QStringList{QStringLiteral("() Smith,  Mary  ,  ")});
    QCOMPARE(page.lines.size(), size_t(2));
    // The second line is the rule 17 mm into the 19 mm block, at y = 10 + 13 + 17 = 40, running
    // from x 12 to 197.
    QCOMPARE(page.lines[1].line, QLineF(12, pageTop + 13 + 17, 12 + 185, pageTop + 13 + 17));

    // The same member on the last-name list prints last name first, with a comma.
    showPrintout(open.dm, QStringLiteral("frxLastNameReport"));
    QCOMPARE(pagetext::textsOf(printed(m_recorder), QStringLiteral("name line")),
             QStringList{QStringLiteral("** Smith, John")});
}

void PrintoutsTest::labelsFillDownThenAcross_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("pages");
    // Boundaries of 10 labels per column and 30 per sheet; 31 members need a second sheet.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("a column") << 10 << 1;
    QTest::newRow("into the second column") << 11 << 1;
    QTest::newRow("a sheet") << 30 << 1;
    QTest::newRow("onto a second sheet") << 31 << 2;
}

void PrintoutsTest::labelsFillDownThenAcross()
{
    QFETCH(int, members);
    QFETCH(int, pages);
    OpenRegister open;
    addMembers(open.reg, members);
    showPrintout(open.dm, QStringLiteral("frxRptLabels"));
    const PreparedReport& report = printed(m_recorder);
    QCOMPARE(int(report.pages.size()), pages);
    // Column offsets from a 5 mm margin: 5 + {5, 70, 140} gives the kivaro-30 lefts 10, 75 and
    // 145.
    const double columnLefts[] = {5, 70, 140};
    for (int k = 0; k < members; ++k) {
        const auto names =
            pagetext::named(report.pages.at(size_t(k / 30)), QStringLiteral("Memo1"));
        const report::PreparedText& label = names.at(size_t(k % 30));
        // Labels follow last-name order, which addMembers made the reverse of first-name order, so
        // label k holds First<members − k>.
        QCOMPARE(label.text,
                 QStringLiteral("First%1 Last%2").arg(twoDigits(members - k), twoDigits(k + 1)));
        QCOMPARE(label.box.topLeft(),
                 QPointF(5 + columnLefts[k % 30 / 10] + 2, 15 + 26 * (k % 10) + 1));
    }
}

void PrintoutsTest::companyListTitleFollowsTheCode_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("title");
    QTest::newRow("Engine") << 0 << "Vardeln Engine Company #1";
    QTest::newRow("Hooks") << 1 << "Corvel Hook & Ladder Co. #1";
    QTest::newRow("Hose") << 2 << "Stavel Hose Co. #1";
    QTest::newRow("Salvage") << 3 << "Sheet 4";
    QTest::newRow("Rescue") << 4 << "Chemical & Rescue Co. #1";
    QTest::newRow("Bay") << 5 << "Hook, Ladder & Engine Co.  #1";
}

void PrintoutsTest::companyListTitleFollowsTheCode()
{
    QFETCH(int, item);
    QFETCH(QString, title);
    OpenRegister open;
    open.reg.exec(QStringLiteral("begin"));
    // Two members for each of the six company codes. One is stored in lower case with Relation
    // "****" and sorts first by last name.
    for (int i = 0; i < 6; ++i) {
        const QString code = *companyCode(i);
        open.reg.addMember(code + QStringLiteral("B"), QStringLiteral("Member"),
                           {{QStringLiteral("Company"), code}});
        // Stored in lower case and first on the page: the title must still print.
        open.reg.addMember(code + QStringLiteral("A"), QStringLiteral("Other"),
                           {{QStringLiteral("Company"), code.toLower()},
                            {QStringLiteral("Relation"), QStringLiteral("****")}});
    }
    open.reg.exec(QStringLiteral("commit"));
    openCompanyList(open.dm.FDCompanies, companyCode(item));
    showPrintout(open.dm, QStringLiteral("frxRptCompanies"));
    const PreparedReport& report = printed(m_recorder);
    QCOMPARE(report.pages.size(), size_t(1));
    QStringList titles;
    // Exactly one of the six title memos may print, and it must be the one for the chosen code.
    for (const char* memo : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6"})
        titles << pagetext::textsOf(report, QLatin1String(memo));
    QCOMPARE(titles, QStringList{title});
    const QString code = *companyCode(item);
    // Both of the company's members print, the lower-case "****" one included, and in last-name
    // order.
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("name line")),
             (QStringList{QStringLiteral(" %1A, Other").arg(code),
                          QStringLiteral(" %1B, Member").arg(code)}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("COUNT")),
             QStringList{QStringLiteral("Total Records: 2")});
}

void PrintoutsTest::duesSheetsPrintOnePageWithTheirYears_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("firstYear");
    QTest::newRow("2019-2025") << "frxRpt20192025" << 2019;
    QTest::newRow("2026-2032") << "frxRPT20262032" << 2026;
}

void PrintoutsTest::duesSheetsPrintOnePageWithTheirYears()
{
    QFETCH(QString, layout);
    QFETCH(int, firstYear);
    OpenRegister open;
    // Forty members still give one page: the expected nine texts hold no member names.
    addMembers(open.reg, 40);
    showPrintout(open.dm, layout);
    const PreparedReport& report = printed(m_recorder);
    QCOMPARE(report.pages.size(), size_t(1));
    const PreparedPage& page = report.pages[0];
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("Memo1")),
             QStringList{QStringLiteral(
                 "Dunveyholt Volunteer Exempt Firemen's Kivaro Association - Dues List")});
    QCOMPARE(pagetext::textsOf(page, QStringLiteral("Memo2")),
             QStringList{QStringLiteral("Members Name")});
    for (int i = 0; i < 7; ++i)
        QCOMPARE(pagetext::textsOf(page, QStringLiteral("Memo%1").arg(i + 3)),
                 QStringList{QString::number(firstYear + i)});
    // Nine texts: the two headings plus the seven year headings Memo3 to Memo9.
    QCOMPARE(page.texts.size(), size_t(9));
    QCOMPARE(page.lines.size(), size_t(8));
    // Only the first and last of the eight lines are pinned: one horizontal, one vertical.
    QCOMPARE(page.lines[0].line, QLineF(13, 31, 13 + 186, 31));
    QCOMPARE(page.lines[7].line, QLineF(10 + 158, 34, 10 + 158, 34 + 129));
}

void PrintoutsTest::certificateListShowsEveryMemberInNumberOrder()
{
    OpenRegister open;
    open.reg.addMember(QStringLiteral("Cole"), QStringLiteral("Ann"),
                       {{QStringLiteral("Certificate"), 7}});
    // This member's "****" relation does not keep it off the list, and the two 7s show that
    // duplicates both print. The order is by certificate; only the first two last names are
    // checked.
    open.reg.addMember(
        QStringLiteral("Ames"), QStringLiteral("Bob"),
        {{QStringLiteral("Certificate"), 3}, {QStringLiteral("Relation"), QStringLiteral("****")}});
    open.reg.addMember(QStringLiteral("Baker"), QStringLiteral("Cy"),
                       {{QStringLiteral("Certificate"), 7}});
    open.reg.addMember(QStringLiteral("Dunn"), QStringLiteral("Di"),
                       {{QStringLiteral("Certificate"), 1}});
    showDuplicateCertificates();
    const PreparedReport& report = printed(m_recorder);
    QCOMPARE(report.name, QStringLiteral("frxDuplicates"));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("certificate")),
             (QStringList{"1", "3", "7", "7"}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("last name")).mid(0, 2),
             (QStringList{"Dunn", "Ames"}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("Memo1")),
             QStringList{QStringLiteral("Members with Duplicate Certificate Numbers")});
}

void PrintoutsTest::deletedMemberListCountsAndShowsTheMoment()
{
    OpenRegister open;
    open.reg.insert(QStringLiteral("Deletions"),
                    {{QStringLiteral("firstname"), QStringLiteral("Ann")},
                     {QStringLiteral("Lastname"), QStringLiteral("Cole")},
                     {QStringLiteral("Reason"), QStringLiteral("Moved away")},
                     {QStringLiteral("DateDeleted"), QStringLiteral("2024-03-14T15:07:09")}});
    open.reg.insert(QStringLiteral("Deletions"),
                    {{QStringLiteral("firstname"), QStringLiteral("Bob")},
                     {QStringLiteral("Lastname"), QStringLiteral("Ames")}});
    showDeletedMemberList();
    const PreparedReport& report = printed(m_recorder);
    // The deleted list prints on Letter turned sideways, 279.4 wide by 215.9 high.
    QCOMPARE(report.paper, QSizeF(279.4, 215.9));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("last name")), (QStringList{"Ames", "Cole"}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("date deleted")),
             QStringList{"03/14/2024 3:07:09 PM"});
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("total")), QStringList{"TOTAL RECORDS: 2"});
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("Page")), QStringList{"1"});
}

void PrintoutsTest::emptySideRegistersPrintTheirHeadings_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("footer");
    QTest::newRow("non-members") << "frxNonMembers"
                                 << "NON-MEMBERS (Belong to another Kivaro or Honorary)"
                                 << QStringList{"Page 1", "12/14/2025"};
    QTest::newRow("deleted members")
        << "frxDeleted"
        << "DELETED MEMBERS (Belong to another Kivaro or Honorary)"
        << QStringList{"9:05:00 AM", "1", "12/14/2025", "TOTAL RECORDS: 0"};
}

void PrintoutsTest::emptySideRegistersPrintTheirHeadings()
{
    QFETCH(QString, layout);
    QFETCH(QString, heading);
    QFETCH(QStringList, footer);
    OpenRegister open;
    showPrintout(open.dm, layout);
    const PreparedReport& report = printed(m_recorder);
    QCOMPARE(report.pages.size(), size_t(1));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("Memo1")), QStringList{heading});
    QStringList rest;
    for (const report::PreparedText& text : report.pages[0].texts)
        if (!text.element.startsWith(QLatin1String("Memo")))
            rest << text.text;
    // Both lists are sorted before comparing, so the order of the footer texts does not matter.
    rest.sort();
    footer.sort();
    QCOMPARE(rest, footer);
}

void PrintoutsTest::footerDatesPrintWhole_data()
{
    QTest::addColumn<QString>("layout");
    for (const char* layout :
         {"frxReportData", "frxRptCompanies", "frxDuplicates", "frxNonMembers", "frxDeleted"})
        QTest::newRow(layout) << QString::fromLatin1(layout);
}

void PrintoutsTest::footerDatesPrintWhole()
{
    QFETCH(QString, layout);
    OpenRegister open;
    open.reg.addMember(QStringLiteral("Ames"), QStringLiteral("Bob"));
    // The company list prints nothing until its caller opens it for a company.
    if (layout == QLatin1String("frxRptCompanies"))
        openCompanyList(open.dm.FDCompanies, companyCode(0));
    showPrintout(open.dm, layout);
    const PreparedReport& report = printed(m_recorder);
    const std::vector<report::PreparedText> dates =
        pagetext::named(report.pages.at(0), QStringLiteral("Date"));
    QCOMPARE(dates.size(), size_t(1));
    // What fits the box is what prints: the whole date on one line.
    QCOMPARE(dates.front().lines, QStringList{QStringLiteral("12/14/2025")});
}

void PrintoutsTest::everyPrintReadsTheRegisterAsItIsNow_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("lastColumn");
    QTest::newRow("first-name list") << "frxReportData"
                                     << "KivMaster"
                                     << "LastName";
    QTest::newRow("last-name list") << "frxLastNameReport"
                                    << "KivMaster"
                                    << "LastName";
    QTest::newRow("labels") << "frxRptLabels"
                            << "KivMaster"
                            << "LastName";
    QTest::newRow("non-members") << "frxNonMembers"
                                 << "NonMembers"
                                 << "Last";
    QTest::newRow("deleted members") << "frxDeleted"
                                     << "Deletions"
                                     << "Lastname";
}

void PrintoutsTest::everyPrintReadsTheRegisterAsItIsNow()
{
    QFETCH(QString, layout);
    QFETCH(QString, table);
    QFETCH(QString, lastColumn);
    OpenRegister open;
    // Only the last-name column is set; that column's name differs per table.
    open.reg.insert(table, {{lastColumn, QStringLiteral("Earlier")}});
    showPrintout(open.dm, layout);
    // Three prints on one register. Rows added between prints must appear, and after the table is
    // emptied the earlier row must be gone, so no print reuses rows read before.
    QVERIFY(anyTextContains(printed(m_recorder), QStringLiteral("Earlier")));
    open.reg.insert(table, {{lastColumn, QStringLiteral("Later")}});
    showPrintout(open.dm, layout);
    QVERIFY(anyTextContains(printed(m_recorder), QStringLiteral("Later")));
    open.reg.exec(QStringLiteral("delete from %1").arg(table));
    showPrintout(open.dm, layout);
    QVERIFY(!anyTextContains(printed(m_recorder), QStringLiteral("Earlier")));
}

void PrintoutsTest::fullListsLeaveOutOnlyNonMembers_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("first-name list") << "frxReportData";
    QTest::newRow("last-name list") << "frxLastNameReport";
}

void PrintoutsTest::fullListsLeaveOutOnlyNonMembers()
{
    QFETCH(QString, layout);
    OpenRegister open;
    // A member with no Relation, one with an empty Relation and one with Wife must all print. Only
    // Relation "****" is left out, and the count of 3 excludes it too.
    open.reg.addMember(QStringLiteral("NoRelation"), QStringLiteral("A"));
    open.reg.addMember(QStringLiteral("EmptyRelation"), QStringLiteral("B"),
                       {{QStringLiteral("Relation"), QString("")}});
    open.reg.addMember(QStringLiteral("Wife"), QStringLiteral("C"),
                       {{QStringLiteral("Relation"), QStringLiteral("Wife")}});
    open.reg.addMember(QStringLiteral("NonMember"), QStringLiteral("D"),
                       {{QStringLiteral("Relation"), QStringLiteral("****")}});
    showPrintout(open.dm, layout);
    const PreparedReport& report = printed(m_recorder);
    const QString names =
        pagetext::textsOf(report, QStringLiteral("name line")).join(QLatin1Char('|'));
    for (const char* member : {"NoRelation", "EmptyRelation", "Wife"})
        QVERIFY2(names.contains(QLatin1String(member)), qPrintable(names));
    QVERIFY2(!names.contains(QLatin1String("NonMember")), qPrintable(names));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("COUNT")),
             QStringList{QStringLiteral("Total Records: 3")});
}

void PrintoutsTest::unreadableRegisterIsShownByTheEngine()
{
    OpenRegister open;
    // With the table gone, the print presents nothing and reports exactly one problem. That
    // problem is filed under the layout's name and mentions the table, whatever the letter case.
    open.reg.exec(QStringLiteral("drop table NonMembers"));
    showNonMemberList();
    QVERIFY(m_recorder->presented.empty());
    QCOMPARE(m_recorder->problems.size(), size_t(1));
    QCOMPARE(m_recorder->problems[0].report, QStringLiteral("frxNonMembers"));
    QVERIFY2(m_recorder->problems[0].problems.join(QString()).contains(QStringLiteral("nonMembers"),
                                                                       Qt::CaseInsensitive),
             qPrintable(m_recorder->problems[0].problems.join(QString())));
}

void PrintoutsTest::certificateListErrorGoesToTheCaller()
{
    OpenRegister open;
    // Unlike the non-member list, the certificate list throws DatabaseError to its caller. The
    // recorder sees neither a report nor a problem.
    open.reg.exec(QStringLiteral("drop table KivMaster"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, showDuplicateCertificates());
    QVERIFY(m_recorder->presented.empty());
    QVERIFY(m_recorder->problems.empty());
}

void PrintoutsTest::pdfWrittenRowByRowIsThePreparedPrintout_data()
{
    QTest::addColumn<QString>("name");
    // A pointer to the TDM statement that each layout reads, used to check it is closed after
    // streaming.
    QTest::addColumn<Statement TDM::*>("statement");
    QTest::newRow("first-name list") << QStringLiteral("frxReportData") << &TDM::FDReportData;
    QTest::newRow("labels") << QStringLiteral("frxRptLabels") << &TDM::FDBuildLabels;
}

// Written as the members are read, the PDF holds what the prepared pages hold, word for word and
// place for place, and the statement keeps none of the rows it read.
void PrintoutsTest::pdfWrittenRowByRowIsThePreparedPrintout()
{
    QFETCH(QString, name);
    QFETCH(Statement TDM::*, statement);
    OpenRegister open;
    // Seventy members fill more than two pages either way: 70 / 30 gives 3 sheets of labels, and
    // 70 / 12 gives 6 pages of the first-name list.
    addMembers(open.reg, 70);
    QTemporaryDir dir;
    const QString streamed = dir.filePath(QStringLiteral("streamed.pdf"));
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    const int pages = writePrintoutPdf(open.dm, name, streamed);
    // After a streamed write, the statement is no longer open.
    QVERIFY(!(open.dm.*statement).isOpen());
    // Prepared after the streamed write, so it runs its own selection of the same rows.
    const PreparedReport prepared = preparePrintout(open.dm, name);
    QCOMPARE(pages, int(prepared.pages.size()));
    QVERIFY(pages > 2);
    report::writePdf(prepared, whole);
    const std::vector<pdfwords::Page> read = pdfwords::read(streamed);
    const std::vector<pdfwords::Page> expected = pdfwords::read(whole);
    QCOMPARE(int(read.size()), pages);
    QCOMPARE(read.size(), expected.size());
    // Every word must match in text and in box exactly, page by page.
    for (size_t p = 0; p < read.size(); ++p) {
        QCOMPARE(read[p].words.size(), expected[p].words.size());
        for (size_t w = 0; w < read[p].words.size(); ++w) {
            QCOMPARE(read[p].words[w].text, expected[p].words[w].text);
            QCOMPARE(read[p].words[w].box, expected[p].words[w].box);
        }
    }
    int names = 0;
    for (const pdfwords::Page& page : read)
        for (const pdfwords::Word& word : page.words)
            names += word.text.startsWith(QLatin1String("First"));
    // Each of the 70 members prints its first name exactly once across all pages.
    QCOMPARE(names, 70);
}

void PrintoutsTest::longestValuesLoseNoWord_data()
{
    using namespace longvalues;
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("values"); // those that must print whole
    // The list layouts must print every longest member value whole. Labels need only the name and
    // address columns, and the certificate list only the names.
    const QStringList member = longestMember().keys();
    const QVariantMap longest = longestMember();
    for (const char* list : {"frxReportData", "frxLastNameReport", "frxRptCompanies"})
        QTest::newRow(list) << list << valuesOf(longest, member);
    QTest::newRow("frxRptLabels") << "frxRptLabels"
                                  << valuesOf(longest, {"Firstname", "LastName", "Address", "Town",
                                                        "State", "Zip"});
    QTest::newRow("frxDuplicates")
        << "frxDuplicates" << valuesOf(longest, {"Firstname", "LastName"});
    QTest::newRow("frxNonMembers")
        << "frxNonMembers" << valuesOf(longestNonMember(), longestNonMember().keys());
    QTest::newRow("frxDeleted") << "frxDeleted"
                                << valuesOf(longestDeletion(), longestDeletion().keys());
}

// A row whose every text is as long as the register allows prints every word of it, smaller where
// it must, on the pages and in the PDF; every other text prints where and as it did beside a row
// of everyday values, and those print in their own fonts.
void PrintoutsTest::longestValuesLoseNoWord()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    // Each run builds its own register and PDF: one with everyday values, one with the longest.
    const longvalues::Printed ordinary =
        printThreeRows(layout, false, dir.filePath(QStringLiteral("ordinary.pdf")));
    const longvalues::Printed longest =
        printThreeRows(layout, true, dir.filePath(QStringLiteral("long.pdf")));

    // An empty list of faults passes. Otherwise each fault is shown on its own line.
    const QStringList faults =
        longvalues::longValueFaults(values, ordinary, longest, layoutNamed(layout));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Generates main() for PrintoutsTest. The moc include is needed for the Q_OBJECT class declared in
// this file.
QTEST_MAIN(PrintoutsTest)
#include "tst_printouts.moc"
