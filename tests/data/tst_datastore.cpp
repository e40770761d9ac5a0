/*
 * Tests the data module TDM and the helpers under it: how SqlDialect rewrites SQL for the SQLite
 * and PostgreSQL drivers, how OnCreate opens a register or refuses one that is absent, of the
 * wrong kind or damaged, and how a Statement binds parameters, reads fields and reports errors.
 * DateValue's reading of stored dates and its day-zero value are checked against Qt's own ISO
 * reading. Most tests make a fresh TestRegister and call OnCreate with its settings reader before
 * using any statement, then check results through TestRegister's own connection. OnCreate also
 * fills the shared Permissions, which one test reads back.
 */
#include "DatabaseError.h"
#include "DateValue.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QFile>
#include <QTest>

class DataStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parameterNamesSkipLiterals();
    void adaptQuotesLeftOnSqliteOnly_data();
    void adaptQuotesLeftOnSqliteOnly();
    void adaptPlacesNoValueAsSqliteDoesOnServer_data();
    void adaptPlacesNoValueAsSqliteDoesOnServer();
    void createStepOpensTablesAndFillsPermissions();
    void missingDatabaseIsNeverCreated();
    void accessFileAsksForImport();
    void missingTableOrColumnIsNamed_data();
    void missingTableOrColumnIsNamed();
    void bindingKeepsEmptyTextAndNullRules();
    void unknownParameterAndFieldAreErrors();
    void yearAndLeftRunAsWritten();
    void yearOfStoredValues_data();
    void yearOfStoredValues();
    void storedDatesReadAsTheGeneralReading_data();
    void storedDatesReadAsTheGeneralReading();
    void widthCheckNamesTheColumn();
    void failedTransactionRollsBack();
    void openedStatementHoldsNoLock();
};

void DataStoreTest::parameterNamesSkipLiterals()
{
    // Names come back once each, in the order first seen, and a colon inside a quoted literal is
    // no marker: ':Fake' is skipped and Param1's second use adds nothing.
    QCOMPARE(SqlDialect::parameterNames(QStringLiteral(
                 "Update t set a = :Param1, b = ':Fake' where id = :Param22 and c=:Param1")),
             QStringList({QStringLiteral("Param1"), QStringLiteral("Param22")}));
    // The colon in '12:30' is inside quotes, so the statement has no parameters.
    QCOMPARE(SqlDialect::parameterNames(QStringLiteral("select '12:30' from t")), QStringList());
}

void DataStoreTest::adaptQuotesLeftOnSqliteOnly_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    const QString zip = QStringLiteral("select count(zip) as RecCount  from kivmaster where "
                                       "left(zip,2) = :Param1 group by left(zip,2)");
    // On SQLite each left( call is wrapped in double quotes in its own case, so LEFT stays upper
    // case; other drivers get the text unchanged.
    QTest::newRow("zip count") << "QSQLITE" << zip
                               << QStringLiteral(
                                      "select count(zip) as RecCount  from kivmaster where "
                                      "\"left\"(zip,2) = :Param1 group by \"left\"(zip,2)");
    QTest::newRow("odbc untouched") << "QODBC" << zip << zip;
    // Only left directly followed by ( is rewritten: cleft is another name, LEFT JOIN has no
    // parenthesis, and 'left(y' sits in a literal.
    QTest::newRow("join and names untouched")
        << "QSQLITE"
        << "select cleft(a) from t LEFT JOIN u on 1 where x = 'left(y'"
        << "select cleft(a) from t LEFT JOIN u on 1 where x = 'left(y'";
    // On SQLite, a column prefix naming the updated table is removed whatever its case, so
    // kivmaster.Zip becomes Zip; the same text inside a literal stays, and a prefix naming another
    // table stays too.
    QTest::newRow("qualified update")
        << "QSQLITE"
        << "Update KivMaster set KivMaster.LastName = :Param1, kivmaster.Zip = 'KivMaster.x' where "
           "KivMaster.ID = :Param22 "
        << "Update KivMaster set LastName = :Param1, Zip = 'KivMaster.x' where ID = :Param22 ";
    QTest::newRow("other table kept") << "QSQLITE"
                                      << "Update A set B.x = 1"
                                      << "Update A set B.x = 1";
    QTest::newRow("upper case") << "QSQLITE"
                                << "select LEFT(a,1) from t"
                                << "select \"LEFT\"(a,1) from t";
}

void DataStoreTest::adaptQuotesLeftOnSqliteOnly()
{
    QFETCH(QString, driver);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlDialect::adapt(sql, driver), expected);
}

void DataStoreTest::adaptPlacesNoValueAsSqliteDoesOnServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // On the server each ORDER BY key without a nulls clause gets SQLite's order, where no value
    // sorts lowest: nulls first ascending, nulls last descending. The comma inside coalesce does
    // not split a key, so three keys get three clauses.
    QTest::newRow("keys to the end")
        << "select a from t order by LastName, Firstname desc, coalesce(Zip, ',')"
        << "select a from t order by LastName nulls first, Firstname desc nulls last, "
           "coalesce(Zip, ',') nulls first";
    // A key that already names its nulls is left alone, and the clause goes before LIMIT or FOR
    // UPDATE rather than at the end of the text.
    QTest::newRow("limit and a key that says it")
        << "select a from t order by a nulls last, b limit 1"
        << "select a from t order by a nulls last, b nulls first limit 1";
    QTest::newRow("for update") << "select a from t where id = 1 order by a for update"
                                << "select a from t where id = 1 order by a nulls first for update";
    // An ORDER BY inside over ( ) is rewritten like the statement's own.
    QTest::newRow("a window's and the statement's")
        << "select m.ID from (select ID, row_number() over (order by Company, ID) as Place from "
           "KivMaster) m left join P p on p.M = m.ID order by m.Place, p.Year desc"
        << "select m.ID from (select ID, row_number() over (order by Company nulls first, ID "
           "nulls first) as Place from KivMaster) m left join P p on p.M = m.ID order by m.Place "
           "nulls first, p.Year desc nulls last";
    // Keywords and brackets inside literals are not read as SQL.
    QTest::newRow("words in literals") << "select 'order by x' from t where a = ')'"
                                       << "select 'order by x' from t where a = ')'";
    QTest::newRow("none") << "select a from t"
                          << "select a from t";
}

void DataStoreTest::adaptPlacesNoValueAsSqliteDoesOnServer()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlDialect::adapt(sql, QStringLiteral("QPSQL")), expected);
}

void DataStoreTest::createStepOpensTablesAndFillsPermissions()
{
    TestRegister reg;
    TDM dm;
    // The register's settings reader points OnCreate at the test database.
    dm.OnCreate(reg.settingsReader());
    QVERIFY(dm.FDConnection.isConnected());
    // Each of these six tables must be open once OnCreate returns.
    for (const TableObject* t : {&dm.FDTblMembers, &dm.FDTblNonMembers, &dm.FDTblNoshow,
                                 &dm.FDTblDeletions, &dm.FDTblMaster, &dm.FDtblDocuments})
        QVERIFY2(t->active(), qPrintable(t->tableName()));
    // OnCreate fills Permissions with the register's paths, and the reports path with a fixed
    // text.
    QCOMPARE(Permissions.DataPath, reg.databasePath());
    QCOMPARE(Permissions.Documents, reg.documentsPath());
    QCOMPARE(Permissions.Reports, QStringLiteral("unused"));
}

void DataStoreTest::missingDatabaseIsNeverCreated()
{
    TestRegister reg;
    const QString missing = reg.root() + QStringLiteral("/elsewhere/none.sqlite");
    const QString missingHere = reg.root() + QStringLiteral("/none.sqlite");
    // Three paths that do not exist: one in an absent folder, one in a folder that exists, and a
    // text that is not a path at all.
    for (const QString& path : {missing, missingHere, QStringLiteral("N/A")}) {
        // A fresh module for each path, so one failure leaves nothing open for the next.
        TDM dm;
        try {
            // The reader ignores which setting is asked for and answers with the path each time.
            dm.OnCreate([&](const QString&, const QString&) { return path; });
            QFAIL("connect must fail");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("does not exist")),
                     qPrintable(e.message()));
        }
        // SQLite makes a file when it opens one that does not exist, so the file must still be
        // absent afterwards, and no table may be open.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!dm.FDTblMembers.active());
    }
}

void DataStoreTest::accessFileAsksForImport()
{
    TestRegister reg;
    // The .accdb file holds no real database; opening it must be refused with a message that
    // points to import.
    const QString path = reg.root() + QStringLiteral("/Old.accdb");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not really access");
    file.close();
    TDM dm;
    try {
        dm.OnCreate([&](const QString&, const QString&) { return path; });
        QFAIL("an Access file cannot be opened here");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("import")), qPrintable(e.message()));
    }
}

void DataStoreTest::missingTableOrColumnIsNamed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    // Each damage removes one thing OnCreate expects, and the refusal must name it.
    QTest::newRow("no noshow table") << "DROP TABLE noshow"
                                     << "noshow";
    QTest::newRow("no Phone column") << "ALTER TABLE KivMaster DROP COLUMN Phone"
                                     << "Phone";
}

void DataStoreTest::missingTableOrColumnIsNamed()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    TestRegister reg;
    // The damage is done on TestRegister's connection before the module opens the register.
    reg.exec(damage);
    TDM dm;
    try {
        dm.OnCreate(reg.settingsReader());
        QFAIL("opening must fail");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
}

void DataStoreTest::bindingKeepsEmptyTextAndNullRules()
{
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    Statement& q = dm.FDActionQuery;
    q.setSql(QStringLiteral(
        "Insert into KivMaster (LastName, FirstName, DOB, CheckNumber, Cards) values "
        "(:Param1, :Param2, :Param3, :Param4, :Param5)"));
    // An empty QString bound as text must be stored as '' and not as NULL; the select below checks
    // both.
    q.bindText(QStringLiteral("Param1"), QString());
    q.bindText(QStringLiteral("Param2"), QStringLiteral("Ann"));
    q.bindDateTime(QStringLiteral("Param3"), QDateTime(QDate(1970, 5, 17), QTime(13, 4, 5)));
    q.bindInteger(QStringLiteral("Param4"), 1500);
    q.bindBoolean(QStringLiteral("Param5"), true);
    q.execute();
    QCOMPARE(
        reg.scalar(QStringLiteral("select LastName is not null and LastName = '' from KivMaster"))
            .toInt(),
        1);
    // Date and time are stored as ISO text with no zone or fraction.
    QCOMPARE(reg.scalar(QStringLiteral("select DOB from KivMaster")).toString(),
             QStringLiteral("1970-05-17T13:04:05"));

    q.setSql(QStringLiteral("Insert into KivMaster (LastName, DOB) values (:Param1, :Param2)"));
    q.bindText(QStringLiteral("Param1"), QStringLiteral("Zero"));
    // dayZero stands for no date and is stored as NULL.
    q.bindDateTime(QStringLiteral("Param2"), DateValue::dayZero());
    q.execute();
    QVERIFY(
        reg.scalar(QStringLiteral("select DOB from KivMaster where LastName = 'Zero'")).isNull());

    q.setSql(QStringLiteral("select * from kivmaster order by id"));
    q.open();
    // Field names are found whatever their case: FIRSTNAME and checknumber find FirstName and
    // CheckNumber. The integer 1500 also reads as the text 1500.
    QCOMPARE(q.recordCount(), 2);
    QVERIFY(!q.eof());
    QCOMPARE(q.field(QStringLiteral("FIRSTNAME")).asString(), QStringLiteral("Ann"));
    QCOMPARE(q.field(QStringLiteral("checknumber")).asString(), QStringLiteral("1500"));
    QCOMPARE(q.field(QStringLiteral("checknumber")).asInteger(), 1500);
    QCOMPARE(q.field(QStringLiteral("cards")).asBoolean(), true);
    QCOMPARE(q.field(QStringLiteral("dob")).asDateTime(),
             QDateTime(QDate(1970, 5, 17), QTime(13, 4, 5)));
    // The Zero row leaves FirstName, CheckNumber, Cards and JoinKiv NULL, and each NULL reads as
    // its type's empty value: empty text, 0, false, and for a date dayZero, the value written as
    // NULL above.
    q.next();
    QCOMPARE(q.field(QStringLiteral("FirstName")).asString(), QString());
    QCOMPARE(q.field(QStringLiteral("CheckNumber")).asString(), QString());
    QCOMPARE(q.field(QStringLiteral("CheckNumber")).asInteger(), 0);
    QCOMPARE(q.field(QStringLiteral("Cards")).asBoolean(), false);
    QCOMPARE(q.field(QStringLiteral("JoinKiv")).asDateTime(), DateValue::dayZero());
    q.next();
    // Moving past the last row sets eof.
    QVERIFY(q.eof());
}

void DataStoreTest::unknownParameterAndFieldAreErrors()
{
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    Statement& q = dm.FDActionQuery;
    q.setSql(QStringLiteral("select * from KivMaster where ID = :Param1"));
    // Binding a name the SQL does not hold is an error at once, not when the statement runs.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.bindInteger(QStringLiteral("Param2"), 1));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open()); // Param1 has no value
    q.bindInteger(QStringLiteral("Param1"), 1);
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    q.open();
    // A field the result does not have is an error rather than an empty value.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.field(QStringLiteral("Nickname")));
    q.setSql(QStringLiteral("select nosuchcolumn from KivMaster"));
    try {
        q.open();
        QFAIL("must fail");
    } catch (const DatabaseError& e) {
        // An SQL error on open carries the database's text, which names the column it could not
        // find.
        QVERIFY2(e.message().contains(QStringLiteral("nosuchcolumn")), qPrintable(e.message()));
    }
}

void DataStoreTest::yearAndLeftRunAsWritten()
{
    TestRegister reg;
    // Three members ordered A, B, C: A joined in 1998, B's join date is day zero, and C has none;
    // their zips decide the count below.
    reg.addMember(QStringLiteral("A"), QStringLiteral("a"),
                  {{QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
                   {QStringLiteral("Zip"), QStringLiteral("11990")}});
    reg.addMember(QStringLiteral("B"), QStringLiteral("b"),
                  {{QStringLiteral("JoinKiv"), QStringLiteral("1899-12-30T00:00:00")},
                   {QStringLiteral("Zip"), QStringLiteral("11000-1234")}});
    reg.addMember(QStringLiteral("C"), QStringLiteral("c"),
                  {{QStringLiteral("Zip"), QStringLiteral(" 11990")}});
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    Statement& q = dm.FDGetMembers;
    q.setSql(QStringLiteral(
        "Select ID, LastName, FirstName, Year(JoinKiv) as YearJoin, cards from kivmaster "
        "order by lastname,firstname"));
    q.open();
    QCOMPARE(q.field(QStringLiteral("YearJoin")).asString(), QStringLiteral("1998"));
    q.next();
    QVERIFY(q.field(QStringLiteral("YearJoin")).isNull()); // day zero is no date
    q.next();
    // No JoinKiv at all reads as null too.
    QVERIFY(q.field(QStringLiteral("YearJoin")).isNull());

    Statement& zip = dm.FDActionQuery;
    // The same zip query as in adaptQuotesLeftOnSqliteOnly_data. left(zip,2) is 11 for 11990 and
    // for 11000-1234, but ' 1' for ' 11990' with its leading space, so the count for 11 is 2.
    zip.setSql(QStringLiteral("select count(zip) as RecCount  from kivmaster where left(zip,2) = "
                              ":Param1 group by left(zip,2)"));
    zip.bindText(QStringLiteral("Param1"), QStringLiteral("11"));
    zip.open();
    QCOMPARE(zip.field(QStringLiteral("RecCount")).asString(), QStringLiteral("2"));
}

void DataStoreTest::storedDatesReadAsTheGeneralReading_data()
{
    QTest::addColumn<QString>("stored");
    for (const char* text :
         {"1998-03-01T00:00:00", "2024-12-31T23:59:59", "1899-12-30T00:00:00",
          "1899-12-30T10:00:00", "2000-02-29T12:30:05", "2024-12-31", "2024-12-31T24:00:00",
          "2020-02-30T00:00:00", "2020-13-01T00:00:00", "1998-03-01 00:00:00",
          "1998-03-01T00:00:00Z", "1998-03-01T00:00:00.000", "+998-03-01T00:00:00",
          "1998-3-01T00:00:00"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

// The stored form is read straight from its characters; whatever it reads must be what the
// general reading of a date gives, and a text it does not take must still be read or refused
// as before.
void DataStoreTest::storedDatesReadAsTheGeneralReading()
{
    QFETCH(QString, stored);
    // The general reading is Qt's ISO parse of the whole moment, falling back to the date alone at
    // midnight; only when both fail must DateValue refuse the text.
    QDateTime expected = QDateTime::fromString(stored, Qt::ISODate);
    if (!expected.isValid())
        expected = QDateTime(QDate::fromString(stored, Qt::ISODate), QTime(0, 0));
    if (!expected.isValid()) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DateValue::fromStored(stored, "DOB"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DateValue::dayOfStored(stored, "DOB"));
        return;
    }
    const QDateTime read = DateValue::fromStored(stored, QStringLiteral("DOB"));
    QCOMPARE(read, expected);
    // The time spec must match too, so a moment Qt reads as UTC is read as UTC by DateValue as
    // well.
    QCOMPARE(read.timeSpec(), expected.timeSpec());
    // Day zero is 1899-12-30 at midnight exactly; 1899-12-30T10:00:00 is not equal to it, so it
    // must not be no-date, and its day is 1899-12-30.
    QCOMPARE(DateValue::isNoDate(read), read == QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // The day alone is read without the moment, and is the moment's day.
    QCOMPARE(DateValue::dayOfStored(stored, QStringLiteral("DOB")),
             DateValue::isNoDate(read) ? QDate() : read.date());
    // dayOfStored also takes a moment already read, and must agree with its reading of the text.
    QCOMPARE(DateValue::dayOfStored(read, QStringLiteral("DOB")),
             DateValue::isNoDate(read) ? QDate() : read.date());
}

void DataStoreTest::yearOfStoredValues_data()
{
    QTest::addColumn<QVariant>("stored");
    // Each stored value is bound as it is; rows that hold no real year expect a null result.
    QTest::addColumn<QVariant>("year");
    const QVariant none;
    QTest::newRow("stored date") << QVariant("1998-03-01T00:00:00") << QVariant(1998);
    QTest::newRow("date only") << QVariant("2024-12-31") << QVariant(2024);
    QTest::newRow("day zero") << QVariant("1899-12-30T00:00:00") << none;
    QTest::newRow("no such day") << QVariant("2020-02-30T00:00:00") << none;
    QTest::newRow("empty") << QVariant("") << none;
    QTest::newRow("not a date") << QVariant("soon") << none;
    // A QVariant of type QString with no value is null, as a NULL column reads.
    QTest::newRow("no value") << QVariant(QMetaType::fromType<QString>()) << none;
}

void DataStoreTest::yearOfStoredValues()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, year);
    if (TestRegister::onServer())
        QSKIP("a server's date columns hold nothing but dates");
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    Statement& q = dm.FDActionQuery;
    // Year is called on a bound value with no table, so whatever was bound, text included, reaches
    // Year as it is.
    q.setSql(QStringLiteral("select Year(:Param1) as Y"));
    q.bindValue(QStringLiteral("Param1"), stored);
    q.open();
    const QVariant found = q.field(QStringLiteral("Y")).value();
    // Null-ness must agree first; the year is compared only where one is expected.
    QCOMPARE(found.isNull(), year.isNull());
    if (!year.isNull())
        QCOMPARE(found.toInt(), year.toInt());
}

void DataStoreTest::widthCheckNamesTheColumn()
{
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    Statement& q = dm.FDActionQuery;
    q.setSql(QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
    // 26 characters is one over LastName's width of 25.
    q.bindText(QStringLiteral("Param1"), QString(26, QLatin1Char('x')));
    try {
        q.execute();
        QFAIL("a 26-character last name must be refused");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("LastName longer than 25 characters")),
                 qPrintable(e.message()));
    }
    // Rebinding on the same SQL with exactly 25 characters goes in; the count of 1 shows the
    // refused row was not kept.
    q.bindText(QStringLiteral("Param1"), QString(25, QLatin1Char('x')));
    q.execute();
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
}

void DataStoreTest::failedTransactionRollsBack()
{
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    try {
        // The first insert succeeds inside the transaction; the second breaks Deletions' Reason
        // width, 31 against 30, and its DatabaseError passes out of inTransaction.
        dm.inTransaction([&] {
            dm.FDActionQuery.setSql(
                QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
            dm.FDActionQuery.bindText(QStringLiteral("Param1"), QStringLiteral("Kept?"));
            dm.FDActionQuery.execute();
            dm.FDActionQuery.setSql(
                QStringLiteral("Insert into Deletions (Reason) values (:Param1)"));
            dm.FDActionQuery.bindText(QStringLiteral("Param1"), QString(31, QLatin1Char('r')));
            dm.FDActionQuery.execute();
        });
        QFAIL("the second insert must fail");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Reason longer than 30")),
                 qPrintable(e.message()));
    }
    // Both counts are 0, so the first insert was rolled back with the failed one.
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 0);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from Deletions")).toInt(), 0);
    // The connection is usable again afterwards.
    dm.inTransaction([&] {
        dm.FDActionQuery.setSql(
            QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
        dm.FDActionQuery.bindText(QStringLiteral("Param1"), QStringLiteral("Saved"));
        dm.FDActionQuery.execute();
    });
    // Only the Saved row is there, so the second transaction committed.
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
}

void DataStoreTest::openedStatementHoldsNoLock()
{
    TestRegister reg;
    for (int i = 0; i < 3; ++i)
        reg.addMember(QStringLiteral("M%1").arg(i), QStringLiteral("x"));
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    // Three members give the list statement rows while the other connection writes.
    dm.FDGetMembers.setSql(QStringLiteral("select * from KivMaster"));
    dm.FDGetMembers.open();
    // Another connection can write while the list statement is open.
    reg.exec(QStringLiteral("update KivMaster set Cards = 1"));
    // The count is still 3 after the update, which changed rows but added none.
    QCOMPARE(dm.FDGetMembers.recordCount(), 3);
}

// Runs under QCoreApplication, with no GUI; the moc include serves the Q_OBJECT class defined in
// this file.
QTEST_GUILESS_MAIN(DataStoreTest)
#include "tst_datastore.moc"
