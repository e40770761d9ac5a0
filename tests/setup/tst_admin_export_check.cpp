#include "AdminRun.h"
#include "Csv.h"
#include "Schema.h"
#include "TestRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The text a value of the register should have in the exported file.
QString expectedCell(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}
} // namespace

class AdminExportCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void cleanup() { TestRegister::removeSettings(); }

    void csvFieldQuotesWhenNeeded_data();
    void csvFieldQuotesWhenNeeded();
    void exportedRowReadsBackExactly();
    void exportReplacesFilesOnlyWhenForced();
    void checkFindsDocumentAndCertificateProblems();
    void checkReportsDamageAndRepairsNothing_data();
    void checkReportsDamageAndRepairsNothing();
};

void AdminExportCheckTest::csvFieldQuotesWhenNeeded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain number") << "1500" << false << "1500";
    QTest::newRow("text asked to quote") << "Smith" << true << "\"Smith\"";
    QTest::newRow("empty text") << "" << true << "\"\"";
    QTest::newRow("comma") << "a,b" << false << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\"" << false << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "one\r\ntwo" << false << "\"one\r\ntwo\"";
}

void AdminExportCheckTest::csvFieldQuotesWhenNeeded()
{
    QFETCH(QString, text);
    QFETCH(bool, quote);
    QFETCH(QString, expected);
    const QString field = Csv::field(text, quote);
    QCOMPARE(field, expected);
    const auto back = Csv::parse(field + Csv::recordEnd());
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().first().text, text);
}

void AdminExportCheckTest::exportedRowReadsBackExactly()
{
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(
        QStringLiteral("O\"Hara, Jr"), QString(QLatin1String("")),
        {{QStringLiteral("Address"), QStringLiteral("12 Main St,\nApt 3")},
         {QStringLiteral("GeneralNotes"), QStringLiteral("He said \"yes\", then\r\nleft")},
         {QStringLiteral("KivLast"), QStringLiteral("Łukasz Żółć")},
         {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
         {QStringLiteral("Certificate"), 117},
         {QStringLiteral("CheckAmount"), 25.5},
         {QStringLiteral("Cards"), 1}});
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("export"));
    const AdminRun run = runAdminWith({QStringLiteral("export-csv"), folder});
    QCOMPARE(run.code, 0);
    QStringList expectedFiles;
    for (const Schema::Table& table : Schema::tables())
        expectedFiles << table.name + QStringLiteral(".csv");
    expectedFiles.sort();
    QCOMPARE(entriesUnder(folder), expectedFiles);

    const QByteArray bytes = readFile(folder + QStringLiteral("/KivMaster.csv"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const auto records = Csv::parse(QString::fromUtf8(bytes));
    QCOMPARE(records.size(), 2);
    QStringList header;
    for (const Csv::Field& field : records.at(0))
        header << field.text;
    QCOMPARE(header, Schema::table(QStringLiteral("KivMaster")).columnNames());

    const QVariantMap stored =
        registerContents(reg.databasePath())[QStringLiteral("KivMaster")].first();
    const Csv::Record& row = records.at(1);
    for (int i = 0; i < header.size(); ++i) {
        const QVariant value = stored.value(header.at(i));
        QVERIFY2(row.at(i).text == expectedCell(value),
                 qPrintable(header.at(i) + QStringLiteral(": ") + row.at(i).text));
        QVERIFY2(row.at(i).quoted == (!value.isNull() && value.typeId() == QMetaType::QString),
                 qPrintable(header.at(i)));
    }
    QCOMPARE(row.at(header.indexOf(QStringLiteral("LastName"))).text,
             QStringLiteral("O\"Hara, Jr"));
    QCOMPARE(row.at(header.indexOf(QStringLiteral("Address"))).text,
             QStringLiteral("12 Main St,\nApt 3"));
    QCOMPARE(row.at(header.indexOf(QStringLiteral("GeneralNotes"))).text,
             QStringLiteral("He said \"yes\", then\r\nleft"));
    QCOMPARE(row.at(header.indexOf(QStringLiteral("KivLast"))).text, QStringLiteral("Łukasz Żółć"));
    QCOMPARE(row.at(header.indexOf(QStringLiteral("Firstname"))).quoted, true); // an empty text
    QCOMPARE(row.at(header.indexOf(QStringLiteral("Town"))).quoted, false);     // no value
    QCOMPARE(row.at(header.indexOf(QStringLiteral("JoinKiv"))).text,
             QStringLiteral("1998-03-01T00:00:00"));
}

void AdminExportCheckTest::exportReplacesFilesOnlyWhenForced()
{
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Documents.csv")), "my own list");

    const AdminRun refused = runAdminWith({QStringLiteral("export-csv"), dir.path()});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--force")), qPrintable(refused.err));
    QCOMPARE(entriesUnder(dir.path()), QStringList{QStringLiteral("Documents.csv")});
    QCOMPARE(readFile(dir.filePath(QStringLiteral("Documents.csv"))), QByteArray("my own list"));

    const AdminRun forced =
        runAdminWith({QStringLiteral("export-csv"), QStringLiteral("--force"), dir.path()});
    QCOMPARE(forced.code, 0);
    QCOMPARE(entriesUnder(dir.path()).size(), 6);
    QVERIFY(readFile(dir.filePath(QStringLiteral("Documents.csv")))
                .startsWith("\xEF\xBB\xBF"
                            "DocumentID,ID,Document_Name\r\n"));
}

void AdminExportCheckTest::checkFindsDocumentAndCertificateProblems()
{
    TestRegister reg;
    reg.writeSettings();
    const int smith = reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                                    {{QStringLiteral("Certificate"), 7}});
    const int jones = reg.addMember(QStringLiteral("Jones"), QStringLiteral("Ann"),
                                    {{QStringLiteral("Certificate"), 7}});
    reg.addMember(QStringLiteral("Brown"), QStringLiteral("Tom"),
                  {{QStringLiteral("Certificate"), 8}});
    const QString present = reg.documentsPath() + QStringLiteral("/present.pdf");
    const QString missing = reg.documentsPath() + QStringLiteral("/missing.pdf");
    const QString stray = reg.documentsPath() + QStringLiteral("/stray.pdf");
    writeFile(present, "here");
    writeFile(stray, "nobody's");
    reg.insert(QStringLiteral("Documents"),
               {{QStringLiteral("ID"), smith}, {QStringLiteral("Document_Name"), native(present)}});
    const int lost = reg.insert(
        QStringLiteral("Documents"),
        {{QStringLiteral("ID"), jones}, {QStringLiteral("Document_Name"), native(missing)}});

    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Integrity: ok")), qPrintable(run.out));
    QVERIFY2(run.out.contains(
                 QStringLiteral(
                     "Documents rows whose file is missing: 1\n  Document %1 of member %2: %3\n")
                     .arg(lost)
                     .arg(jones)
                     .arg(native(missing))),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(
                 QStringLiteral("Files in the documents folder that no row names: 1\n  %1\n")
                     .arg(native(stray))),
             qPrintable(run.out));
    QVERIFY2(
        run.out.contains(QStringLiteral("Certificate numbers held by more than one member: 1\n"
                                        "  Certificate 7: Jones Ann (ID %1), Smith John (ID %2)\n")
                             .arg(jones)
                             .arg(smith)),
        qPrintable(run.out));
}

void AdminExportCheckTest::checkReportsDamageAndRepairsNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("a table gone") << "drop table"
                                  << "noshow";
    QTest::newRow("a page overwritten") << "overwrite"
                                        << "DAMAGED";
    QTest::newRow("no database at all") << "letter"
                                        << "not a database";
}

void AdminExportCheckTest::checkReportsDamageAndRepairsNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestRegister reg;
    reg.writeSettings();
    reg.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 150; ++i)
        reg.addMember(QStringLiteral("Member%1").arg(i), QStringLiteral("First"));
    reg.exec(QStringLiteral("COMMIT"));
    if (damage == QLatin1String("drop table")) {
        reg.exec(QStringLiteral("DROP TABLE noshow"));
    } else if (damage == QLatin1String("overwrite")) {
        QFile file(reg.databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(3 * 4096));
        file.write(QByteArray(4096, '\x5A'));
    } else {
        writeFile(reg.databasePath(), "Dear secretary, this is a letter.");
    }
    const QByteArray before = readFile(reg.databasePath());

    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("DAMAGED")), qPrintable(run.out));
    QVERIFY2(run.out.contains(message), qPrintable(run.out));
    QCOMPARE(readFile(reg.databasePath()), before);
}

QTEST_GUILESS_MAIN(AdminExportCheckTest)
#include "tst_admin_export_check.moc"
