/*
 * Qt Test cases that run the admin tool's export-csv and check commands through runAdminWith
 * against a throwaway register built by TestRegister, then inspect the exit code, the printed text
 * and the files written or left alone. Export tests parse the CSV files back with Csv::parse and
 * compare them cell by cell with registerContents, or byte for byte with expected text. Check
 * tests damage or populate the register and its documents folder, then verify the report and,
 * where damage is found, that the database bytes did not change. Tests that need a register write
 * its settings with writeSettings, and cleanup removes them after each function. Rows that rely on
 * a register file's bytes or on SQLite terms skip when TestRegister::onServer().
 */
#include "AdminRun.h"
#include "Csv.h"
#include "ForeignSchemas.h"
#include "Schema.h"
#include "TestRegister.h"

#include <filesystem>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Paths are compared in the form the tool prints and the form Document_Name holds, so expected
// text is built with native separators too.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The text a value of the register should have in the exported file.
QString expectedCell(const QVariant& value)
{
    // A null value and an empty text both read back as an empty string; the quoted flag tells them
    // apart, and that flag is checked separately.
    return value.isNull() ? QString() : value.toString();
}
// The KivMaster.csv that export-csv writes for one member whose last name is text.
Csv::Record exportedMember(const QString& lastName, const QStringList& options)
{
    // Builds a fresh register with a single member for each call, so two calls within one test
    // function start from the same state.
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(lastName, QStringLiteral("John"));
    QTemporaryDir dir;
    const AdminRun run =
        runAdminWith(QStringList{QStringLiteral("export-csv")} + options + QStringList{dir.path()});
    // qFatal stops the whole run, because a helper that returns a record cannot use QVERIFY.
    if (run.code != 0)
        qFatal("export-csv failed: %s", qPrintable(run.err));
    const auto records =
        Csv::parse(QString::fromUtf8(readFile(dir.filePath(QStringLiteral("KivMaster.csv")))));
    // Removed here rather than left to cleanup, which only runs once the whole test function ends,
    // so the next call writes its settings afresh.
    TestRegister::removeSettings();
    // Record 0 is the header, so record 1 is the only member; value() gives an empty record if the
    // export wrote none.
    return records.value(1);
}

// Finds LastName by its position in the schema's column order, which is the order
// exportedRowReadsBackExactly proves the header follows.
QString lastNameOf(const Csv::Record& record)
{
    return record
        .value(int(Schema::table(QStringLiteral("KivMaster"))
                       .columnNames()
                       .indexOf(QStringLiteral("LastName"))))
        .text;
}

// Makes path look as if nothing had written it for two hours.
void age(const QString& path)
{
    // The repair test ages one temporary copy this way and leaves another fresh, so only the old
    // one counts as abandoned.
    std::filesystem::last_write_time(std::filesystem::path(path.toStdString()),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(2));
}
} // namespace

class AdminExportCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests write and remove settings in the user scope, so outside ctest they would overwrite
    // a real installation's settings.
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    // Runs after each test function and each data row, even when a QVERIFY returns early, so no
    // test leaves settings behind.
    void cleanup() { TestRegister::removeSettings(); }

    void csvFieldQuotesWhenNeeded_data();
    void csvFieldQuotesWhenNeeded();
    void exportedRowReadsBackExactly();
    void exportReplacesFilesOnlyWhenForced();
    void exportOfEveryKindOfValueIsAsItWas_data();
    void exportOfEveryKindOfValueIsAsItWas();
    void exportOfManyRowsReadsBackRowForRow();
    void exportNeutralisesFormulas_data();
    void exportNeutralisesFormulas();
    void checkFindsDocumentAndCertificateProblems();
    void checkReportsDamageAndRepairsNothing_data();
    void checkReportsDamageAndRepairsNothing();
    void checkNamesEveryForeignObject_data();
    void checkNamesEveryForeignObject();
    void repairRemovesOrphansAndLeftoverCopies_data();
    void repairRemovesOrphansAndLeftoverCopies();
    void dataPathNamingAFolderIsSaidAsSuch_data();
    void dataPathNamingAFolderIsSaidAsSuch();
};

// With quote false a field is quoted only when it holds a comma, a quote or a line break. Inner
// quotes are doubled: say "hi" becomes "say ""hi""".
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

// Parsing the field plus a record end must give back one record whose first field is the original
// text, so the quoting is shown to be reversible, including for an empty quoted text.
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
    // A subfolder that does not exist yet, so export-csv must create it.
    const QString folder = dir.filePath(QStringLiteral("export"));
    const AdminRun run = runAdminWith({QStringLiteral("export-csv"), folder});
    QCOMPARE(run.code, 0);
    // One file per described table plus History.csv, and the folder must hold exactly these files.
    QStringList expectedFiles;
    for (const Schema::Table& table : Schema::describedTables())
        expectedFiles << table.name + QStringLiteral(".csv");
    expectedFiles << QStringLiteral("History.csv");
    expectedFiles.sort();
    QCOMPARE(entriesUnder(folder), expectedFiles);
    // Each file heads its columns as the register names them, the claims' tables too.
    for (const Schema::Table& table : Schema::describedTables()) {
        const auto file = Csv::parse(
            QString::fromUtf8(readFile(folder + QLatin1Char('/') + table.name + ".csv")));
        QStringList columns;
        for (const Csv::Field& field : file.value(0))
            columns << field.text;
        QCOMPARE(columns, table.columnNames());
    }

    const QByteArray bytes = readFile(folder + QStringLiteral("/KivMaster.csv"));
    // UTF-8 byte order mark first and CR LF after the last record.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const auto records = Csv::parse(QString::fromUtf8(bytes));
    // The header plus the one member.
    QCOMPARE(records.size(), 2);
    QStringList header;
    for (const Csv::Field& field : records.at(0))
        header << field.text;
    QCOMPARE(header, Schema::table(QStringLiteral("KivMaster")).columnNames());

    // Expected cells come from what the database holds after storing, not from the values passed
    // in.
    const QVariantMap stored =
        registerContents(reg.databasePath())[QStringLiteral("KivMaster")].first();
    const Csv::Record& row = records.at(1);
    for (int i = 0; i < header.size(); ++i) {
        const QVariant value = stored.value(header.at(i));
        QVERIFY2(row.at(i).text == expectedCell(value),
                 qPrintable(header.at(i) + QStringLiteral(": ") + row.at(i).text));
        // A cell is quoted exactly when the stored value is a non-null string. For example,
        // Certificate 117 stored as a number gives a bare 117, and the empty Firstname gives "".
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

// Export refuses a folder that already holds one of its file names unless --force is given. The
// refused run must leave the stranger file unchanged and write nothing beside it.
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
    // Documents.csv is replaced, not duplicated, so the count is the table files plus History.csv.
    QCOMPARE(entriesUnder(dir.path()).size(), int(Schema::describedTables().size()) + 1);
    QVERIFY(readFile(dir.filePath(QStringLiteral("Documents.csv")))
                .startsWith("\xEF\xBB\xBF"
                            "DocumentID,ID,Document_Name\r\n"));
}

// Each row's records are the exact lines of one exported file. In the default rows a text cell
// beginning with =, +, -, @, tab or CR gains an apostrophe. The --raw rows pass an empty
// apostrophe so %1 vanishes, e.g. "%1@home" gives "'@home" or "@home".
void AdminExportCheckTest::exportOfEveryKindOfValueIsAsItWas_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("records");
    const QString header = QStringLiteral(
        "\uFEFFID,Firstname,LastName,Address,Town,State,Zip,Joined,Company,Status,DOB,JoinKiv,"
        "Certificate,MemberNumber,Relation,KivLast,KivFirst,KivAddress,KivTown,KivState,KivZip,"
        "CheckAmount,CheckNumber,NoCheck,Cards,Special,Extra,DeptBadge,NonMember,Phone,DeptMember,"
        "check,EmailAddress,GeneralNotes");
    const QString history = QStringLiteral("\uFEFFHistoryID,ChangedAt,ChangedBy,TableName,RecordID,"
                                           "Action,ColumnName,Before,After,ArchiveID");
    // Matches the first member added by the test. The numbers 117 and 25.5 are bare, while the
    // dates and texts are quoted.
    const auto member1 = [](const QString& apostrophe) {
        return QStringLiteral(
                   "1,\"\",\"%1=HYPERLINK(\"\"x\"\",\"\"y\"\")\",\"12 Main St,\nApt 3\",,,,,,,,"
                   "\"1998-03-01T00:00:00\",117,,,\"Łukasz Żółć 😀\",,,,,,25.5,,0,1,0,0,,0,"
                   "\"%1+1 555\",0,0,,\"He said \"\"yes\"\", then\r\nleft\"")
            .arg(apostrophe);
    };
    // 'Brien gets no further apostrophe, and the e-mail address starts with a quote, so neither is
    // prefixed. The empty Town is "" while unset columns are bare.
    const auto member2 = [](const QString& apostrophe) {
        return QStringLiteral(
                   "2,\"%1@home\",\"%1\ttab\",\"%1\rcr\",\"\",,\"%1-0100\",,,,,,,,,\"'Brien\","
                   ",,,,,0.1,,0,0,0,0,,0,,0,0,\"\"\"q\"\"@example.org\",")
            .arg(apostrophe);
    };
    // The numbers are never prefixed, even -5 with its leading minus, and 123456789.125 is written
    // in full.
    const QString member3 =
        QStringLiteral("3,\"Zoë\",\"Plain\",,,,,,,,,,,,,,,,,,,123456789.125,-5,0,0,0,0,,0,,0,0,,");
    // Bytes stored as text that are no UTF-8, and a text holding a zero, as Qt's driver reads them.
    const auto member4 = [](const QString& apostrophe) {
        return QStringLiteral("4,\"A") + QChar(0) +
               QStringLiteral("BC\",\"\uFFFD(AB\u0080\uFFFD\",,,,,,,,,,,,,,,,,,,,,0,0,0,0,,0,,0,0,,"
                              "\"%1=\uFFFD\"")
                   .arg(apostrophe);
    };
    // One History row for each pair in changes, numbered 1 to 5, then the removal as 6. A null
    // Before gives a bare empty cell, 2.0 is written as 2 and 1e300 as 1e+300.
    const auto entries = [](const QString& apostrophe) {
        const QString change =
            QStringLiteral("%1,\"2024-01-02T03:04:05\",\"clerk\",\"KivMaster\",1,\"change\","
                           "\"LastName\",%2");
        return QStringList{
            change.arg(1).arg(QStringLiteral("\"25.5\",\"30\",")),
            change.arg(2).arg(QStringLiteral("\"%1=1+1\",\"%1-x\",").arg(apostrophe)),
            change.arg(3).arg(QStringLiteral(",\"a\"\"b,c\nd\",")),
            change.arg(4).arg(QStringLiteral("\"1\",\"2\",")),
            change.arg(5).arg(QStringLiteral("\"AB,C\",\"1e+300\",")),
            QStringLiteral("6,\"2024-01-02T03:04:06\",\"clerk\",\"KivMaster\",2,\"remove\",,,,7")};
    };
    const QString apostrophe = QStringLiteral("'");
    // A server keeps only valid text: the member of stray bytes is a register file's alone.
    const bool file = !TestRegister::onServer();
    QTest::newRow("members") << QStringList() << "KivMaster"
                             << QStringList{header, member1(apostrophe), member2(apostrophe),
                                            member3} +
                                    (file ? QStringList{member4(apostrophe)} : QStringList());
    QTest::newRow("members, raw") << QStringList{QStringLiteral("--raw")} << "KivMaster"
                                  << QStringList{header, member1({}), member2({}), member3} +
                                         (file ? QStringList{member4({})} : QStringList());
    QTest::newRow("history") << QStringList() << "History"
                             << QStringList{history} + entries(apostrophe);
    QTest::newRow("history, raw") << QStringList{QStringLiteral("--raw")} << "History"
                                  << QStringList{history} + entries({});
}

// The files as export-csv has always written them, for values of every kind: what a streamed
// export writes must not differ by a byte.
void AdminExportCheckTest::exportOfEveryKindOfValueIsAsItWas()
{
    QFETCH(QStringList, options);
    QFETCH(QString, table);
    QFETCH(QStringList, records);
    if (TestRegister::onServer() && table == QLatin1String("History"))
        QSKIP("a server keeps before and after as texts, not as the values bound here");
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(
        QStringLiteral("=HYPERLINK(\"x\",\"y\")"), QString(QLatin1String("")),
        {{QStringLiteral("Address"), QStringLiteral("12 Main St,\nApt 3")},
         {QStringLiteral("GeneralNotes"), QStringLiteral("He said \"yes\", then\r\nleft")},
         {QStringLiteral("KivLast"), QStringLiteral("Łukasz Żółć 😀")},
         {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
         {QStringLiteral("Certificate"), 117},
         {QStringLiteral("CheckAmount"), 25.5},
         {QStringLiteral("Phone"), QStringLiteral("+1 555")},
         {QStringLiteral("Cards"), 1}});
    reg.addMember(QStringLiteral("\ttab"), QStringLiteral("@home"),
                  {{QStringLiteral("Address"), QStringLiteral("\rcr")},
                   {QStringLiteral("Zip"), QStringLiteral("-0100")},
                   {QStringLiteral("KivLast"), QStringLiteral("'Brien")},
                   {QStringLiteral("Town"), QString(QLatin1String(""))},
                   {QStringLiteral("CheckAmount"), 0.1},
                   {QStringLiteral("EmailAddress"), QStringLiteral("\"q\"@example.org")}});
    reg.addMember(
        QStringLiteral("Plain"), QStringLiteral("Zoë"),
        {{QStringLiteral("CheckAmount"), 123456789.125}, {QStringLiteral("CheckNumber"), -5}});
    // A raw insert that bypasses addMember, so the stored values need not be valid text; only a
    // register file keeps them.
    if (!TestRegister::onServer())
        reg.exec(QStringLiteral("insert into KivMaster (Firstname, LastName, GeneralNotes) values "
                                "(CAST(x'41004243' AS TEXT), CAST(x'C328414280FF' AS TEXT), "
                                "CAST(x'3DEDA080' AS TEXT))"));
    // Before/After pairs of mixed kinds. The fifth Before is bytes on a register file and text on
    // a server.
    const QList<QPair<QVariant, QVariant>> changes{
        {25.5, 30},
        {QStringLiteral("=1+1"), QStringLiteral("-x")},
        {QVariant(), QStringLiteral("a\"b,c\nd")},
        {1, 2.0},
        {TestRegister::onServer() ? QVariant(QStringLiteral("AB,C")) : QVariant(QByteArray("AB,C")),
         1e300}};
    for (const auto& [before, after] : changes)
        reg.insert(QStringLiteral("History"),
                   {{QStringLiteral("ChangedAt"), QStringLiteral("2024-01-02T03:04:05")},
                    {QStringLiteral("ChangedBy"), QStringLiteral("clerk")},
                    {QStringLiteral("TableName"), QStringLiteral("KivMaster")},
                    {QStringLiteral("RecordID"), 1},
                    {QStringLiteral("Action"), QStringLiteral("change")},
                    {QStringLiteral("ColumnName"), QStringLiteral("LastName")},
                    {QStringLiteral("Before"), before},
                    {QStringLiteral("After"), after}});
    // The removal leaves ColumnName, Before and After unset, which gives bare empty cells and
    // ArchiveID 7.
    reg.insert(QStringLiteral("History"),
               {{QStringLiteral("ChangedAt"), QStringLiteral("2024-01-02T03:04:06")},
                {QStringLiteral("ChangedBy"), QStringLiteral("clerk")},
                {QStringLiteral("TableName"), QStringLiteral("KivMaster")},
                {QStringLiteral("RecordID"), 2},
                {QStringLiteral("Action"), QStringLiteral("remove")},
                {QStringLiteral("ArchiveID"), 7}});
    QTemporaryDir dir;
    const AdminRun run =
        runAdminWith(QStringList{QStringLiteral("export-csv")} + options + QStringList{dir.path()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QByteArray written = readFile(dir.filePath(table + QStringLiteral(".csv")));
    // Records joined by the record end, with one more after the last, encoded as UTF-8; every byte
    // must match.
    QCOMPARE(written, (records.join(Csv::recordEnd()) + Csv::recordEnd()).toUtf8());
}

// Far more rows than are ever written out at once, each with characters of one, two, three and
// four bytes: every row comes back whole, once, in order.
void AdminExportCheckTest::exportOfManyRowsReadsBackRowForRow()
{
    TestRegister reg;
    reg.writeSettings();
    const int members = 3000;
    // One transaction around all the inserts, rather than one commit per member.
    reg.exec(QStringLiteral("BEGIN"));
    // The notes repeat 1 to 7 times (1 + i % 7), so rows vary in length. Certificate i % 30000 is
    // simply i for these 3000 members.
    for (int i = 0; i < members; ++i)
        reg.addMember(QStringLiteral("Ñandú %1").arg(i), QStringLiteral("Zoë"),
                      {{QStringLiteral("GeneralNotes"),
                        QStringLiteral("Note %1, \"quoted\"\r\n€ 😀 ").arg(i).repeated(1 + i % 7)},
                       {QStringLiteral("CheckAmount"), i + 0.25},
                       {QStringLiteral("Certificate"), i % 30000}});
    reg.exec(QStringLiteral("COMMIT"));
    QTemporaryDir dir;
    const AdminRun run = runAdminWith({QStringLiteral("export-csv"), dir.path()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // simplified() collapses runs of whitespace, so a count printed in aligned columns still
    // matches "KivMaster 3000".
    QVERIFY2(run.out.simplified().contains(QStringLiteral("KivMaster %1").arg(members)),
             qPrintable(run.out));

    const auto records =
        Csv::parse(QString::fromUtf8(readFile(dir.filePath(QStringLiteral("KivMaster.csv")))));
    const QList<QVariantMap> stored =
        registerContents(reg.databasePath())[QStringLiteral("KivMaster")];
    // The header plus one record per member, compared with the stored rows in the same order.
    QCOMPARE(records.size(), members + 1);
    const QStringList header = Schema::table(QStringLiteral("KivMaster")).columnNames();
    for (int row = 0; row < members; ++row)
        for (int column = 0; column < header.size(); ++column)
            QVERIFY2(records.at(row + 1).at(column).text ==
                         expectedCell(stored.at(row).value(header.at(column))),
                     qPrintable(QStringLiteral("row %1, %2").arg(row).arg(header.at(column))));
}

// Two members share certificate 7 and Brown holds 8 alone, so exactly one duplicate is reported.
// One document row names a file that exists, one names a file that is absent, and one file has no
// row. check still exits 0, as none of these is damage.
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

// Each kind of damage pairs with text that must appear besides DAMAGED. Dropping the table noshow
// must name it.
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
    if (TestRegister::onServer())
        QSKIP("a register file's own bytes");
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestRegister reg;
    reg.writeSettings();
    // After the rows are added in one transaction, the overwrite replaces the 4096 bytes starting
    // at offset 12288 with one repeated byte.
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
        // The whole file becomes plain text, so it is no database at all.
        writeFile(reg.databasePath(), "Dear secretary, this is a letter.");
    }
    // Taken after the damage, so the comparison below proves that check writes nothing even to a
    // damaged file.
    const QByteArray before = readFile(reg.databasePath());

    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("DAMAGED")), qPrintable(run.out));
    QVERIFY2(run.out.contains(message), qPrintable(run.out));
    QCOMPARE(readFile(reg.databasePath()), before);
}

// A leading =, +, -, @, tab or CR gains an apostrophe. An = inside the text is left alone, and a
// text already starting with an apostrophe is not given a second one.
void AdminExportCheckTest::exportNeutralisesFormulas_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("exported");
    QTest::newRow("equals") << "=HYPERLINK(\"x\",\"y\")"
                            << "'=HYPERLINK(\"x\",\"y\")";
    QTest::newRow("plus") << "+1+1"
                          << "'+1+1";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "'\r=1";
    QTest::newRow("inside only") << "Smith=Jones"
                                 << "Smith=Jones";
    QTest::newRow("apostrophe already") << "'Brien"
                                        << "'Brien";
}

// Each row is exported twice; with --raw the stored text must come back unchanged.
void AdminExportCheckTest::exportNeutralisesFormulas()
{
    QFETCH(QString, stored);
    QFETCH(QString, exported);
    QCOMPARE(lastNameOf(exportedMember(stored, {})), exported);
    QCOMPARE(lastNameOf(exportedMember(stored, {QStringLiteral("--raw")})), stored);
}

void AdminExportCheckTest::checkNamesEveryForeignObject_data()
{
    // Rows come from addForeignSchemaRows with the columns sql and named.
    addForeignSchemaRows();
}

// The statements add objects the tool does not make itself. check must count them in the DAMAGED
// line, name each one, and leave the file untouched.
void AdminExportCheckTest::checkNamesEveryForeignObject()
{
    if (TestRegister::onServer())
        QSKIP("foreign objects written in SQLite's terms");
    QFETCH(QStringList, sql);
    QFETCH(QStringList, named);
    TestRegister reg;
    reg.writeSettings();
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    for (const QString& statement : sql)
        reg.exec(statement);
    const QByteArray before = readFile(reg.databasePath());

    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("DAMAGED: %1\n").arg(named.size())),
             qPrintable(run.out));
    for (const QString& object : named)
        QVERIFY2(run.out.contains(QStringLiteral("  Not as Kivaro makes it: ") + object),
                 qPrintable(run.out));
    QCOMPARE(readFile(reg.databasePath()), before);
}

// Files are removed only with --repair and a y answer, or with --repair --yes. An empty answer
// counts as no, and check alone never asks.
void AdminExportCheckTest::repairRemovesOrphansAndLeftoverCopies_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("check alone") << QStringList{} << "y\n" << false;
    QTest::newRow("repair, answered no") << QStringList{"--repair"} << "n\n" << false;
    QTest::newRow("repair, no answer") << QStringList{"--repair"} << "" << false;
    QTest::newRow("repair, answered yes") << QStringList{"--repair"} << "y\n" << true;
    QTest::newRow("repair --yes") << QStringList{"--repair", "--yes"} << "" << true;
}

void AdminExportCheckTest::repairRemovesOrphansAndLeftoverCopies()
{
    QFETCH(QStringList, options);
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    TestRegister reg;
    reg.writeSettings();
    const int smith = reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    // Four files: one named by a row, one named by none, one old temporary copy and one fresh
    // temporary copy.
    const QString kept = reg.documentsPath() + QStringLiteral("/will.pdf");
    const QString orphan = reg.documentsPath() + QStringLiteral("/card.pdf");
    const QString leftover = reg.documentsPath() + QStringLiteral("/.deed.pdf.partial-a1B2c3");
    const QString attaching = reg.documentsPath() + QStringLiteral("/.photo.jpg.partial-Z9y8X7");
    writeFile(kept, "named by a row");
    writeFile(orphan, "copied, but its row was never written");
    writeFile(leftover, "half a copy");
    writeFile(attaching, "an attach under way");
    age(leftover);
    reg.insert(QStringLiteral("Documents"),
               {{QStringLiteral("ID"), smith}, {QStringLiteral("Document_Name"), native(kept)}});

    // The answer is fed to the tool as its standard input.
    const AdminRun run = runAdminWith(QStringList{QStringLiteral("check")} + options, answer);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(
                 QStringLiteral("Files in the documents folder that no row names: 1\n  %1\n")
                     .arg(native(orphan))),
             qPrintable(run.out));
    // Both temporary copies are reported, but only the aged one may be removed; the fresh one
    // counts as an attach still under way.
    QVERIFY2(run.out.contains(QStringLiteral("Temporary copies left by an attach that never "
                                             "finished: 2\n  %1\n  %2\n")
                                  .arg(native(leftover), native(attaching))),
             qPrintable(run.out));
    // The prompt appears only for --repair without --yes. For check alone the y answer is never
    // read.
    QCOMPARE(run.out.contains(QStringLiteral("[y/N]")), options == QStringList{"--repair"});
    QCOMPARE(QFileInfo::exists(orphan), !removed);
    QCOMPARE(QFileInfo::exists(leftover), !removed);
    QCOMPARE(run.out.contains(QStringLiteral("Removed %1\n").arg(native(orphan))), removed);
    QCOMPARE(run.out.contains(QStringLiteral("Removed %1\n").arg(native(leftover))), removed);
    QVERIFY(QFileInfo::exists(kept));
    QVERIFY(QFileInfo::exists(attaching));
}

void AdminExportCheckTest::dataPathNamingAFolderIsSaidAsSuch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("inOutput");
    QTest::addColumn<int>("code");
    // check tells a register it cannot read from a damaged one.
    QTest::newRow("check") << QStringList{"check"} << true << 2;
    // backup and restore report on the error stream and exit 1.
    QTest::newRow("backup") << QStringList{"backup"} << false << 1;
    QTest::newRow("restore") << QStringList{"restore", "BACKUP"} << false << 1;
}

void AdminExportCheckTest::dataPathNamingAFolderIsSaidAsSuch()
{
    if (TestRegister::onServer())
        QSKIP("a register file's setting");
    QFETCH(QStringList, arguments);
    QFETCH(bool, inOutput);
    QFETCH(int, code);
    TestRegister reg;
    reg.writeSettings();
    QTemporaryDir folder;
    // A backup is made while DataPath is still valid, so restore is given a real backup folder:
    // the first entry under Backups.
    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backup = reg.root() + QStringLiteral("/Backups/") +
                           QDir(reg.root() + QStringLiteral("/Backups"))
                               .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                               .first();
    arguments.replaceInStrings(QStringLiteral("BACKUP"), backup);
    // Settings are rewritten and then DataPath is pointed at an existing folder. Closing the block
    // ends the QSettings object, so its value is written before the tool runs.
    TestRegister::removeSettings();
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"));
        reg.writeSettings();
        settings.setValue(QStringLiteral("DataPath"), native(folder.path()));
    }

    const AdminRun run = runAdminWith(arguments);
    QCOMPARE(run.code, code);
    const QString said = inOutput ? run.out : run.err;
    QVERIFY2(said.contains(QStringLiteral("The setting DataPath names the folder %1, not a "
                                          "register file")
                               .arg(native(folder.path()))),
             qPrintable(said));
    // The folder exists, so the message must not claim that it does not.
    QVERIFY2(!said.contains(QStringLiteral("does not exist")), qPrintable(said));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(AdminExportCheckTest)
#include "tst_admin_export_check.moc"
