/*
 * Gathers everything the register holds about one member into a single indented JSON document.
 * documentOf first reads each member table with the condition conditionOf picks. It then reads the
 * archive rows named by the member's removals, then the history of every row read so far. The dues
 * years are added only when the member still has a KivMaster row. jsonOf converts each value by
 * its schema column kind. recordOf runs all of these reads inside one data-module transaction.
 * write stores the result through OwnerOnly.
 */
#include "MemberExport.h"

#include "CommandError.h"
#include "DateValue.h"
#include "DuesValues.h"
#include "DuesYears.h"
#include "History.h"
#include "OwnerOnly.h"
#include "RowReader.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "uDataModule.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <utility>

namespace MemberExport {

namespace {
const QString MemberTable = QStringLiteral("KivMaster");
const QString DocumentsTable = QStringLiteral("Documents");
const QString ArchiveTable = QStringLiteral("Deletions");
const QString SharesTable = QStringLiteral("AssessmentShares");

// Which of a table's rows are the member's: the condition on the bound :member.
QString conditionOf(const QString& table)
{
    // Example conditions: KivMaster and Documents match ID directly. ClaimMembers, ClaimDocuments,
    // ClaimPayees and ClaimPayments go through the claims whose MemberID is the member. Claims
    // itself, DuesPayments and AssessmentShares fall to MemberID.
    if (table == MemberTable || table == DocumentsTable)
        return QStringLiteral("ID = :member");
    if (table.startsWith(QLatin1String("Claim")) && table != QLatin1String("Claims"))
        return QStringLiteral("ClaimID in (Select ClaimID from Claims where MemberID = :member)");
    return QStringLiteral("MemberID = :member");
}

// The tables that name the member (or a claim where she is the deceased) and give her rows; the
// archive is read apart, by the removals the history records.
const QStringList& memberTables()
{
    // documentOf inserts these names as the keys of "tables", and historyOf reads each table's key
    // column from them by these same names.
    static const QStringList tables = {MemberTable,
                                       DocumentsTable,
                                       QStringLiteral("DuesPayments"),
                                       QStringLiteral("Claims"),
                                       QStringLiteral("ClaimMembers"),
                                       QStringLiteral("ClaimDocuments"),
                                       QStringLiteral("ClaimPayees"),
                                       QStringLiteral("ClaimPayments"),
                                       SharesTable};
    return tables;
}

// Integer columns whose names end in Cents hold amounts, and these are written as money text
// rather than as bare numbers.
bool isCents(const Schema::Column& column)
{
    return column.kind == Schema::Kind::Integer && column.name.endsWith(QLatin1String("Cents"));
}

QJsonValue jsonOf(const Schema::Column& column, const Field& field)
{
    // A null Boolean is not made JSON null; it goes through asBoolean like any other yes/no value.
    if (field.isNull() && column.kind != Schema::Kind::Boolean)
        return QJsonValue::Null;
    switch (column.kind) {
    case Schema::Kind::Text:
        return field.asString();
    // Dates are reduced to the day. A stored value that gives no valid day becomes null instead of
    // an invalid string.
    case Schema::Kind::DateTime: {
        const QDate day =
            DateValue::dayOfStored(DateValue::storedFormOf(field.value()), column.name);
        return day.isValid() ? QJsonValue(day.toString(Qt::ISODate)) : QJsonValue::Null;
    }
    case Schema::Kind::Currency:
        // Currency goes through a double and is written with two decimals, so 12.5 becomes
        // "12.50".
        return QString::number(field.value().toDouble(), 'f', 2);
    case Schema::Kind::Boolean:
        return field.asBoolean();
    case Schema::Kind::Identifier:
    case Schema::Kind::SmallInteger:
    case Schema::Kind::Integer:
        // The three integer kinds fall through here so that the Cents rule below applies to them.
        break;
    }
    if (isCents(column))
        return Dues::formatAmount(field.asInteger());
    return field.asInteger();
}

// Every column spelled as the backend takes it: KivMaster has one named check, a reserved word.
QString selectSql(const Schema::Table& table, const QString& condition, const QString& driver)
{
    QStringList columns;
    for (const Schema::Column& column : table.columns)
        columns << SqlDialect::identifier(column.name, driver);
    QString sql = QStringLiteral("Select %1").arg(columns.join(QStringLiteral(", ")));
    if (table.name == SharesTable)
        sql += QStringLiteral(", (Select c.ClaimNumber from Assessments a join Claims c on "
                              "c.ClaimID = a.ClaimID where a.AssessmentID = "
                              "AssessmentShares.AssessmentID) as ClaimNumber");
    return sql + QStringLiteral(" from %1 where %2 order by %3")
                     .arg(table.name, condition, table.columns.front().name);
}

// The rows as objects, every column by its schema name (a share also by its claim's number).
QJsonArray rowsOf(TDM& dm, const Schema::Table& table, const QString& condition,
                  const QString& parameter, qint64 value)
{
    // index counts the schema columns, so after the loop it points at the extra ClaimNumber
    // column. For a share with five schema columns, ClaimNumber is field 5.
    Statement statement(dm.FDConnection,
                        selectSql(table, condition, dm.FDConnection.database().driverName()));
    statement.bindInteger(parameter, value);
    RowReader rows = statement.read();
    QJsonArray result;
    while (rows.next()) {
        QJsonObject row;
        int index = 0;
        for (const Schema::Column& column : table.columns)
            row.insert(column.name, jsonOf(column, rows.field(index++)));
        if (table.name == SharesTable)
            row.insert(QStringLiteral("ClaimNumber"), rows.text(index));
        result.append(row);
    }
    return result;
}

QJsonObject entryOf(const History::Entry& entry)
{
    return {{QStringLiteral("when"), entry.at.toString(Qt::ISODate)},
            {QStringLiteral("who"), entry.who},
            {QStringLiteral("table"), entry.table},
            {QStringLiteral("record"), entry.record},
            {QStringLiteral("action"), entry.action},
            {QStringLiteral("column"), entry.column},
            {QStringLiteral("before"), QJsonValue::fromVariant(entry.before)},
            {QStringLiteral("after"), QJsonValue::fromVariant(entry.after)},
            {QStringLiteral("archive"), entry.archiveId}};
}

// The history of every row given. A member's documents are entered under her identifier.
std::vector<History::Entry> historyOf(TDM& dm, qint64 memberId, const QJsonObject& tables)
{
    // The member's KivMaster and Documents history is read by her identifier even when she has no
    // row on the roll, which keeps a removed member's history. The set drops duplicate table and
    // record pairs.
    std::set<std::pair<QString, qint64>> records = {{MemberTable, memberId},
                                                    {DocumentsTable, memberId}};
    // "tables" already holds Deletions when this runs, so the archive rows' own histories are
    // included too.
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        if (table.key() == DocumentsTable)
            continue;
        // The first schema column of each table is taken as the record number under which the
        // history enters that table's rows.
        const QString key = Schema::table(table.key()).columns.front().name;
        for (const QJsonValue& row : table.value().toArray())
            records.insert({table.key(), row.toObject().value(key).toInteger()});
    }
    std::vector<History::Entry> entries;
    for (const auto& [table, record] : records) {
        std::vector<History::Entry> ofRecord = History::ofRecord(dm, table, record);
        entries.insert(entries.end(), ofRecord.begin(), ofRecord.end());
    }
    // The sort is stable, so entries with the same time keep the table-then-record order in which
    // the set produced them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const History::Entry& a, const History::Entry& b) { return a.at > b.at; });
    return entries;
}

// The archive rows that keep the member: those her removals name.
QJsonArray archiveRowsOf(TDM& dm, qint64 memberId)
{
    QJsonArray rows;
    std::set<qint64> archives;
    // Only entries with a nonzero archiveId point at an archive row; the set reads each such row
    // once.
    for (const History::Entry& entry : History::ofRecord(dm, MemberTable, memberId))
        if (entry.archiveId != 0)
            archives.insert(entry.archiveId);
    const Schema::Table& archive = Schema::table(ArchiveTable);
    for (qint64 id : archives)
        for (const QJsonValue& row :
             rowsOf(dm, archive, QStringLiteral("id = :archive"), QStringLiteral("archive"), id))
            rows.append(row);
    return rows;
}

QJsonArray duesYearsOf(TDM& dm, qint64 memberId)
{
    QJsonArray years;
    // Dues::yearsOf takes an int, so the identifier is narrowed here.
    for (const Dues::YearState& year : Dues::yearsOf(dm, int(memberId)))
        years.append(QJsonObject{{QStringLiteral("year"), year.year},
                                 {QStringLiteral("rate"), Dues::formatAmount(year.rate)},
                                 {QStringLiteral("paid"), Dues::formatAmount(year.paid)},
                                 {QStringLiteral("missing"), Dues::formatAmount(year.missing)},
                                 {QStringLiteral("state"), Dues::stateName(year.state)}});
    return years;
}

QJsonObject documentOf(TDM& dm, qint64 memberId)
{
    QJsonObject tables;
    for (const QString& name : memberTables())
        tables.insert(name, rowsOf(dm, Schema::table(name), conditionOf(name),
                                   QStringLiteral("member"), memberId));
    tables.insert(ArchiveTable, archiveRowsOf(dm, memberId));
    // A member counts as on the roll exactly when her KivMaster row was found.
    const bool onRoll = !tables.value(MemberTable).toArray().isEmpty();
    const std::vector<History::Entry> entries = historyOf(dm, memberId, tables);
    // The member is refused only when there is neither a row nor any history. A removed member who
    // still has history is exported with "archived" set to true.
    if (!onRoll && entries.empty())
        throw CommandError(QStringLiteral("The register holds no member %1").arg(memberId));
    QJsonArray history;
    for (const History::Entry& entry : entries)
        history.append(entryOf(entry));
    return {{QStringLiteral("member"), memberId},
            {QStringLiteral("archived"), !onRoll},
            {QStringLiteral("tables"), tables},
            {QStringLiteral("duesYears"), onRoll ? duesYearsOf(dm, memberId) : QJsonArray()},
            {QStringLiteral("history"), history}};
}
} // namespace

const QStringList& exportedTables()
{
    // These are the same keys documentOf puts under "tables": the member tables plus the archive.
    static const QStringList tables = memberTables() + QStringList{ArchiveTable};
    return tables;
}

const QStringList& tablesOfOthers()
{
    static const QStringList tables = {QStringLiteral("NonMembers"), QStringLiteral("noshow")};
    return tables;
}

QByteArray recordOf(TDM& dm, qint64 memberId)
{
    QJsonObject document;
    // All reads share one transaction, so the tables are read together as the data module's
    // transaction allows. documentOf's exceptions leave through inTransaction.
    dm.inTransaction([&] { document = documentOf(dm, memberId); });
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

void write(TDM& dm, qint64 memberId, const QString& path)
{
    // The document is passed as text, decoded from the UTF-8 that recordOf returns.
    OwnerOnly::writeText(path, QString::fromUtf8(recordOf(dm, memberId)));
}

} // namespace MemberExport
