/*
 * Writes and reads the change history. differences lays two states of a record side by side,
 * column by column, and yields one entry per column whose value differs. append stamps those
 * entries with a time and a user and inserts them one by one through a single statement.
 * recordSave and recordRemoval pair the two, and recordSave reads the record back as it now
 * stands, so it must run after the save's own statements. ofRecord and lastWriteOf read entries
 * back through entriesOf, newest first.
 */
#include "History.h"

#include "Clock.h"
#include "DateValue.h"
#include "RecordState.h"
#include "Schema.h"
#include "Statement.h"
#include "uDataModule.h"

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace History {

namespace {
// HistoryID is not given here; the reads below order by it, descending, to put the newest entry
// first.
const QString InsertEntry = QStringLiteral(
    "Insert into History (ChangedAt, ChangedBy, TableName, RecordID, Action, ColumnName, Before, "
    "After, ArchiveID) values (:Param1, :Param2, :Param3, :Param4, :Param5, :Param6, :Param7, "
    ":Param8, :Param9)");
const QString EntriesOfRecord =
    QStringLiteral("Select * from History where TableName = :Param1 and RecordID = :Param2 "
                   "order by HistoryID desc");
// Only the four actions that write a record's values count, so marks and attachments never answer
// who last changed it; limit 1 keeps the newest.
const QString LastWriteOfRecord = QStringLiteral(
    "Select * from History where TableName = :Param1 and RecordID = :Param2 and Action in "
    "('add', 'change', 'remove', 'restore') order by HistoryID desc limit 1");

// A text of blanks is not empty here: " " and NULL differ, while "" and NULL do not.
bool isEmptyValue(const QVariant& value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// An empty text and no value are the same to the user: a save writes the one for the other.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Both empty: the same, so no entry. One empty: different. Otherwise they are compared as
    // texts, so the integer 5 and the text "5" count as the same.
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    return a.toString() == b.toString();
}

// The table's columns in their own order; a table the schema does not list keeps the maps' order.
QStringList columnsOf(const QString& table, const QVariantMap& before, const QVariantMap& after)
{
    QStringList columns;
    for (const Schema::Table& t : Schema::describedTables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            columns = t.columnNames();
    // A schema table matched without regard to case gives its order first. The columns it lacks
    // follow, from before and then after, each in its map's sorted key order and skipped if
    // already listed under any case. Example, with no schema entry: before {A, b} and after {B, c}
    // give A, b, c.
    for (const QVariantMap* state : {&before, &after})
        for (auto it = state->cbegin(); it != state->cend(); ++it)
            if (!columns.contains(it.key(), Qt::CaseInsensitive))
                columns << it.key();
    return columns;
}

// Looked up without case, since a column's name may be spelled otherwise than the map's key; a
// missing column gives a null value, which sameValue counts as empty.
QVariant valueNamed(const QVariantMap& state, const QString& column)
{
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

Entry entryOf(const Statement& row)
{
    Entry entry;
    entry.at = row.field(QStringLiteral("ChangedAt")).asDateTime();
    entry.who = row.field(QStringLiteral("ChangedBy")).asString();
    entry.table = row.field(QStringLiteral("TableName")).asString();
    entry.record = row.field(QStringLiteral("RecordID")).asInteger();
    entry.action = row.field(QStringLiteral("Action")).asString();
    entry.column = row.field(QStringLiteral("ColumnName")).asString();
    entry.before = row.field(QStringLiteral("Before")).value();
    entry.after = row.field(QStringLiteral("After")).value();
    entry.archiveId = row.field(QStringLiteral("ArchiveID")).asInteger();
    return entry;
}

std::vector<Entry> entriesOf(Statement& query)
{
    query.open();
    std::vector<Entry> entries;
    for (; !query.eof(); query.next())
        entries.push_back(entryOf(query));
    return entries;
}
} // namespace

// The first non-empty of USER, USERNAME and LOGNAME wins; only when all are empty is the account
// asked, and "unknown" is the last resort.
QString currentUser()
{
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
#ifdef Q_OS_UNIX
    // A session without those variables (a service, su without a login) still has an account.
    if (const passwd* account = getpwuid(geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
#endif
    return QStringLiteral("unknown");
}

Entry entry(const QString& table, qint64 record, const QString& action, const QString& column,
            const QVariant& before, const QVariant& after)
{
    Entry made;
    made.table = table;
    made.record = record;
    made.action = action;
    made.column = column;
    made.before = before;
    made.after = after;
    return made;
}

// Example: before {Name: "Ann", Dues: 5} and after {Name: "Ann", Dues: "6"} give one entry, Dues
// from 5 to "6".
std::vector<Entry> differences(const QString& table, qint64 record, const QString& action,
                               const QVariantMap& before, const QVariantMap& after)
{
    std::vector<Entry> entries;
    for (const QString& column : columnsOf(table, before, after)) {
        const QVariant was = valueNamed(before, column);
        const QVariant is = valueNamed(after, column);
        if (!sameValue(was, is))
            entries.push_back(entry(table, record, action, column, was, is));
    }
    return entries;
}

void append(TDM& dm, std::vector<Entry> entries)
{
    Statement insert(dm.FDConnection, InsertEntry);
    // Time and user are taken once, so every unstamped entry of one call carries the same moment
    // and name; the connection's server user, when it has one, wins over the operating system's.
    const QDateTime now = Clock::now();
    const QString user =
        dm.FDConnection.serverUser().isEmpty() ? currentUser() : dm.FDConnection.serverUser();
    for (Entry& entry : entries) {
        insert.setSql(InsertEntry);
        // An entry's own valid time and non-empty name are kept; only blanks take the stamp.
        insert.bindDateTime(QStringLiteral("Param1"), entry.at.isValid() ? entry.at : now);
        insert.bindText(QStringLiteral("Param2"), entry.who.isEmpty() ? user : entry.who);
        insert.bindText(QStringLiteral("Param3"), entry.table);
        insert.bindInteger(QStringLiteral("Param4"), entry.record);
        insert.bindText(QStringLiteral("Param5"), entry.action);
        // An empty column and a zero archive id are written as NULL, not as an empty text or 0.
        insert.bindValue(QStringLiteral("Param6"),
                         entry.column.isEmpty() ? QVariant() : QVariant(entry.column));
        insert.bindValue(QStringLiteral("Param7"), DateValue::storedFormOf(entry.before));
        insert.bindValue(QStringLiteral("Param8"), DateValue::storedFormOf(entry.after));
        insert.bindValue(QStringLiteral("Param9"),
                         entry.archiveId ? QVariant(entry.archiveId) : QVariant());
        insert.execute();
    }
}

void recordSave(TDM& dm, const QString& table, const QString& keyColumn, qint64 id,
                const QVariantMap& loaded)
{
    // An empty loaded map makes every non-empty written value an Add entry; otherwise only the
    // differing columns become Change entries.
    append(dm, differences(table, id, loaded.isEmpty() ? Action::Add : Action::Change, loaded,
                           RecordState::read(dm, table, keyColumn, id)));
}

void recordRemoval(TDM& dm, const QString& table, qint64 id, const QVariantMap& row,
                   qint64 archiveId)
{
    // Against an empty map each non-empty column becomes a Remove entry, with its value as Before
    // and NULL as After; empty columns leave none.
    std::vector<Entry> entries = differences(table, id, Action::Remove, row, {});
    for (Entry& entry : entries)
        entry.archiveId = archiveId;
    append(dm, std::move(entries));
}

std::vector<Entry> ofRecord(TDM& dm, const QString& table, qint64 record)
{
    Statement query(dm.FDConnection, EntriesOfRecord);
    query.bindText(QStringLiteral("Param1"), table);
    query.bindInteger(QStringLiteral("Param2"), record);
    return entriesOf(query);
}

std::optional<Entry> lastWriteOf(TDM& dm, const QString& table, qint64 record)
{
    Statement query(dm.FDConnection, LastWriteOfRecord);
    query.bindText(QStringLiteral("Param1"), table);
    query.bindInteger(QStringLiteral("Param2"), record);
    // No row means the record has no add, change, remove or restore entry.
    std::vector<Entry> entries = entriesOf(query);
    if (entries.empty())
        return std::nullopt;
    return entries.front();
}

} // namespace History
