/*
 * Gives payment imports their shared steps: open the file, read and check its header, match the
 * header's names to the import's columns, take the rows one by one while skipping blank ones, and
 * gather the refused lines for the one message that says nothing was imported. findColumns has to
 * run on the header before cell is used, because cell returns an empty string for a column whose
 * index is still -1. LinesSaid keeps the first 20 lines and only counts the rest.
 */
#include "PaymentImport.h"

#include "CommandError.h"
#include "Dues.h"

#include <QDir>
#include <QFile>

namespace PaymentImport {
namespace {
// The refused rows, and the notices, named one by one; those after them are counted.
constexpr qint64 LinesNamed = 20;

// For example, "Member ID" and " member_id " both become "memberid".
QString headerKey(const QString& name)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    return key;
}

// A blank line reads as one unquoted field that holds nothing but spaces. A quoted empty field
// such as "" still counts as a row.
bool isBlank(const Csv::Record& record)
{
    return record.size() == 1 && record.first().text.trimmed().isEmpty() && !record.first().quoted;
}
} // namespace

void findColumns(const Csv::Record& header, std::initializer_list<Column> columns,
                 const QString& knownNames)
{
    for (int i = 0; i < header.size(); ++i) {
        const QString key = headerKey(header.at(i).text);
        const auto known = std::find_if(columns.begin(), columns.end(),
                                        [&key](const Column& c) { return c.names.contains(key); });
        if (known == columns.end())
            throw CommandError(QStringLiteral("The header's column %1 is none the import knows "
                                              "(%2); nothing was imported")
                                   .arg(Dues::quoted(header.at(i).text), knownNames));
        // The duplicate check works only if every Column's index starts at -1 before the call.
        if (*known->index != -1)
            throw CommandError(
                QStringLiteral("The header names the column %1 twice; nothing was imported")
                    .arg(Dues::quoted(header.at(i).text)));
        *known->index = i;
    }
}

QString cell(const Csv::Record& record, int column)
{
    // QList::value returns an empty field for a column past the end of a short row, so that column
    // reads as empty.
    return column == -1 ? QString() : record.value(column).text;
}

QFile& openedFile(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    return file;
}

Csv::Record headerOf(Csv::Reader& reader, const QString& shownPath)
{
    const std::optional<Csv::Row> header = reader.next();
    if (!header)
        throw CommandError(QStringLiteral("%1 holds no header row").arg(shownPath));
    if (!header->problem.isEmpty())
        throw CommandError(
            QStringLiteral("The header row %1; nothing was imported").arg(header->problem));
    return header->fields;
}

std::optional<Csv::Record> nextRecord(Csv::Reader& reader, qint64& line)
{
    for (;;) {
        const std::optional<Csv::Row> row = reader.next();
        if (!row)
            return std::nullopt;
        // The line is set before the problem check, so that the caller knows which line a refused
        // row is on.
        line = row->line;
        if (!row->problem.isEmpty())
            throw Dues::DuesError(QStringLiteral("The row %1").arg(row->problem));
        if (!isBlank(row->fields))
            return row->fields;
    }
}

void LinesSaid::add(qint64 line, const QString& said)
{
    // Every line is counted, but only the first 20 are kept with their text.
    if (m_count++ < LinesNamed)
        m_named << QStringLiteral("line %1: %2").arg(line).arg(said);
}

QStringList LinesSaid::shown(const QString& more) const
{
    QStringList lines = m_named;
    // For example, after 25 lines have been added, 20 are named and more is filled in with 5.
    if (m_count > m_named.size())
        lines << more.arg(m_count - m_named.size());
    return lines;
}

QString nothingImported(qint64 count, const LinesSaid& refused)
{
    return QStringLiteral("Nothing was imported; %1 %2 refused: %3")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("row was") : QStringLiteral("rows were"))
        .arg(refused.shown(QStringLiteral("and %1 more rows were refused"))
                 .join(QStringLiteral("; ")));
}

} // namespace PaymentImport
