#include "CsvExport.h"

#include "CommandError.h"
#include "Connection.h"
#include "Csv.h"
#include "NewRegister.h"
#include "OwnerOnly.h"
#include "RegisterCopy.h"
#include "RowReader.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <charconv>
#include <iterator>
#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace {
// What is gathered for a file is written out in pieces of about this many bytes.
constexpr size_t pieceSize = 256 * 1024;

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// A value that Qt's driver turns into a number or bytes, in UTF-8 as that value's text: through
// the same conversions as ever, so that no byte differs.
QByteArray qtText(sqlite3_stmt* row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(row, column)).toString().toUtf8();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(row, column)),
                                   sqlite3_column_bytes(row, column)))
            .toString()
            .toUtf8();
    default:
        // A text that is no UTF-8, as the driver's UTF-16 reading of it made it.
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(row, column)),
                       sqlite3_column_bytes16(row, column) / qsizetype(sizeof(QChar)))
            .toUtf8();
    }
}

bool isTextKind(Schema::Kind kind)
{
    return kind == Schema::Kind::Text || kind == Schema::Kind::DateTime;
}

void appendValue(std::string& out, std::string_view text, bool isText, CsvValues values)
{
    if (isText)
        Csv::appendText(out, text, true, values);
    else
        Csv::appendField(out, text, false);
}

// Integers and texts, nearly every value, go from SQLite's bytes straight into the file.
void appendCell(std::string& out, sqlite3_stmt* row, int column, Schema::Kind kind,
                CsvValues values)
{
    const int type = sqlite3_column_type(row, column);
    if (type == SQLITE_NULL)
        return;
    const bool isText = isTextKind(kind);
    if (type == SQLITE_INTEGER) {
        char digits[24];
        const auto end =
            std::to_chars(std::begin(digits), std::end(digits), sqlite3_column_int64(row, column));
        appendValue(out, std::string_view(digits, size_t(end.ptr - digits)), isText, values);
        return;
    }
    if (type == SQLITE_TEXT) {
        const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                                    size_t(sqlite3_column_bytes(row, column)));
        if (QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8()) {
            appendValue(out, text, isText, values);
            return;
        }
    }
    appendValue(out, viewOf(qtText(row, column)), isText, values);
}

// A server's value in the text a register file's value of the same column gives: amounts as the
// number they are (12, not 12.0000), whole numbers as digits. Dates are read as the file's text.
QByteArray fileText(const QVariant& value, Schema::Kind kind)
{
    switch (kind) {
    case Schema::Kind::Currency:
        return QVariant(value.toDouble()).toString().toUtf8();
    case Schema::Kind::DateTime:
    case Schema::Kind::Text:
        return value.toString().toUtf8();
    default:
        return QByteArray::number(value.toLongLong());
    }
}

void appendServerCell(std::string& out, const QVariant& value, Schema::Kind kind, CsvValues values)
{
    if (value.isNull())
        return;
    appendValue(out, viewOf(fileText(value, kind)), isTextKind(kind), values);
}

[[noreturn]] void refuseWrite(const QSaveFile& file)
{
    throw CommandError(QStringLiteral("Cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(file.fileName()),
                                OwnerOnly::writeFailure(file.fileName(), file)));
}

// A CSV file written in pieces as its records come, so that no file is ever held whole; it
// replaces the file of its name only when committed.
class CsvFile
{
public:
    explicit CsvFile(const QString& path) : m_file(path)
    {
        // Unbuffered: a write the disk refuses fails here; the final flush of a buffered
        // QSaveFile can fail without commit() saying so, leaving a cut-off file in place.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            refuseWrite(m_file);
        m_bytes.reserve(pieceSize + 64 * 1024);
    }

    std::string& bytes() { return m_bytes; }

    void writeWhenFull()
    {
        if (m_bytes.size() >= pieceSize)
            writeOut();
    }

    void commit()
    {
        writeOut();
        if (!m_file.commit())
            refuseWrite(m_file);
    }

private:
    void writeOut()
    {
        if (m_file.write(m_bytes.data(), qint64(m_bytes.size())) != qint64(m_bytes.size()))
            refuseWrite(m_file);
        m_bytes.clear();
    }

    QSaveFile m_file;
    std::string m_bytes;
};

// The table's rows in key order into file; returns how many.
int writeTable(Connection& connection, const Schema::Table& table, CsvValues values, CsvFile& file)
{
    const QString driver = connection.database().driverName();
    QStringList columns;
    QString key;
    for (const Schema::Column& column : table.columns) {
        columns << columnInFileForm(column.name, column.kind == Schema::Kind::DateTime, driver);
        if (column.kind == Schema::Kind::Identifier)
            key = columns.back();
    }
    const QString select =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(columns.join(QLatin1Char(',')), SqlDialect::identifier(table.name, driver), key);
    Statement statement(connection, select);
    RowReader rows = statement.read();
    file.bytes() += viewOf((QChar(0xFEFF) + csvHeader(table.columnNames())).toUtf8());
    int count = 0;
    while (rows.next()) {
        appendCsvRecord(file.bytes(), rows, table, values);
        file.writeWhenFull();
        ++count;
    }
    return count;
}

// The six tables, the dues ledger, the claims and the history, in the order they are written.
std::vector<Schema::Table> exportedTables()
{
    std::vector<Schema::Table> all = Schema::describedTables();
    all.push_back(historyTable());
    return all;
}

QString targetFile(const QString& folder, const Schema::Table& table)
{
    return QDir(folder).filePath(table.name + QStringLiteral(".csv"));
}

// Every file is written in full before the first one replaces anything.
void commitFiles(const QStringList& paths, std::vector<std::unique_ptr<CsvFile>>& files,
                 NewPaths& created)
{
    for (int i = 0; i < paths.size(); ++i) {
        const bool isNew = !QFileInfo::exists(paths.at(i));
        files.at(i)->commit();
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

void appendCsvRecord(std::string& out, const RowReader& row, const Schema::Table& columns,
                     CsvValues values)
{
    // A register file hands out each value as it is stored; a server's come through Qt's driver.
    sqlite3_stmt* stored = row.sqliteRow();
    for (int column = 0; column < int(columns.columns.size()); ++column) {
        if (column > 0)
            out += ',';
        const Schema::Kind kind = columns.columns.at(column).kind;
        if (stored)
            appendCell(out, stored, column, kind, values);
        else
            appendServerCell(out, row.value(column), kind, values);
    }
    static const QByteArray recordEnd = Csv::recordEnd().toUtf8();
    out += viewOf(recordEnd);
}

QString csvHeader(const QStringList& names)
{
    QStringList fields;
    for (const QString& name : names)
        fields << Csv::field(name, false);
    return fields.join(QLatin1Char(',')) + Csv::recordEnd();
}

QVector<QPair<QString, int>> exportRegister(const TPermissions& settings, const QString& folder,
                                            bool force, CsvValues values)
{
    const QString target = QFileInfo(folder).absoluteFilePath();
    const std::vector<Schema::Table> tables = exportedTables();
    for (const Schema::Table& table : tables)
        if (!force && QFileInfo::exists(targetFile(target, table)))
            throw CommandError(QStringLiteral("%1 already exists; add --force to replace it")
                                   .arg(QDir::toNativeSeparators(targetFile(target, table))));
    Connection connection;
    connection.setDatabase(QDir::fromNativeSeparators(settings.DataPath));
    connection.connect();
    // Declared before the files, so that a failed read removes their partial copies before the
    // folder made for them.
    NewPaths created;
    created.makeFolder(target);
    QStringList paths;
    std::vector<std::unique_ptr<CsvFile>> files;
    QVector<QPair<QString, int>> written;
    for (const Schema::Table& table : tables) {
        paths << targetFile(target, table);
        files.push_back(std::make_unique<CsvFile>(paths.back()));
        written.append({table.name, writeTable(connection, table, values, *files.back())});
    }
    commitFiles(paths, files, created);
    created.keep();
    return written;
}
