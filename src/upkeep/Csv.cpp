/*
 * Reads CSV text from a device in 64 KiB pieces of UTF-8, decoding each piece as it arrives, and
 * hands out one row at a time with the line it starts on and the first problem found in it. Syntax
 * errors throw CommandError straight away, while a NUL or an over-long row is only noted on the
 * row. parse runs the same reader over a whole string and turns any noted problem into an error.
 * The writing side quotes a field only when it must or is asked to, and Neutralised values get an
 * apostrophe before text that starts like a spreadsheet formula.
 */
#include "Csv.h"

#include "CommandError.h"

#include <algorithm>
#include <QBuffer>

namespace {
constexpr QChar quote = QLatin1Char('"');
constexpr QChar comma = QLatin1Char(',');
constexpr QChar lineFeed = QLatin1Char('\n');
constexpr QChar carriageReturn = QLatin1Char('\r');
constexpr QChar byteOrderMark = QChar(0xFEFF);
constexpr QChar nul = QChar(0);
// The bytes read from the device at a time.
constexpr qsizetype pieceSize = 64 * 1024;

// Whether UTF-8 ends inside a character, which a stream decoder keeps waiting for.
bool endsInsideCharacter(const QByteArray& tail)
{
    // Steps back over continuation bytes (10xxxxxx) to the lead byte and compares the length that
    // byte announces with the bytes present. For a tail ending 0xE2 0x82, back 2 finds a 3-byte
    // lead, so it returns true. A tail of 3 bytes is enough, since a cut-off character has at most
    // 3 of its 4 bytes.
    for (qsizetype back = 1; back <= tail.size(); ++back) {
        const auto c = uchar(tail.at(tail.size() - back));
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

// Tab and carriage return count as formula starts too.
bool looksLikeFormula(std::string_view text)
{
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}
} // namespace

Csv::Reader::Reader(QIODevice& device, qsizetype longestRow)
    : m_device(device), m_longestRow(longestRow)
{
}

std::optional<Csv::Row> Csv::Reader::next()
{
    // A byte order mark is skipped only at the very start of the input.
    if (!m_started) {
        m_started = true;
        if (atHand() && m_text.at(m_at) == byteOrderMark)
            ++m_at;
    }
    if (!atHand())
        return std::nullopt;
    Row row;
    // m_lineBreaks also counts breaks inside quoted fields, so this is the line the row starts on.
    row.line = m_lineBreaks + 1;
    // The length limit is counted per row, over its characters and its fields together.
    m_kept = 0;
    Field field;
    bool afterQuote = false;
    // A field past the limit is dropped, though the row still ends normally.
    const auto endField = [&] {
        if (room(row))
            row.fields << field;
        field = {};
        afterQuote = false;
    };
    while (atHand()) {
        const QChar c = take();
        if (c == comma) {
            endField();
        } else if (c == lineFeed || (c == carriageReturn && nextIs(lineFeed))) {
            if (c == carriageReturn)
                take();
            ++m_lineBreaks;
            break;
        } else if (afterQuote) {
            fail(QStringLiteral("text after the closing quote on line %1").arg(m_lineBreaks + 1));
        } else if (c == quote && field.text.isEmpty()) {
            field.quoted = true;
            readQuoted(row, field);
            afterQuote = true;
        } else if (c == quote) {
            fail(QStringLiteral("a quote inside an unquoted field on line %1")
                     .arg(m_lineBreaks + 1));
        } else {
            keep(row, field, c);
        }
    }
    // The row's last field is closed here, so an empty line gives a row of one empty field.
    endField();
    return row;
}

void Csv::Reader::readQuoted(Row& row, Field& field)
{
    const qint64 firstLine = m_lineBreaks + 1;
    for (;;) {
        if (!atHand())
            fail(QStringLiteral("a quoted field starting on line %1 never ends").arg(firstLine));
        const QChar c = take();
        // A doubled quote stands for one quote: the second is consumed and the first is kept.
        if (c == quote && !nextIs(quote))
            return;
        if (c == quote)
            take();
        else if (c == lineFeed)
            ++m_lineBreaks;
        keep(row, field, c);
    }
}

// A NUL is never kept: a database would cut the text there.
void Csv::Reader::keep(Row& row, Field& field, QChar c)
{
    if (c == nul && row.problem.isEmpty())
        row.problem = QStringLiteral("holds a NUL character");
    if (room(row) && c != nul)
        field.text += c;
}

// Counts one more character (or field) of the row; false once it holds more than it may.
bool Csv::Reader::room(Row& row)
{
    // A limit of 0 means no limit. Once it is passed, every further character is dropped and only
    // the first problem is kept.
    if (m_longestRow == 0 || ++m_kept <= m_longestRow)
        return true;
    if (row.problem.isEmpty())
        row.problem = QStringLiteral("is longer than %1 characters").arg(m_longestRow);
    return false;
}

// Whether a character is left, reading the next piece when none is.
bool Csv::Reader::atHand()
{
    while (m_at >= m_text.size()) {
        m_bytes.resize(pieceSize);
        const qint64 read = m_device.read(m_bytes.data(), pieceSize);
        if (read < 0)
            throw CommandError(
                QStringLiteral("Cannot read the CSV file: %1").arg(m_device.errorString()));
        // Reading until the text is non-empty also covers a piece whose bytes all wait in the
        // decoder.
        m_at = 0;
        if (read == 0) {
            // A character cut off at the end is replaced, as a whole read would have it.
            const bool cutOff = !m_ended && endsInsideCharacter(m_tail);
            m_ended = true;
            m_text = cutOff ? QString(QChar::ReplacementCharacter) : QString();
            return cutOff;
        }
        // Only the last 3 bytes read are kept, which is all endsInsideCharacter needs.
        m_tail = m_tail.append(m_bytes.constData(), read).right(3);
        m_text = m_decoder(QByteArrayView(m_bytes.constData(), read));
    }
    return true;
}

QChar Csv::Reader::take()
{
    return m_text.at(m_at++);
}

bool Csv::Reader::nextIs(QChar c)
{
    return atHand() && m_text.at(m_at) == c;
}

void Csv::Reader::fail(const QString& what) const
{
    throw CommandError(QStringLiteral("Malformed CSV: %1").arg(what));
}

QVector<Csv::Record> Csv::parse(const QString& text)
{
    // The text goes through UTF-8 and a buffer so that the stream reader can be reused as it is.
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(buffer);
    QVector<Record> records;
    while (std::optional<Row> row = reader.next()) {
        if (!row->problem.isEmpty())
            throw CommandError(QStringLiteral("Malformed CSV: the row on line %1 %2")
                                   .arg(row->line)
                                   .arg(row->problem));
        records << std::move(row->fields);
    }
    return records;
}

QString Csv::field(const QString& text, bool quoted)
{
    const QByteArray utf8 = text.toUtf8();
    std::string out;
    appendField(out, std::string_view(utf8.constData(), size_t(utf8.size())), quoted);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

void Csv::appendField(std::string& out, std::string_view utf8, bool quoted)
{
    // The characters that call for quotes are ASCII, which UTF-8 never uses inside another one.
    const auto special = [](char c) { return c == '"' || c == ',' || c == '\n' || c == '\r'; };
    // Text with no special character and no request for quotes is written as it stands.
    if (!quoted && std::none_of(utf8.begin(), utf8.end(), special)) {
        out += utf8;
        return;
    }
    out += '"';
    // Each quote is written doubled, so a"b becomes "a""b".
    for (size_t from = 0;;) {
        const size_t at = utf8.find('"', from);
        if (at == std::string_view::npos) {
            out += utf8.substr(from);
            break;
        }
        out += utf8.substr(from, at - from + 1);
        out += '"';
        from = at + 1;
    }
    out += '"';
}

void Csv::appendText(std::string& out, std::string_view utf8, bool quote, CsvValues values)
{
    // =SUM(A1) is written as '=SUM(A1), quoted afterwards if needed.
    if (values == CsvValues::Neutralised && looksLikeFormula(utf8)) {
        appendField(out, '\'' + std::string(utf8), quote);
        return;
    }
    appendField(out, utf8, quote);
}

QString Csv::recordEnd()
{
    // Records end with CR LF, which the reader also accepts.
    return QStringLiteral("\r\n");
}
