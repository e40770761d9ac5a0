/*
 * Copies every table that Schema::tables() lists from a SourceReader into a new register database,
 * in schema order. For each table, columnPositions matches register columns to source columns.
 * storedValue then converts each raw text by column kind: dates become ISO text, yes and no become
 * 0 or 1, and numbers are parsed in the C locale. Document_Name paths are rewritten under the
 * DocumentsMove, and RowInserter writes each row. One ImportRun carries the move, the date policy
 * and the report through all tables, and each table's stored count is checked against the source's
 * own count. importRegister runs all this inside createRegister and lists the emptied dates in a
 * file beside the new database.
 */
#include "AccessImport.h"

#include "CommandError.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "OwnerOnly.h"
#include "RowInserter.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QDir>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Where a value came from, for messages.
struct Place
{
    // Held by reference, so a Place must not outlive the table name it was made from; importTable
    // builds each one from the schema table's name.
    const QString& table;
    // One-based number of the data row, as importTable passes r + 1.
    int row;
    QString key; // the row's identifier, when it has one
    QString label() const
    {
        const QString where = QStringLiteral("Table %1, row %2").arg(table).arg(row);
        // For example "Table T, row 3 (identifier 17)", or just "Table T, row 3" when the row has
        // no identifier.
        return key.isEmpty() ? where : QStringLiteral("%1 (identifier %2)").arg(where, key);
    }
};

// Always throws, so the converters below need no value after calling it; text is shown in quotes
// and may be empty, as for a missing identifier.
[[noreturn]] void refuse(const Place& place, const QString& column, const QString& text,
                         const QString& what)
{
    throw CommandError(
        QStringLiteral("%1, column %2: \"%3\" %4").arg(place.label(), column, text, what));
}

// Returns the source's own spelling of the register table's name, matched without regard to case;
// that spelling is what readTable and rowCount are given.
QString sourceTableName(const Schema::Table& table, const QStringList& names)
{
    for (const QString& name : names)
        if (name.compare(table.name, Qt::CaseInsensitive) == 0)
            return name;
    throw CommandError(QStringLiteral("The Access file has no table %1").arg(table.name));
}

// A linear, case-insensitive search that returns the first match, or -1 when no name matches.
int indexOf(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For each column of the register's table, where it is in the source; every source column must
// have a place, or its values would be lost.
QVector<int> columnPositions(const SourceTable& from, const Schema::Table& to)
{
    // positions[c] is the source index of register column c, so it has exactly as many entries as
    // to.columns.
    QVector<int> positions;
    for (const Schema::Column& column : to.columns) {
        const int position = indexOf(from.columns, column.name);
        if (position < 0)
            throw CommandError(
                QStringLiteral("Table %1 has no column %2").arg(from.name, column.name));
        positions << position;
    }
    // The reverse check: a source column that the register lacks is refused rather than silently
    // dropped.
    for (const QString& name : from.columns)
        if (indexOf(to.columnNames(), name) < 0)
            throw CommandError(QStringLiteral("Table %1 has a column %2 that the register has no "
                                              "place for; its values would be lost")
                                   .arg(from.name, name));
    return positions;
}

// How the import treats what it meets, and what it tells about it.
struct ImportRun
{
    // All three are bound to importTables' arguments and its local report, so an ImportRun is only
    // valid within that call.
    const DocumentsMove& move;
    UnconvertibleDates dates;
    ImportReport& report;
};

// Returns ISO text, or null for the day-zero marker (under AsNoDate) and for any value that
// DateValue::isNoDate counts as no date; any other shape is refused.
QVariant storedDate(const QString& text, const Schema::Column& column, const Place& place,
                    ImportRun& run)
{
    // Under Refuse the import stops at the first such value; otherwise the value is recorded and
    // the column is left null.
    if (isUnconvertibleDate(text)) {
        if (run.dates == UnconvertibleDates::Refuse)
            refuse(place, column.name, text,
                   QStringLiteral("is not a date (mdbtools cannot convert dates before 1900 or "
                                  "after 9999); correct it in Access and import again"));
        // When the row has no identifier, the report names it as "row N", using the same one-based
        // number as the messages.
        run.report.emptiedDates.append(
            {place.table, place.key.isEmpty() ? QStringLiteral("row %1").arg(place.row) : place.key,
             column.name});
        return QVariant();
    }
    // Only exactly "yyyy-MM-ddTHH:mm:ss" with a real day and time gets past this, so
    // "2003-02-30T00:00:00" is refused.
    const auto dateTime = parseIsoDateTime(text);
    if (!dateTime)
        refuse(place, column.name, text, QStringLiteral("is not a date"));
    if (DateValue::isNoDate(QDateTime(dateTime->first, dateTime->second)))
        return QVariant();
    // Rebuilt from the parsed parts in the same layout, so "2003-07-14T09:05:00" is stored
    // unchanged.
    return dateTime->first.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           dateTime->second.toString(QStringLiteral("HH:mm:ss"));
}

QVariant storedWholeNumber(const QString& text, const Schema::Column& column, const Place& place)
{
    bool ok = false;
    // A quoted empty text reaches this point as "" and is refused here, as are "12.0" and "12a".
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        refuse(place, column.name, text, QStringLiteral("is not a whole number"));
    return number;
}

QVariant storedAmount(const QString& text, const Schema::Column& column, const Place& place)
{
    bool ok = false;
    // Parsed in the C locale to match the C.UTF-8 output of mdb-export, so "12.50" is read as
    // twelve and a half and "12,50" is refused.
    const double amount = QLocale::c().toDouble(text, &ok);
    if (!ok)
        refuse(place, column.name, text, QStringLiteral("is not an amount"));
    return amount;
}

QVariant storedBoolean(const QString& text, const Schema::Column& column, const Place& place)
{
    // Only "1", "0" and "true" or "false" in any case are accepted; "yes" or "-1" is refused.
    if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text == QLatin1String("0") ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    refuse(place, column.name, text, QStringLiteral("is not yes or no"));
}

// A value of the old register as the register stores it: ISO dates, 0/1 for yes and no. Too long
// a text is left for the register's own width check to refuse.
QVariant storedValue(const QVariant& value, const Schema::Column& column, const Place& place,
                     ImportRun& run)
{
    if (value.isNull()) {
        // Every row must have its identifier, because keyOf and the stored identifiers depend on
        // it.
        if (column.kind == Schema::Kind::Identifier)
            refuse(place, column.name, QString(), QStringLiteral("is no identifier"));
        // A missing yes/no value is stored as 0 (no); every other kind of column stays null.
        return column.kind == Schema::Kind::Boolean ? QVariant(0) : QVariant();
    }
    const QString text = value.toString();
    switch (column.kind) {
    case Schema::Kind::Text:
        return text;
    case Schema::Kind::DateTime:
        return storedDate(text, column, place, run);
    case Schema::Kind::Identifier:
    case Schema::Kind::SmallInteger:
    case Schema::Kind::Integer:
        return storedWholeNumber(text, column, place);
    case Schema::Kind::Currency:
        return storedAmount(text, column, place);
    case Schema::Kind::Boolean:
        return storedBoolean(text, column, place);
    }
    // Reached only when column.kind holds a value that none of the cases names; the text is then
    // kept as it is.
    return text;
}

bool isDocumentName(const Schema::Table& table, const Schema::Column& column)
{
    // Only this one column holds the paths that a DocumentsMove rewrites.
    return table.name == QLatin1String("Documents") &&
           column.name == QLatin1String("Document_Name");
}

QVariant movedValue(const QVariant& stored, const DocumentsMove& move, ImportReport& report)
{
    // An empty move.from means no move was asked for, so nothing is rewritten or counted; null
    // paths are also left alone.
    if (move.from.isEmpty() || stored.isNull())
        return stored;
    const QString moved = movedDocumentPath(stored.toString(), move);
    // A null result means the path is not under the old folder; it is kept as it was and counted
    // as left.
    if (moved.isNull()) {
        ++report.documentPathsLeft;
        return stored;
    }
    ++report.documentPathsMoved;
    return moved;
}

QString keyOf(const Schema::Table& table, const QVector<QVariant>& row,
              const QVector<int>& positions)
{
    // Uses the raw source text of the first Identifier column; with none, the result is empty and
    // messages fall back to the row number.
    for (int c = 0; c < int(table.columns.size()); ++c)
        if (table.columns.at(c).kind == Schema::Kind::Identifier)
            return row.at(positions.at(c)).toString();
    return {};
}

int rowCount(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    // Counts what the register table now holds, with the table name quoted as the database driver
    // expects.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1")
                        .arg(SqlDialect::identifier(table, db.driverName()))) ||
        !query.next())
        throw CommandError(QStringLiteral("Cannot count the rows of %1").arg(table));
    return query.value(0).toInt();
}

void importTable(const SourceTable& from, int counted, const Schema::Table& to,
                 const QSqlDatabase& db, ImportRun& run)
{
    // Columns are matched before the first insert, so a table whose columns do not match inserts
    // nothing.
    const QVector<int> positions = columnPositions(from, to);
    // Values are handed over in to.columnNames() order, which the inner loop follows by walking
    // to.columns.
    RowInserter inserter(db, to.name, to.columnNames());
    for (int r = 0; r < from.rows.size(); ++r) {
        const QVector<QVariant>& row = from.rows.at(r);
        // The key comes from the unconverted source value, so messages name the identifier exactly
        // as Access holds it.
        const Place place{to.name, r + 1, keyOf(to, row, positions)};
        QVariantList values;
        for (int c = 0; c < int(to.columns.size()); ++c) {
            const QVariant stored =
                storedValue(row.at(positions.at(c)), to.columns.at(c), place, run);
            values << (isDocumentName(to, to.columns.at(c))
                           ? movedValue(stored, run.move, run.report)
                           : stored);
        }
        try {
            // A refusal from the register, such as a text too wide for its column, is thrown again
            // with the row's place in front.
            inserter.insert(values);
        } catch (const DatabaseError& e) {
            throw CommandError(QStringLiteral("%1: %2").arg(place.label(), e.message()));
        }
    }
    // Three counts must agree: the count from mdb-count, the rows parsed and the rows now stored.
    // For example, counted 120 with 119 read stops the import with all three numbers.
    const int stored = rowCount(db, to.name);
    if (stored != counted || from.rows.size() != counted)
        throw CommandError(
            QStringLiteral("Table %1: the Access file counts %2 rows, %3 were read and "
                           "%4 stored")
                .arg(to.name)
                .arg(counted)
                .arg(from.rows.size())
                .arg(stored));
    // One entry per table, in schema order.
    run.report.rows.append({to.name, stored});
}

// Documents of members removed in the old register still name their numbers; a new member must
// never be given one of them, or those documents would attach themselves to the newcomer.
void keepRemovedMembersNumbersUnused(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    // The steps run in order: the INSERT makes sure KivMaster has a sequence row, so the UPDATE
    // always has one to raise. For example, if the largest ID in Documents is 850 and seq is 600,
    // seq becomes 850, and SQLite's AUTOINCREMENT then hands out 851 or more.
    const QStringList steps = {
        QStringLiteral(
            "INSERT INTO sqlite_sequence (name, seq) SELECT 'KivMaster', 0 WHERE NOT EXISTS "
            "(SELECT 1 FROM sqlite_sequence WHERE name = 'KivMaster')"),
        QStringLiteral(
            "UPDATE sqlite_sequence SET seq = max(seq, (SELECT coalesce(max(ID), 0) FROM "
            "Documents)) WHERE name = 'KivMaster'")};
    for (const QString& step : steps)
        if (!query.exec(step))
            throw CommandError(QStringLiteral("Cannot reserve the numbers of removed members: %1")
                                   .arg(query.lastError().text()));
}

QString withForwardSlashes(QString path)
{
    // Lets Windows and forward-slash spellings of one path compare equal.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
void writeEmptiedDates(const QVector<EmptiedDate>& dates, const QString& file)
{
    // One line per emptied date, in the order the import met them, after an explanatory header.
    QString text = QStringLiteral(
        "Dates of the old register that mdbtools could not convert (day zero, which the old "
        "program\nsaved for an emptied date box, or a date before 1900 or in the year 9999). "
        "They were brought\nover as no date; check each one and enter it again where it was a "
        "date.\n\n");
    for (const EmptiedDate& date : dates)
        text += QStringLiteral("Table %1, identifier %2, column %3\n")
                    .arg(date.table, date.identifier, date.column);
    OwnerOnly::writeText(file, text);
}
} // namespace

QString movedDocumentPath(const QString& path, const DocumentsMove& move)
{
    // For example, with from "C:\Old\Docs\" and to "/srv/docs", the path "c:\old\docs\a\b.pdf"
    // becomes "/srv/docs/a/b.pdf" in native separators.
    QString from = withForwardSlashes(move.from);
    if (from.isEmpty())
        return {};
    // Trailing slashes are dropped, so "C:\Old\" and "C:\Old" match the same paths.
    while (from.endsWith(QLatin1Char('/')))
        from.chop(1);
    const QString name = withForwardSlashes(path);
    // The required slash stops "C:/Old" from matching "C:/Older/x"; a path equal to the folder
    // itself is not moved either.
    if (!name.startsWith(from + QLatin1Char('/'), Qt::CaseInsensitive))
        return {};
    // cleanPath removes doubled slashes and "." or ".." segments from the joined result.
    return QDir::toNativeSeparators(
        QDir::cleanPath(move.to + QLatin1Char('/') + name.mid(from.size() + 1)));
}

ImportReport importTables(SourceReader& source, const QSqlDatabase& db, const DocumentsMove& move,
                          UnconvertibleDates dates)
{
    const QStringList names = source.tableNames();
    QStringList sourceNames;
    // Every table name is resolved before any table is read, so a missing table stops the import
    // before anything is inserted.
    for (const Schema::Table& table : Schema::tables())
        sourceNames << sourceTableName(table, names);
    ImportReport report;
    ImportRun run{move, dates, report};
    for (int t = 0; t < int(Schema::tables().size()); ++t)
        importTable(source.readTable(sourceNames.at(t)), source.rowCount(sourceNames.at(t)),
                    Schema::tables().at(t), db, run);
    // Runs last, once the Documents rows are all in place.
    keepRemovedMembersNumbersUnused(db);
    return report;
}

ImportedRegister importRegister(SourceReader& source, const QString& dir, bool force,
                                const DocumentsMove& move, UnconvertibleDates dates)
{
    ImportReport report;
    QString datesFile;
    const RegisterLayout layout = createRegister(
        dir, force, [&](QSqlDatabase& db, const RegisterLayout& made, NewPaths& created) {
            report = importTables(source, db, move, dates);
            // With no emptied dates no file is written, and datesFile stays empty in the result.
            if (report.emptiedDates.isEmpty())
                return;
            datesFile = QDir(made.databaseFolder).filePath(QStringLiteral("import-dates.txt"));
            // The file is registered among the new paths before it is written.
            created.addFile(datesFile);
            writeEmptiedDates(report.emptiedDates, datesFile);
        });
    return {layout, report, datesFile};
}
