/*
 * Exports the register's tables and its change history as CSV files. exportRegister first refuses
 * existing targets unless force is set. It then reads every table through tableCsv, which builds a
 * header with csvHeader and rows with csvRecords, passing each value through cell, into memory.
 * writeFiles then stages every file as a QSaveFile and commits them only after all were written.
 * NewPaths records the folder and files this run creates, and keep() is reached only once writing
 * has succeeded.
 */
#include "CsvExport.h"

#include "CommandError.h"
#include "Connection.h"
#include "Csv.h"
#include "NewRegister.h"
#include "OwnerOnly.h"
#include "RowInserter.h"
#include "Schema.h"
#include "Statement.h"

#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace {
// A null value becomes an empty unquoted field, while text and date-time values are always quoted,
// so an empty text is written as "" and differs from no value. Only these two kinds are
// neutralised; other values are written as their toString form.
QString cell(const QVariant& value, Schema::Kind kind, CsvValues values)
{
    if (value.isNull())
        return {};
    const bool isText = kind == Schema::Kind::Text || kind == Schema::Kind::DateTime;
    const QString text = value.toString();
    return Csv::field(isText && values == CsvValues::Neutralised ? neutralisedText(text) : text,
                      isText);
}

// The table's rows in key order, as one CSV text.
QPair<QString, int> tableCsv(Connection& connection, const Schema::Table& table, CsvValues values)
{
    QStringList columns;
    for (const QString& name : table.columnNames())
        columns << quotedIdentifier(name);
    // Identifiers are quoted, and ordering by rowid gives the key order.
    Statement rows(connection,
                   QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(columns.join(QLatin1Char(',')), quotedIdentifier(table.name)));
    rows.open();
    // The pair's second member is the row count that exportRegister reports as written.
    return {QChar(0xFEFF) + csvHeader(table.columnNames()) + csvRecords(rows, table, values),
            rows.recordCount()};
}

// The six tables and the history, in the order they are written.
std::vector<Schema::Table> exportedTables()
{
    std::vector<Schema::Table> all = Schema::tables();
    // History is appended last, so its file is written after the schema's tables.
    all.push_back(historyTable());
    return all;
}

QString targetFile(const QString& folder, const Schema::Table& table)
{
    return QDir(folder).filePath(table.name + QStringLiteral(".csv"));
}

[[noreturn]] void refuseWrite(const QSaveFile& file)
{
    throw CommandError(QStringLiteral("Cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(file.fileName()),
                                OwnerOnly::writeFailure(file.fileName(), file)));
}

// Every file is written in full before the first one replaces anything.
void writeFiles(const QStringList& paths, const QStringList& texts, NewPaths& created)
{
    // QSaveFile can be neither copied nor moved, so each one is held by pointer and stays open
    // until the commit loop.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (int i = 0; i < paths.size(); ++i) {
        files.push_back(std::make_unique<QSaveFile>(paths.at(i)));
        // Unbuffered: a write the disk refuses fails here; the final flush of a buffered
        // QSaveFile can fail without commit() saying so, leaving a cut-off file in place.
        const QByteArray bytes = texts.at(i).toUtf8();
        if (!files.back()->open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            files.back()->write(bytes) != bytes.size())
            refuseWrite(*files.back());
    }
    // Commits run one file at a time; a QSaveFile that is destroyed uncommitted discards what it
    // had staged.
    for (int i = 0; i < paths.size(); ++i) {
        // This is checked before commit, since afterwards the file exists either way. Only files
        // that did not exist are recorded as created.
        const bool isNew = !QFileInfo::exists(paths.at(i));
        if (!files.at(i)->commit())
            refuseWrite(*files.at(i));
        if (isNew)
            created.addFile(paths.at(i));
        // A file replaced keeps the permissions it had.
        OwnerOnly::restrict(paths.at(i));
    }
}
} // namespace

const Schema::Table& historyTable()
{
    using Schema::Kind;
    // This function-local static is built on the first call, so the returned reference stays valid
    // for the program's life.
    static const Schema::Table table{QStringLiteral("History"),
                                     {{QStringLiteral("HistoryID"), Kind::Identifier},
                                      {QStringLiteral("ChangedAt"), Kind::DateTime},
                                      {QStringLiteral("ChangedBy"), Kind::Text},
                                      {QStringLiteral("TableName"), Kind::Text},
                                      {QStringLiteral("RecordID"), Kind::Integer},
                                      {QStringLiteral("Action"), Kind::Text},
                                      {QStringLiteral("ColumnName"), Kind::Text},
                                      {QStringLiteral("Before"), Kind::Text},
                                      {QStringLiteral("After"), Kind::Text},
                                      {QStringLiteral("ArchiveID"), Kind::Integer}}};
    return table;
}

QString csvRecords(const Statement& rows, const Schema::Table& columns, CsvValues values)
{
    QString text;
    for (int row = 0; row < rows.recordCount(); ++row) {
        QStringList cells;
        // Columns are read by position, so the statement must select them in the order of
        // columns.columns.
        for (int column = 0; column < int(columns.columns.size()); ++column)
            cells << cell(rows.value(row, column), columns.columns.at(column).kind, values);
        text += cells.join(QLatin1Char(',')) + Csv::recordEnd();
    }
    return text;
}

QString csvHeader(const QStringList& names)
{
    QStringList fields;
    for (const QString& name : names)
        fields << Csv::field(name, false);
    return fields.join(QLatin1Char(',')) + Csv::recordEnd();
}

QString neutralisedText(const QString& text)
{
    // A text starting with one of these characters gets an apostrophe: =SUM(A1) becomes '=SUM(A1)
    // and -5 becomes '-5. An empty text is left as it is.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QVector<QPair<QString, int>> exportRegister(const TPermissions& settings, const QString& folder,
                                            bool force, CsvValues values)
{
    // The path is made absolute, so the existence checks and the writes name the same place
    // whatever the working directory.
    const QString target = QFileInfo(folder).absoluteFilePath();
    const std::vector<Schema::Table> tables = exportedTables();
    // Without force, one existing target stops the export before the register is even opened.
    for (const Schema::Table& table : tables)
        if (!force && QFileInfo::exists(targetFile(target, table)))
            throw CommandError(QStringLiteral("%1 already exists; add --force to replace it")
                                   .arg(QDir::toNativeSeparators(targetFile(target, table))));
    Connection connection;
    connection.setDatabase(QDir::fromNativeSeparators(settings.DataPath));
    connection.connect();
    // Everything is read before anything is written, so that a failed read leaves no half export.
    QVector<QPair<QString, int>> contents;
    for (const Schema::Table& table : tables)
        contents << tableCsv(connection, table, values);
    QStringList paths;
    QStringList texts;
    QVector<QPair<QString, int>> written;
    for (int t = 0; t < int(tables.size()); ++t) {
        paths << targetFile(target, tables.at(t));
        texts << contents.at(t).first;
        written.append({tables.at(t).name, contents.at(t).second});
    }
    NewPaths created;
    // The folder is made and recorded before writing, and keep() runs only if writeFiles threw
    // nothing.
    created.makeFolder(target);
    writeFiles(paths, texts, created);
    created.keep();
    return written;
}
