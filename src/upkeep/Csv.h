#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QVector>
#include <string>
#include <string_view>

class QIODevice;

enum class CsvValues
{
    Neutralised, // a text a spreadsheet would run as a formula gets a leading apostrophe
    Raw          // every value exactly as stored
};

// Comma-separated values as RFC 4180 has them.
namespace Csv {

struct Field
{
    QString text;
    bool quoted = false; // "" is an empty text, an empty unquoted field is no value at all
};
using Record = QVector<Field>;

// A record as read, with the line it begins on and what makes it unusable.
struct Row
{
    Record fields;
    qint64 line = 0; // physical lines from 1: a quoted line break counts
    QString problem; // empty, or why the row cannot be taken (a NUL, too long)
};

// Fields in double quotes may hold commas, doubled quotes and line breaks, which are kept as they
// are; records end with CRLF or LF. The text is UTF-8; a leading byte-order mark is skipped. The
// file is read a piece at a time, so that a file of any size takes the memory of one row.
class Reader
{
public:
    // longestRow: the characters a row may hold (0: any number); past them the rest of the row is
    // read but not kept, and the row comes with a problem.
    explicit Reader(QIODevice& device, qsizetype longestRow = 0);

    // The next row; none after the last. A row holding a NUL comes with a problem. Throws
    // CommandError naming the line of a malformed field, or when the device cannot be read.
    std::optional<Row> next();
    // The line breaks read so far.
    qint64 linesRead() const { return m_lineBreaks; }

private:
    bool atHand();
    QChar take();
    bool nextIs(QChar c);
    void readQuoted(Row& row, Field& field);
    void keep(Row& row, Field& field, QChar c);
    bool room(Row& row);
    [[noreturn]] void fail(const QString& what) const;

    QIODevice& m_device;
    qsizetype m_longestRow;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QByteArray m_bytes;
    QByteArray m_tail; // the last bytes read
    bool m_ended = false;
    QString m_text;
    qsizetype m_at = 0;
    qsizetype m_kept = 0; // characters of the current row
    qint64 m_lineBreaks = 0;
    bool m_started = false;
};

// The whole text at once; a row with a problem is refused as malformed.
QVector<Record> parse(const QString& text);

// A field as written: in quotes when asked, or when it holds a comma, a quote or a line break.
QString field(const QString& text, bool quote);
// The same field in UTF-8 appended to out, for records built a field at a time.
void appendField(std::string& out, std::string_view utf8, bool quote);
// A text as every CSV the program writes gives it: a text that begins with =, +, -, @, a tab or a
// carriage return, which a spreadsheet would take for a formula, gets an apostrophe before it
// unless values are Raw (as OWASP advises); then appended as appendField does.
void appendText(std::string& out, std::string_view utf8, bool quote, CsvValues values);
QString recordEnd();

} // namespace Csv
