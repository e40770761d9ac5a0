/*
 * Checks that Statement and its RowReader give a SQLite select's rows exactly as a QSqlQuery gives
 * them on the same connection. Each test reads one select twice: once through Statement::read()
 * into a Rows of column names and value lists, and once through a forward-only QSqlQuery.
 * compareRows then walks both results cell by cell with compareExactly, stops at the first
 * mismatch and logs its row and column. Failures are compared the same way, by catching the
 * DatabaseError that each path throws and comparing the messages. init builds a fresh TestRegister
 * and a TDM opened on its settings before each test function, and cleanup destroys them in reverse
 * order.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "RowReader.h"
#include "Statement.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <cstring>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
// The same value, down to its type, its nullness and its last bit.
void compareExactly(const QVariant& read, const QVariant& driver)
{
    // The types are compared first, so that an int 42 and a qlonglong 42 cannot pass as one value
    // through QVariant's numeric equality.
    QCOMPARE(read.metaType(), driver.metaType());
    QCOMPARE(read.isNull(), driver.isNull());
    // QString and QByteArray treat a null value and an empty value as equal, so for those types
    // nullness is checked apart from content.
    switch (driver.typeId()) {
    case QMetaType::QString:
        QCOMPARE(read.toString().isNull(), driver.toString().isNull());
        QCOMPARE(read.toString().size(), driver.toString().size());
        QCOMPARE(read.toString(), driver.toString());
        break;
    case QMetaType::QByteArray:
        QCOMPARE(read.toByteArray().isNull(), driver.toByteArray().isNull());
        QCOMPARE(read.toByteArray(), driver.toByteArray());
        break;
    // For doubles QCOMPARE compares fuzzily, so 0.1 that lost its last bit on a round trip through
    // text would still pass. memcmp demands every bit, and it also tells -0.0 from 0.0.
    case QMetaType::Double: {
        const double a = read.toDouble();
        const double b = driver.toDouble();
        QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
        break;
    }
    default:
        // Every other type falls back to QVariant equality, and the types are already known to
        // match.
        QCOMPARE(read, driver);
    }
}

// One select's result: the column names in order, then one QVariantList per row, each as long as
// columns.
struct Rows
{
    QStringList columns;
    QList<QVariantList> values;
};

// The column names are taken once, before the first next(), and each row is read by index from 0
// to columns-1. Exceptions from the statement are not caught here, and failureThroughStatement
// relies on that.
Rows readThroughStatement(Statement& statement)
{
    Rows rows;
    RowReader reader = statement.read();
    rows.columns = reader.columnNames();
    while (reader.next()) {
        QVariantList row;
        for (int i = 0; i < rows.columns.size(); ++i)
            row << reader.value(i);
        rows.values << row;
    }
    return rows;
}

// As Qt's driver gives them, on the same connection.
Rows readThroughDriver(Connection& connection, const QString& sql, const QVariantMap& values = {})
{
    // The query runs on the connection's own QSqlDatabase. SQLite temp tables belong to one
    // connection, so this is what lets the driver see the Sample table that the Statement created.
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // connection.failure turns the driver's QSqlError into the DatabaseError that the failure
    // tests catch, with Read access, just as a failing statement read is reported.
    if (!query.prepare(sql))
        throw connection.failure(query.lastError(), Connection::Access::Read);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        throw connection.failure(query.lastError(), Connection::Access::Read);
    Rows rows;
    // The record is taken after exec and before any row, so a select that yields no rows, such as
    // the where 0 case, still reports its columns.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        rows.columns << record.fieldName(i);
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < rows.columns.size(); ++i)
            row << query.value(i);
        rows.values << row;
    }
    // next() returns false both at the end and when a step fails, so the error is checked after
    // the loop. This is how a select that fails on a later row surfaces.
    if (query.lastError().isValid())
        throw connection.failure(query.lastError(), Connection::Access::Read);
    return rows;
}

// Names and order of the columns must match first, then the row count, then each cell.
void compareRows(const Rows& read, const Rows& driver)
{
    QCOMPARE(read.columns, driver.columns);
    QCOMPARE(read.values.size(), driver.values.size());
    for (qsizetype r = 0; r < driver.values.size(); ++r)
        for (qsizetype c = 0; c < driver.columns.size(); ++c) {
            compareExactly(read.values.at(r).at(c), driver.values.at(r).at(c));
            // A failing QCOMPARE returns only from compareExactly, so without this check the loops
            // would go on after the first mismatch and bury it.
            if (QTest::currentTestFailed()) {
                qWarning("row %lld, column %s", r, qPrintable(driver.columns.at(c)));
                return;
            }
        }
}

// Returns the message of the DatabaseError thrown while reading, or an empty string when the whole
// read succeeds.
QString failureThroughStatement(Statement& statement)
{
    try {
        readThroughStatement(statement);
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return {};
}

// The driver's counterpart of failureThroughStatement: an empty string when the select succeeds.
QString failureThroughDriver(Connection& connection, const QString& sql)
{
    try {
        readThroughDriver(connection, sql);
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return {};
}
} // namespace

// A select's rows read as Qt's SQLite driver would read them: the same values of the same types,
// the same bound parameters, the same failures.
class RowReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storedValueReadsAsTheDriverGivesIt_data();
    void storedValueReadsAsTheDriverGivesIt();
    void memberRowsReadAsTheDriverGivesThem();
    void boundValueIsStoredAsTheDriverBindsIt_data();
    void boundValueIsStoredAsTheDriverBindsIt();
    void failingStatementSaysWhatTheDriverSays_data();
    void failingStatementSaysWhatTheDriverSays();
    void lockedRegisterSaysWhatTheDriverSays();
    void rowsEndOnceAndStayEnded();

private:
    // The register that the TDM takes its settings from, made anew for each test function.
    std::unique_ptr<TestRegister> m_register;
    // Opened in init on the register's settings; its FDConnection is the connection that every
    // statement and driver query here uses.
    std::unique_ptr<TDM> m_dm;
};

// QtTest calls init before each test function and each data row. The TDM is made second because
// OnCreate reads the register's settings.
void RowReaderTest::init()
{
    m_register = std::make_unique<TestRegister>();
    m_dm = std::make_unique<TDM>();
    m_dm->OnCreate(m_register->settingsReader());
}

// Destruction runs in reverse order of creation, so the TDM and its connection go before the
// register they were opened on.
void RowReaderTest::cleanup()
{
    m_dm.reset();
    m_register.reset();
}

// Each row pairs a declared column type with an SQL literal that is inserted verbatim. The rows
// span the 64-bit limits, reals without an exact binary form, values that SQLite's column affinity
// may convert, null in several column types, non-ASCII text and hex bytes cast to text.
void RowReaderTest::storedValueReadsAsTheDriverGivesIt_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("stored");

    QTest::newRow("integer") << "integer"
                             << "42";
    QTest::newRow("largest 64-bit") << "integer"
                                    << "9223372036854775807";
    QTest::newRow("smallest 64-bit") << "integer"
                                     << "-9223372036854775808";
    QTest::newRow("negative") << "integer"
                              << "-17";
    QTest::newRow("float") << "real"
                           << "2.5";
    QTest::newRow("float without exact binary") << "real"
                                                << "0.1";
    QTest::newRow("float in integer column") << "integer"
                                             << "12.75";
    QTest::newRow("decimal text") << "text"
                                  << "'12.50'";
    QTest::newRow("number in text column") << "text"
                                           << "42";
    QTest::newRow("empty text") << "text"
                                << "''";
    QTest::newRow("null in text column") << "text"
                                         << "NULL";
    QTest::newRow("null in integer column") << "integer"
                                            << "NULL";
    QTest::newRow("null in date column") << "datetime"
                                         << "NULL";
    QTest::newRow("stored date") << "datetime"
                                 << "'2024-03-01T00:00:00'";
    QTest::newRow("non-ASCII") << "text"
                               << "'Zoë Müller-Łukasz'";
    QTest::newRow("outside the basic plane") << "text"
                                             << "'clef 𝄞 end'";
    QTest::newRow("text with a zero byte") << "text"
                                           << "CAST(X'61006200' AS TEXT)";
    QTest::newRow("invalid UTF-8") << "text"
                                   << "CAST(X'61FF62C3' AS TEXT)";
    QTest::newRow("overlong UTF-8") << "text"
                                    << "CAST(X'C0AF41' AS TEXT)";
    QTest::newRow("surrogate in UTF-8") << "text"
                                        << "CAST(X'EDA08041' AS TEXT)";
    QTest::newRow("lone continuation bytes") << "text"
                                             << "CAST(X'8081C3A9' AS TEXT)";
    QTest::newRow("blob") << "blob"
                          << "X'00FF10'";
    QTest::newRow("empty blob") << "blob"
                                << "X''";
    QTest::newRow("blob in text column") << "text"
                                         << "X'C3A9'";
}

void RowReaderTest::storedValueReadsAsTheDriverGivesIt()
{
    QFETCH(QString, columnType);
    QFETCH(QString, stored);
    Statement statement(m_dm->FDConnection);
    // A temporary table: the register's own schema stays as the program made it.
    statement.setSql(QStringLiteral("create temp table Sample (v %1)").arg(columnType));
    statement.execute();
    // The literal is spliced into the SQL with arg, so NULL, X'..' and CAST reach SQLite as SQL
    // rather than as bound values.
    statement.setSql(QStringLiteral("insert into Sample (v) values (%1)").arg(stored));
    statement.execute();
    // Read twice within one row: the first read must not change what the second gives.
    const QString sql = QStringLiteral("select v, v as again from Sample");
    statement.setSql(sql);
    const Rows read = readThroughStatement(statement);
    compareRows(read, readThroughDriver(m_dm->FDConnection, sql));
    // Checked after compareRows, so a cell mismatch is reported before a row-count mismatch.
    QCOMPARE(read.values.size(), 1);
    // read() is called again on the same statement, and the test expects it to start over at the
    // one stored row.
    RowReader reader = statement.read();
    QVERIFY(reader.next());
    const QVariant first = reader.value(0);
    compareExactly(reader.value(0), first);
    // A value read as text is what the register's null rules make of the value.
    const QString text = reader.text(0);
    QCOMPARE(text, Field(QStringLiteral("v"), first).asString());
    QCOMPARE(text.size(), Field(QStringLiteral("v"), first).asString().size());
}

void RowReaderTest::memberRowsReadAsTheDriverGivesThem()
{
    // Three members: one with several fields set, one with a null first name, and one with an
    // empty first name and an empty town. This lets null and empty text be checked against the
    // driver.
    m_register->addMember(QStringLiteral("Åberg"), QStringLiteral("Zoë"),
                          {{QStringLiteral("JoinKiv"), QStringLiteral("1998-05-04T00:00:00")},
                           {QStringLiteral("CheckAmount"), 12.5},
                           {QStringLiteral("Cards"), 1},
                           {QStringLiteral("Certificate"), 1402}});
    m_register->addMember(QStringLiteral("Baker"), QString());
    m_register->addMember(QStringLiteral("Cole"), QStringLiteral(""),
                          {{QStringLiteral("Town"), QStringLiteral("")}});
    // The selects cover select *, mixed-case names with a function call under an alias, a quoted
    // alias with doubled quotes next to an aggregate, and a select with no rows.
    const QStringList selects = {
        QStringLiteral("select * from KivMaster order by ID"),
        QStringLiteral("Select ID, LastName, FirstName, Year(JoinKiv) as YearJoin, cards, "
                       "MemberNumber, Certificate, Town, Company from kivmaster order by LastName"),
        QStringLiteral("select LastName as \"Quoted \"\"Name\"\"\", count(*) from KivMaster "
                       "group by LastName"),
        QStringLiteral("select * from KivMaster where 0"),
    };
    Statement statement(m_dm->FDConnection);
    for (const QString& sql : selects) {
        statement.setSql(sql);
        compareRows(readThroughStatement(statement), readThroughDriver(m_dm->FDConnection, sql));
        // compareRows has already logged the row and column, and this adds which select failed.
        // The loop still goes on to the other selects.
        if (QTest::currentTestFailed())
            qWarning("%s", qPrintable(sql));
    }
    // The rows a statement opens are those it reads.
    statement.setSql(selects.first());
    statement.open();
    QCOMPARE(statement.recordCount(), 3);
    QCOMPARE(statement.field(QStringLiteral("lastname")).asString(), QStringLiteral("Åberg"));
    QCOMPARE(statement.field(QStringLiteral("CheckAmount")).value(), QVariant(12.5));
}

void RowReaderTest::boundValueIsStoredAsTheDriverBindsIt_data()
{
    // The rows cover null, empty and typed-null text, a lone surrogate, an embedded zero, 64-bit
    // and unsigned limits, bools, doubles, an invalid QVariant, null and empty bytes, and date
    // types.
    QTest::addColumn<QVariant>("value");

    QTest::newRow("text") << QVariant(QStringLiteral("Dunvey"));
    QTest::newRow("empty text") << QVariant(QString(QLatin1String("")));
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("null of type text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("non-ASCII text") << QVariant(QStringLiteral("Zoë 𝄞"));
    QTest::newRow("text with a lone surrogate")
        << QVariant(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
    QTest::newRow("text with a zero") << QVariant(QString(QChar(u'a')) + QChar(0) + QChar(u'b'));
    QTest::newRow("64-bit integer") << QVariant(qint64(9223372036854775807LL));
    QTest::newRow("negative 64-bit integer") << QVariant(qint64(-5));
    QTest::newRow("int") << QVariant(int(42));
    QTest::newRow("unsigned int") << QVariant(uint(4294967295U));
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("double") << QVariant(2.5);
    QTest::newRow("double without exact binary") << QVariant(0.1);
    QTest::newRow("no value") << QVariant();
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x10", 3));
    QTest::newRow("empty bytes") << QVariant(QByteArray(""));
    QTest::newRow("null bytes") << QVariant(QByteArray());
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 5, 7, 12)));
    QTest::newRow("date") << QVariant(QDate(2024, 3, 1));
}

void RowReaderTest::boundValueIsStoredAsTheDriverBindsIt()
{
    QFETCH(QVariant, value);
    Statement statement(m_dm->FDConnection);
    // The column has no declared type, so no affinity converts what is inserted.
    statement.setSql(QStringLiteral("create temp table Sample (v)"));
    statement.execute();
    // Seventeen stored values of every storage class, so that the equality select shows which of
    // them each bound value matches.
    statement.setSql(QStringLiteral(
        "insert into Sample (v) values (1), (42), (-5), (9223372036854775807), (4294967295), "
        "(0), (2.5), (0.1), ('Dunvey'), (''), (NULL), ('42'), (X'00FF10'), (X''), ('2024-03-01'), "
        "('2024-03-01T10:05:07.012'), (CAST(X'61006200' AS TEXT))"));
    statement.execute();
    const QVariantMap values = {{QStringLiteral("Param1"), value}};
    // What was bound, exactly: its type and its bytes.
    const QString bound = QStringLiteral("select typeof(v), hex(v), v from (select :Param1 as v)");
    // And which stored values it selects.
    const QString selected = QStringLiteral("select rowid from Sample where v = :Param1");
    for (const QString& sql : {bound, selected}) {
        statement.setSql(sql);
        // The name is bound as param1 while the SQL says :Param1, so the test expects Statement to
        // match parameter names regardless of case.
        statement.bindValue(QStringLiteral("param1"), value);
        compareRows(readThroughStatement(statement),
                    readThroughDriver(m_dm->FDConnection, sql, values));
        if (QTest::currentTestFailed())
            qWarning("%s", qPrintable(sql));
    }
}

void RowReaderTest::failingStatementSaysWhatTheDriverSays_data()
{
    // Prepare failures (an unknown table, bad syntax), step failures (abs of the smallest 64-bit
    // integer overflows in SQLite) on the first and on a later row, and SQL holding two
    // statements.
    QTest::addColumn<QString>("sql");

    QTest::newRow("no such table") << "select * from NoSuchTable";
    QTest::newRow("syntax") << "select from where";
    QTest::newRow("fails on the first row") << "select abs(-9223372036854775808)";
    QTest::newRow("fails on a later row")
        << "select abs(v) from (select 1 as v union all select -9223372036854775808)";
    QTest::newRow("two statements") << "select 1; select 2";
}

void RowReaderTest::failingStatementSaysWhatTheDriverSays()
{
    QFETCH(QString, sql);
    Statement statement(m_dm->FDConnection, sql);
    const QString read = failureThroughStatement(statement);
    // Without this check, a select that did not fail would give two empty messages that compare
    // equal.
    QVERIFY(!read.isEmpty());
    QCOMPARE(read, failureThroughDriver(m_dm->FDConnection, sql));
}

void RowReaderTest::lockedRegisterSaysWhatTheDriverSays()
{
    // The exclusive transaction is begun through m_register, not through the TDM's connection, so
    // the statement's read meets a locked database.
    m_register->addMember(QStringLiteral("Kept"), QStringLiteral("Anna"));
    QList<bool> waits;
    // The indicator appends each call to the local list. The lambda holds a reference to waits, so
    // it is cleared below before any check can return from the function.
    Connection::setWaitIndicator([&](bool waiting) { waits << waiting; });
    m_register->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString sql = QStringLiteral("select LastName from KivMaster");
    Statement statement(m_dm->FDConnection, sql);
    const QString read = failureThroughStatement(statement);
    // This copy is taken before the driver's read, so only the calls made during the statement's
    // read are checked.
    const QList<bool> waitsOfRead = waits;
    const QString driver = failureThroughDriver(m_dm->FDConnection, sql);
    // The lock is released and the indicator removed before any assertion, since a failing QVERIFY
    // returns at once and would leave both in place.
    m_register->exec(QStringLiteral("COMMIT"));
    Connection::setWaitIndicator({});
    QVERIFY2(read.startsWith(QStringLiteral("Another program is writing the register; it could "
                                            "not be read just now.")),
             qPrintable(read));
    QCOMPARE(read, driver);
    // The wait cursor came and went.
    QCOMPARE(waitsOfRead, (QList<bool>{true, false}));
    // Once the lock is gone the same statement reads again.
    statement.open();
    QCOMPARE(statement.field(QStringLiteral("LastName")).asString(), QStringLiteral("Kept"));
}

void RowReaderTest::rowsEndOnceAndStayEnded()
{
    m_register->addMember(QStringLiteral("Only"), QStringLiteral("One"));
    Statement statement(m_dm->FDConnection, QStringLiteral("select LastName from KivMaster"));
    RowReader reader = statement.read();
    QVERIFY(reader.next());
    // column() is expected to find LastName from a lower-case name and give an index that field()
    // accepts.
    QCOMPARE(reader.field(reader.column(u"lastname")).asString(), QStringLiteral("Only"));
    // Once next() returns false, calling it again must return false again and not restart the
    // rows.
    QVERIFY(!reader.next());
    QVERIFY(!reader.next());
    // A reader handed on keeps its place.
    RowReader moved = statement.read();
    // The reader is moved before its first next(), and the moved-to reader must still yield the
    // one row and then end. The moved-from reader is not used again.
    RowReader kept(std::move(moved));
    QVERIFY(kept.next());
    QCOMPARE(kept.value(0), QVariant(QStringLiteral("Only")));
    QVERIFY(!kept.next());
}

// Runs the tests with a QCoreApplication only, with no GUI.
QTEST_GUILESS_MAIN(RowReaderTest)
#include "tst_rowreader.moc"
