#include "RecordState.h"

#include "DatabaseError.h"
#include "History.h"
#include "Schema.h"
#include "Statement.h"
#include "uDataModule.h"

namespace RecordState {

namespace {
// Table and key come from the program's own code, never from what is typed; still, only the
// register's own names are ever put into the statement.
QString selectRow(const QString& table, const QString& keyColumn)
{
    const Schema::Table& known = Schema::table(table);
    if (!known.columnNames().contains(keyColumn, Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("%1 has no column %2").arg(table, keyColumn));
    return QStringLiteral("Select * from %1 where %2 = :Param1").arg(known.name, keyColumn);
}

QString whoAndWhen(TDM& dm, const QString& table, qint64 id)
{
    const std::optional<History::Entry> last = History::lastWriteOf(dm, table, id);
    if (!last)
        return QStringLiteral("by someone else");
    return QStringLiteral("by %1 on %2")
        .arg(last->who, last->at.toString(QStringLiteral("MM/dd/yyyy h:mm:ss AP")));
}
} // namespace

namespace {
QVariantMap readRow(TDM& dm, const QString& sql, qint64 id)
{
    Statement query(dm.FDConnection, sql);
    query.bindInteger(QStringLiteral("Param1"), id);
    query.open();
    return ofCurrentRow(query);
}
} // namespace

QVariantMap ofCurrentRow(const Statement& query)
{
    QVariantMap row;
    if (query.eof())
        return row;
    for (const QString& column : query.columnNames())
        row.insert(column, query.field(column).value());
    return row;
}

QVariantMap read(TDM& dm, const QString& table, const QString& keyColumn, qint64 id)
{
    return readRow(dm, selectRow(table, keyColumn), id);
}

QVariantMap requireUnchanged(TDM& dm, const QString& table, const QString& keyColumn, qint64 id,
                             const QVariantMap& loaded)
{
    // On a server another writer may commit between this check and the write, unless the row is
    // held until this transaction ends; a file's writer holds the whole file.
    const QString lockingRead =
        dm.FDConnection.isServer() ? QStringLiteral(" for update") : QString();
    const QVariantMap now = readRow(dm, selectRow(table, keyColumn) + lockingRead, id);
    if (now.isEmpty())
        throw ChangedMeanwhileError(
            QStringLiteral("This record was removed %1 after it was shown here; nothing was "
                           "saved.")
                .arg(whoAndWhen(dm, table, id)));
    if (!History::differences(table, id, History::Action::Change, loaded, now).empty())
        throw ChangedMeanwhileError(
            QStringLiteral("This record was changed %1 after it was shown here; nothing was "
                           "saved. What you typed is still in the boxes: note it, then show the "
                           "record again to see the other change.")
                .arg(whoAndWhen(dm, table, id)));
    return now;
}

} // namespace RecordState
