/*
 * Parses CSV text into records of fields and writes single fields back with the quoting they need.
 * Parser walks the text one character at a time, switching between a quoted and a plain reader.
 * Each reader returns the index of the last character it used, and run's loop steps past it.
 * endField moves the collected field into the record, and endRecord moves the record into the
 * result. appendField quotes UTF-8 bytes, and field converts to UTF-8 and back around it.
 */
#include "Csv.h"

#include "CommandError.h"

#include <algorithm>

namespace {
constexpr QChar quote = QLatin1Char('"');
constexpr QChar comma = QLatin1Char(',');
constexpr QChar lineFeed = QLatin1Char('\n');
constexpr QChar carriageReturn = QLatin1Char('\r');
constexpr QChar byteOrderMark = QChar(0xFEFF);

class Parser
{
public:
    explicit Parser(const QString& text) : m_text(text) {}

    QVector<Csv::Record> run()
    {
        // Starting at index 1 skips a leading byte-order mark.
        qsizetype i = m_text.startsWith(byteOrderMark) ? 1 : 0;
        for (; i < m_text.size(); ++i)
            i = m_inQuotes ? readQuoted(i) : readPlain(i);
        if (m_inQuotes)
            fail(QStringLiteral("a quoted field starting on line %1 never ends").arg(m_quoteLine));
        // Text without a final line break still closes its last record. A final line break adds no
        // empty record, because endRecord left m_atRecordStart set. Empty text gives no records.
        if (!m_atRecordStart)
            endRecord();
        return m_records;
    }

private:
    qsizetype readQuoted(qsizetype i)
    {
        const QChar c = m_text.at(i);
        // Inside quotes, two quotes stand for one: "a""b" yields a"b.
        if (c == quote && next(i) == quote) {
            m_field.text += quote;
            return i + 1;
        }
        if (c == quote) {
            m_inQuotes = false;
            // m_afterQuote makes readPlain refuse anything after a closing quote other than a
            // comma or a line break.
            m_afterQuote = true;
            return i;
        }
        // Line breaks inside quotes stay in the text, and they are counted so that later messages
        // name the right line.
        if (c == lineFeed)
            ++m_line;
        m_field.text += c;
        return i;
    }

    qsizetype readPlain(qsizetype i)
    {
        const QChar c = m_text.at(i);
        // A blank line still starts a record, which holds one empty unquoted field.
        m_atRecordStart = false;
        if (c == comma) {
            endField();
        } else if (c == carriageReturn && next(i) == lineFeed) {
            endRecord();
            ++m_line;
            return i + 1;
        } else if (c == lineFeed) {
            endRecord();
            ++m_line;
        } else if (m_afterQuote) {
            fail(QStringLiteral("text after the closing quote on line %1").arg(m_line));
        } else if (c == quote && m_field.text.isEmpty()) {
            m_inQuotes = true;
            m_field.quoted = true;
            m_quoteLine = m_line;
        } else if (c == quote) {
            fail(QStringLiteral("a quote inside an unquoted field on line %1").arg(m_line));
        } else {
            m_field.text += c;
        }
        return i;
    }

    // Past the end this gives a null QChar, which matches neither a quote nor a line feed.
    QChar next(qsizetype i) const { return i + 1 < m_text.size() ? m_text.at(i + 1) : QChar(); }

    void endField()
    {
        m_record << m_field;
        m_field = {};
        m_afterQuote = false;
    }

    void endRecord()
    {
        endField();
        m_records << m_record;
        m_record.clear();
        m_atRecordStart = true;
    }

    [[noreturn]] static void fail(const QString& what)
    {
        throw CommandError(QStringLiteral("Malformed CSV: %1").arg(what));
    }

    // This is a reference, so the text must outlive the Parser, as it does within parse.
    const QString& m_text;
    QVector<Csv::Record> m_records;
    Csv::Record m_record;
    Csv::Field m_field;
    bool m_inQuotes = false;
    bool m_afterQuote = false;
    bool m_atRecordStart = true;
    int m_line = 1;
    int m_quoteLine = 1;
};
} // namespace

QVector<Csv::Record> Csv::parse(const QString& text)
{
    return Parser(text).run();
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
    if (!quoted && std::none_of(utf8.begin(), utf8.end(), special)) {
        out += utf8;
        return;
    }
    out += '"';
    // Every quote is doubled: a"b becomes "a""b".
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

QString Csv::recordEnd()
{
    return QStringLiteral("\r\n");
}
