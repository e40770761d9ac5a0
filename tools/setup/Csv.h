#pragma once

#include <QString>
#include <QVector>
#include <string>
#include <string_view>

// Comma-separated values as RFC 4180 has them.
namespace Csv {

struct Field
{
    QString text;
    bool quoted = false; // "" is an empty text, an empty unquoted field is no value at all
};
using Record = QVector<Field>;

// Fields in double quotes may hold commas, doubled quotes and line breaks, which are kept as
// they are; records end with CRLF or LF. A leading byte-order mark is skipped. Throws
// CommandError naming the line of a malformed field.
QVector<Record> parse(const QString& text);

// A field as written: in quotes when asked, or when it holds a comma, a quote or a line break.
QString field(const QString& text, bool quote);
// The same field in UTF-8 appended to out, for records built a field at a time.
void appendField(std::string& out, std::string_view utf8, bool quote);
QString recordEnd();

} // namespace Csv
