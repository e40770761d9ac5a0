/*
 * Formats the output that several command groups share: table names with their row counts in
 * aligned columns, one line per leftover an interrupted run left, CSV records, and days in ISO
 * form. csvLine converts each value to UTF-8 and hands it to Csv, choosing the text appender
 * (which honours how) or the plain field appender by the value's isText flag; csvHeaderLine sends
 * column names through csvLine as plain fields.
 */
#include "CommonOutput.h"

#include <algorithm>

#include <QTextStream>

void printRowCounts(QTextStream& out, const QVector<QPair<QString, int>>& rows)
{
    // The names padded to the longest, so that every count stands in one column.
    qsizetype width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    for (const auto& [table, count] : rows)
        out << "  " << table.leftJustified(width) << QString::number(count).rightJustified(8)
            << '\n';
}

void printLeftovers(QTextStream& out, const QStringList& removed)
{
    for (const QString& leftover : removed)
        out << "Removed what an interrupted run left: " << leftover << '\n';
}

QString csvLine(const std::vector<Listed>& values, CsvValues how)
{
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        const Listed& listed = values.at(i);
        // A comma goes only between fields, so an empty vector yields nothing but the record end.
        if (i > 0)
            line += ',';
        const QByteArray utf8 = listed.value.toUtf8();
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        if (listed.isText)
            Csv::appendText(line, bytes, false, how);
        else
            Csv::appendField(line, bytes, false);
    }
    return QString::fromUtf8(line.data(), qsizetype(line.size())) + Csv::recordEnd();
}

QString csvHeaderLine(const QStringList& names)
{
    std::vector<Listed> header;
    // Header names are marked as non-text, so they take the plain field path and never get the
    // apostrophe, whatever how csvLine is given.
    for (const QString& name : names)
        header.push_back({name, false});
    return csvLine(header, CsvValues::Raw);
}

QString countedFromName(Claims::MembershipDate date)
{
    return QStringLiteral("%1 (%2)").arg(Claims::membershipDateCaption(date),
                                         Claims::membershipDateColumn(date));
}

QString dayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}
