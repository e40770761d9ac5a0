/*
 * Tests the admin program's dues commands end to end. Each test builds a Fixture, runs the program
 * through runAdminWith, then checks the exit code, the printed text and the rows left in the
 * register's tables. The Fixture fixes the clock, writes the test register's settings and adds two
 * members, so every test starts from the same register and no rates or payments. Its destructor
 * releases the clock and removes the settings. Tests that build their own TestRegister must remove
 * the settings themselves. The areas covered are rates and payments, refusal messages, CSV import,
 * the list, statuses that owe nothing, export and history, upgrades from older schema versions,
 * and refusal of altered ledger tables.
 */
#include "AdminRun.h"
#include "TestRegister.h"

#include "Clock.h"
#include "CsvExport.h"
#include "DatabaseError.h"
#include "Schema.h"

#include <limits>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Next year, the last a payment may be for, is 2027.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));
// The last two columns of the list: which date the members' years count from, and theirs.
const QString AnnCounted = QStringLiteral("Date Joined Kivaro (Joined),2025-02-01");
// Bob joined in 2001 but has the status Life, so every one of his listed years shows as exempt
// whatever the rate.
const QString BobCounted = QStringLiteral("Date Joined Kivaro (Joined),2001-02-01");

// A register holding Ann (member number A-17, joined 2025-02-01, no status) and Bob (status Life).
// A test creates one at its start so its runs see exactly these two members.
struct Fixture
{
    Fixture()
    {
        // The clock is fixed first so every run in the test takes "next year" as 2027. That is the
        // last year the list shows and the last a payment or date may be in.
        Clock::setFixed(Now);
        reg.writeSettings();
        ann = reg.addMember(QStringLiteral("Abel"), QStringLiteral("Ann"),
                            {{QStringLiteral("Joined"), QStringLiteral("2025-02-01T00:00:00")},
                             {QStringLiteral("JoinKiv"), QStringLiteral("2025-02-01T00:00:00")},
                             {QStringLiteral("MemberNumber"), QStringLiteral("A-17")},
                             {QStringLiteral("Company"), QStringLiteral("Engine")}});
        bob = reg.addMember(QStringLiteral("Baker"), QStringLiteral("Bob"),
                            {{QStringLiteral("Joined"), QStringLiteral("2001-02-01T00:00:00")},
                             {QStringLiteral("JoinKiv"), QStringLiteral("2001-02-01T00:00:00")},
                             {QStringLiteral("Status"), QStringLiteral("Life")},
                             {QStringLiteral("Company"), QStringLiteral("Hose")}});
    }
    // Releasing the clock and removing the settings keeps one test's register and time from
    // reaching the next test.
    ~Fixture()
    {
        Clock::release();
        TestRegister::removeSettings();
    }
    // The table name is put straight into the SQL, so callers pass only the fixed table names of
    // this file.
    int count(const QString& table) const
    {
        return reg.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    // Prepends "dues", so tests pass only the subcommand and its options. Commands outside dues
    // (claim, export-csv, history, check, upgrade) go through runAdminWith directly.
    AdminRun run(const QStringList& arguments) const
    {
        return runAdminWith(QStringList{QStringLiteral("dues")} + arguments);
    }
    // The program takes a member by its numeric identifier written as decimal text.
    QString id(int member) const { return QString::number(member); }

    TestRegister reg;
    int ann = 0;
    int bob = 0;
};

// Why the program does not open the register; empty when it does.
QString openingRefusal(const TestRegister& reg)
{
    // Opens the register the way the program itself does, through OnCreate with the register's
    // settings. Any DatabaseError is turned into its message, so an empty result means the opening
    // succeeded.
    TDM dm;
    try {
        dm.OnCreate(reg.settingsReader());
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}
} // namespace

class AdminDuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rateAndPayAreRecordedAndListed();
    void badInputIsRefusedNamingTheValue_data();
    void badInputIsRefusedNamingTheValue();
    void importIsAllOrNothing();
    void importHeaderMustNameTheColumns();
    void importReadsRowsAsTheFileHasThem_data();
    void importReadsRowsAsTheFileHasThem();
    void listIsNeutralisedUnlessRaw();
    void listTotalsAreExact();
    void listSaysWhichDateTheYearsCountFrom();
    void statusesThatOweNothingAreChanged();
    void exportAndHistoryCoverTheLedger();
    void upgradeFromAnOlderVersionKeepsEveryRow_data();
    void upgradeFromAnOlderVersionKeepsEveryRow();
    void alteredLedgerIsRefused_data();
    void alteredLedgerIsRefused();
};

void AdminDuesTest::rateAndPayAreRecordedAndListed()
{
    Fixture f;
    QCOMPARE(f.run({QStringLiteral("rate"), QStringLiteral("2025"), QStringLiteral("25.50")}).code,
             0);
    // Both options are accepted; the printed confirmation shows the year and the amount with two
    // decimals.
    const AdminRun paid =
        f.run({QStringLiteral("pay"), f.id(f.ann), QStringLiteral("2025"), QStringLiteral("10"),
               QStringLiteral("--date"), QStringLiteral("2025-03-01"), QStringLiteral("--method"),
               QStringLiteral("cash")});
    QCOMPARE(paid.code, 0);
    QVERIFY2(paid.out.contains(QStringLiteral("year 2025, $10.00")), qPrintable(paid.out));
    // The overpayment is accepted (exit 0) and reported as a notice, not refused. The --check
    // value is stored in CheckNumber, as the query below confirms.
    const AdminRun ahead =
        f.run({QStringLiteral("pay"), f.id(f.ann), QStringLiteral("2026"), QStringLiteral("30"),
               QStringLiteral("--check"), QStringLiteral("1044")});
    QCOMPARE(ahead.code, 0);
    QVERIFY2(ahead.out.contains(QStringLiteral("$4.50 more than the $25.50 missing")),
             qPrintable(ahead.out));
    QCOMPARE(f.reg
                 .scalar(QStringLiteral("select CheckNumber from DuesPayments where DuesYear = "
                                        "2026"))
                 .toString(),
             QStringLiteral("1044"));

    const AdminRun list = f.run({QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    // The list is CSV with CRLF line ends and a header row. Years run from 2025 to next year, one
    // row per member and year.
    QCOMPARE(
        list.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
        (QStringList{
            "member,last name,first name,company,year,state,rate,paid,paid before,missing,"
            "counted from,joined",
            f.id(f.ann) + ",Abel,Ann,Engine,2025,part-paid,25.50,10.00,0.00,15.50," + AnnCounted,
            f.id(f.ann) + ",Abel,Ann,Engine,2026,paid,25.50,30.00,0.00,0.00," + AnnCounted,
            f.id(f.ann) + ",Abel,Ann,Engine,2027,part-paid,25.50,0.00,4.50,21.00," + AnnCounted,
            f.id(f.bob) + ",Baker,Bob,Hose,2025,exempt,25.50,0.00,0.00,0.00," + BobCounted,
            f.id(f.bob) + ",Baker,Bob,Hose,2026,exempt,25.50,0.00,0.00,0.00," + BobCounted,
            f.id(f.bob) + ",Baker,Bob,Hose,2027,exempt,25.50,0.00,0.00,0.00," + BobCounted}));
    // --year keeps a single year and --owed keeps only rows with something missing. mid(1) drops
    // the header before comparing.
    const AdminRun owed = f.run({QStringLiteral("list"), QStringLiteral("--year"),
                                 QStringLiteral("2025"), QStringLiteral("--owed")});
    QCOMPARE(owed.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1),
             QStringList{f.id(f.ann) + ",Abel,Ann,Engine,2025,part-paid,25.50,10.00,0.00,15.50," +
                         AnnCounted});
}

// Each row pairs arguments with a piece of text the error output must contain. MEMBER is replaced
// by Ann's identifier before the run.
void AdminDuesTest::badInputIsRefusedNamingTheValue_data()
{
    QTest::addColumn<QStringList>("arguments"); // MEMBER stands for a member's identifier
    QTest::addColumn<QString>("named");
    QTest::newRow("more than two decimals") << QStringList{"pay", "MEMBER", "2025", "12.345"}
                                            << "\"12.345\" has more than two decimals";
    QTest::newRow("zero") << QStringList{"pay", "MEMBER", "2025", "0"} << "\"0\" is not above zero";
    QTest::newRow("negative") << QStringList{"pay", "MEMBER", "2025", "-3"}
                              << "\"-3\" is not above zero";
    // A negative amount placed before an option must still be read as the amount and refused for
    // its sign, not taken as an option.
    QTest::newRow("negative before an option")
        << QStringList{"pay", "MEMBER", "2025", "-$3.50", "--method", "cash"}
        << "\"-$3.50\" is not above zero";
    QTest::newRow("negative rate")
        << QStringList{"rate", "2025", "-25"} << "\"-25\" is not above zero";
    QTest::newRow("unknown member") << QStringList{"pay", "9999", "2025", "5"} << "no member 9999";
    // For this row only the value itself must be named; the rest of the message is not checked.
    QTest::newRow("year before 1900") << QStringList{"pay", "MEMBER", "1899", "5"} << "1899";
    QTest::newRow("year after next year")
        << QStringList{"pay", "MEMBER", "2028", "5"} << "2028 is after next year";
    QTest::newRow("not a date") << QStringList{"pay", "MEMBER", "2025", "5", "--date", "2025-13-01"}
                                << "\"2025-13-01\" is not a date";
    QTest::newRow("unknown method")
        << QStringList{"pay", "MEMBER", "2025", "5", "--method", "card"} << "\"card\"";
    QTest::newRow("rate not money") << QStringList{"rate", "2025", "abc"} << "\"abc\"";
    // $1000000.00 is the largest amount the ledger takes; one cent more is refused.
    QTest::newRow("payment above the largest")
        << QStringList{"pay", "MEMBER", "2025", "1000000.01"}
        << "\"1000000.01\" is above $1000000.00, the largest the ledger takes";
    // Thousands separators are read, so "2,000,000" is refused for its size rather than as text
    // that is not money.
    QTest::newRow("rate above the largest")
        << QStringList{"rate", "2025", "2,000,000"} << "\"2,000,000\" is above $1000000.00";
}

// Every refusal must exit 1, name the value on the error output, and change nothing. The 2020 rate
// is set first so DuesRates holds exactly one row. History is counted after it, so only the
// refused run could change that count.
void AdminDuesTest::badInputIsRefusedNamingTheValue()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    Fixture f;
    QCOMPARE(f.run({QStringLiteral("rate"), QStringLiteral("2020"), QStringLiteral("25")}).code, 0);
    const int history = f.count(QStringLiteral("History"));
    // The "unknown member" row has no MEMBER and keeps its 9999.
    arguments.replaceInStrings(QStringLiteral("MEMBER"), f.id(f.ann));
    const AdminRun refused = f.run(arguments);
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(named), qPrintable(refused.err));
    QCOMPARE(f.count(QStringLiteral("DuesPayments")), 0);
    QCOMPARE(f.count(QStringLiteral("DuesRates")), 1);
    QCOMPARE(f.count(QStringLiteral("History")), history);
}

void AdminDuesTest::importIsAllOrNothing()
{
    Fixture f;
    f.run({QStringLiteral("rate"), QStringLiteral("2025"), QStringLiteral("20")});
    const int history = f.count(QStringLiteral("History"));
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("payments.csv"));
    // The member column here is headed "Member #" and holds member numbers such as A-17 rather
    // than identifiers.
    writeFile(file, "Member #,Year,Amount,Date,Method,Check\r\n"
                    "A-17,2025,20.00,2025-03-01,check,101\r\n"
                    "A-17,2026,1.005,2025-03-01,,\r\n"
                    "Z-99,2025,5,2025-03-01,,\r\n"
                    "A-17,2025,5,2025-03-32,cash,\r\n");
    const AdminRun refused = f.run({QStringLiteral("import"), file});
    QCOMPARE(refused.code, 1);
    for (const QString& named : {QStringLiteral("line 3: The amount \"1.005\""),
                                 QStringLiteral("line 4: No member has "
                                                "the member # \"Z-99\""),
                                 QStringLiteral("line 5: The date \"2025-03-32\"")})
        QVERIFY2(refused.err.contains(named), qPrintable(refused.err));
    QVERIFY2(!refused.err.contains(QStringLiteral("line 2")), qPrintable(refused.err));
    QCOMPARE(f.count(QStringLiteral("DuesPayments")), 0);
    QCOMPARE(f.count(QStringLiteral("History")), history);

    // A lower-case header with an extra note column, members given by identifier, empty check and
    // note fields, and a quoted note containing a comma and doubled quotes.
    writeFile(file, "member,year,amount,date,method,check,note\r\n" + f.id(f.ann).toUtf8() +
                        ",2025,20.00,2025-03-01,check,101,\r\n" + f.id(f.ann).toUtf8() +
                        ",2026,45,2026-01-02,transfer,,\"paid ahead, \"\"two years\"\"\"\r\n");
    // The 45 for 2026 is above the 20 rate; the import still succeeds and reports that payment by
    // its line.
    const AdminRun imported = f.run({QStringLiteral("import"), file});
    QCOMPARE(imported.code, 0);
    QVERIFY2(imported.out.contains(QStringLiteral("Imported 2 payments")),
             qPrintable(imported.out));
    QVERIFY2(imported.out.contains(QStringLiteral("line 3: The payment of $45.00 for 2026")),
             qPrintable(imported.out));
    QCOMPARE(f.count(QStringLiteral("DuesPayments")), 2);
    // CSV unquoting removes the outer quotes and turns each doubled quote into one quote.
    QCOMPARE(f.reg.scalar(QStringLiteral("select Note from DuesPayments where DuesYear = 2026"))
                 .toString(),
             QStringLiteral("paid ahead, \"two years\""));
}

// A header lacking the date column is refused before any row is written.
void AdminDuesTest::importHeaderMustNameTheColumns()
{
    Fixture f;
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("payments.csv"));
    writeFile(file, "member,year,amount\r\n1,2025,20\r\n");
    const AdminRun refused = f.run({QStringLiteral("import"), file});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("must name year, amount and date")),
             qPrintable(refused.err));
    QCOMPARE(f.count(QStringLiteral("DuesPayments")), 0);
}

// cents is the expected sum of AmountCents after the run, and a nonzero value also means exit 0.
// unsaid, when not empty, must appear nowhere in the output.
void AdminDuesTest::importReadsRowsAsTheFileHasThem_data()
{
    // The rows after the header "member,year,amount,date,note"; MEMBER stands for a member's
    // identifier.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<qint64>("cents"); // what was written; 0: nothing, the import refused
    QTest::addColumn<QString>("said"); // in what was printed
    QTest::addColumn<QString>("unsaid");
    const QByteArray good = "MEMBER,2025,20,2025-03-01,\r\n";
    const QByteArray emoji = "\xF0\x9F\x98\x80";
    QTest::newRow("a quoted line break counts as a line")
        << QByteArray("MEMBER,2025,20,2025-03-01,\"two\nlines\"\r\nMEMBER,2025,x,2025-03-01,\r\n")
        << qint64(0) << "line 4: The amount \"x\""
        << "line 3";
    // 255 four-byte UTF-8 sequences count as 255 characters, exactly the note limit, so the row is
    // kept: 20 dollars is 2000 cents.
    QTest::newRow("an emoji is one character")
        << "MEMBER,2025,20,2025-03-01," + emoji.repeated(255) + "\r\n"
        << qint64(2000) << "Imported 1 payments"
        << "";
    // At 256 characters the note is one over the limit. The message quotes its first 40
    // characters, an ellipsis and the full count.
    QTest::newRow("a note of more characters")
        << "MEMBER,2025,20,2025-03-01," + emoji.repeated(256) + "\r\n"
        << qint64(0)
        << "line 2: The note \"" + QString::fromUtf8(emoji).repeated(40) +
               "\"\u2026 (256 characters) is longer than 255 characters"
        << "";
    QTest::newRow("a NUL is refused, not cut")
        << good + QByteArrayLiteral("MEMBER,2025,20,2025-03-01,a\0b\r\n") << qint64(0)
        << "line 3: The row holds a NUL character"
        << "line 2";
    // Payment dates must fall in 1900 through next year, which is 2027 under the fixed clock.
    QTest::newRow("a date in the year 1")
        << QByteArray("MEMBER,2025,20,0001-01-01,\r\n") << qint64(0)
        << "line 2: The date 0001-01-01 is not in a year from 1900 to next year (2027)"
        << "";
    QTest::newRow("a date in 9999") << QByteArray("MEMBER,2025,20,9999-12-31,\r\n") << qint64(0)
                                    << "line 2: The date 9999-12-31 is not in a year"
                                    << "";
    QTest::newRow("the year 1") << QByteArray("MEMBER,1,20,2025-03-01,\r\n") << qint64(0)
                                << "line 2: The year 1 is before 1900"
                                << "";
    // 007.50 is read as 7.50, that is 750 cents, and a long run of leading zeros gives the same
    // result.
    QTest::newRow("leading zeros")
        << QByteArray("MEMBER,2025,007.50,2025-03-01,\r\n") << qint64(750) << "Imported 1 payments"
        << "";
    QTest::newRow("many leading zeros")
        << QByteArray("MEMBER,2025,0000000000000000000000007.50,2025-03-01,\r\n") << qint64(750)
        << "Imported 1 payments"
        << "";
    QTest::newRow("above the largest")
        << QByteArray("MEMBER,2025,1000000.01,2025-03-01,\r\n") << qint64(0)
        << "line 2: The amount \"1000000.01\" is above $1000000.00"
        << "";
    // A long bad value is quoted only by its first 40 characters plus its length, which keeps each
    // message short.
    QTest::newRow("a long value is quoted in part")
        << "MEMBER,2025," + QByteArray(1000, 'x') + ",2025-03-01,\r\n"
        << qint64(0)
        << "line 2: The amount \"" + QString(40, QLatin1Char('x')) +
               "\"\u2026 (1000 characters) is not an amount of money"
        << "";
    // A physical row above 4096 characters is refused as a whole rather than parsed.
    QTest::newRow("a row longer than any")
        << good + "MEMBER,2025,20,2025-03-01," + QByteArray(5000, 'n') + "\r\n"
        << qint64(0) << "line 3: The row is longer than 4096 characters"
        << "";
    QTest::newRow("the first 20 refused rows are named, then counted")
        << good + QByteArray("MEMBER,2025,x,2025-03-01,\r\n").repeated(25) + good << qint64(0)
        << "kivaro-admin: Nothing was imported; 25 rows were refused: line 3: The amount \"x\" "
           "is not an amount of money; line 4"
        << "line 23";
    // After the 20 named rows the rest are only counted: 25 - 20 = 5 more.
    QTest::newRow("how many more were refused")
        << good + QByteArray("MEMBER,2025,x,2025-03-01,\r\n").repeated(25) << qint64(0)
        << "line 22: The amount \"x\" is not an amount of money; and 5 more rows were refused\n"
        << "";
}

// The 2025 rate is 20, so the good rows pay exactly their year's rate. Output and error text are
// joined so "said" may come from either.
void AdminDuesTest::importReadsRowsAsTheFileHasThem()
{
    QFETCH(QByteArray, rows);
    QFETCH(qint64, cents);
    QFETCH(QString, said);
    QFETCH(QString, unsaid);
    Fixture f;
    f.run({QStringLiteral("rate"), QStringLiteral("2025"), QStringLiteral("20")});
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("payments.csv"));
    writeFile(file,
              "member,year,amount,date,note\r\n" + rows.replace("MEMBER", f.id(f.ann).toUtf8()));
    const AdminRun run = f.run({QStringLiteral("import"), file});
    const QString printed = run.out + run.err;
    QCOMPARE(run.code, cents ? 0 : 1);
    QVERIFY2(printed.contains(said), qPrintable(printed));
    QVERIFY2(unsaid.isEmpty() || !printed.contains(unsaid), qPrintable(printed));
    // Every "; "-separated part of the output must stay under 200 characters, even when a row
    // holds a very long value.
    for (const QString& part : printed.split(QStringLiteral("; ")))
        QVERIFY2(part.size() < 200, qPrintable(part.left(400)));
    // coalesce turns the sum over an empty table into 0, matching the expected 0 of refused rows.
    QCOMPARE(f.reg.scalar(QStringLiteral("select coalesce(sum(AmountCents), 0) from DuesPayments"))
                 .toLongLong(),
             cents);
}

// Eve's names and company begin with =, - and @. The list prefixes such values with an apostrophe,
// and the company, which holds a comma, is quoted after the prefix. --raw prints them unchanged.
void AdminDuesTest::listIsNeutralisedUnlessRaw()
{
    Fixture f;
    const int eve =
        f.reg.addMember(QStringLiteral("=SUM(A1:A2)"), QStringLiteral("-x"),
                        {{QStringLiteral("Joined"), QStringLiteral("2025-02-01T00:00:00")},
                         {QStringLiteral("Company"), QStringLiteral("@c,d")}});
    // Only 2027 has a rate, so each member's single row is 2027, and with nothing paid the state
    // is "owed". Eve has no JoinKiv, and her Joined date equals Ann's, so her last columns match
    // AnnCounted.
    f.run({QStringLiteral("rate"), QStringLiteral("2027"), QStringLiteral("20")});
    const QString listed = f.run({QStringLiteral("list"), QStringLiteral("--owed")}).out;
    QVERIFY2(listed.contains(f.id(eve) +
                             QStringLiteral(",'=SUM(A1:A2),'-x,\"'@c,d\",2027,owed,20.00,0.00,0.00,"
                                            "20.00,") +
                             AnnCounted + QStringLiteral("\r\n")),
             qPrintable(listed));
    QVERIFY2(listed.contains(f.id(f.ann) + QStringLiteral(",Abel,Ann,Engine,2027,owed")),
             qPrintable(listed));
    const QString raw =
        f.run({QStringLiteral("list"), QStringLiteral("--owed"), QStringLiteral("--raw")}).out;
    QVERIFY2(raw.contains(f.id(eve) + QStringLiteral(",=SUM(A1:A2),-x,\"@c,d\",2027,owed")),
             qPrintable(raw));
}

// Sums in the list must not overflow. Two rows of the largest qint64, 9223372036854775807 cents,
// are inserted directly, bypassing the program's limit. Their total is 18446744073709551614 cents,
// above what a qint64 holds, and it must be listed as 184467440737095516.14.
void AdminDuesTest::listTotalsAreExact()
{
    Fixture f;
    QCOMPARE(
        f.run({QStringLiteral("rate"), QStringLiteral("2026"), QStringLiteral("1,000,000")}).code,
        0);
    // A payment of exactly the largest amount is accepted, written with "$" and thousands
    // separators.
    QCOMPARE(f.run({QStringLiteral("pay"), f.id(f.ann), QStringLiteral("2026"),
                    QStringLiteral("$1,000,000.00")})
                 .code,
             0);
    // Amounts far above the largest, as a register written before it may hold.
    for (int i = 0; i < 2; ++i)
        f.reg.insert(QStringLiteral("DuesPayments"),
                     {{QStringLiteral("MemberID"), f.ann},
                      {QStringLiteral("DuesYear"), 2027},
                      {QStringLiteral("AmountCents"), std::numeric_limits<qint64>::max()},
                      {QStringLiteral("PaidOn"), QStringLiteral("2026-03-01T00:00:00")},
                      {QStringLiteral("Method"), QStringLiteral("check")}});
    const AdminRun list = f.run({QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    for (const QString& row :
         {QStringLiteral(",Abel,Ann,Engine,2026,paid,1000000.00,1000000.00,0.00,0.00,") +
              AnnCounted + QStringLiteral("\r\n"),
          QStringLiteral(",Abel,Ann,Engine,2027,paid,1000000.00,184467440737095516.14,0.00,0.00,") +
              AnnCounted + QStringLiteral("\r\n")})
        QVERIFY2(list.out.contains(f.id(f.ann) + row), qPrintable(list.out));
}

// Cal joined 2024-03-01 but has a JoinKiv of 2025-09-01. By default the years count from Joined,
// so he is listed from 2024. Once the rule counts from JoinKiv, his rows start at 2025 and the
// label changes.
void AdminDuesTest::listSaysWhichDateTheYearsCountFrom()
{
    Fixture f;
    const int cal =
        f.reg.addMember(QStringLiteral("Carr"), QStringLiteral("Cal"),
                        {{QStringLiteral("Joined"), QStringLiteral("2024-03-01T00:00:00")},
                         {QStringLiteral("JoinKiv"), QStringLiteral("2025-09-01T00:00:00")}});
    f.run({QStringLiteral("rate"), QStringLiteral("2024"), QStringLiteral("10")});
    // Keeps only Cal's rows, reduced to the year (fifth column) followed by the last two columns,
    // the counting date's label and its value.
    const auto calsRows = [&f, cal] {
        QStringList rows;
        for (const QString& row : f.run({QStringLiteral("list")}).out.split(QStringLiteral("\r\n")))
            if (row.startsWith(f.id(cal) + QLatin1Char(',')))
                rows << row.section(QLatin1Char(','), 4, 4) + QLatin1Char(' ') +
                            row.section(QLatin1Char(','), -2);
        return rows;
    };
    QCOMPARE(calsRows(), (QStringList{"2024 Date Joined Kivaro (Joined),2024-03-01",
                                      "2025 Date Joined Kivaro (Joined),2024-03-01",
                                      "2026 Date Joined Kivaro (Joined),2024-03-01",
                                      "2027 Date Joined Kivaro (Joined),2024-03-01"}));
    // The rule is set through the claim command, outside dues, and the next list follows it
    // without other changes.
    QCOMPARE(runAdminWith({QStringLiteral("claim"), QStringLiteral("rules"),
                           QStringLiteral("--set"), QStringLiteral("MembershipCountsFrom=JoinKiv")})
                 .code,
             0);
    QCOMPARE(calsRows(), (QStringList{"2025 Joined DFD (JoinKiv),2025-09-01",
                                      "2026 Joined DFD (JoinKiv),2025-09-01",
                                      "2027 Joined DFD (JoinKiv),2025-09-01"}));
}

// Life and Exempt owe nothing by default. Removing "life" in lower case also takes out Life, so
// after the change Bob's 2026 row is owed.
void AdminDuesTest::statusesThatOweNothingAreChanged()
{
    Fixture f;
    const AdminRun listed = f.run({QStringLiteral("statuses")});
    QVERIFY2(listed.out.contains(QStringLiteral("Statuses that owe no dues: Life, Exempt")),
             qPrintable(listed.out));
    const AdminRun changed =
        f.run({QStringLiteral("statuses"), QStringLiteral("--add"), QStringLiteral("Honorary"),
               QStringLiteral("--remove"), QStringLiteral("life")});
    QCOMPARE(changed.code, 0);
    QVERIFY2(changed.out.contains(QStringLiteral("Statuses that owe no dues: Exempt, Honorary")),
             qPrintable(changed.out));
    f.run({QStringLiteral("rate"), QStringLiteral("2026"), QStringLiteral("20")});
    const AdminRun owed = f.run({QStringLiteral("list"), QStringLiteral("--year"),
                                 QStringLiteral("2026"), QStringLiteral("--owed")});
    QVERIFY2(owed.out.contains(f.id(f.bob) + QStringLiteral(",Baker,Bob,Hose,2026,owed")),
             qPrintable(owed.out));
}

// The payment is made without --method, and the export shows its method as check. History for Ann
// holds the payment's add row, while Bob's history holds no DuesPayments entry.
void AdminDuesTest::exportAndHistoryCoverTheLedger()
{
    Fixture f;
    f.run({QStringLiteral("rate"), QStringLiteral("2026"), QStringLiteral("20")});
    QCOMPARE(f.run({QStringLiteral("pay"), f.id(f.ann), QStringLiteral("2026"),
                    QStringLiteral("20"), QStringLiteral("--date"), QStringLiteral("2026-02-03")})
                 .code,
             0);
    const QTemporaryDir dir;
    // export-csv writes one CSV file per table into the directory; the dues tables are among them.
    QCOMPARE(runAdminWith({QStringLiteral("export-csv"), dir.path()}).code, 0);
    const QString payments =
        QString::fromUtf8(readFile(dir.filePath(QStringLiteral("DuesPayments.csv"))));
    QVERIFY2(
        payments.contains(
            QStringLiteral(
                "PaymentID,MemberID,DuesYear,AmountCents,PaidOn,Method,CheckNumber,Note\r\n1,") +
            f.id(f.ann) + QStringLiteral(",2026,2000,\"2026-02-03T00:00:00\",\"check\",,")),
        qPrintable(payments));
    for (const char* table : {"DuesRates.csv", "DuesFreeStatuses.csv"})
        QVERIFY(QFileInfo::exists(dir.filePath(QLatin1String(table))));

    const AdminRun hers =
        runAdminWith({QStringLiteral("history"), QStringLiteral("--member"), f.id(f.ann)});
    QVERIFY2(
        hers.out.contains(QStringLiteral("\"DuesPayments\",1,\"add\",\"AmountCents\",,\"2000\"")),
        qPrintable(hers.out));
    const AdminRun his =
        runAdminWith({QStringLiteral("history"), QStringLiteral("--member"), f.id(f.bob)});
    QVERIFY2(!his.out.contains(QStringLiteral("DuesPayments")), qPrintable(his.out));
}

// One row per older schema version. Version 1 comes before the ledger tables exist.
void AdminDuesTest::upgradeFromAnOlderVersionKeepsEveryRow_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1, before the ledger") << 1;
    QTest::newRow("version 3, before the claims") << 3;
    QTest::newRow("version 4, before the assessments") << 4;
}

// Builds a register at the current schema, then makeOlderVersion turns it into the given older
// one. Every row is read before the upgrade and must come back identical after it. The program
// must refuse to open the older register until upgrade runs, while check still works on it.
void AdminDuesTest::upgradeFromAnOlderVersionKeepsEveryRow()
{
    QFETCH(int, version);
    TestRegister reg;
    reg.writeSettings();
    for (int i = 0; i < 3; ++i)
        reg.addMember(QStringLiteral("Member%1").arg(i), QStringLiteral("First"),
                      {{QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")}});
    reg.insert(QStringLiteral("History"),
               {{QStringLiteral("ChangedAt"), QStringLiteral("2024-05-06T07:08:09")},
                {QStringLiteral("ChangedBy"), QStringLiteral("secretary")},
                {QStringLiteral("TableName"), QStringLiteral("KivMaster")},
                {QStringLiteral("RecordID"), 2},
                {QStringLiteral("Action"), QStringLiteral("change")},
                {QStringLiteral("ColumnName"), QStringLiteral("Town")},
                {QStringLiteral("Before"), QStringLiteral("Elm")},
                {QStringLiteral("After"), QStringLiteral("Ash")}});
    // The ledger of a register that has one: a rate, a payment and a status of its own.
    reg.insert(QStringLiteral("DuesRates"),
               {{QStringLiteral("DuesYear"), 2025}, {QStringLiteral("AmountCents"), 3000}});
    reg.insert(QStringLiteral("DuesPayments"),
               {{QStringLiteral("MemberID"), 2},
                {QStringLiteral("DuesYear"), 2025},
                {QStringLiteral("AmountCents"), 3000},
                {QStringLiteral("PaidOn"), QStringLiteral("2024-12-09T00:00:00")},
                {QStringLiteral("Method"), QStringLiteral("check")},
                {QStringLiteral("CheckNumber"), QStringLiteral("0107")}});
    reg.insert(QStringLiteral("DuesFreeStatuses"),
               {{QStringLiteral("Status"), QStringLiteral("Honorary")}});
    reg.makeOlderVersion(version);
    const auto before = everyRowOf(reg.databasePath(), version);
    QCOMPARE(before.value(QStringLiteral("History")).size(), 1);
    // Version 1 has no ledger, so its DuesPayments row count is 0; from version 2 the inserted
    // payment survives.
    QCOMPARE(before.value(QStringLiteral("DuesPayments")).size(), version >= 2 ? 1 : 0);
    const QString refusal = openingRefusal(reg);
    QVERIFY2(refusal.contains(QStringLiteral("older Kivaro (schema version %1)").arg(version)),
             qPrintable(refusal));
    const AdminRun check = runAdminWith({QStringLiteral("check")});
    QCOMPARE(check.code, 0);
    QVERIFY2(check.out.contains(QStringLiteral("a register of version %1").arg(version)),
             qPrintable(check.out));

    const AdminRun upgrade = runAdminWith({QStringLiteral("upgrade")});
    QCOMPARE(upgrade.code, 0);
    QVERIFY2(upgrade.out.contains(QStringLiteral("from version %1 to version %2")
                                      .arg(version)
                                      .arg(Schema::CurrentVersion)),
             qPrintable(upgrade.out));
    QCOMPARE(reg.schemaVersion(), Schema::CurrentVersion);
    // DuesFreeStatuses is expected to hold 3 rows when the ledger was kept, and 2 when the upgrade
    // creates it.
    QCOMPARE(everyRowOf(reg.databasePath(), version), before);
    // A new ledger lists the two statuses that owe no dues; one kept lists its own.
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from DuesFreeStatuses")).toInt(),
             version >= 2 ? 3 : 2);
    // The claim tables are expected to be empty after the upgrade.
    for (const auto& rows : claimContents(reg.databasePath()))
        QCOMPARE(rows.size(), 0);
    QCOMPARE(openingRefusal(reg), QString());
    QCOMPARE(runAdminWith({QStringLiteral("check")}).code, 0);
    // No Fixture is used here, so the settings are removed by hand.
    TestRegister::removeSettings();
}

void AdminDuesTest::alteredLedgerIsRefused_data()
{
    // Each row holds one set of statements for a file register and one for a server register, with
    // plpgsql and lower-case names on the server side.
    QTest::addColumn<QStringList>("fileSql");   // empty: not possible on a file
    QTest::addColumn<QStringList>("serverSql"); // empty: not possible on a server
    QTest::addColumn<QString>("named");
    QTest::newRow("a column added") << QStringList{"ALTER TABLE DuesPayments ADD COLUMN Extra TEXT"}
                                    << QStringList{"ALTER TABLE duespayments ADD COLUMN extra text"}
                                    << "table DuesPayments with the column";
    QTest::newRow("the check on amounts dropped")
        << QStringList{}
        << QStringList{"ALTER TABLE duespayments DROP CONSTRAINT \"AmountCents is not above zero\""}
        << "table DuesPayments with types, keys or checks that differ";
    QTest::newRow("a trigger that empties the rates")
        << QStringList{"CREATE TRIGGER wipe AFTER INSERT ON DuesPayments BEGIN DELETE FROM "
                       "DuesRates; END"}
        << QStringList{"CREATE FUNCTION wipe_rates() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "DELETE FROM duesrates; RETURN NULL; END$$",
                       "CREATE TRIGGER wipe AFTER INSERT ON duespayments FOR EACH ROW EXECUTE "
                       "FUNCTION wipe_rates()"}
        << "trigger \"wipe\" on ";
}

void AdminDuesTest::alteredLedgerIsRefused()
{
    QFETCH(QStringList, fileSql);
    QFETCH(QStringList, serverSql);
    QFETCH(QString, named);
    // Statements are chosen for the kind of register under test, and the row is skipped when that
    // kind has none.
    const QStringList sql = TestRegister::onServer() ? serverSql : fileSql;
    if (sql.isEmpty())
        QSKIP("not possible on this kind of register");
    TestRegister reg;
    for (const QString& statement : sql)
        reg.exec(statement);
    const QString refusal = openingRefusal(reg);
    // Compared without case because the server statements use lower-case names.
    QVERIFY2(refusal.contains(named, Qt::CaseInsensitive), qPrintable(refusal));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(AdminDuesTest)
#include "tst_admin_dues.moc"
