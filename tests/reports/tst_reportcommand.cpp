#include "TestRegister.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run
{
    int code = -1;
    QString err;
};

Run admin(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KIVARO_ADMIN_EXECUTABLE), arguments);
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("kivaro-admin did not finish")};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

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

private:
    TestRegister m_reg;
    QTemporaryDir m_out;
};

void ReportCommandTest::initTestCase()
{
    m_reg.writeSettings();
    m_reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                    {{QStringLiteral("Cards"), 1},
                     {QStringLiteral("Company"), QStringLiteral("Salvage")},
                     {QStringLiteral("Relation"), QStringLiteral("Wife")},
                     {QStringLiteral("Certificate"), 12},
                     {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-07T00:00:00")}});
    m_reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zoe"),
                    {{QStringLiteral("Company"), QStringLiteral("Engine")},
                     {QStringLiteral("Certificate"), 12}});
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
    const QString pdf = m_out.filePath(arguments.first() + QStringLiteral(".pdf"));
    const Run run =
        admin(QStringList{QStringLiteral("report"), arguments.first(), pdf} + arguments.mid(1));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString text = pdfText(pdf);
    const QStringList printed = trimmedLines(text);
    for (const QString& line : lines)
        QVERIFY2(printed.filter(line).size() == 1,
                 qPrintable(line + QStringLiteral(" not once in:\n") + text));
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral(" in:\n") + text));
}

void ReportCommandTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("company without members") << QStringList{"frxRptCompanies", "--company", "Bay"}
                                             << 1 << "Kivaro Error: NO COMPANY RECORDS FOUND";
    QTest::newRow("company list without a company")
        << QStringList{"frxRptCompanies"} << 2 << "--company CODE";
    QTest::newRow("company for another list")
        << QStringList{"frxReportData", "--company", "Bay"} << 2 << "--company CODE";
    QTest::newRow("unknown report")
        << QStringList{"frxNothing"} << 2 << "unknown report \"frxNothing\"";
}

void ReportCommandTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString pdf = m_out.filePath(QStringLiteral("refused.pdf"));
    const Run run =
        admin(QStringList{QStringLiteral("report"), arguments.first(), pdf} + arguments.mid(1));
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(ReportCommandTest)
#include "tst_reportcommand.moc"
