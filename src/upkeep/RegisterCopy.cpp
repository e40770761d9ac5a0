/*
 * Copies a register's rows from an open source connection into a freshly made target: a new
 * register file, or an empty schema on a server. copyRegister opens the source and runs all the
 * work inside inConsistentRead, so every table is read from one state. copyIntoNewFile and
 * copyIntoServer each make the schema first. copyRows then copies table by table through
 * RowInserter, carries each key counter across and counts both sides again. A new file is written
 * under a partial name and takes its final name only after the schema and integrity checks pass.
 * On a server the caller's transaction holds both the schema and the rows.
 */
#include "RegisterCopy.h"

#include "CommandError.h"
#include "Connection.h"
#include "CsvExport.h"
#include "DatabaseError.h"
#include "NewRegister.h"
#include "OwnerOnly.h"
#include "RegisterLocation.h"
#include "RowInserter.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "ServerSchema.h"
#include "SqlDialect.h"
#include "SqliteFile.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The six tables, the dues ledger, the claims, then the change history.
std::vector<Schema::Table> copiedTables()
{
    // The change history is appended after Schema's described tables, so it is copied, counted and
    // reported last.
    std::vector<Schema::Table> all = Schema::describedTables();
    all.push_back(historyTable());
    return all;
}

// The copy orders rows by this column and the counters follow it, so a table with no Identifier
// column is refused rather than copied in an unknown order.
QString keyOf(const Schema::Table& table)
{
    for (const Schema::Column& column : table.columns)
        if (column.kind == Schema::Kind::Identifier)
            return column.name;
    throw CommandError(QStringLiteral("The table %1 has no identifier").arg(table.name));
}

QString named(const QSqlDatabase& db, const QString& name)
{
    return SqlDialect::identifier(name, db.driverName());
}

// With no values the SQL runs directly; otherwise it is prepared and each value is bound by
// position to its ? marker. A failing prepare or exec throws DatabaseError with the driver's
// message. The query is forward-only because every caller reads each result once, in order.
QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        done = query.exec();
    }
    if (!done)
        throw DatabaseError(Connection::messageOf(query.lastError()));
    return query;
}

// Gives 0 when the query returns no row, which lastNumberGiven relies on for a table that has
// never given a number.
qint64 firstNumber(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query = run(db, sql, values);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// A value in the form the target keeps it in: amounts as numbers, and on a server every text
// column's value as text (the change history's before and after keep any column's value there).
// Dates are read as the file's text already.
QVariant valueFor(const QVariant& value, const Schema::Column& column, const QSqlDatabase& target)
{
    if (value.isNull())
        return QVariant();
    switch (column.kind) {
    case Schema::Kind::Currency:
        return value.toDouble();
    case Schema::Kind::Text:
        return Schema::isServer(target) ? QVariant(value.toString()) : value;
    default:
        return value;
    }
}

int copyTable(QSqlDatabase& from, QSqlDatabase& to, const Schema::Table& table)
{
    QStringList columns;
    for (const Schema::Column& column : table.columns)
        columns << columnInFileForm(column.name, column.kind == Schema::Kind::DateTime,
                                    from.driverName());
    // Selects every described column in key order, dates in file form, and inserts them in the
    // same column order through one prepared statement; returns the number of rows inserted.
    QSqlQuery rows = run(from, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                   .arg(columns.join(QLatin1Char(',')), named(from, table.name),
                                        named(from, keyOf(table))));
    RowInserter inserter(to, table.name, table.columnNames());
    int copied = 0;
    QVariantList values;
    while (rows.next()) {
        values.clear();
        for (int c = 0; c < int(table.columns.size()); ++c)
            values << valueFor(rows.value(c), table.columns.at(size_t(c)), to);
        inserter.insert(values);
        ++copied;
    }
    // next() returning false can mean a failed read as well as the end of the rows; this tells
    // them apart, so a short copy is never reported as complete.
    if (rows.lastError().isValid())
        throw DatabaseError(Connection::messageOf(rows.lastError()));
    return copied;
}

// The last number the table's key was given: higher than every key in it when rows at the end
// were removed, and never to be given again.
qint64 lastNumberGiven(QSqlDatabase& db, const Schema::Table& table)
{
    // The key's serial sequence is looked up by the lower-case names, the form PostgreSQL keeps
    // unquoted names in; coalesce gives 0 when the sequence has never been used.
    if (Schema::isServer(db))
        return firstNumber(db,
                           QStringLiteral("select coalesce(pg_sequence_last_value(cast("
                                          "pg_get_serial_sequence(?, ?) as regclass)), 0)"),
                           {table.name.toLower(), keyOf(table).toLower()});
    // On a file the counter is the table's row in sqlite_sequence; with no row, firstNumber gives
    // 0.
    return firstNumber(db, QStringLiteral("select seq from sqlite_sequence where name = ?"),
                       {table.name});
}

void setLastNumberGiven(QSqlDatabase& db, const Schema::Table& table, qint64 number)
{
    // Below 1 no number was ever given, and the target's counter stays as it was made; a
    // sequence's default minimum is 1.
    if (number < 1)
        return;
    if (Schema::isServer(db)) {
        run(db, QStringLiteral("select setval(pg_get_serial_sequence(?, ?), ?)"),
            {table.name.toLower(), keyOf(table).toLower(), number});
        return;
    }
    // Deleting first leaves exactly one row for the table, whether or not the inserts made one.
    run(db, QStringLiteral("delete from sqlite_sequence where name = ?"), {table.name});
    run(db, QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"),
        {table.name, number});
}

qint64 highestKey(QSqlDatabase& db, const Schema::Table& table)
{
    return firstNumber(db, QStringLiteral("select coalesce(max(%1), 0) from %2")
                               .arg(named(db, keyOf(table)), named(db, table.name)));
}

int rowCount(QSqlDatabase& db, const Schema::Table& table)
{
    return int(
        firstNumber(db, QStringLiteral("select count(*) from %1").arg(named(db, table.name))));
}

RowCounts copyRows(QSqlDatabase& from, QSqlDatabase& to)
{
    // A new register lists the statuses that owe no dues of its own accord; the source's list
    // takes their place.
    run(to, QStringLiteral("DELETE FROM %1").arg(named(to, QStringLiteral("DuesFreeStatuses"))));
    RowCounts counts;
    for (const Schema::Table& table : copiedTables()) {
        const int copied = copyTable(from, to, table);
        // Example: a source with keys 1 to 8, whose rows 9 and 10 were removed, gives a last
        // number of 10 and a highest key of 8, so the target's counter becomes 10 and its next row
        // gets 11, as in the source. The max also covers a source whose counter is below its
        // highest key.
        setLastNumberGiven(to, table,
                           std::max(lastNumberGiven(from, table), highestKey(to, table)));
        counts.append({table.name, copied});
    }
    // Counted again on both sides, as each now holds them.
    for (const Schema::Table& table : copiedTables()) {
        // Counting only after every table is copied; a mismatch throws before the file is renamed
        // or the server transaction is committed.
        const int source = rowCount(from, table);
        const int target = rowCount(to, table);
        if (source != target)
            throw CommandError(QStringLiteral("The copy of the table %1 holds %2 rows where the "
                                              "register holds %3; nothing was kept")
                                   .arg(table.name)
                                   .arg(target)
                                   .arg(source));
    }
    return counts;
}

void refuseUnlikeKivaros(QSqlDatabase& db)
{
    // Deviations are joined into one message, so every difference is named at once.
    if (const QStringList deviations = Schema::deviationsOf(db); !deviations.isEmpty())
        throw CommandError(QStringLiteral("The copy is not as Kivaro makes a register (%1); it "
                                          "was not kept")
                               .arg(deviations.join(QStringLiteral("; "))));
}

void execAll(QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& statement : statements)
        run(db, statement);
}
} // namespace

QString columnInFileForm(const QString& column, bool isDate, const QString& driverName)
{
    const QString name = SqlDialect::identifier(column, driverName);
    // Only dates read over a QPSQL connection are rewritten. The alias keeps the column's own
    // name. The format gives year, month and day, a literal T, then 24-hour hours, minutes and
    // seconds, with no fraction of a second and no zone.
    if (!isDate || driverName != QLatin1String("QPSQL"))
        return name;
    return QStringLiteral("to_char(%1, 'YYYY-MM-DD\"T\"HH24:MI:SS') AS %1").arg(name);
}

void inConsistentRead(QSqlDatabase& db, const std::function<void()>& read)
{
    // The transaction is opened first because SET TRANSACTION must be the first statement inside
    // it. Both ways out end in a rollback, since a read has nothing to keep.
    if (!db.transaction())
        throw DatabaseError(Connection::messageOf(db.lastError()));
    try {
        // A file's read lock already holds one state until the end; a server's default shows
        // each statement the writes committed before it.
        if (Schema::isServer(db))
            run(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        read();
    } catch (...) {
        db.rollback();
        throw;
    }
    db.rollback();
}

RowCounts copyIntoNewFile(QSqlDatabase& from, const QString& target)
{
    // Native separators are accepted; the absolute path is the one that is checked, made and named
    // in messages.
    const QString file = QFileInfo(QDir::fromNativeSeparators(target)).absoluteFilePath();
    if (QFileInfo::exists(file))
        throw CommandError(QStringLiteral("%1 already exists; a copy never overwrites anything")
                               .arg(QDir::toNativeSeparators(file)));
    // created records the folder and the partial file made here; keep() is reached only once the
    // file has its final name.
    NewPaths created;
    created.makeFolder(QFileInfo(file).absolutePath());
    const QString partial = newPartialFile(file);
    created.addFile(partial);
    RowCounts counts;
    {
        // The connection lives in its own scope, so it is closed before the integrity check
        // reopens the file read-only and before the rename.
        Connection connection;
        connection.setDatabase(partial);
        connection.connect();
        QSqlDatabase db = connection.database();
        Schema::create(db);
        inTransaction(db, [&] { counts = copyRows(from, db); });
        refuseUnlikeKivaros(db);
    }
    // Only the first problem goes into the message.
    if (const QStringList problems =
            SqliteFile(partial, SqliteFile::Mode::ReadOnly).integrityProblems();
        !problems.isEmpty())
        throw CommandError(
            QStringLiteral("The copy fails the integrity check (%1); it was not kept")
                .arg(problems.first()));
    // The final name appears only here, after every check has passed.
    renameNew(partial, file);
    OwnerOnly::syncEntry(file);
    created.keep();
    return counts;
}

RowCounts copyIntoServer(QSqlDatabase& from, QSqlDatabase& server)
{
    // The schema is made in the caller's transaction, so a failed copy or check takes the tables
    // away with the rows.
    execAll(server, ServerSchema::createStatements());
    const RowCounts counts = copyRows(from, server);
    refuseUnlikeKivaros(server);
    return counts;
}

RowCounts copyRegister(const QString& source, const QString& target)
{
    Connection register_;
    register_.setDatabase(QDir::fromNativeSeparators(source));
    register_.connect();
    QSqlDatabase from = register_.database();
    RowCounts counts;
    inConsistentRead(from, [&] {
        // The target is made and filled inside the source's consistent read, so the rows and the
        // counters all come from one state.
        if (RegisterLocation::isServerAddress(target)) {
            ServerDatabase server(target);
            inTransaction(server.database(), [&] {
                // Checked in the same transaction that then makes the schema and copies into it.
                server.refuseUnlessEmpty();
                counts = copyIntoServer(from, server.database());
            });
        } else {
            counts = copyIntoNewFile(from, target);
        }
    });
    return counts;
}
