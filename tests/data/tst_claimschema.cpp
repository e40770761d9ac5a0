/*
 * Checks the claim tables that Schema creates, on a register file and on a server alike: their
 * columns, the rows their checks refuse with the rule's own text, the trigger that keeps claims
 * from being deleted, the one-live-claim-per-member index, and the refusal to open a register
 * whose claim tables were altered. Rows come from claimRow and rowOf, which start from values
 * every check admits and replace only the ones a test names. Writes that may be refused go through
 * Register, which opens the register as the program does and returns the database's text instead
 * of failing. TestRegister's own helpers set up and count rows, and each test makes its own
 * TestRegister, so no rows carry over.
 */
#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TestRegister.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
// A claim row that every rule admits, with the values given in place of its own.
QVariantMap claimRow(const QVariantMap& changed = {})
{
    // ClaimNumber, ClaimYear and ClaimSequence agree with each other (year 2026, sequence 1), and
    // MemberID 7 is the member whose live claims oneLiveClaimAMember counts.
    QVariantMap row{{QStringLiteral("ClaimNumber"), QStringLiteral("2026-001")},
                    {QStringLiteral("ClaimYear"), 2026},
                    {QStringLiteral("ClaimSequence"), 1},
                    {QStringLiteral("MemberID"), 7},
                    {QStringLiteral("DateOfDeath"), QStringLiteral("2026-01-17T00:00:00")},
                    {QStringLiteral("Cause"), QStringLiteral("natural")},
                    {QStringLiteral("ConfirmedBy"), QStringLiteral("relative")},
                    {QStringLiteral("ReportedOn"), QStringLiteral("2026-01-20T00:00:00")},
                    {QStringLiteral("State"), QStringLiteral("reported")}};
    // Inserting a whole map overwrites keys already present and adds the rest, so {State: void}
    // gives this row with only State replaced, and a key not listed above, such as PlaceOfDeath,
    // is added.
    row.insert(changed);
    return row;
}

// Gives a row for the named table that passes its checks, with the given values laid over it; any
// table not named here, Claims among them, falls back to claimRow.
QVariantMap rowOf(const QString& table, const QVariantMap& changed)
{
    QVariantMap row;
    if (table == QLatin1String("ClaimDocuments"))
        row = {{QStringLiteral("ClaimID"), 1},
               {QStringLiteral("Kind"), QStringLiteral("death-certificate")}};
    else if (table == QLatin1String("ClaimPayees"))
        row = {{QStringLiteral("ClaimID"), 1},
               {QStringLiteral("Name"), QStringLiteral("Ann Kerr")},
               {QStringLiteral("Role"), QStringLiteral("beneficiary")}};
    else if (table == QLatin1String("ClaimPayments"))
        row = {{QStringLiteral("ClaimID"), 1},
               {QStringLiteral("PayeeName"), QStringLiteral("Ann Kerr")},
               {QStringLiteral("PayeeRole"), QStringLiteral("beneficiary")},
               {QStringLiteral("AmountCents"), 100000},
               {QStringLiteral("PaidOn"), QStringLiteral("2026-02-01T00:00:00")},
               {QStringLiteral("Method"), QStringLiteral("check")}};
    else if (table == QLatin1String("ClaimRules"))
        row = {{QStringLiteral("Name"), QStringLiteral("WaitingMonths")},
               {QStringLiteral("Value"), QStringLiteral("6")}};
    else if (table == QLatin1String("LetterTemplates"))
        row = {{QStringLiteral("Name"), QStringLiteral("condolence")},
               {QStringLiteral("Body"), QStringLiteral("Dear {BeneficiaryName},")}};
    else
        row = claimRow();
    // As in claimRow, the changed values replace the base ones by key, so a test can break exactly
    // one column.
    row.insert(changed);
    return row;
}

// The register as the program opens it, for writes that may be refused.
class Register
{
public:
    // The path is set before connecting. Connecting can throw DatabaseError, which
    // alteredClaimTablesAreRefused relies on to see an altered register refused as it is opened.
    explicit Register(const TestRegister& reg)
    {
        m_connection.setDatabase(reg.databasePath());
        m_connection.connect();
    }
    // The server's or the file's refusal; empty when the statement was done.
    QString refusalOf(const QString& sql, const QVariantMap& values = {})
    {
        // Runs on the program's connection, not TestRegister's, so the refusal text is the one the
        // program itself would get.
        QSqlQuery query(m_connection.database());
        bool done = false;
        // Without values the text runs as it is; with values it is prepared and each key bound as
        // a named marker, so {ClaimID: 1} binds :ClaimID.
        if (values.isEmpty()) {
            done = query.exec(sql);
        } else if (query.prepare(sql)) {
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                query.bindValue(QLatin1Char(':') + it.key(), it.value());
            done = query.exec();
        }
        // databaseText is the driver's own message, where the checks' and triggers' texts appear;
        // an empty string means the statement ran.
        return done ? QString() : query.lastError().databaseText();
    }
    QSqlDatabase database() { return m_connection.database(); }
    // Passes the name through SqlDialect::identifier for this connection's driver, so a name taken
    // from Schema can be written into SQL on either kind of register.
    QString named(const QString& name)
    {
        return SqlDialect::identifier(name, m_connection.database().driverName());
    }
    QString insert(const QString& table, const QVariantMap& row)
    {
        // keys() comes back in the same sorted order both times, so columns and markers stay in
        // step: {Kind, ClaimID} gives (ClaimID,Kind) VALUES (:ClaimID,:Kind).
        QStringList markers;
        for (const QString& column : row.keys())
            markers << QLatin1Char(':') + column;
        // The table name goes in unquoted, as given; a refused row comes back as text rather than
        // failing the test.
        return refusalOf(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, row.keys().join(QLatin1Char(',')), markers.join(QLatin1Char(','))),
            row);
    }

private:
    Connection m_connection;
};

// Counts through TestRegister's own connection, whichever connection wrote the rows.
int countOf(const TestRegister& reg, const QString& table)
{
    return reg.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}
} // namespace

// The claims' tables as the schema makes them on both kinds of register: what they hold and what
// they refuse, whatever writes to them.
class ClaimSchemaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newRegisterHoldsTheClaimTables();
    void claimMembersFollowTheMembersTable();
    // Each _data slot fills the rows that QtTest runs the slot of the same name once for.
    void claimIsNeverRemoved_data();
    void claimIsNeverRemoved();
    void oneLiveClaimAMember();
    void refusalsNameTheRule_data();
    void refusalsNameTheRule();
    void plainSqliteReadsTheFile();
    void alteredClaimTablesAreRefused_data();
    void alteredClaimTablesAreRefused();
};

void ClaimSchemaTest::newRegisterHoldsTheClaimTables()
{
    TestRegister reg;
    // A new register is made at the current schema version, and Schema finds nothing on it that
    // differs from what it describes.
    QCOMPARE(reg.schemaVersion(), Schema::CurrentVersion);
    Register opened(reg);
    QSqlDatabase db = opened.database();
    QCOMPARE(Schema::deviationsOf(db), QStringList());
    // Every column of each table, as Schema describes it, is there, and nothing else.
    for (const Schema::Table& table : Schema::claimTables()) {
        QStringList columns;
        for (const QString& column : table.columnNames())
            columns << opened.named(column);
        QSqlQuery query(db);
        // Naming every column in one select fails if any is absent; the select * that follows
        // gives the real column count, which must equal Schema's, so no column exists that Schema
        // does not list.
        QVERIFY2(query.exec(QStringLiteral("select %1 from %2")
                                .arg(columns.join(QLatin1Char(',')), opened.named(table.name))),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec(QStringLiteral("select * from %1").arg(opened.named(table.name))),
                 qPrintable(query.lastError().text()));
        QCOMPARE(query.record().count(), int(table.columns.size()));
        // Each claim table starts empty.
        QCOMPARE(countOf(reg, table.name), 0);
    }
}

void ClaimSchemaTest::claimMembersFollowTheMembersTable()
{
    const Schema::Table& members = Schema::table(QStringLiteral("KivMaster"));
    const Schema::Table& snapshot = Schema::table(QStringLiteral("ClaimMembers"));
    // ClaimMembers copies the KivMaster columns after one leading ClaimID.
    QCOMPARE(snapshot.columns.size(), members.columns.size() + 1);
    QCOMPARE(snapshot.columns.front().name, QStringLiteral("ClaimID"));
    QCOMPARE(snapshot.columns.front().kind, Schema::Kind::Identifier);
    // Column i of KivMaster is column i + 1 of the snapshot, with the same name and width; only
    // the kind may change, an Identifier becoming Integer.
    for (size_t i = 0; i < members.columns.size(); ++i) {
        const Schema::Column& own = members.columns.at(i);
        const Schema::Column& kept = snapshot.columns.at(i + 1);
        QCOMPARE(kept.name, own.name);
        QCOMPARE(kept.width, own.width);
        QCOMPARE(kept.kind,
                 own.kind == Schema::Kind::Identifier ? Schema::Kind::Integer : own.kind);
    }

    // The member's ID is a plain number there: two claims may keep the same member.
    TestRegister reg;
    // Both rows keep member 7, under claims 1 and 2; the count of 2 shows nothing makes ID unique
    // in the snapshot.
    for (int claim : {1, 2})
        reg.insert(QStringLiteral("ClaimMembers"), {{QStringLiteral("ClaimID"), claim},
                                                    {QStringLiteral("ID"), 7},
                                                    {QStringLiteral("LastName"), "Kerr"}});
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from ClaimMembers where ID = 7")).toInt(),
             2);
}

void ClaimSchemaTest::claimIsNeverRemoved_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("one claim") << QStringLiteral(
        "DELETE FROM Claims WHERE ClaimNumber = '2026-001'");
    QTest::newRow("every claim") << QStringLiteral("DELETE FROM Claims");
    // The server alone has TRUNCATE, which does not fire row delete triggers there, so it gets a
    // row of its own.
    if (TestRegister::onServer())
        QTest::newRow("emptied at once") << QStringLiteral("TRUNCATE claims");
}

void ClaimSchemaTest::claimIsNeverRemoved()
{
    QFETCH(QString, sql);
    TestRegister reg;
    // Two claims of different members, the second void, so both go in under the one-live-claim
    // rule and every delete has rows to touch.
    reg.insert(QStringLiteral("Claims"), claimRow());
    reg.insert(QStringLiteral("Claims"), claimRow({{QStringLiteral("ClaimNumber"), "2026-002"},
                                                   {QStringLiteral("ClaimSequence"), 2},
                                                   {QStringLiteral("MemberID"), 8},
                                                   {QStringLiteral("State"), "void"}}));
    Register opened(reg);
    // The refusal must carry the trigger's message, and the count of 2 shows not even one row
    // went, for the single-row delete as for the others.
    const QString refusal = opened.refusalOf(sql);
    QVERIFY2(refusal.contains(QStringLiteral("A claim is never removed; void it")),
             qPrintable(refusal));
    QCOMPARE(countOf(reg, QStringLiteral("Claims")), 2);
    // A claim is changed, voided or reopened in place.
    QCOMPARE(opened.refusalOf(QStringLiteral("UPDATE Claims SET State = 'void'")), QString());
}

void ClaimSchemaTest::oneLiveClaimAMember()
{
    TestRegister reg;
    Register opened(reg);
    // Each claim keeps claimRow's MemberID 7; the number is the year and the sequence padded to
    // three digits, so sequence 3 gives 2026-003.
    const auto claim = [](int sequence, const char* state) {
        return claimRow({{QStringLiteral("ClaimNumber"),
                          QStringLiteral("2026-%1").arg(sequence, 3, 10, QLatin1Char('0'))},
                         {QStringLiteral("ClaimSequence"), sequence},
                         {QStringLiteral("State"), QLatin1String(state)}});
    };
    // A void claim does not count as live, so a reported one beside it is admitted; a third,
    // approved, is one live claim too many.
    QCOMPARE(opened.insert(QStringLiteral("Claims"), claim(1, "void")), QString());
    QCOMPARE(opened.insert(QStringLiteral("Claims"), claim(2, "reported")), QString());
    const QString second = opened.insert(QStringLiteral("Claims"), claim(3, "approved"));
    // The file names the column in its refusal and the server the index, in lower case, so either
    // text is taken.
    QVERIFY2(second.contains(QStringLiteral("MemberID"), Qt::CaseInsensitive) ||
                 second.contains(QStringLiteral("claimofmember")),
             qPrintable(second));
    // Claims 1 and 2 only: the refused insert left nothing behind.
    QCOMPARE(countOf(reg, QStringLiteral("Claims")), 2);
    // A live claim voided leaves room for one more; another member's claim is no matter.
    QCOMPARE(opened.refusalOf(QStringLiteral("UPDATE Claims SET State = 'void' WHERE "
                                             "ClaimSequence = 2")),
             QString());
    // Sequence 3 is free again because the refused insert wrote nothing.
    QCOMPARE(opened.insert(QStringLiteral("Claims"), claim(3, "approved")), QString());
    QCOMPARE(opened.insert(QStringLiteral("Claims"),
                           claimRow({{QStringLiteral("ClaimNumber"), "2026-004"},
                                     {QStringLiteral("ClaimSequence"), 4},
                                     {QStringLiteral("MemberID"), 8}})),
             QString());
    // Voided again, a claim must not come back beside the live one.
    const QString reopened = opened.refusalOf(
        QStringLiteral("UPDATE Claims SET State = 'reported' WHERE ClaimSequence = 2"));
    // Reopening claim 2 would give member 7 two live claims beside claim 3, so the update is
    // refused; the count of 4 is claims 1 to 4.
    QVERIFY(!reopened.isEmpty());
    QCOMPARE(countOf(reg, QStringLiteral("Claims")), 4);
}

void ClaimSchemaTest::refusalsNameTheRule_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("named");
    // Each row breaks one column of one table with one value, and named is the text the refusal
    // must contain.
    const auto row = [](const char* name, const char* table, const char* column,
                        const QVariant& value, const char* named) {
        QTest::newRow(name) << QString::fromLatin1(table)
                            << QVariantMap{{QString::fromLatin1(column), value}}
                            << QString::fromLatin1(named);
    };
    row("cause", "Claims", "Cause", "drowned", "Cause is not natural, accident or line-of-duty");
    row("confirmation", "Claims", "ConfirmedBy", "rumour",
        "ConfirmedBy is not death-certificate, relative, notice or other");
    row("state", "Claims", "State", "open", "State is not a claim's state");
    // VOID is refused while void is admitted in other tests, so the state check does not fold
    // case.
    row("state in capitals", "Claims", "State", "VOID", "State is not a claim's state");
    // Values just past each limit: 1899 is one year below 1900, and 0 is the first sequence not
    // above zero.
    row("year", "Claims", "ClaimYear", 1899, "ClaimYear is not a year from 1900");
    row("sequence", "Claims", "ClaimSequence", 0, "ClaimSequence is not above zero");
    row("member", "Claims", "MemberID", 0, "MemberID is not a member");
    row("number without its year", "Claims", "ClaimNumber", "26-001",
        "ClaimNumber is not a year and a number");
    row("number with a letter", "Claims", "ClaimNumber", "2026-00A",
        "ClaimNumber is not a year and a number");
    row("computed below zero", "Claims", "ComputedCents", -1, "ComputedCents is below zero");
    row("override below zero", "Claims", "OverrideCents", -1, "OverrideCents is below zero");
    row("deductions below zero", "Claims", "DeductionsCents", -1, "DeductionsCents is below zero");
    row("payable below zero", "Claims", "PayableCents", -1, "PayableCents is below zero");
    // Each length case is one character over the width its message names: 51 for 50, 61 for 60,
    // 1001 for 1000 and 8001 for 8000.
    row("place too long", "Claims", "PlaceOfDeath", QString(51, u'x'),
        "PlaceOfDeath longer than 50 characters");
    row("document kind", "ClaimDocuments", "Kind", "photo", "Kind is not a kind of document");
    row("required neither yes nor no", "ClaimDocuments", "Required", 2,
        "Required is not yes or no");
    row("payee role", "ClaimPayees", "Role", "cousin", "Role is not a payee's role");
    row("payee name too long", "ClaimPayees", "Name", QString(61, u'x'),
        "Name longer than 60 characters");
    row("payment of nothing", "ClaimPayments", "AmountCents", 0, "AmountCents is not above zero");
    row("payment method", "ClaimPayments", "Method", "barter",
        "Method is not check, cash or transfer");
    row("payment's payee role", "ClaimPayments", "PayeeRole", "cousin",
        "PayeeRole is not a payee's role");
    row("rule value too long", "ClaimRules", "Value", QString(1001, u'x'),
        "Value longer than 1000 characters");
    row("letter too long", "LetterTemplates", "Body", QString(8001, u'x'),
        "Body longer than 8000 characters");
}

void ClaimSchemaTest::refusalsNameTheRule()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, values);
    QFETCH(QString, named);
    TestRegister reg;
    Register opened(reg);
    // The unchanged row goes in first, which shows the base values pass every check on this table
    // before the changed one is tried.
    QCOMPARE(opened.insert(table, rowOf(table, {})), QString());
    const QString refusal = opened.insert(table, rowOf(table, values));
    QVERIFY2(refusal.contains(named), qPrintable(refusal));
    // The count of 1 shows the broken row was not written.
    QCOMPARE(countOf(reg, table), 1);
}

// The sqlite3 tool and any other reader of the file need nothing of the program's: no collation of
// its own in any index or column.
void ClaimSchemaTest::plainSqliteReadsTheFile()
{
    // Only a register file can be opened by another reader like this.
    if (TestRegister::onServer())
        QSKIP("a register file's own case");
    TestRegister reg;
    // A claim and a payee give the indexes and ordered columns rows to compare.
    reg.insert(QStringLiteral("Claims"), claimRow());
    reg.insert(QStringLiteral("ClaimPayees"), rowOf(QStringLiteral("ClaimPayees"), {}));
    const QString name = QStringLiteral("plain");
    {
        // A separate connection on Qt's plain SQLite driver, under a name of its own so no other
        // connection is replaced; nothing of the program is registered on it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(reg.databasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // integrity_check reads the indexes through this connection, which knows only SQLite's
        // built-in collations.
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        // Ordering by each column makes SQLite use that column's collation; names are quoted
        // straight from Schema, since this is always the file.
        for (const Schema::Table& table : Schema::claimTables())
            for (const QString& column : table.columnNames())
                QVERIFY2(query.exec(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY 1")
                                        .arg(column, table.name)),
                         qPrintable(query.lastError().text()));
        // The database handle and query end with the block, before removeDatabase, which Qt needs
        // for a connection no longer in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void ClaimSchemaTest::alteredClaimTablesAreRefused_data()
{
    QTest::addColumn<QStringList>("fileSql");   // empty: not possible on a file
    QTest::addColumn<QStringList>("serverSql"); // empty: not possible on a server
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("namedOnServer");
    // The server's names are lower case and its triggers are named apart, so each row gives both
    // spellings and both expected messages.
    QTest::newRow("the guard against removal dropped")
        << QStringList{"DROP TRIGGER ClaimIsNeverRemoved"}
        << QStringList{"DROP TRIGGER claims_are_never_removed ON claims"}
        << "trigger \"ClaimIsNeverRemoved\" on Claims is missing"
        << "trigger \"claims_are_never_removed\" is missing";
    // SQLite has no TRUNCATE, so the guard against emptying and its removal exist only on the
    // server.
    QTest::newRow("the guard against emptying dropped")
        << QStringList{} << QStringList{"DROP TRIGGER claims_are_never_emptied ON claims"} << ""
        << "trigger \"claims_are_never_emptied\" is missing";
    // A plain index on MemberID under the old name keeps the name but not the definition Schema
    // expects, so the index is reported as different rather than absent.
    QTest::newRow("one live claim a member no longer kept")
        << QStringList{"DROP INDEX ClaimOfMember",
                       "CREATE INDEX ClaimOfMember ON Claims (MemberID)"}
        << QStringList{"DROP INDEX claimofmember",
                       "CREATE INDEX claimofmember ON claims (memberid)"}
        << "index \"ClaimOfMember\" on Claims differs"
        << "index \"claimofmember\" on claims differs";
    QTest::newRow("a column added to the snapshot")
        << QStringList{"ALTER TABLE ClaimMembers ADD COLUMN Added TEXT"}
        << QStringList{"ALTER TABLE claimmembers ADD COLUMN added text"}
        << "table ClaimMembers with the column added"
        << "table ClaimMembers with the column added";
    // Dropping a named check is done only on the server; the check's name is the same text a zero
    // amount's refusal carries.
    QTest::newRow("a check taken off the amounts")
        << QStringList{}
        << QStringList{"ALTER TABLE claimpayments DROP CONSTRAINT \"AmountCents is not above "
                       "zero\""}
        << ""
        << "table ClaimPayments with types, keys or checks that differ";
}

void ClaimSchemaTest::alteredClaimTablesAreRefused()
{
    QFETCH(QStringList, fileSql);
    QFETCH(QStringList, serverSql);
    QFETCH(QString, named);
    QFETCH(QString, namedOnServer);
    // An empty list for this kind of register means the change cannot be made here, and the row is
    // skipped.
    const QStringList sql = TestRegister::onServer() ? serverSql : fileSql;
    if (sql.isEmpty())
        QSKIP("not possible on this kind of register");
    TestRegister reg;
    // The damage goes in through TestRegister's connection before the program's connection opens
    // the register.
    for (const QString& statement : sql)
        reg.exec(statement);
    QString refusal;
    // Opening alone must throw; if it does not, refusal stays empty and the check below fails.
    try {
        Register opened(reg);
    } catch (const DatabaseError& e) {
        refusal = e.message();
    }
    const QString expected = TestRegister::onServer() ? namedOnServer : named;
    QVERIFY2(refusal.contains(expected, Qt::CaseInsensitive), qPrintable(refusal));
}

// Runs under QCoreApplication, with no GUI; the moc include serves the Q_OBJECT class defined in
// this file.
QTEST_GUILESS_MAIN(ClaimSchemaTest)
#include "tst_claimschema.moc"
