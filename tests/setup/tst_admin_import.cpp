/*
 * Tests how old Access registers are read and imported into a new register. The Csv parser is
 * checked on small texts, and MdbToolsReader on fixture Access files. The importer is fed through
 * CsvSourceReader, an in-memory SourceReader whose tables hold raw CSV cells, and oldRegister
 * builds a small old register that each import test changes in one place. importInto runs
 * importTables inside createRegister's callback, so a refused import leaves no register behind,
 * which several tests check along with the settings file. The last tests cover moving document
 * paths out of the old folder.
 */
#include "AccessImport.h"
#include "AdminRun.h"
#include "CommandError.h"
#include "Connection.h"
#include "Csv.h"
#include "NewRegister.h"
#include "Schema.h"
#include "Statement.h"
#include "TestRegister.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString fixtures = QStringLiteral(KIVARO_ACCESS_FIXTURES);
// The old Windows folder of the documents; Van Dyke's document lies under it and Smith's
// elsewhere.
const QString movedFrom = QStringLiteral("C:\\ProgramData\\Kivaro\\Documents");

// An old register held as CSV texts, as mdb-export prints them.
class CsvSourceReader : public SourceReader
{
public:
    // Keys are table names in whatever case the old file uses. Each row maps a column to its cell
    // exactly as CSV shows it, quotes included, e.g. "\"Smith\"" for a text and "7" for a number.
    QMap<QString, QList<QMap<QString, QString>>> tables; // by the file's table name: raw CSV cells
    // Added to the stored row count in rowCount, so a table can look as if a row were lost between
    // counting and reading.
    QMap<QString, int> uncounted; // rows the count finds but the reading does not

    QStringList tableNames() override { return tables.keys(); }
    // Each read builds the CSV text afresh from the current cells, so a test's changes to tables
    // after oldRegister take effect.
    SourceTable readTable(const QString& name) override { return tableFromCsv(name, csvOf(name)); }
    int rowCount(const QString& name) override
    {
        return int(tables.value(name).size()) + uncounted.value(name);
    }

private:
    // The register's columns spelled in upper case, as names match without regard to case, plus
    // any column a row has that the register lacks. A missing cell is an empty unquoted field.
    QString csvOf(const QString& name) const
    {
        // For Deletions with an added Comment cell, the header ends in ",COMMENT", the spelling
        // the refusal message repeats. Lines are joined with CRLF and the text ends with one.
        const auto& rows = tables.value(name);
        QStringList columns = Schema::table(name).columnNames();
        for (const auto& row : rows)
            for (const QString& column : row.keys())
                if (!columns.contains(column, Qt::CaseInsensitive))
                    columns << column;
        QStringList lines{columns.join(QLatin1Char(',')).toUpper()};
        for (const auto& row : rows) {
            QStringList cells;
            for (const QString& column : columns)
                cells << row.value(column);
            lines << cells.join(QLatin1Char(','));
        }
        return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
};

CsvSourceReader oldRegister()
{
    // Table names keep the old file's mixed case, while the report expects register spellings such
    // as members and NonMembers. Empty tables still count as present.
    CsvSourceReader old;
    old.tables[QStringLiteral("MEMBERS")] = {};
    old.tables[QStringLiteral("nonmembers")] = {{{"ID", "3"},
                                                 {"Last", "\"Ashford\""},
                                                 {"First", "\"Nora\""},
                                                 {"Company", "\"Auxiliary\""}}};
    old.tables[QStringLiteral("noshow")] = {};
    old.tables[QStringLiteral("Deletions")] = {{{"id", "5"},
                                                {"Lastname", "\"Fenwick\""},
                                                {"datejoin", "\"1961-05-02T00:00:00\""},
                                                {"Reason", "\"Deceased\""},
                                                {"DateDeleted", "\"2021-03-08T14:20:00\""}}};
    // Van Dyke's row carries an address with a comma, an empty quoted Town, notes with doubled
    // quotes and a CRLF, and a day-zero DOB. Smith's row has only four cells, so every other
    // column becomes an empty unquoted field.
    old.tables[QStringLiteral("KivMaster")] = {
        {{"ID", "7"},
         {"LastName", "\"Van Dyke\""},
         {"Firstname", "\"Anna\""},
         {"Address", "\"12 Main St, Apt 3\""},
         {"Town", "\"\""},
         {"GeneralNotes", "\"Said \"\"yes\"\"\r\nthen left\""},
         {"JoinKiv", "\"1998-03-01T00:00:00\""},
         {"DOB", "\"1899-12-30T00:00:00\""},
         {"Certificate", "117"},
         {"Relation", "\"****\""},
         {"CheckAmount", "25.5000"},
         {"CheckNumber", "1500"},
         {"Cards", "1"},
         {"NoCheck", "0"}},
        {{"ID", "12"}, {"LastName", "\"Smith\""}, {"Firstname", "\"John\""}, {"Cards", "0"}}};
    // Document 4 lies under movedFrom and is moved; document 9 on another drive is left, giving
    // one path moved and one left.
    old.tables[QStringLiteral("Documents")] = {
        {{"DocumentID", "4"},
         {"ID", "7"},
         {"Document_Name", "\"C:\\ProgramData\\Kivaro\\Documents\\card.pdf\""}},
        {{"DocumentID", "9"}, {"ID", "12"}, {"Document_Name", "\"D:\\Scans\\will.pdf\""}}};
    return old;
}

ImportReport importInto(const QString& dir, SourceReader& source, const DocumentsMove& move,
                        UnconvertibleDates dates = UnconvertibleDates::AsNoDate)
{
    // The callback captures report by reference and runs on the new register's database. An
    // exception from importTables leaves report unset and leaves importInto, which the refusal
    // tests catch.
    ImportReport report;
    createRegister(dir, false, [&](QSqlDatabase& db, const RegisterLayout&, NewPaths&) {
        report = importTables(source, db, move, dates);
    });
    return report;
}

QString rendered(const QVector<Csv::Record>& records)
{
    // Quoted fields are wrapped in < and >, fields are joined with | and records with /. So
    // "1,,\"\"" renders as "1||<>", keeping an unquoted empty field apart from a quoted empty
    // text.
    QStringList lines;
    for (const Csv::Record& record : records) {
        QStringList fields;
        for (const Csv::Field& field : record)
            fields << (field.quoted ? QLatin1Char('<') + field.text + QLatin1Char('>')
                                    : field.text);
        lines << fields.join(QLatin1Char('|'));
    }
    return lines.join(QStringLiteral("/"));
}
} // namespace

class AdminImportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void init() { TestRegister::removeSettings(); }
    void cleanupTestCase() { TestRegister::removeSettings(); }

    void csvParsesQuotedFields_data();
    void csvParsesQuotedFields();
    void csvRefusesMalformedText_data();
    void csvRefusesMalformedText();
    void readerReadsTextsNumbersAndDates();
    void readerKeepsLineBreaksInTexts();
    void readerGivesUnconvertibleDateAsPrinted();
    void readerReportsUnreadableFile();
    void importKeepsEveryValueAndIdentifier();
    void removedMembersNumbersAreNeverReused();
    void refusalLeavesNoRegister_data();
    void refusalLeavesNoRegister();
    void commandRefusesFileWithoutTheRegistersTables();
    void unconvertibleDatesComeOverAsNoDateAndAreListed();
    void newRegisterWithForeignObjectIsRefused();
    void documentPathsMoveFromTheOldFolder_data();
    void documentPathsMoveFromTheOldFolder();
};

void AdminImportTest::csvParsesQuotedFields_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("expected"); // <quoted>, fields split by |, records by /
    // Line breaks inside quotes survive in both CRLF and LF form. A leading byte-order mark is
    // dropped, a missing final line end still closes the last record, and an empty text gives no
    // records at all.
    QTest::newRow("plain") << "a,b\n1,2\n"
                           << "a|b/1|2";
    QTest::newRow("no last line end") << "a,b\r\n1,2"
                                      << "a|b/1|2";
    QTest::newRow("comma and quote") << "\"x, \"\"y\"\"\",z\n"
                                     << "<x, \"y\">|z";
    QTest::newRow("line breaks kept") << "\"New line\r\nin field\",\"two\nlines\"\r\n"
                                      << "<New line\r\nin field>|<two\nlines>";
    QTest::newRow("no value and empty text") << "1,,\"\"\n"
                                             << "1||<>";
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "ID\n4\n"
                                     << "ID/4";
    QTest::newRow("nothing") << ""
                             << "";
}

void AdminImportTest::csvParsesQuotedFields()
{
    QFETCH(QString, csv);
    QFETCH(QString, expected);
    QCOMPARE(rendered(Csv::parse(csv)), expected);
}

void AdminImportTest::csvRefusesMalformedText_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("message");
    // Line numbers count from 1; an unterminated field is named by the line its opening quote is
    // on, not the last line read.
    QTest::newRow("unterminated") << "a,b\n\"open\nstill open"
                                  << "starting on line 2 never ends";
    QTest::newRow("quote inside") << "a,b\nx\"y,z\n"
                                  << "quote inside an unquoted field on line 2";
    QTest::newRow("text after quote") << "\"a\"b,c\n"
                                      << "text after the closing quote on line 1";
}

void AdminImportTest::csvRefusesMalformedText()
{
    QFETCH(QString, csv);
    QFETCH(QString, message);
    try {
        // Csv::parse must throw CommandError; reaching QFAIL means it returned normally.
        Csv::parse(csv);
        QFAIL("must be refused");
    } catch (const CommandError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void AdminImportTest::readerReadsTextsNumbersAndDates()
{
    // The reader returns each value as the text mdbtools prints: a date in ISO form, money with
    // four decimals, and an empty cell as a null QVariant.
    MdbToolsReader reader(fixtures + QStringLiteral("/ASampleDatabase.accdb"));
    QCOMPARE(reader.tableNames(), QStringList{QStringLiteral("Asset Items")});
    const SourceTable table = reader.readTable(QStringLiteral("Asset Items"));
    QCOMPARE(table.columns.size(), 13);
    QCOMPARE(table.rows.size(), 65);
    const auto value = [&](int row, const char* column) {
        return table.rows.at(row).at(table.columns.indexOf(QLatin1String(column)));
    };
    QCOMPARE(value(0, "Asset No"), QVariant(QStringLiteral("30050")));
    QCOMPARE(value(0, "Make"), QVariant(QStringLiteral("GEO Rocket")));
    QCOMPARE(value(0, "Acquired"), QVariant(QStringLiteral("1997-09-02T00:00:00")));
    QCOMPARE(value(0, "Cost"), QVariant(QStringLiteral("1995.5000")));
    QCOMPARE(value(0, "Warranty"), QVariant(QStringLiteral("12")));
    QVERIFY(value(0, "Comments").isNull());
}

void AdminImportTest::readerKeepsLineBreaksInTexts()
{
    MdbToolsReader reader(fixtures + QStringLiteral("/DateTestDatabase.mdb"));
    QCOMPARE(reader.tableNames(), QStringList{QStringLiteral("DateTest")});
    // exportCsv gives the raw text, and its 7 records are the header and six rows. Record 6 keeps
    // a real CRLF inside the field, while record 5 keeps a backslash sequence as literal
    // characters.
    const QVector<Csv::Record> records = Csv::parse(reader.exportCsv(QStringLiteral("DateTest")));
    QCOMPARE(records.size(), 7);
    QCOMPARE(records.at(0).at(4).text, QStringLiteral("LongTextCol"));
    QCOMPARE(records.at(1).at(1).text, QStringLiteral("2021-12-02T00:00:00"));
    QCOMPARE(records.at(6).at(4).text, QStringLiteral("New line\r\nin field"));
    QCOMPARE(records.at(6).at(5).text, QStringLiteral("No new line"));
    QCOMPARE(records.at(5).at(4).text, QStringLiteral("Escaped new line \\r\\n in field"));
}

void AdminImportTest::readerGivesUnconvertibleDateAsPrinted()
{
    // The year 9999 in row 2: mdbtools prints it as day zero of January 1900.
    MdbToolsReader reader(fixtures + QStringLiteral("/DateTestDatabase.mdb"));
    const SourceTable table = reader.readTable(QStringLiteral("DateTest"));
    const QString printed =
        table.rows.at(1).at(table.columns.indexOf(QStringLiteral("DateTimeCol"))).toString();
    // The printed text is kept unchanged, and isUnconvertibleDate is what marks it for the import.
    QCOMPARE(printed, QStringLiteral("1900-01-00T00:00:00"));
    QVERIFY(isUnconvertibleDate(printed));
}

void AdminImportTest::readerReportsUnreadableFile()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Old.mdb")), "not an Access file");
    // The reader is built outside the try, so the error has to come from tableNames, as a
    // CommandError naming mdb-tables.
    MdbToolsReader reader(dir.filePath(QStringLiteral("Old.mdb")));
    try {
        reader.tableNames();
        QFAIL("must fail");
    } catch (const CommandError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("mdb-tables could not read")),
                 qPrintable(e.message()));
    }
}

void AdminImportTest::removedMembersNumbersAreNeverReused()
{
    QTemporaryDir dir;
    // Member 15 appears only as the owner of a document, not in KivMaster, whose highest number is
    // 12.
    CsvSourceReader old = oldRegister();
    // Member 15 was removed in the old register; a document of theirs stayed behind.
    old.tables[QStringLiteral("Documents")].append(
        {{"DocumentID", "11"}, {"ID", "15"}, {"Document_Name", "\"C:\\Docs\\old.pdf\""}});
    importInto(dir.path(), old, {});
    const QString name = QStringLiteral("reuse-check");
    {
        // The database is opened on its own connection name. A lastInsertId of 16 shows that the
        // next number follows the referenced 15, not the highest member, 12. The block ends so
        // that every QSqlDatabase copy is gone before removeDatabase, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.filePath(QStringLiteral("Database/Kivaro.sqlite")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("INSERT INTO KivMaster (LastName) VALUES ('Newcomer')")));
        QCOMPARE(query.lastInsertId().toInt(), 16);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void AdminImportTest::importKeepsEveryValueAndIdentifier()
{
    QTemporaryDir dir;
    CsvSourceReader old = oldRegister();
    const ImportReport report =
        importInto(dir.path(), old, {movedFrom, QStringLiteral("/srv/kivaro/Documents")});
    // Rows are reported per table in this fixed order and under the register's spellings, whatever
    // case or order the source uses.
    const QVector<QPair<QString, int>> expectedRows{
        {QStringLiteral("members"), 0},   {QStringLiteral("NonMembers"), 1},
        {QStringLiteral("noshow"), 0},    {QStringLiteral("Deletions"), 1},
        {QStringLiteral("KivMaster"), 2}, {QStringLiteral("Documents"), 2}};
    QCOMPARE(report.rows, expectedRows);
    QCOMPARE(report.documentPathsMoved, 1);
    QCOMPARE(report.documentPathsLeft, 1);

    const QString database = dir.filePath(QStringLiteral("Database/Kivaro.sqlite"));
    const auto contents = registerContents(database);
    const QVariantMap vanDyke = contents[QStringLiteral("KivMaster")].at(0);
    QCOMPARE(vanDyke.value("ID").toInt(), 7);
    QCOMPARE(vanDyke.value("LastName").toString(), QStringLiteral("Van Dyke"));
    QCOMPARE(vanDyke.value("Address").toString(), QStringLiteral("12 Main St, Apt 3"));
    QCOMPARE(vanDyke.value("GeneralNotes").toString(), QStringLiteral("Said \"yes\"\r\nthen left"));
    QCOMPARE(vanDyke.value("JoinKiv").toString(), QStringLiteral("1998-03-01T00:00:00"));
    QVERIFY(vanDyke.value("DOB").isNull()); // day zero is no date
    QCOMPARE(vanDyke.value("Certificate").toInt(), 117);
    QCOMPARE(vanDyke.value("Relation").toString(), QStringLiteral("****"));
    QCOMPARE(vanDyke.value("CheckAmount").toDouble(), 25.5);
    QCOMPARE(vanDyke.value("CheckNumber").toInt(), 1500);
    QCOMPARE(vanDyke.value("Cards").toInt(), 1);
    // Town was a quoted empty text and comes over as an empty string, while State had no cell and
    // stays null.
    QVERIFY(!vanDyke.value("Town").isNull());
    QCOMPARE(vanDyke.value("Town").toString(), QString());
    QVERIFY(vanDyke.value("State").isNull());
    const QVariantMap smith = contents[QStringLiteral("KivMaster")].at(1);
    QCOMPARE(smith.value("ID").toInt(), 12);
    QCOMPARE(smith.value("NoCheck").toInt(), 0); // yes/no is never null
    QCOMPARE(contents[QStringLiteral("Deletions")].at(0).value("id").toInt(), 5);
    QCOMPARE(contents[QStringLiteral("Deletions")].at(0).value("DateDeleted").toString(),
             QStringLiteral("2021-03-08T14:20:00"));
    QCOMPARE(contents[QStringLiteral("NonMembers")].at(0).value("ID").toInt(), 3);
    const auto documents = contents[QStringLiteral("Documents")];
    QCOMPARE(documents.at(0).value("DocumentID").toInt(), 4);
    QCOMPARE(documents.at(0).value("ID").toInt(), 7);
    QCOMPARE(documents.at(0).value("Document_Name").toString(),
             QDir::toNativeSeparators(QStringLiteral("/srv/kivaro/Documents/card.pdf")));
    // The document outside the old folder keeps its Windows path unchanged.
    QCOMPARE(documents.at(1).value("Document_Name").toString(),
             QStringLiteral("D:\\Scans\\will.pdf"));

    // A member added afterwards never takes an imported member's number.
    Connection connection;
    connection.setDatabase(database);
    connection.connect();
    Statement add(connection, QStringLiteral("insert into KivMaster (LastName) values (:Param1)"));
    add.bindText(QStringLiteral("Param1"), QStringLiteral("Newcomer"));
    add.execute();
    Statement last(connection,
                   QStringLiteral("select ID from KivMaster where LastName = 'Newcomer'"));
    last.open();
    QCOMPARE(last.field(QStringLiteral("ID")).asInteger(), 13);
}

void AdminImportTest::refusalLeavesNoRegister_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column"); // empty: the table is missing
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("documentsTo");
    QTest::addColumn<int>("uncounted");
    QTest::addColumn<QStringList>("message");
    // Each row breaks one thing: a cell in the first row of a table, a whole table when column is
    // empty, the row count, or the documents target. message lists fragments that must all appear.
    QTest::newRow("missing table") << "noshow"
                                   << ""
                                   << ""
                                   << "" << 0 << QStringList{"The Access file has no table noshow"};
    // 26 letters, one more than the 25 that LastName allows.
    QTest::newRow("over-long text") << "KivMaster"
                                    << "LastName"
                                    << "\"Abcdefghijklmnopqrstuvwxyz\""
                                    << "" << 0
                                    << QStringList{"Table KivMaster, row 1 (identifier 7)",
                                                   "LastName longer than 25 characters"};
    QTest::newRow("unconvertible date, when strict")
        << "KivMaster"
        << "DOB"
        << "\"1900-01-00T00:00:00\""
        << "" << 0
        << QStringList{"Table KivMaster, row 1 (identifier 7), column DOB: "
                       "\"1900-01-00T00:00:00\" is not a date"};
    QTest::newRow("column without a place")
        << "Deletions"
        << "Comment"
        << "\"x\""
        << "" << 0 << QStringList{"Deletions", "column COMMENT"};
    // The letters O in "15OO" make it no whole number.
    QTest::newRow("not a whole number")
        << "KivMaster"
        << "CheckNumber"
        << "15OO"
        << "" << 0
        << QStringList{"row 1 (identifier 7), column CheckNumber: \"15OO\" is not a whole number"};
    // The moved path becomes "/", then 250 characters, then "/card.pdf", which is 260 characters
    // against the 255 that Document_Name holds.
    QTest::newRow("moved path too long") << ""
                                         << ""
                                         << "" << QString(250, QLatin1Char('d')) << 0
                                         << QStringList{"Table Documents, row 1 (identifier 4)",
                                                        "Document_Name longer than 255 characters"};
    // One uncounted row makes KivMaster count 3 while 2 are read and stored.
    QTest::newRow("a row lost on the way")
        << "KivMaster"
        << ""
        << ""
        << "" << 1
        << QStringList{"Table KivMaster: the Access file counts 3 rows, 2 were read and 2 stored"};
}

void AdminImportTest::refusalLeavesNoRegister()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, documentsTo);
    QFETCH(int, uncounted);
    QFETCH(QStringList, message);
    CsvSourceReader old = oldRegister();
    // Only one branch applies: uncounted first, then a missing table, then a replaced cell in row
    // 0. The path row names no table and changes nothing here.
    if (uncounted > 0)
        old.uncounted[table] = uncounted;
    else if (!table.isEmpty() && column.isEmpty())
        old.tables.remove(table);
    else if (!table.isEmpty())
        old.tables[table][0][column] = cell;
    // Only the path row supplies an old folder; every other row passes a null one.
    const DocumentsMove move{documentsTo.isEmpty() ? QString() : movedFrom,
                             QStringLiteral("/") + documentsTo};

    QTemporaryDir dir;
    // The register goes into a subfolder that must not exist afterwards, and the failure message
    // lists anything left in it.
    const QString root = dir.filePath(QStringLiteral("register"));
    try {
        // Refuse turns a day-zero date into an error instead of an empty date.
        importInto(root, old, move, UnconvertibleDates::Refuse);
        QFAIL("the import must be refused");
    } catch (const CommandError& e) {
        for (const QString& part : message)
            QVERIFY2(e.message().contains(part), qPrintable(e.message()));
    }
    QVERIFY2(!QFileInfo::exists(root), qPrintable(entriesUnder(root).join(QLatin1Char(' '))));
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
}

void AdminImportTest::commandRefusesFileWithoutTheRegistersTables()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("register"));
    // The sample file has only Asset Items, so the command stops at members, the first table the
    // register needs. It exits with code 1 and prints the program's name before the message.
    const AdminRun run = runAdminWith({QStringLiteral("import-access"),
                                       fixtures + QStringLiteral("/ASampleDatabase.accdb"), root});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, QStringLiteral("kivaro-admin: The Access file has no table members\n"));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
}

void AdminImportTest::unconvertibleDatesComeOverAsNoDateAndAreListed()
{
    CsvSourceReader old = oldRegister();
    // Three date cells get the day-zero text, and Reason, a text column, gets the same text.
    old.tables[QStringLiteral("KivMaster")][0]["DOB"] = "\"1900-01-00T00:00:00\"";
    old.tables[QStringLiteral("KivMaster")][1]["JoinKiv"] = "\"1900-01-00T00:00:00\"";
    old.tables[QStringLiteral("Deletions")][0]["datejoin"] = "\"1900-01-00T00:00:00\"";
    old.tables[QStringLiteral("Deletions")][0]["Reason"] = "\"1900-01-00T00:00:00\"";
    QTemporaryDir dir;
    const ImportedRegister imported =
        importRegister(old, dir.path(), false, {}, UnconvertibleDates::AsNoDate);

    const auto contents = registerContents(imported.layout.databaseFile);
    QVERIFY(contents[QStringLiteral("KivMaster")].at(0).value("DOB").isNull());
    QVERIFY(contents[QStringLiteral("KivMaster")].at(1).value("JoinKiv").isNull());
    QVERIFY(contents[QStringLiteral("Deletions")].at(0).value("datejoin").isNull());
    // A text is a text, whatever it looks like.
    QCOMPARE(contents[QStringLiteral("Deletions")].at(0).value("Reason").toString(),
             QStringLiteral("1900-01-00T00:00:00"));
    // Only the three date columns are emptied and listed, and the list lies next to the database.
    // Each expected line is matched with a newline on both sides, so it must be a whole line that
    // is not the first. The 0x0077 mask covers group and other bits, which must all be clear.
    QCOMPARE(imported.report.emptiedDates.size(), 3);
    QCOMPARE(imported.emptiedDatesFile, dir.filePath(QStringLiteral("Database/import-dates.txt")));
    const QString listed = QString::fromUtf8(readFile(imported.emptiedDatesFile));
    for (const char* line : {"\nTable Deletions, identifier 5, column datejoin\n",
                             "\nTable KivMaster, identifier 7, column DOB\n",
                             "\nTable KivMaster, identifier 12, column JoinKiv\n"})
        QVERIFY2(listed.contains(QLatin1String(line)), qPrintable(listed));
    QCOMPARE(QFileInfo(imported.emptiedDatesFile).permissions() & 0x0077,
             QFileDevice::Permissions());

    // The same old register is then imported strictly into a fresh folder, with the settings
    // cleared first, and it must throw and leave no folder.
    QTemporaryDir strictDir;
    const QString root = strictDir.filePath(QStringLiteral("register"));
    TestRegister::removeSettings();
    QVERIFY_THROWS_EXCEPTION(CommandError,
                             importRegister(old, root, false, {}, UnconvertibleDates::Refuse));
    QVERIFY(!QFileInfo::exists(root));
}

void AdminImportTest::newRegisterWithForeignObjectIsRefused()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("register"));
    try {
        // The callback adds a trigger that empties KivMaster after any deletion from Deletions.
        // createRegister must refuse the register over it and leave neither the folder nor the
        // settings file.
        createRegister(root, false, [](QSqlDatabase& db, const RegisterLayout&, NewPaths&) {
            QSqlQuery(db).exec(QStringLiteral("CREATE TRIGGER wipe AFTER DELETE ON Deletions "
                                              "BEGIN DELETE FROM KivMaster; END"));
        });
        QFAIL("a register with a trigger of its own must be refused");
    } catch (const CommandError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("trigger \"wipe\" on Deletions")),
                 qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
}

void AdminImportTest::documentPathsMoveFromTheOldFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected"); // empty: not under the old folder
    const QString to = QStringLiteral("/srv/kivaro/Documents");
    // The old folder matches regardless of case or slash kind, and a trailing separator on it is
    // ignored. It must end at a whole folder name, so Documents2 does not match. Each expected
    // value is what follows the new folder.
    QTest::newRow("under") << "C:\\Kivaro\\Documents\\a.pdf"
                           << "C:\\Kivaro\\Documents"
                           << "/a.pdf";
    QTest::newRow("other case") << "c:\\KIVARO\\documents\\B.pdf"
                                << "C:\\Kivaro\\Documents"
                                << "/B.pdf";
    QTest::newRow("old folder ends in a slash") << "C:\\Kivaro\\Documents\\a.pdf"
                                                << "C:\\Kivaro\\Documents\\"
                                                << "/a.pdf";
    QTest::newRow("forward slashes") << "C:/Kivaro/Documents/a b.pdf"
                                     << "C:\\Kivaro\\Documents"
                                     << "/a b.pdf";
    QTest::newRow("a longer name") << "C:\\Kivaro\\Documents2\\a.pdf"
                                   << "C:\\Kivaro\\Documents"
                                   << "";
    QTest::newRow("elsewhere") << "D:\\Scans\\a.pdf"
                               << "C:\\Kivaro\\Documents"
                               << "";
}

void AdminImportTest::documentPathsMoveFromTheOldFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    const QString to = QStringLiteral("/srv/kivaro/Documents");
    // A path outside the old folder gives a null string, while a moved path is compared in native
    // separators.
    const QString moved = movedDocumentPath(path, {from, to});
    if (expected.isEmpty())
        QVERIFY2(moved.isNull(), qPrintable(moved));
    else
        QCOMPARE(moved, QDir::toNativeSeparators(to + expected));
}

QTEST_GUILESS_MAIN(AdminImportTest)
#include "tst_admin_import.moc"
