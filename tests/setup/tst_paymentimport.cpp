/*
 * Tests the column lookup and row reading that both payment imports use. `findColumns` is given
 * the header record and, for each target column, an index variable and its accepted names. It
 * fills each index, or throws CommandError with a message that is compared word for word.
 * `headerOf`, `nextRecord` and `cell` then read a CSV stream row by row.
 */
#include "CommandError.h"
#include "PaymentImport.h"

#include <QBuffer>
#include <QTest>

// The header reading both payment imports share: the columns found by any of their names, and a
// header the import cannot use refused before a row is read.
class PaymentImportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerFindsTheColumns_data();
    void headerFindsTheColumns();
    void blankAndBadRowsAsTheImportTakesThem();
};

namespace {
Csv::Record headerRecord(const QString& line)
{
    // `value(0)` gives an empty record when the line parses to no records.
    return Csv::parse(line).value(0);
}
} // namespace

void PaymentImportTest::headerFindsTheColumns_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("date");
    QTest::addColumn<QString>("refusal"); // empty: taken

    QTest::newRow("in order") << "member,date" << 0 << 1 << "";
    // Names match regardless of case, spaces and underscores: "Paid_On" matches "paidon", and "
    // MEMBER ID" matches "memberid".
    QTest::newRow("case, spaces and underscores") << "Paid_On, MEMBER ID" << 1 << 0 << "";
    // A column the header leaves out stays at -1 without any refusal.
    QTest::newRow("one column left out") << "member" << 0 << -1 << "";
    QTest::newRow("unknown column named")
        << "member,date,colour" << -1 << -1
        << "The header's column \"colour\" is none the import knows (member, date); nothing was "
           "imported";
    // "Member_ID" normalizes to "memberid", the same column that "member" already took, so the
    // header is refused.
    QTest::newRow("named twice by two of its names")
        << "member,date,Member_ID" << -1 << -1
        << "The header names the column \"Member_ID\" twice; nothing was imported";
}

void PaymentImportTest::headerFindsTheColumns()
{
    QFETCH(QString, header);
    QFETCH(int, member);
    QFETCH(int, date);
    QFETCH(QString, refusal);

    // Both indices start at -1 so that a column the header leaves out reads -1.
    int memberColumn = -1;
    int dateColumn = -1;
    try {
        PaymentImport::findColumns(
            headerRecord(header),
            {{&memberColumn, {QStringLiteral("member"), QStringLiteral("memberid")}},
             {&dateColumn, {QStringLiteral("date"), QStringLiteral("paidon")}}},
            QStringLiteral("member, date"));
    } catch (const CommandError& e) {
        QCOMPARE(e.message(), refusal);
        return;
    }
    QVERIFY2(refusal.isEmpty(), "the header was taken");
    QCOMPARE(memberColumn, member);
    QCOMPARE(dateColumn, date);
}

void PaymentImportTest::blankAndBadRowsAsTheImportTakesThem()
{
    // The blank line and the line of spaces are skipped. Line numbers still count physical lines:
    // header 1, "7,…" 3, "8,…" 5. The last row has no line ending.
    QByteArray text("member,date\r\n\r\n7,2026-01-02\r\n  \r\n8,2026-01-03");
    QBuffer file(&text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Csv::Reader reader(file);
    QCOMPARE(PaymentImport::headerOf(reader, QStringLiteral("f.csv")).size(), 2);
    qint64 line = 0;
    std::optional<Csv::Record> record = PaymentImport::nextRecord(reader, line);
    QVERIFY(record);
    QCOMPARE(PaymentImport::cell(*record, 0), QStringLiteral("7"));
    QCOMPARE(line, 3);
    record = PaymentImport::nextRecord(reader, line);
    QVERIFY(record);
    QCOMPARE(PaymentImport::cell(*record, 1), QStringLiteral("2026-01-03"));
    // A column index of -1, for a column the header left out, gives an empty string rather than
    // failing.
    QCOMPARE(PaymentImport::cell(*record, -1), QString());
    QCOMPARE(line, 5);
    QVERIFY(!PaymentImport::nextRecord(reader, line));

    QByteArray empty;
    QBuffer none(&empty);
    QVERIFY(none.open(QIODevice::ReadOnly));
    Csv::Reader emptyReader(none);
    // Input with no header line at all is refused.
    QVERIFY_THROWS_EXCEPTION(CommandError, PaymentImport::headerOf(emptyReader, "f.csv"));
}

QTEST_GUILESS_MAIN(PaymentImportTest)
#include "tst_paymentimport.moc"
