#include "Schema.h"

#include "Connection.h"
#include "DatabaseError.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

namespace {
Column id(const char* name)
{
    return {QLatin1String(name), Kind::Identifier};
}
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

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString columnSql(const Column& column)
{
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
        return QStringLiteral(
                   "%1 TEXT CONSTRAINT \"%2 is not a date\" CHECK (%1 IS NULL OR %1 GLOB "
                   "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]')")
            .arg(name, column.name);
    case Kind::SmallInteger:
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
        return QStringLiteral("%1 NUMERIC CONSTRAINT \"%2 is not an amount\" CHECK (%1 IS NULL OR "
                              "typeof(%1) IN ('integer', 'real'))")
            .arg(name, column.name);
    case Kind::Boolean:
        return QStringLiteral("%1 INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"%2 is not yes or no\" "
                              "CHECK (%1 IN (0, 1))")
            .arg(name, column.name);
    }
    return {};
}
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
};

// Keyed by lower-case name: SQLite's names are case-insensitive.
QMap<QString, SchemaObject> schemaObjects(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        throw DatabaseError(Connection::messageOf(query.lastError()));
    QMap<QString, SchemaObject> objects;
    while (query.next()) {
        const SchemaObject object{query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString(), query.value(3).toString()};
        objects.insert(object.name.toLower(), object);
    }
    if (query.lastError().isValid())
        throw DatabaseError(Connection::messageOf(query.lastError()));
    return objects;
}

// The schema as create() makes it, read back from a scratch database in memory.
const QMap<QString, SchemaObject>& ownSchema()
{
    static const QMap<QString, SchemaObject> own = [] {
        const QString name = QStringLiteral("kivaro-own-schema");
        QMap<QString, SchemaObject> objects;
        {
            QSqlDatabase scratch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            scratch.setDatabaseName(QStringLiteral(":memory:"));
            if (!scratch.open())
                throw DatabaseError(Connection::messageOf(scratch.lastError()));
            create(scratch);
            objects = schemaObjects(scratch);
            scratch.close();
        }
        QSqlDatabase::removeDatabase(name);
        return objects;
    }();
    return own;
}

// SQLite keeps these of its own accord (ANALYZE's statistics); they change no row.
bool isSqliteStatistics(const SchemaObject& object)
{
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
    return QStringLiteral("table %1 with types, keys or checks that differ from Kivaro's")
        .arg(own.name);
}

QString describe(const SchemaObject& object)
{
    if (object.type == QLatin1String("table") || object.type == QLatin1String("view"))
        return QStringLiteral("%1 \"%2\"").arg(object.type, object.name);
    return QStringLiteral("%1 \"%2\" on %3").arg(object.type, object.name, object.table);
}
} // namespace

QStringList deviationsOf(QSqlDatabase& db)
{
    const QMap<QString, SchemaObject>& own = ownSchema();
    const QMap<QString, SchemaObject> found = schemaObjects(db);
    if (found.isEmpty())
        return {};
    QStringList deviations;
    for (const SchemaObject& expected : own)
        if (!found.contains(expected.name.toLower()))
            deviations << QStringLiteral("table %1 is missing").arg(expected.name);
    for (const SchemaObject& object : found) {
        const auto expected = own.constFind(object.name.toLower());
        if (expected == own.cend()) {
            if (!isSqliteStatistics(object))
                deviations << describe(object);
        } else if (expected->type != object.type) {
            deviations << QStringLiteral("%1 in place of the table %2")
                              .arg(describe(object), expected->name);
        } else if (expected->sql != object.sql) {
            deviations << tableDifference(db, table(expected->name));
        }
    }
    return deviations;
}

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    return names;
}

const std::vector<Table>& tables()
{
    static const std::vector<Table> all = buildTables();
    return all;
}

const Table& table(const QString& name)
{
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw DatabaseError(QStringLiteral("No table named %1").arg(name));
}

QString createTableSql(const Table& table)
{
    QStringList columns;
    for (const Column& column : table.columns)
        columns << columnSql(column);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(quoted(table.name), columns.join(QStringLiteral(",\n  ")));
}

void create(QSqlDatabase& db)
{
    if (!db.transaction())
        throw DatabaseError(Connection::messageOf(db.lastError()));
    QSqlQuery query(db);
    for (const Table& table : tables()) {
        if (!query.exec(createTableSql(table))) {
            const QString message = Connection::messageOf(query.lastError());
            db.rollback();
            throw DatabaseError(message);
        }
    }
    if (!db.commit())
        throw DatabaseError(Connection::messageOf(db.lastError()));
}

} // namespace Schema
