#include "HistoryCsv.h"

#include "Connection.h"
#include "RegisterCopy.h"
#include "RowReader.h"

#include <QDir>

namespace {
// Every column of the history but its key, in its order.
Schema::Table listedTable()
{
    Schema::Table listed = historyTable();
    listed.columns.erase(listed.columns.begin());
    return listed;
}

// The names the listing gives them.
QStringList listedNames()
{
    return {QStringLiteral("when"),   QStringLiteral("who"),    QStringLiteral("table"),
            QStringLiteral("record"), QStringLiteral("action"), QStringLiteral("column"),
            QStringLiteral("before"), QStringLiteral("after"),  QStringLiteral("archive")};
}

QString selectSql(const Schema::Table& listed, const HistoryFilter& filter, const QString& driver)
{
    QStringList columns;
    for (const Schema::Column& column : listed.columns)
        columns << columnInFileForm(column.name, column.kind == Schema::Kind::DateTime, driver);
    QStringList conditions;
    // A member's documents are entered under the member's identifier, her dues payments under
    // their own, with the member in their MemberID.
    if (filter.member)
        conditions << QStringLiteral(
            "(TableName IN ('KivMaster', 'Documents') AND RecordID = :member OR TableName = "
            "'DuesPayments' AND RecordID IN (SELECT RecordID FROM History WHERE TableName = "
            "'DuesPayments' AND ColumnName = 'MemberID' AND (Before = :memberValue OR After = "
            ":memberValue)))");
    // Stored as ISO local date and time, which sorts as text.
    if (filter.since)
        conditions << QStringLiteral("ChangedAt >= :since");
    QString sql = QStringLiteral("SELECT %1 FROM History").arg(columns.join(QStringLiteral(", ")));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY HistoryID DESC");
}
} // namespace

QString historyCsv(const TPermissions& settings, const HistoryFilter& filter, CsvValues values)
{
    Connection connection;
    connection.setDatabase(QDir::fromNativeSeparators(settings.DataPath));
    connection.connect();
    const Schema::Table listed = listedTable();
    Statement statement(connection, selectSql(listed, filter, connection.database().driverName()));
    if (filter.member) {
        statement.bindInteger(QStringLiteral("member"), *filter.member);
        // The history keeps a value as the type it had on a file, as its text on a server.
        statement.bindValue(QStringLiteral("memberValue"),
                            connection.isServer() ? QVariant(QString::number(*filter.member))
                                                  : QVariant(*filter.member));
    }
    if (filter.since)
        statement.bindText(QStringLiteral("since"), filter.since->toString(Qt::ISODate));
    RowReader rows = statement.read();
    std::string records;
    while (rows.next())
        appendCsvRecord(records, rows, listed, values);
    return csvHeader(listedNames()) + QString::fromUtf8(records.data(), qsizetype(records.size()));
}
