/*
 * Runs the kivaro-admin executable's report command against a small register built once in
 * initTestCase, and checks either the PDF it writes or the way it refuses. Each case starts the
 * executable as a separate process through admin(), which returns the exit code and standard
 * error. Printed text is read back with pdftotext, and label positions are read with
 * pdfwords::read. All cases share one TestRegister and one temporary output directory, so every
 * row relies on the records added at the start, and the label rows rewrite the settings around
 * each run.
 */
#include "PdfWords.h"
#include "TestRegister.h"
#include "uDataModule.h"
#include "uLib.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run
{
    // Stays -1 when the process did not finish in time, so no real exit code is mistaken for
    // success.
    int code = -1;
    QString err;
};

// Runs the executable with the given arguments and waits at most 60 seconds; a run that outlasts
// this reports code -1 with its own message, so the callers' exit-code checks fail with that text
// instead of hanging.
Run admin(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KIVARO_ADMIN_EXECUTABLE), arguments);
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("kivaro-admin did not finish")};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// Extracts the PDF's text with the pdftotext tool in layout mode, so the columns of one printed
// row stay on one line; a failed or timed-out run returns a marker string, which fails every
// expected-line check and shows in the message.
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// simplified() trims each line and collapses runs of whitespace to one space, so layout columns
// compare as single-spaced text such as "Salvage 03/07/1998".
QStringList trimmedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << line.simplified();
    return lines;
}
} // namespace

// kivaro-admin report, as a batch job would run it: the register the settings name, a PDF out.
class ReportCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesThePrintout_data();
    void writesThePrintout();
    void refusals_data();
    void refusals();
    void labelsOnTheChosenStock_data();
    void labelsOnTheChosenStock();

private:
    TestRegister m_reg;
    QTemporaryDir m_out;
};

void ReportCommandTest::initTestCase()
{
    // Settings are written before any record is added; the rows below rely on these four records:
    // two Salvage members, one Engine member, a certificate 12 shared by two members, and one
    // non-member.
    m_reg.writeSettings();
    // Smith is the only member with Cards set, the one the "marked" label row keeps and the one
    // printed with a leading "**"; his JoinKiv date is expected back as 03/07/1998.
    m_reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                    {{QStringLiteral("Cards"), 1},
                     {QStringLiteral("Company"), QStringLiteral("Salvage")},
                     {QStringLiteral("Relation"), QStringLiteral("Wife")},
                     {QStringLiteral("Certificate"), 12},
                     {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-07T00:00:00")}});
    m_reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zoe"),
                    {{QStringLiteral("Company"), QStringLiteral("Engine")},
                     {QStringLiteral("Certificate"), 12}});
    // Baker has no certificate; the first-name list expects him absent with a total of 2, while
    // both company rows expect him.
    m_reg.addMember(QStringLiteral("Baker"), QStringLiteral("Al"),
                    {{QStringLiteral("Company"), QStringLiteral("Salvage")},
                     {QStringLiteral("Relation"), QStringLiteral("****")}});
    m_reg.insert(QStringLiteral("NonMembers"), {{QStringLiteral("Last"), QStringLiteral("Ashford")},
                                                {QStringLiteral("First"), QStringLiteral("Nora")}});
}

void ReportCommandTest::writesThePrintout_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("absent");
    // Each row gives the report name and its options, then lines that must each match exactly one
    // printed line, then words that must not appear anywhere in the text.
    QTest::newRow("first-name list") << QStringList{"frxReportData"}
                                     << QStringList{"All Members by first name Report",
                                                    "** John Smith",
                                                    "Salvage 03/07/1998",
                                                    "(Wife) ,",
                                                    "Zoe Adams",
                                                    "Total Records: 2"}
                                     << QStringList{"Baker"};
    QTest::newRow("company list") << QStringList{"frxRptCompanies", "--company", "Salvage"}
                                  << QStringList{"Sheet 4", "Baker, Al", "** Smith, John",
                                                 "Total Records: 2"}
                                  << QStringList{"Adams"};
    QTest::newRow("labels") << QStringList{"frxRptLabels"}
                            << QStringList{"Zoe Adams", "Al Baker", "John Smith"} << QStringList{};
    QTest::newRow("labels of the card-marked")
        << QStringList{"frxRptLabels", "--whom", "marked"} << QStringList{"John Smith"}
        << QStringList{"Adams", "Baker"};
    // The company code is given in lower case here and still selects the Salvage members.
    QTest::newRow("labels of one company")
        << QStringList{"frxRptLabels", "--whom", "company", "--company", "salvage"}
        << QStringList{"Al Baker", "John Smith"} << QStringList{"Adams"};
    QTest::newRow("labels of everyone, from the fifth")
        << QStringList{"frxRptLabels", "--whom", "all", "--start", "5", "--stock", "a4-24"}
        << QStringList{"Zoe Adams", "Al Baker", "John Smith"} << QStringList{};
    // The dues sheet's name carries its year span; the header must list 2026 to 2032, with no
    // 2025.
    QTest::newRow("dues sheet") << QStringList{"frxRPT20262032"}
                                << QStringList{"Members Name 2026 2027 2028 2029 2030 2031 2032"}
                                << QStringList{"2025"};
    QTest::newRow("certificate list") << QStringList{"frxDuplicates"}
                                      << QStringList{"Members with Duplicate Certificate Numbers",
                                                     "12 John Smith", "12 Zoe Adams"}
                                      << QStringList{};
    QTest::newRow("non-members") << QStringList{"frxNonMembers"}
                                 << QStringList{"Ashford Nora", "Page 1"} << QStringList{};
}

void ReportCommandTest::writesThePrintout()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    // The PDF is named after the report, so each row writes its own file in the temporary
    // directory.
    const QString pdf = m_out.filePath(arguments.first() + QStringLiteral(".pdf"));
    // The command line is report, the report name, the output path, then the row's remaining
    // options.
    const Run run =
        admin(QStringList{QStringLiteral("report"), arguments.first(), pdf} + arguments.mid(1));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString text = pdfText(pdf);
    const QStringList printed = trimmedLines(text);
    // filter() matches substrings, so a line passes when exactly one printed line contains it; a
    // name printed twice, such as a duplicated label, fails.
    for (const QString& line : lines)
        QVERIFY2(printed.filter(line).size() == 1,
                 qPrintable(line + QStringLiteral(" not once in:\n") + text));
    // Absent words are searched in the raw text, so they must not occur even inside another word.
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral(" in:\n") + text));
}

void ReportCommandTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Exit code 1 marks a valid request that finds no records; code 2 marks a refused command
    // line. The message need only be contained in standard error.
    QTest::newRow("company without members") << QStringList{"frxRptCompanies", "--company", "Bay"}
                                             << 1 << "Kivaro Error: NO COMPANY RECORDS FOUND";
    QTest::newRow("company list without a company")
        << QStringList{"frxRptCompanies"} << 2 << "--company CODE";
    QTest::newRow("company for another list")
        << QStringList{"frxReportData", "--company", "Bay"} << 2 << "--company CODE";
    QTest::newRow("unknown report")
        << QStringList{"frxNothing"} << 2 << "unknown report \"frxNothing\"";
    QTest::newRow("unknown stock")
        << QStringList{"frxRptLabels", "--stock", "avery"} << 2
        << "unknown stock \"avery\"; the stocks are kivaro-30, letter-30, a4-21, a4-24, a4-14";
    // The --start bound follows the stock: 14 for a4-14, and 30 when no stock is given.
    QTest::newRow("start past the sheet")
        << QStringList{"frxRptLabels", "--stock", "a4-14", "--start", "15"} << 2
        << "--start must be a number from 1 to 14";
    QTest::newRow("start at nought") << QStringList{"frxRptLabels", "--start", "0"} << 2
                                     << "--start must be a number from 1 to 30";
    QTest::newRow("start not a number") << QStringList{"frxRptLabels", "--start", "five"} << 2
                                        << "--start must be a number from 1 to 30";
    QTest::newRow("whom unknown") << QStringList{"frxRptLabels", "--whom", "friends"} << 2
                                  << "--whom must be all, marked or company";
    QTest::newRow("one company without a company")
        << QStringList{"frxRptLabels", "--whom", "company"} << 2 << "--company CODE";
    QTest::newRow("a company for everyone's labels")
        << QStringList{"frxRptLabels", "--company", "Hose"} << 2 << "--company CODE";
    QTest::newRow("unknown company for labels")
        << QStringList{"frxRptLabels", "--whom", "company", "--company", "Attic"} << 2
        << "unknown company \"Attic\"; the companies are Engine, Hooks, Hose, Salvage, Rescue, Bay";
    QTest::newRow("label options for another list")
        << QStringList{"frxReportData", "--stock", "a4-21"} << 2 << "go with frxRptLabels";
    QTest::newRow("labels of a company without members")
        << QStringList{"frxRptLabels", "--whom", "company", "--company", "Bay"} << 1
        << "Kivaro Error: NO COMPANY RECORDS FOUND";
}

void ReportCommandTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    // All rows share one output path; each passing row asserts the file was never written, so none
    // leaves it behind for the next.
    const QString pdf = m_out.filePath(QStringLiteral("refused.pdf"));
    const Run run =
        admin(QStringList{QStringLiteral("report"), arguments.first(), pdf} + arguments.mid(1));
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
}

void ReportCommandTest::labelsOnTheChosenStock_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QPointF>("firstLabel"); // the corner of its name line
    // With nothing remembered and no options, the page is 210 by 280 mm and the first name line is
    // at (12, 16); an unknown remembered stock expects the same.
    QTest::newRow("as before") << "" << QStringList{} << QSizeF(210, 280)
                               << QPointF(10 + 2, 15 + 1);
    // Starting at the fifth position puts the first label four 38.1 mm rows down the first column,
    // at (7.65, 169.55) on A4.
    QTest::newRow("A4 14-up from the fifth")
        << "" << QStringList{"--stock", "a4-14", "--start", "5"} << QSizeF(210, 297)
        << QPointF(4.65 + 3, 15.15 + 4 * 38.1 + 2);
    QTest::newRow("the stock chosen last")
        << "a4-24" << QStringList{} << QSizeF(210, 297) << QPointF(7 + 3, 12.9 + 2);
    QTest::newRow("a stock no longer known")
        << "a4-99" << QStringList{} << QSizeF(210, 280) << QPointF(10 + 2, 15 + 1);
    // Options override the remembered stock: letter-30 is 215.9 by 279.4 mm, and position 12 lands
    // one column across and one 25.4 mm row down, at (77.6125, 40.1).
    QTest::newRow("another than the one chosen last")
        << "a4-24" << QStringList{"--stock", "letter-30", "--start", "12"} << QSizeF(215.9, 279.4)
        << QPointF(74.6125 + 3, 12.7 + 25.4 + 2);
}

// Where the first label prints in the PDF, in millimetres.
void ReportCommandTest::labelsOnTheChosenStock()
{
    QFETCH(QString, remembered);
    QFETCH(QStringList, options);
    QFETCH(QSizeF, paper);
    QFETCH(QPointF, firstLabel);
    // Settings are rewritten before the run to clear any stock remembered by an earlier row, and
    // again after it so a remembered choice does not reach later rows or tests.
    m_reg.writeSettings();
    if (!remembered.isEmpty())
        QVERIFY(SetUserChoice(TDM::KeyPath, QStringLiteral("LabelStock"), remembered));
    const QString pdf = m_out.filePath(QStringLiteral("labels.pdf"));
    const Run run =
        admin(QStringList{QStringLiteral("report"), QStringLiteral("frxRptLabels"), pdf} + options);
    m_reg.writeSettings();
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Standard error must be empty, so even the fallback from an unknown remembered stock has to
    // be silent.
    QCOMPARE(run.err, QString());
    const std::vector<pdfwords::Page> pages = pdfwords::read(pdf);
    QCOMPARE(pages.size(), size_t(1));
    // Page size is compared to within half a millimetre in each direction.
    QVERIFY(std::abs(pages[0].size.width() - paper.width()) < 0.5 &&
            std::abs(pages[0].size.height() - paper.height()) < 0.5);
    // Zoe Adams is expected on the first label position, so the box of her word shows where that
    // label prints.
    const QRectF zoe = pages[0].find(QStringLiteral("Zoe"));
    QVERIFY(!zoe.isNull());
    // The glyph box sits 2 px right of and 1 px below the name-line corner at 96 dpi, about 0.53
    // and 0.26 mm; for the default row that is (12.53, 16.26), to be met within 0.75 mm each way.
    const QPointF glyphs = firstLabel + QPointF(2 * 25.4 / 96, 25.4 / 96);
    QVERIFY2(std::abs(zoe.left() - glyphs.x()) < 0.75 && std::abs(zoe.top() - glyphs.y()) < 0.75,
             qPrintable(QStringLiteral("(%1, %2)").arg(zoe.left()).arg(zoe.top())));
}

// QTEST_MAIN supplies main(), creating the application object and running every private slot, each
// data-driven slot once per row.
QTEST_MAIN(ReportCommandTest)
#include "tst_reportcommand.moc"
