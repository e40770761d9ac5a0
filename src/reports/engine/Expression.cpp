/*
 * Compiles the bracketed parts of a text template into closures that evaluate on each print from
 * an EvalContext. A tokenizer and a recursive-descent Parser read the grammar: an operand,
 * optionally "=" and another operand. Operands are 'text', digits, <link."field">, link."field", a
 * function call, or Date, Time and Page. Links, fields and bands are resolved against the Scope at
 * compile time, so an unknown name is listed once in problems and never reaches a print.
 * Evaluation reads only the captured field indexes and the context.
 */
#include "Expression.h"

#include "DataCursor.h"
#include "ReportError.h"
#include "ValueText.h"

#include <algorithm>

namespace report {

namespace {

using Eval = std::function<QVariant(const EvalContext&)>;

// Why an expression cannot be used; caught by compile, which lists it.
struct Problem
{
    QString text;
};

enum class Tok
{
    End,
    Text,
    QuotedName,
    Number,
    Name,
    Open,
    Close,
    Comma,
    Equals,
    Dot,
    Less,
    Greater
};

struct Token
{
    Tok kind;
    QString text;
};

// 'text' and "name", a doubled quote standing for the quote itself.
Token quoted(const QString& source, qsizetype& i)
{
    // i starts on the opening quote and ends past the closing one; 'it''s' gives it's. A single
    // quote makes text, a double quote a field name.
    const QChar quote = source.at(i++);
    QString text;
    while (i < source.size()) {
        if (source.at(i) == quote) {
            if (i + 1 < source.size() && source.at(i + 1) == quote) {
                text += quote;
                i += 2;
                continue;
            }
            ++i;
            return {quote == QLatin1Char('\'') ? Tok::Text : Tok::QuotedName, text};
        }
        text += source.at(i++);
    }
    throw Problem{QStringLiteral("unclosed %1").arg(quote)};
}

Token word(const QString& source, qsizetype& i, bool digits)
{
    const qsizetype start = i;
    // In digit mode only digits are taken, so "12abc" becomes the number 12 followed by the name
    // abc.
    while (i < source.size() &&
           (digits ? source.at(i).isDigit()
                   : source.at(i).isLetterOrNumber() || source.at(i) == QLatin1Char('_')))
        ++i;
    return {digits ? Tok::Number : Tok::Name, source.mid(start, i - start)};
}

Tok punctuation(QChar c)
{
    switch (c.unicode()) {
    case '(':
        return Tok::Open;
    case ')':
        return Tok::Close;
    case ',':
        return Tok::Comma;
    case '=':
        return Tok::Equals;
    case '.':
        return Tok::Dot;
    case '<':
        return Tok::Less;
    case '>':
        return Tok::Greater;
    default:
        throw Problem{QStringLiteral("unexpected \"%1\"").arg(c)};
    }
}

std::vector<Token> tokenize(const QString& source)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c.isSpace())
            ++i;
        else if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            tokens.push_back(quoted(source, i));
        else if (c.isDigit())
            tokens.push_back(word(source, i, true));
        else if (c.isLetter() || c == QLatin1Char('_'))
            tokens.push_back(word(source, i, false));
        else
            tokens.push_back({punctuation(c), QString(source.at(i++))});
    }
    // The closing End token means the parser always has a token to peek at.
    tokens.push_back({Tok::End, {}});
    return tokens;
}

bool isTrue(const QVariant& value)
{
    // Null is false and numbers are true when non-zero. Texts, dates and other kinds throw a
    // ReportError when the condition is evaluated, not at compile time.
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    default:
        throw ReportError(
            QStringLiteral("IIF needs a yes/no condition, not \"%1\"").arg(textOf(value)));
    }
}

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

class Parser
{
public:
    Parser(const QString& source, const Scope& scope) : m_tokens(tokenize(source)), m_scope(scope)
    {
    }

    Eval whole()
    {
        Eval result = comparison();
        expect(Tok::End, "the end of the expression");
        return result;
    }

private:
    const Token& peek() const { return m_tokens.at(m_at); }
    // The end token is never passed, however often it is taken.
    Token take() { return m_at + 1 < m_tokens.size() ? m_tokens.at(m_at++) : m_tokens.back(); }

    Token expect(Tok kind, const char* what)
    {
        if (peek().kind != kind)
            throw Problem{QStringLiteral("expected %1").arg(QLatin1String(what))};
        return take();
    }

    // At most one "=", so "a=b=c" fails at the following expect. Both sides are compared as text,
    // so the number 1 equals '1'.
    Eval comparison()
    {
        Eval left = operand();
        if (peek().kind != Tok::Equals)
            return left;
        take();
        Eval right = operand();
        return [left, right](const EvalContext& c) {
            return QVariant(textOf(left(c)) == textOf(right(c)));
        };
    }

    Eval operand()
    {
        const Token token = take();
        switch (token.kind) {
        case Tok::Text:
            return [text = token.text](const EvalContext&) { return QVariant(text); };
        case Tok::Number:
            return
                [number = token.text.toLongLong()](const EvalContext&) { return QVariant(number); };
        case Tok::Less: {
            // The <link."field"> form reads the same as link."field" without the angle brackets.
            Eval result = fieldAfterLink(expect(Tok::Name, "a data link").text);
            expect(Tok::Greater, "\">\"");
            return result;
        }
        case Tok::Name:
            return named(token.text);
        default:
            throw Problem{QStringLiteral("unexpected \"%1\"").arg(token.text)};
        }
    }

    Eval named(const QString& name)
    {
        // A following dot or parenthesis decides between a field and a call before the built-in
        // names, which are matched without regard to case.
        if (peek().kind == Tok::Dot)
            return fieldAfterLink(name);
        if (peek().kind == Tok::Open)
            return call(name);
        if (same(name, "Date"))
            return [](const EvalContext& c) { return QVariant(c.preparedAt.date()); };
        if (same(name, "Time"))
            return [](const EvalContext& c) { return QVariant(c.preparedAt.time()); };
        if (same(name, "Page"))
            return [](const EvalContext& c) { return QVariant(c.page); };
        throw Problem{QStringLiteral("unknown name \"%1\"").arg(name)};
    }

    Eval fieldAfterLink(const QString& link)
    {
        expect(Tok::Dot, "\".\"");
        const QString name = expect(Tok::QuotedName, "a quoted field name").text;
        // The scope has one data link, compared without regard to case. The field index is found
        // now and captured, so evaluation does no lookup by name.
        if (!m_scope.data || link.compare(m_scope.dataLink, Qt::CaseInsensitive) != 0)
            throw Problem{QStringLiteral("unknown data link \"%1\"").arg(link)};
        const int index = m_scope.data->fieldIndex(name);
        if (index < 0)
            throw Problem{QStringLiteral("unknown field \"%1\" of %2").arg(name, link)};
        return [index](const EvalContext& c) { return c.data->value(index); };
    }

    Eval call(const QString& name)
    {
        expect(Tok::Open, "\"(\"");
        // COUNT is handled before arguments() because its argument is a band name, not an
        // expression.
        if (same(name, "COUNT"))
            return count();
        std::vector<Eval> args = arguments();
        if (same(name, "Trim")) {
            requireArity(name, args, 1);
            return [a = args[0]](const EvalContext& c) { return QVariant(textOf(a(c)).trimmed()); };
        }
        if (same(name, "UpperCase")) {
            requireArity(name, args, 1);
            return [a = args[0]](const EvalContext& c) { return QVariant(textOf(a(c)).toUpper()); };
        }
        if (same(name, "IIF")) {
            requireArity(name, args, 3);
            return [a = args[0], yes = args[1], no = args[2]](const EvalContext& c) {
                // Only the chosen branch is evaluated.
                return isTrue(a(c)) ? yes(c) : no(c);
            };
        }
        throw Problem{QStringLiteral("unknown function \"%1\"").arg(name)};
    }

    std::vector<Eval> arguments()
    {
        std::vector<Eval> args;
        if (peek().kind == Tok::Close) {
            take();
            return args;
        }
        for (;;) {
            // Each argument may itself be a comparison, as in IIF(<d."x">='Y', 'a', 'b').
            args.push_back(comparison());
            const Tok separator = take().kind;
            if (separator == Tok::Close)
                return args;
            if (separator != Tok::Comma)
                throw Problem{QStringLiteral("expected \",\" or \")\"")};
        }
    }

    static void requireArity(const QString& name, const std::vector<Eval>& args, size_t arity)
    {
        if (args.size() != arity)
            throw Problem{QStringLiteral("%1 takes %2 argument(s)").arg(name).arg(arity)};
    }

    // COUNT(band) or COUNT(band, flags): rows the band has printed so far in the whole report.
    Eval count()
    {
        const QString band = expect(Tok::Name, "a band name").text;
        if (peek().kind == Tok::Comma) {
            take();
            // The flags number is read and ignored.
            expect(Tok::Number, "a number");
        }
        expect(Tok::Close, "\")\"");
        const auto known =
            std::find_if(m_scope.bands.cbegin(), m_scope.bands.cend(), [&](const QString& b) {
                return b.compare(band, Qt::CaseInsensitive) == 0;
            });
        if (known == m_scope.bands.cend())
            throw Problem{QStringLiteral("unknown band \"%1\"").arg(band)};
        return
            [name = *known](const EvalContext& c) { return QVariant(c.bandRows->value(name, 0)); };
    }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    const Scope& m_scope;
};

// The index of the "]" that closes the "[" at open, skipping quoted text; -1 when there is none.
qsizetype closingBracket(const QString& text, qsizetype open)
{
    // Nested brackets are counted and quoted text is skipped. In "[a[b]]" the outer "]" is
    // returned, and in "['x]']" the "]" inside the quotes is passed over.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// "Page [Page] of" compiles to the literal "Page ", the page number and " of". A part that fails
// is listed and left out while compiling continues. An unclosed "[" stops compiling, so the text
// after it is dropped.
TextTemplate TextTemplate::compile(const QString& text, const Scope& scope, QStringList& problems)
{
    TextTemplate result;
    QString literal;
    // Consecutive characters are gathered into one literal part, which is pushed before each
    // expression part and once at the end.
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            result.m_parts.push_back([text = literal](const EvalContext&) { return text; });
        literal.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype close = text.at(i) == QLatin1Char('[') ? closingBracket(text, i) : -1;
        if (text.at(i) == QLatin1Char('[') && close < 0) {
            problems << QStringLiteral("\"%1\": unclosed \"[\"").arg(text);
            break;
        }
        if (close < 0) {
            literal += text.at(i++);
            continue;
        }
        flushLiteral();
        const QString source = text.mid(i + 1, close - i - 1);
        try {
            Eval expression = Parser(source, scope).whole();
            result.m_parts.push_back(
                [expression](const EvalContext& c) { return textOf(expression(c)); });
        } catch (const Problem& problem) {
            problems << QStringLiteral("[%1]: %2").arg(source, problem.text);
        }
        i = close + 1;
    }
    flushLiteral();
    return result;
}

QString TextTemplate::evaluate(const EvalContext& context) const
{
    QString text;
    // Parts are joined in order; the expression parts were already turned into text when compiled.
    for (const Part& part : m_parts)
        text += part(context);
    return text;
}

} // namespace report
