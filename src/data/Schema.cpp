#include "Schema.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "ServerSchema.h"

#include <algorithm>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

namespace {
// An Identifier column becomes the autoincrementing integer primary key in columnSql; these
// helpers leave width at its default, which only Text columns use.
Column id(const char* name)
{
    return {QLatin1String(name), Kind::Identifier};
}
// width is the most characters the column's CHECK allows.
Column text(const char* name, int width)
{
    return {QLatin1String(name), Kind::Text, width};
}
Column date(const char* name)
{
    return {QLatin1String(name), Kind::DateTime};
}
Column boolean(const char* name)
{
    return {QLatin1String(name), Kind::Boolean};
}
Column integer(const char* name)
{
    return {QLatin1String(name), Kind::Integer};
}

// The six base tables createAt makes before any upgrade. A change here changes the schema expected
// of every version and so what deviationsOf accepts in existing registers; KivMaster's columns
// also feed claimMembers.
std::vector<Table> buildTables()
{
    return {
        {QStringLiteral("members"),
         {id("membersID"), text("LastName", 50), text("FirstName", 50),
          text("EmployeeNumber", 30)}},
        {QStringLiteral("NonMembers"),
         {id("ID"), text("Last", 25), text("First", 25), text("Address", 30), text("Town", 30),
          text("State", 10), text("Zip", 15), text("Company", 15)}},
        {QStringLiteral("noshow"),
         {text("Last", 50), text("First", 50), text("Town", 50), text("Company", 50), id("id")}},
        {QStringLiteral("Deletions"),
         {id("id"), text("firstname", 25), text("Lastname", 25), text("lastaddress", 50),
          text("LastTown", 30), text("laststate", 20), text("lastzip", 12), date("datejoin"),
          text("lastcomp", 10), date("joinkiv"), text("Reason", 30), date("DateDeleted")}},
        {QStringLiteral("KivMaster"),
         {id("ID"),
          text("Firstname", 25),
          text("LastName", 25),
          text("Address", 50),
          text("Town", 30),
          text("State", 20),
          text("Zip", 12),
          date("Joined"),
          text("Company", 10),
          text("Status", 12),
          date("DOB"),
          date("JoinKiv"),
          {QStringLiteral("Certificate"), Kind::SmallInteger},
          text("MemberNumber", 15),
          text("Relation", 25),
          text("KivLast", 25),
          text("KivFirst", 25),
          text("KivAddress", 30),
          text("KivTown", 30),
          text("KivState", 10),
          text("KivZip", 14),
          {QStringLiteral("CheckAmount"), Kind::Currency},
          integer("CheckNumber"),
          boolean("NoCheck"),
          boolean("Cards"),
          boolean("Special"),
          boolean("Extra"),
          integer("DeptBadge"),
          boolean("NonMember"),
          text("Phone", 14),
          boolean("DeptMember"),
          boolean("check"),
          text("EmailAddress", 80),
          text("GeneralNotes", 255)}},
        {QStringLiteral("Documents"),
         {id("DocumentID"), integer("ID"), text("Document_Name", 255)}},
    };
}

// Descriptions of the tables upgrade 1 makes, for knownTable and table(). Their SQL is written by
// hand in upgradeStatements with stricter checks than columnSql gives, so the column names here
// must match that SQL for tableDifference to compare them.
std::vector<Table> buildDuesTables()
{
    return {
        {QStringLiteral("DuesPayments"),
         {id("PaymentID"), integer("MemberID"), integer("DuesYear"), integer("AmountCents"),
          date("PaidOn"), text("Method", 8), text("CheckNumber", 20), text("Note", 255)}},
        {QStringLiteral("DuesRates"), {id("RateID"), integer("DuesYear"), integer("AmountCents")}},
        {QStringLiteral("DuesFreeStatuses"), {id("StatusID"), text("Status", 12)}},
    };
}

// The member as on the date of death: every column of the member's row, so that the claim stands
// on its own once the member is removed; the member's ID is kept as a plain number, the claim's
// key is the row's.
Table claimMembers()
{
    // Always found, as buildTables holds KivMaster.
    const auto kivMaster = std::find_if(tables().begin(), tables().end(), [](const Table& t) {
        return t.name == QLatin1String("KivMaster");
    });
    // ClaimID comes first, then KivMaster's 34 columns in their order; they come from the live
    // description, so a column added to KivMaster changes ClaimMembers too.
    Table members{QStringLiteral("ClaimMembers"), {id("ClaimID")}};
    for (Column column : kivMaster->columns) {
        if (column.kind == Kind::Identifier)
            column.kind = Kind::Integer;
        members.columns.push_back(column);
    }
    return members;
}

// Describe the tables upgrade 3 makes. Only ClaimMembers gets its SQL from its description; the
// rest are written by hand in upgradeStatements and must keep the same column names.
std::vector<Table> buildClaimTables()
{
    return {
        {QStringLiteral("Claims"),
         {id("ClaimID"),
          text("ClaimNumber", 12),
          integer("ClaimYear"),
          integer("ClaimSequence"),
          integer("MemberID"),
          date("DateOfDeath"),
          text("PlaceOfDeath", 50),
          text("Cause", 12),
          text("ConfirmedBy", 17),
          date("ReportedOn"),
          text("ReportedBy", 50),
          text("State", 21),
          text("StateReason", 255),
          integer("ComputedCents"),
          integer("OverrideCents"),
          text("OverrideReason", 255),
          integer("DeductionsCents"),
          text("DeductionsReason", 255),
          integer("PayableCents"),
          date("DecidedOn"),
          text("DecisionReason", 255),
          date("MeetingDate"),
          text("MinuteRef", 30),
          text("Note", 255)}},
        claimMembers(),
        {QStringLiteral("ClaimDocuments"),
         {id("DocumentID"), integer("ClaimID"), text("Kind", 22), boolean("Required"),
          date("ReceivedOn"), text("Note", 255)}},
        {QStringLiteral("ClaimPayees"),
         {id("PayeeID"), integer("ClaimID"), text("Name", 60), text("Role", 12),
          text("Address", 255)}},
        {QStringLiteral("ClaimPayments"),
         {id("PaymentID"), integer("ClaimID"), text("PayeeName", 60), text("PayeeRole", 12),
          text("PayeeAddress", 255), integer("AmountCents"), date("PaidOn"), text("Method", 8),
          text("CheckNumber", 20), text("VoucherNumber", 20), text("Approver1", 50),
          text("Approver2", 50)}},
        {QStringLiteral("ClaimRules"), {id("RuleID"), text("Name", 40), text("Value", 1000)}},
        {QStringLiteral("LetterTemplates"),
         {id("TemplateID"), text("Name", 40), text("Body", 8000)}},
    };
}

// Describe the two tables upgrade 4 makes; their SQL is likewise written by hand.
std::vector<Table> buildAssessmentTables()
{
    return {
        {QStringLiteral("Assessments"),
         {id("AssessmentID"), integer("ClaimID"), date("CalledOn"), date("DueOn"),
          integer("ShareCents"), integer("CalledCount"), date("ReminderOn"), date("ClosedOn"),
          text("Note", 255)}},
        {QStringLiteral("AssessmentShares"),
         {id("ShareID"), integer("AssessmentID"), integer("MemberID"), integer("ShareCents"),
          date("PaidOn"), text("Method", 8), text("CheckNumber", 20)}},
    };
}

const Table* knownTable(const QString& name)
{
    // Compared without case, as SQLite compares names; the pointer refers into a static vector and
    // stays valid for the program's life.
    for (const Table& t : describedTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString quoted(const QString& name)
{
    // Inner double quotes are not doubled, so a name must hold none; every described name holds
    // none.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString columnSql(const Column& column)
{
    // Each kind gets a named CONSTRAINT, whose name SQLite puts in its error when the check fails.
    // text("Zip", 15) becomes "Zip" TEXT COLLATE NOCASE CONSTRAINT "Zip longer than 15 characters"
    // CHECK (length("Zip") <= 15); a NULL passes, since a CHECK that yields NULL does not fail.
    const QString name = quoted(column.name);
    switch (column.kind) {
    case Kind::Identifier:
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Kind::Text:
        return QStringLiteral("%1 TEXT COLLATE NOCASE CONSTRAINT \"%2 longer than %3 characters\" "
                              "CHECK (length(%1) <= %3)")
            .arg(name, column.name)
            .arg(column.width);
    case Kind::DateTime:
        // A date is text of four digits, a dash, two digits, a dash, two digits, T, then hours,
        // minutes and seconds each as two digits; NULL is allowed.
        return QStringLiteral(
                   "%1 TEXT CONSTRAINT \"%2 is not a date\" CHECK (%1 IS NULL OR %1 GLOB "
                   "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]')")
            .arg(name, column.name);
    case Kind::SmallInteger:
        // typeof refuses reals and text that would compare inside the bounds; the bounds are the
        // 16-bit signed range here and the 32-bit one for Integer.
        return QStringLiteral(
                   "%1 INTEGER CONSTRAINT \"%2 is not a small integer\" CHECK (%1 IS NULL OR "
                   "(typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767))")
            .arg(name, column.name);
    case Kind::Integer:
        return QStringLiteral(
                   "%1 INTEGER CONSTRAINT \"%2 is not a whole number\" CHECK (%1 IS NULL OR "
                   "(typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647))")
            .arg(name, column.name);
    case Kind::Currency:
        // NUMERIC affinity stores a whole amount as integer and a fractional one as real; text
        // that does not read as a number keeps type text and is refused.
        return QStringLiteral("%1 NUMERIC CONSTRAINT \"%2 is not an amount\" CHECK (%1 IS NULL OR "
                              "typeof(%1) IN ('integer', 'real'))")
            .arg(name, column.name);
    case Kind::Boolean:
        // NOT NULL with a default of 0, so a row inserted without the column reads as no.
        return QStringLiteral("%1 INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"%2 is not yes or no\" "
                              "CHECK (%1 IN (0, 1))")
            .arg(name, column.name);
    }
    // Reached only for a value outside the Kind enumerators.
    return {};
}
// One row of sqlite_master. The defaulted == compares all four fields, so an exact match needs the
// same type, name, table and SQL text to the character.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;

    bool operator==(const SchemaObject&) const = default;
};

// Every object as SQLite keeps it, in a fixed order. Nothing is keyed by name: SQLite lets a
// trigger and a table share one, and a lookup by name would let one hide the other.
QList<SchemaObject> schemaObjects(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Sorting on all four fields gives the same order for the same schema, whatever order its
    // objects were made in.
    if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY "
                                   "type, name, tbl_name, sql")))
        throw DatabaseError(Connection::messageOf(query.lastError()));
    QList<SchemaObject> objects;
    while (query.next())
        objects.append({query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString(), query.value(3).toString()});
    // next() gives false at the end and on an error alike; lastError tells the two apart.
    if (query.lastError().isValid())
        throw DatabaseError(Connection::messageOf(query.lastError()));
    return objects;
}

void execAll(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery query(db);
    for (const QString& statement : statements)
        if (!query.exec(statement))
            throw DatabaseError(Connection::messageOf(query.lastError()));
}

// The six tables, then each version's additions up to version, then the version itself; the
// caller holds the transaction.
void createAt(QSqlDatabase& db, int version)
{
    QStringList statements;
    for (const Table& table : tables())
        statements << createTableSql(table);
    // Version 2, for example, runs the base tables, upgradeStatements(0) and (1), then sets
    // user_version to 2.
    for (int from = 0; from < version; ++from)
        statements << upgradeStatements(from);
    statements << QStringLiteral("PRAGMA user_version = %1").arg(version);
    execAll(db, statements);
}

// The schema of a register of the given version, read back from a scratch database in memory.
QList<SchemaObject> schemaAt(int version)
{
    // A connection name of its own keeps the scratch database apart from the program's other
    // connections.
    const QString name = QStringLiteral("kivaro-own-schema");
    QList<SchemaObject> objects;
    {
        // The handle lives in this inner block so it is gone before removeDatabase, which Qt
        // requires of a connection it removes.
        QSqlDatabase scratch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        scratch.setDatabaseName(QStringLiteral(":memory:"));
        if (!scratch.open())
            throw DatabaseError(Connection::messageOf(scratch.lastError()));
        createAt(scratch, version);
        // Read with the same query deviationsOf uses on a register, so the two lists compare
        // alike.
        objects = schemaObjects(scratch);
        scratch.close();
    }
    QSqlDatabase::removeDatabase(name);
    return objects;
}

const QList<SchemaObject>& ownSchema(int version)
{
    // Built once, on the first call, as CurrentVersion + 1 in-memory databases, one for each
    // version from 0; at() throws std::out_of_range for any other version, which deviationsOf
    // screens out first.
    static const std::vector<QList<SchemaObject>> all = [] {
        std::vector<QList<SchemaObject>> schemas;
        for (int version = 0; version <= CurrentVersion; ++version)
            schemas.push_back(schemaAt(version));
        return schemas;
    }();
    return all.at(size_t(version));
}

// SQLite keeps these of its own accord (ANALYZE's statistics); they change no row.
bool isSqliteStatistics(const SchemaObject& object)
{
    // Matches sqlite_stat1 and its kin, in any case.
    return object.type == QLatin1String("table") &&
           object.name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive);
}

QStringList columnsOf(QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    QStringList columns;
    if (query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        while (query.next())
            columns << query.value(1).toString().toLower();
    return columns;
}

// Names the columns that are missing or added; otherwise the types, keys or checks differ.
QString tableDifference(QSqlDatabase& db, const Table& own)
{
    // Missing columns are reported before added ones: KivMaster lacking Phone but holding an extra
    // Fax is reported as without Phone only.
    const QStringList found = columnsOf(db, own.name);
    QStringList missing;
    for (const QString& column : own.columnNames())
        if (!found.contains(column.toLower()))
            missing << column;
    if (!missing.isEmpty())
        return QStringLiteral("table %1 without the column %2")
            .arg(own.name, missing.join(QStringLiteral(", ")));
    QStringList added;
    const QStringList ownColumns = own.columnNames();
    for (const QString& column : found)
        if (!ownColumns.contains(column, Qt::CaseInsensitive))
            added << column;
    if (!added.isEmpty())
        return QStringLiteral("table %1 with the column %2 that Kivaro did not create")
            .arg(own.name, added.join(QStringLiteral(", ")));
    // Same column names, so the difference lies in the column definitions or constraints.
    return QStringLiteral("table %1 with types, keys or checks that differ from Kivaro's")
        .arg(own.name);
}

QString describe(const SchemaObject& object)
{
    // Tables and views are named alone; an index or trigger also names its table, as in index
    // "DocumentsOfMember" on Documents.
    if (object.type == QLatin1String("table") || object.type == QLatin1String("view"))
        return QStringLiteral("%1 \"%2\"").arg(object.type, object.name);
    return QStringLiteral("%1 \"%2\" on %3").arg(object.type, object.name, object.table);
}

// Takes every object found exactly as Kivaro makes it out of both lists, one for one, so that a
// second object under a taken name is still left over.
void takeOutExactMatches(QList<SchemaObject>& expected, QList<SchemaObject>& found)
{
    // i advances only when nothing matched, since removeAt moves the next object into place i.
    // Each found object is taken for at most one expected object, so of two identical objects
    // found only one is matched and the other is left over.
    for (qsizetype i = 0; i < expected.size();) {
        const qsizetype at = found.indexOf(expected.at(i));
        if (at == -1) {
            ++i;
            continue;
        }
        found.removeAt(at);
        expected.removeAt(i);
    }
}

qsizetype indexNamed(const QList<SchemaObject>& objects, const QString& name, const QString& type)
{
    // An empty type matches any type; the first match is returned.
    for (qsizetype i = 0; i < objects.size(); ++i)
        if (objects.at(i).name.compare(name, Qt::CaseInsensitive) == 0 &&
            (type.isEmpty() || objects.at(i).type == type))
            return i;
    return -1;
}

// How an object Kivaro makes that was not found exactly differs from what is there under its
// name; what is used up to say so is taken out of found.
QString deviationFrom(QSqlDatabase& db, const SchemaObject& own, QList<SchemaObject>& found)
{
    // Each branch takes the object it reports on out of found, so deviationsOf does not list it
    // again as extra. Same name and type is tried first, then the name under another type, then
    // the object counts as missing.
    if (const qsizetype same = indexNamed(found, own.name, own.type); same != -1) {
        const SchemaObject object = found.takeAt(same);
        // Only a described table gets its columns compared; an index, trigger or view under its
        // own name gets the plain message.
        const Table* known = own.type == QLatin1String("table") ? knownTable(own.name) : nullptr;
        return known ? tableDifference(db, *known)
                     : QStringLiteral("%1 differs from Kivaro's").arg(describe(object));
    }
    // A view found where a table was expected reads, for example, view "X" in place of the table
    // X.
    if (const qsizetype other = indexNamed(found, own.name, {}); other != -1)
        return QStringLiteral("%1 in place of the %2 %3")
            .arg(describe(found.takeAt(other)), own.type, own.name);
    return own.type == QLatin1String("table") ? QStringLiteral("table %1 is missing").arg(own.name)
                                              : describe(own) + QStringLiteral(" is missing");
}
} // namespace

QStringList deviationsOf(QSqlDatabase& db)
{
    // Server registers are checked by ServerSchema.
    if (isServer(db))
        return ServerSchema::deviationsOf(db);
    QList<SchemaObject> found = schemaObjects(db);
    // An empty database shows no deviations: there is nothing there to differ.
    if (found.isEmpty())
        return {};
    const int version = versionOf(db);
    // user_version can hold any integer, so a negative one is refused here along with a newer one,
    // before ownSchema's at() would throw.
    if (version < 0 || version > CurrentVersion)
        return {QStringLiteral("the schema of a newer Kivaro (version %1; this program knows "
                               "versions up to %2), which it never changes")
                    .arg(version)
                    .arg(CurrentVersion)};
    // The list is a copy, so taking matches out leaves ownSchema's cached one whole.
    // sqlite_sequence, which AUTOINCREMENT makes, is on both sides and matches exactly.
    QList<SchemaObject> expected = ownSchema(version);
    takeOutExactMatches(expected, found);
    QStringList deviations;
    // Each expected object without an exact match yields one message.
    for (const SchemaObject& own : std::as_const(expected))
        deviations << deviationFrom(db, own, found);
    // What is left in found was neither matched nor used by a message, and is listed as extra.
    for (const SchemaObject& object : std::as_const(found))
        if (!isSqliteStatistics(object))
            deviations << describe(object);
    return deviations;
}

bool isServer(const QSqlDatabase& db)
{
    // Qt's PostgreSQL driver; every other driver is treated as SQLite.
    return db.driverName() == QLatin1String("QPSQL");
}

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    return names;
}

// Each list is built once on its first call and kept for the program's life, so references to its
// tables stay valid.
const std::vector<Table>& tables()
{
    static const std::vector<Table> all = buildTables();
    return all;
}

const std::vector<Table>& duesTables()
{
    static const std::vector<Table> all = buildDuesTables();
    return all;
}

const std::vector<Table>& claimTables()
{
    static const std::vector<Table> all = buildClaimTables();
    return all;
}

const std::vector<Table>& assessmentTables()
{
    static const std::vector<Table> all = buildAssessmentTables();
    return all;
}

const std::vector<Table>& describedTables()
{
    // Base, dues, claim and assessment tables in that order; knownTable returns the first match.
    static const std::vector<Table> all = [] {
        std::vector<Table> described = tables();
        described.insert(described.end(), duesTables().begin(), duesTables().end());
        described.insert(described.end(), claimTables().begin(), claimTables().end());
        described.insert(described.end(), assessmentTables().begin(), assessmentTables().end());
        return described;
    }();
    return all;
}

const Table& table(const QString& name)
{
    if (const Table* known = knownTable(name))
        return *known;
    throw DatabaseError(QStringLiteral("No table named %1").arg(name));
}

QString createTableSql(const Table& table)
{
    QStringList columns;
    for (const Column& column : table.columns)
        columns << columnSql(column);
    // sqlite_master keeps this text as written and exact matches compare it to the character, so
    // changing its layout or a column's SQL makes every register already created differ from its
    // version.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(quoted(table.name), columns.join(QStringLiteral(",\n  ")));
}

void create(QSqlDatabase& db)
{
    // Every statement runs in one transaction; a DatabaseError rolls it back and is thrown again,
    // leaving the database as it was.
    if (!db.transaction())
        throw DatabaseError(Connection::messageOf(db.lastError()));
    try {
        // SQLite registers are built by createAt, the same path the expected schemas take, so a
        // new register matches its own version.
        if (isServer(db))
            execAll(db, ServerSchema::createStatements());
        else
            createAt(db, CurrentVersion);
    } catch (const DatabaseError&) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DatabaseError(Connection::messageOf(db.lastError()));
}

int versionOf(QSqlDatabase& db)
{
    if (isServer(db))
        return ServerSchema::versionOf(db);
    QSqlQuery query(db);
    // A SQLite file that never set it reads 0.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        throw DatabaseError(Connection::messageOf(query.lastError()));
    return query.value(0).toInt();
}

bool holdsNothing(QSqlDatabase& db)
{
    if (isServer(db))
        return ServerSchema::holdsNothing(db);
    // An empty sqlite_master means no table, index, view or trigger.
    return schemaObjects(db).isEmpty();
}

QStringList upgradeStatements(int fromVersion)
{
    // Statements that take a register from fromVersion to fromVersion + 1. Their text is stored in
    // sqlite_master and compared verbatim, so editing one, even its spacing, makes registers
    // already upgraded differ from their version.
    switch (fromVersion) {
    case 0:
        // Before and After declare no type, so each keeps whatever type is written. The two
        // triggers abort any update or delete, so History only grows.
        return {
            QStringLiteral(
                "CREATE TABLE \"History\" (\n"
                "  \"HistoryID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"ChangedAt\" TEXT NOT NULL CONSTRAINT \"ChangedAt is not a date\" CHECK "
                "(\"ChangedAt\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"ChangedBy\" TEXT NOT NULL,\n"
                "  \"TableName\" TEXT NOT NULL,\n"
                "  \"RecordID\" INTEGER NOT NULL,\n"
                "  \"Action\" TEXT NOT NULL,\n"
                "  \"ColumnName\" TEXT,\n"
                "  \"Before\",\n"
                "  \"After\",\n"
                "  \"ArchiveID\" INTEGER\n"
                ")"),
            QStringLiteral(
                "CREATE INDEX \"HistoryOfRecord\" ON \"History\" (\"TableName\", \"RecordID\")"),
            // A member's documents are read at every click on a name.
            QStringLiteral("CREATE INDEX \"DocumentsOfMember\" ON \"Documents\" (\"ID\")"),
            QStringLiteral("CREATE TRIGGER \"HistoryIsNeverChanged\" BEFORE UPDATE ON \"History\" "
                           "BEGIN SELECT RAISE(ABORT, 'The change history is only ever added to'); "
                           "END"),
            QStringLiteral("CREATE TRIGGER \"HistoryIsNeverRemoved\" BEFORE DELETE ON \"History\" "
                           "BEGIN SELECT RAISE(ABORT, 'The change history is only ever added to'); "
                           "END"),
        };
    case 1:
        // The two seed rows go in with the tables, so a register created new gets them just as an
        // upgraded one does.
        return {
            QStringLiteral(
                "CREATE TABLE \"DuesPayments\" (\n"
                "  \"PaymentID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"MemberID\" INTEGER NOT NULL CONSTRAINT \"MemberID is not a member\" CHECK "
                "(typeof(\"MemberID\") = 'integer' AND \"MemberID\" > 0),\n"
                "  \"DuesYear\" INTEGER NOT NULL CONSTRAINT \"DuesYear is not a year from 1900\" "
                "CHECK (typeof(\"DuesYear\") = 'integer' AND \"DuesYear\" BETWEEN 1900 AND "
                "9999),\n"
                "  \"AmountCents\" INTEGER NOT NULL CONSTRAINT \"AmountCents is not above zero\" "
                "CHECK (typeof(\"AmountCents\") = 'integer' AND \"AmountCents\" > 0),\n"
                "  \"PaidOn\" TEXT NOT NULL CONSTRAINT \"PaidOn is not a date\" CHECK (\"PaidOn\" "
                "GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"Method\" TEXT NOT NULL CONSTRAINT \"Method is not check, cash or transfer\" "
                "CHECK (\"Method\" IN ('check', 'cash', 'transfer')),\n"
                "  \"CheckNumber\" TEXT COLLATE NOCASE CONSTRAINT \"CheckNumber longer than 20 "
                "characters\" CHECK (length(\"CheckNumber\") <= 20),\n"
                "  \"Note\" TEXT COLLATE NOCASE CONSTRAINT \"Note longer than 255 characters\" "
                "CHECK (length(\"Note\") <= 255)\n"
                ")"),
            // A member's years and the arrears read payments by member and year; the receipts
            // list by date.
            QStringLiteral("CREATE INDEX \"DuesPaymentsOfMember\" ON \"DuesPayments\" "
                           "(\"MemberID\", \"DuesYear\")"),
            QStringLiteral("CREATE INDEX \"DuesPaymentsByDate\" ON \"DuesPayments\" (\"PaidOn\")"),
            QStringLiteral(
                "CREATE TABLE \"DuesRates\" (\n"
                "  \"RateID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"DuesYear\" INTEGER NOT NULL UNIQUE CONSTRAINT \"DuesYear is not a year from "
                "1900\" CHECK (typeof(\"DuesYear\") = 'integer' AND \"DuesYear\" BETWEEN 1900 "
                "AND 9999),\n"
                "  \"AmountCents\" INTEGER NOT NULL CONSTRAINT \"AmountCents is not above zero\" "
                "CHECK (typeof(\"AmountCents\") = 'integer' AND \"AmountCents\" > 0)\n"
                ")"),
            QStringLiteral(
                "CREATE TABLE \"DuesFreeStatuses\" (\n"
                "  \"StatusID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"Status\" TEXT NOT NULL UNIQUE COLLATE NOCASE CONSTRAINT \"Status longer than "
                "12 characters\" CHECK (length(\"Status\") <= 12)\n"
                ")"),
            QStringLiteral("INSERT INTO \"DuesFreeStatuses\" (\"Status\") VALUES ('Life'), "
                           "('Exempt')"),
        };
    case 3:
        // ClaimNumber is four digits, a dash and at least three digits: '1234-0017' passes, while
        // '1234-017A' matches the GLOB, whose final * allows anything, but fails the test that all
        // from the sixth character are digits.
        return {
            QStringLiteral(
                "CREATE TABLE \"Claims\" (\n"
                "  \"ClaimID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"ClaimNumber\" TEXT NOT NULL UNIQUE COLLATE NOCASE CONSTRAINT \"ClaimNumber "
                "longer than 12 characters\" CHECK (length(\"ClaimNumber\") <= 12) CONSTRAINT "
                "\"ClaimNumber is not a year and a number\" CHECK (\"ClaimNumber\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]*' AND substr(\"ClaimNumber\", 6) NOT GLOB "
                "'*[^0-9]*'),\n"
                "  \"ClaimYear\" INTEGER NOT NULL CONSTRAINT \"ClaimYear is not a year from 1900\" "
                "CHECK (typeof(\"ClaimYear\") = 'integer' AND \"ClaimYear\" BETWEEN 1900 AND "
                "9999),\n"
                "  \"ClaimSequence\" INTEGER NOT NULL CONSTRAINT \"ClaimSequence is not above "
                "zero\" CHECK (typeof(\"ClaimSequence\") = 'integer' AND \"ClaimSequence\" > 0),\n"
                "  \"MemberID\" INTEGER NOT NULL CONSTRAINT \"MemberID is not a member\" CHECK "
                "(typeof(\"MemberID\") = 'integer' AND \"MemberID\" > 0),\n"
                "  \"DateOfDeath\" TEXT NOT NULL CONSTRAINT \"DateOfDeath is not a date\" CHECK "
                "(\"DateOfDeath\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"PlaceOfDeath\" TEXT COLLATE NOCASE CONSTRAINT \"PlaceOfDeath longer than 50 "
                "characters\" CHECK (length(\"PlaceOfDeath\") <= 50),\n"
                "  \"Cause\" TEXT NOT NULL CONSTRAINT \"Cause is not natural, accident or "
                "line-of-duty\" CHECK (\"Cause\" IN ('natural', 'accident', 'line-of-duty')),\n"
                "  \"ConfirmedBy\" TEXT NOT NULL CONSTRAINT \"ConfirmedBy is not "
                "death-certificate, relative, notice or other\" CHECK (\"ConfirmedBy\" IN "
                "('death-certificate', 'relative', 'notice', 'other')),\n"
                "  \"ReportedOn\" TEXT NOT NULL CONSTRAINT \"ReportedOn is not a date\" CHECK "
                "(\"ReportedOn\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"ReportedBy\" TEXT COLLATE NOCASE CONSTRAINT \"ReportedBy longer than 50 "
                "characters\" CHECK (length(\"ReportedBy\") <= 50),\n"
                "  \"State\" TEXT NOT NULL CONSTRAINT \"State is not a claim's state\" CHECK "
                "(\"State\" IN ('reported', 'documents-outstanding', 'under-review', 'approved', "
                "'denied', 'compromised', 'paid', 'closed', 'void')),\n"
                "  \"StateReason\" TEXT COLLATE NOCASE CONSTRAINT \"StateReason longer than 255 "
                "characters\" CHECK (length(\"StateReason\") <= 255),\n"
                "  \"ComputedCents\" INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"ComputedCents is "
                "below zero\" CHECK (typeof(\"ComputedCents\") = 'integer' AND \"ComputedCents\" "
                ">= 0),\n"
                "  \"OverrideCents\" INTEGER CONSTRAINT \"OverrideCents is below zero\" CHECK "
                "(\"OverrideCents\" IS NULL OR (typeof(\"OverrideCents\") = 'integer' AND "
                "\"OverrideCents\" >= 0)),\n"
                "  \"OverrideReason\" TEXT COLLATE NOCASE CONSTRAINT \"OverrideReason longer than "
                "255 characters\" CHECK (length(\"OverrideReason\") <= 255),\n"
                "  \"DeductionsCents\" INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"DeductionsCents is "
                "below zero\" CHECK (typeof(\"DeductionsCents\") = 'integer' AND "
                "\"DeductionsCents\" >= 0),\n"
                "  \"DeductionsReason\" TEXT COLLATE NOCASE CONSTRAINT \"DeductionsReason longer "
                "than 255 characters\" CHECK (length(\"DeductionsReason\") <= 255),\n"
                "  \"PayableCents\" INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"PayableCents is below "
                "zero\" CHECK (typeof(\"PayableCents\") = 'integer' AND \"PayableCents\" >= 0),\n"
                "  \"DecidedOn\" TEXT CONSTRAINT \"DecidedOn is not a date\" CHECK (\"DecidedOn\" "
                "IS NULL OR \"DecidedOn\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"DecisionReason\" TEXT COLLATE NOCASE CONSTRAINT \"DecisionReason longer than "
                "255 characters\" CHECK (length(\"DecisionReason\") <= 255),\n"
                "  \"MeetingDate\" TEXT CONSTRAINT \"MeetingDate is not a date\" CHECK "
                "(\"MeetingDate\" IS NULL OR \"MeetingDate\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"MinuteRef\" TEXT COLLATE NOCASE CONSTRAINT \"MinuteRef longer than 30 "
                "characters\" CHECK (length(\"MinuteRef\") <= 30),\n"
                "  \"Note\" TEXT COLLATE NOCASE CONSTRAINT \"Note longer than 255 characters\" "
                "CHECK (length(\"Note\") <= 255),\n"
                "  CONSTRAINT \"ClaimSequence is taken in ClaimYear\" UNIQUE (\"ClaimYear\", "
                "\"ClaimSequence\")\n"
                ")"),
            // One claim a member that is not void: a voided claim leaves room for a new one.
            QStringLiteral("CREATE UNIQUE INDEX \"ClaimOfMember\" ON \"Claims\" (\"MemberID\") "
                           "WHERE \"State\" <> 'void'"),
            // A claim keeps its number for good: a mistaken one is voided, not removed.
            QStringLiteral("CREATE TRIGGER \"ClaimIsNeverRemoved\" BEFORE DELETE ON \"Claims\" "
                           "BEGIN SELECT RAISE(ABORT, 'A claim is never removed; void it'); END"),
            createTableSql(table(QStringLiteral("ClaimMembers"))),
            QStringLiteral(
                "CREATE TABLE \"ClaimDocuments\" (\n"
                "  \"DocumentID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"ClaimID\" INTEGER NOT NULL CONSTRAINT \"ClaimID is not a claim\" CHECK "
                "(typeof(\"ClaimID\") = 'integer' AND \"ClaimID\" > 0),\n"
                "  \"Kind\" TEXT NOT NULL CONSTRAINT \"Kind is not a kind of document\" CHECK "
                "(\"Kind\" IN ('death-certificate', 'claimant-statement', "
                "'membership-certificate', 'proof-of-relation', 'letters-of-appointment', "
                "'assignment', 'other')),\n"
                "  \"Required\" INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"Required is not yes or "
                "no\" CHECK (\"Required\" IN (0, 1)),\n"
                "  \"ReceivedOn\" TEXT CONSTRAINT \"ReceivedOn is not a date\" CHECK "
                "(\"ReceivedOn\" IS NULL OR \"ReceivedOn\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"Note\" TEXT COLLATE NOCASE CONSTRAINT \"Note longer than 255 characters\" "
                "CHECK (length(\"Note\") <= 255)\n"
                ")"),
            QStringLiteral("CREATE INDEX \"DocumentsOfClaim\" ON \"ClaimDocuments\" (\"ClaimID\")"),
            QStringLiteral(
                "CREATE TABLE \"ClaimPayees\" (\n"
                "  \"PayeeID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"ClaimID\" INTEGER NOT NULL CONSTRAINT \"ClaimID is not a claim\" CHECK "
                "(typeof(\"ClaimID\") = 'integer' AND \"ClaimID\" > 0),\n"
                "  \"Name\" TEXT NOT NULL COLLATE NOCASE CONSTRAINT \"Name longer than 60 "
                "characters\" CHECK (length(\"Name\") <= 60),\n"
                "  \"Role\" TEXT NOT NULL CONSTRAINT \"Role is not a payee's role\" CHECK "
                "(\"Role\" IN ('beneficiary', 'alternate', 'executor', 'guardian', "
                "'funeral-home', 'other')),\n"
                "  \"Address\" TEXT COLLATE NOCASE CONSTRAINT \"Address longer than 255 "
                "characters\" CHECK (length(\"Address\") <= 255)\n"
                ")"),
            QStringLiteral("CREATE INDEX \"PayeesOfClaim\" ON \"ClaimPayees\" (\"ClaimID\")"),
            QStringLiteral(
                "CREATE TABLE \"ClaimPayments\" (\n"
                "  \"PaymentID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"ClaimID\" INTEGER NOT NULL CONSTRAINT \"ClaimID is not a claim\" CHECK "
                "(typeof(\"ClaimID\") = 'integer' AND \"ClaimID\" > 0),\n"
                "  \"PayeeName\" TEXT NOT NULL COLLATE NOCASE CONSTRAINT \"PayeeName longer than "
                "60 characters\" CHECK (length(\"PayeeName\") <= 60),\n"
                "  \"PayeeRole\" TEXT NOT NULL CONSTRAINT \"PayeeRole is not a payee's role\" "
                "CHECK (\"PayeeRole\" IN ('beneficiary', 'alternate', 'executor', 'guardian', "
                "'funeral-home', 'other')),\n"
                "  \"PayeeAddress\" TEXT COLLATE NOCASE CONSTRAINT \"PayeeAddress longer than 255 "
                "characters\" CHECK (length(\"PayeeAddress\") <= 255),\n"
                "  \"AmountCents\" INTEGER NOT NULL CONSTRAINT \"AmountCents is not above zero\" "
                "CHECK (typeof(\"AmountCents\") = 'integer' AND \"AmountCents\" > 0),\n"
                "  \"PaidOn\" TEXT NOT NULL CONSTRAINT \"PaidOn is not a date\" CHECK (\"PaidOn\" "
                "GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"Method\" TEXT NOT NULL CONSTRAINT \"Method is not check, cash or transfer\" "
                "CHECK (\"Method\" IN ('check', 'cash', 'transfer')),\n"
                "  \"CheckNumber\" TEXT COLLATE NOCASE CONSTRAINT \"CheckNumber longer than 20 "
                "characters\" CHECK (length(\"CheckNumber\") <= 20),\n"
                "  \"VoucherNumber\" TEXT COLLATE NOCASE CONSTRAINT \"VoucherNumber longer than "
                "20 characters\" CHECK (length(\"VoucherNumber\") <= 20),\n"
                "  \"Approver1\" TEXT COLLATE NOCASE CONSTRAINT \"Approver1 longer than 50 "
                "characters\" CHECK (length(\"Approver1\") <= 50),\n"
                "  \"Approver2\" TEXT COLLATE NOCASE CONSTRAINT \"Approver2 longer than 50 "
                "characters\" CHECK (length(\"Approver2\") <= 50)\n"
                ")"),
            QStringLiteral("CREATE INDEX \"PaymentsOfClaim\" ON \"ClaimPayments\" (\"ClaimID\")"),
            QStringLiteral(
                "CREATE TABLE \"ClaimRules\" (\n"
                "  \"RuleID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"Name\" TEXT NOT NULL UNIQUE COLLATE NOCASE CONSTRAINT \"Name longer than 40 "
                "characters\" CHECK (length(\"Name\") <= 40),\n"
                "  \"Value\" TEXT NOT NULL COLLATE NOCASE CONSTRAINT \"Value longer than 1000 "
                "characters\" CHECK (length(\"Value\") <= 1000)\n"
                ")"),
            QStringLiteral(
                "CREATE TABLE \"LetterTemplates\" (\n"
                "  \"TemplateID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"Name\" TEXT NOT NULL UNIQUE COLLATE NOCASE CONSTRAINT \"Name longer than 40 "
                "characters\" CHECK (length(\"Name\") <= 40),\n"
                "  \"Body\" TEXT NOT NULL COLLATE NOCASE CONSTRAINT \"Body longer than 8000 "
                "characters\" CHECK (length(\"Body\") <= 8000)\n"
                ")"),
        };
    case 4:
        // Unlike DuesPayments, a share's PaidOn and Method may be NULL; the closing UNIQUE allows
        // one share per member in each assessment.
        return {
            QStringLiteral(
                "CREATE TABLE \"Assessments\" (\n"
                "  \"AssessmentID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"ClaimID\" INTEGER NOT NULL CONSTRAINT \"ClaimID is not a claim\" CHECK "
                "(typeof(\"ClaimID\") = 'integer' AND \"ClaimID\" > 0),\n"
                "  \"CalledOn\" TEXT NOT NULL CONSTRAINT \"CalledOn is not a date\" CHECK "
                "(\"CalledOn\" "
                "GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"DueOn\" TEXT NOT NULL CONSTRAINT \"DueOn is not a date\" CHECK (\"DueOn\" "
                "GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"ShareCents\" INTEGER NOT NULL CONSTRAINT \"ShareCents is not above zero\" "
                "CHECK (typeof(\"ShareCents\") = 'integer' AND \"ShareCents\" > 0),\n"
                "  \"CalledCount\" INTEGER NOT NULL CONSTRAINT \"CalledCount is below zero\" "
                "CHECK (typeof(\"CalledCount\") = 'integer' AND \"CalledCount\" >= 0),\n"
                "  \"ReminderOn\" TEXT CONSTRAINT \"ReminderOn is not a date\" CHECK "
                "(\"ReminderOn\" IS NULL "
                "OR \"ReminderOn\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"ClosedOn\" TEXT CONSTRAINT \"ClosedOn is not a date\" CHECK (\"ClosedOn\" IS "
                "NULL "
                "OR \"ClosedOn\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"Note\" TEXT COLLATE NOCASE CONSTRAINT \"Note longer than 255 characters\" "
                "CHECK (length(\"Note\") <= 255)\n"
                ")"),
            QStringLiteral("CREATE INDEX \"AssessmentsOfClaim\" ON \"Assessments\" (\"ClaimID\")"),
            QStringLiteral(
                "CREATE TABLE \"AssessmentShares\" (\n"
                "  \"ShareID\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                "  \"AssessmentID\" INTEGER NOT NULL CONSTRAINT \"AssessmentID is not an "
                "assessment\" CHECK (typeof(\"AssessmentID\") = 'integer' AND \"AssessmentID\" > "
                "0),\n"
                "  \"MemberID\" INTEGER NOT NULL CONSTRAINT \"MemberID is not a member\" CHECK "
                "(typeof(\"MemberID\") = 'integer' AND \"MemberID\" > 0),\n"
                "  \"ShareCents\" INTEGER NOT NULL CONSTRAINT \"ShareCents is not above zero\" "
                "CHECK (typeof(\"ShareCents\") = 'integer' AND \"ShareCents\" > 0),\n"
                "  \"PaidOn\" TEXT CONSTRAINT \"PaidOn is not a date\" CHECK (\"PaidOn\" IS NULL "
                "OR \"PaidOn\" GLOB "
                "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),\n"
                "  \"Method\" TEXT CONSTRAINT \"Method is not check, cash or transfer\" CHECK "
                "(\"Method\" IS NULL OR \"Method\" IN ('check', 'cash', 'transfer')),\n"
                "  \"CheckNumber\" TEXT COLLATE NOCASE CONSTRAINT \"CheckNumber longer than 20 "
                "characters\" CHECK (length(\"CheckNumber\") <= 20),\n"
                "  CONSTRAINT \"MemberID is called twice\" UNIQUE (\"AssessmentID\", "
                "\"MemberID\")\n"
                ")"),
            QStringLiteral(
                "CREATE INDEX \"SharesOfMember\" ON \"AssessmentShares\" (\"MemberID\")"),
        };
    default:
        // Versions without a case, such as 2, add nothing; the loops still pass through them, so
        // user_version moves past.
        return {};
    }
}

void upgrade(const QString& path)
{
    const QString name = QStringLiteral("kivaro-upgrade");
    // Guards run in reverse order: closing first drops the handle, then release removes the
    // connection, which Qt needs free of handles.
    const auto release = qScopeGuard([&] { QSqlDatabase::removeDatabase(name); });
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    const auto closing = qScopeGuard([&] {
        db.close();
        db = QSqlDatabase();
    });
    db.setDatabaseName(path);
    // Waits up to 2000 ms for another connection's lock before failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    // Checked first because opening a path that does not exist would make SQLite create an empty
    // file there.
    if (!QFileInfo(path).isFile() || !db.open())
        throw DatabaseError(QStringLiteral("Cannot open the register database \"%1\"").arg(path));
    upgrade(db);
}

QStringList deviationsFromItsVersion(QSqlDatabase& db)
{
    // SQLite registers are already checked against their own stored version by deviationsOf.
    return isServer(db) ? ServerSchema::deviationsFromItsVersion(db) : deviationsOf(db);
}

void upgrade(QSqlDatabase& db)
{
    // A register that differs from its stored version is left untouched; only the first deviation
    // is named.
    const QStringList deviations = deviationsFromItsVersion(db);
    if (!deviations.isEmpty())
        throw DatabaseError(QStringLiteral("The register database \"%1\" is not as Kivaro made "
                                           "it and was not upgraded: it holds %2")
                                .arg(db.databaseName(), deviations.first()));
    const int version = versionOf(db);
    // Nothing to do for a register already current, or newer, or for an empty one.
    if (version >= CurrentVersion || holdsNothing(db))
        return;
    if (!db.transaction())
        throw DatabaseError(Connection::messageOf(db.lastError()));
    try {
        QStringList statements;
        // ServerSchema supplies the whole list for a server; for SQLite it is built here.
        if (isServer(db)) {
            statements = ServerSchema::upgradeStatements(version);
        } else {
            // From stored version 1, upgradeStatements(1), (2) and so on run up to CurrentVersion
            // - 1, then user_version is set, all in one transaction, so a failure leaves the
            // stored version as it was.
            for (int from = version; from < CurrentVersion; ++from)
                statements << upgradeStatements(from);
            statements << QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion);
        }
        execAll(db, statements);
        if (!db.commit())
            throw DatabaseError(Connection::messageOf(db.lastError()));
    } catch (const DatabaseError&) {
        db.rollback();
        throw;
    }
}

} // namespace Schema
