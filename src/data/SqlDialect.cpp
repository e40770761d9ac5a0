/*
 * Fits statement texts to the backend named by a Qt driver name, and reads facts out of them:
 * parameter markers, the table an insert writes, how a column is spelled and how a name is quoted.
 * Every scanning pass goes through forEachCodePosition, which hides '...' and "..." literals from
 * its visitor and lets the visitor say where to carry on. adapt chains the rewriting passes for
 * PostgreSQL and SQLite. extractYears and nullsAsOnSqlite rewrite in place, so they search again
 * from a saved position or work from the end backwards, which keeps their computed offsets valid.
 * Table and column names for the returning clause and for columnSpelling come from Schema.
 */
#include "SqlDialect.h"

#include "Schema.h"

#include <QRegularExpression>
#include <vector>

namespace {
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Calls visit(i) for every position outside '...' and "..." literals.
template <typename Visit> void forEachCodePosition(const QString& sql, Visit visit)
{
    // The open quote, or null while outside a literal. A literal ends at the next quote of the
    // same kind, so a doubled quote inside one closes it and reopens it at once, and the scan
    // stays inside.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        // The visitor returns the last position it consumed: returning i moves on by one, a larger
        // value skips over a match, and sql.size() ends the scan.
        i = visit(i);
    }
}
} // namespace

QStringList SqlDialect::parameterNames(const QString& sql)
{
    QStringList names;
    forEachCodePosition(sql, [&](qsizetype i) {
        // Only a colon followed by a letter starts a marker, so a lone colon, or one before a
        // digit, is left alone.
        if (sql.at(i) != QLatin1Char(':') || i + 1 >= sql.size() || !sql.at(i + 1).isLetter())
            return i;
        qsizetype end = i + 1;
        while (end < sql.size() && isWordChar(sql.at(end)))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        // Names are compared without case: "where a = :Id or b = :id" gives just ["Id"], the first
        // spelling.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
        return end - 1;
    });
    return names;
}

namespace {
QString quoteLeftCalls(const QString& sql)
{
    QString result;
    qsizetype copied = 0;
    forEachCodePosition(sql, [&](qsizetype i) {
        const bool wordStart = i == 0 || !isWordChar(sql.at(i - 1));
        // The word-start test leaves a name that merely ends in left untouched, as in "myleft(". A
        // LEFT JOIN has no bracket right after it and isn't matched either.
        if (wordStart && sql.mid(i, 5).compare(QLatin1String("left("), Qt::CaseInsensitive) == 0) {
            result += sql.mid(copied, i - copied);
            // The original case is kept inside the quotes: "Left(Name, 3)" becomes "\"Left\"(Name,
            // 3)", and the scan resumes at the bracket.
            result += QLatin1Char('"') + sql.mid(i, 4) + QLatin1Char('"');
            copied = i + 4;
            return i + 3;
        }
        return i;
    });
    result += sql.mid(copied);
    return result;
}

QString unqualifyUpdatedTable(const QString& sql)
{
    // Only a plain table name right after UPDATE is recognised; any other UPDATE, or any other
    // statement, comes back unchanged.
    static const QRegularExpression update(
        QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+set\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = update.match(sql);
    if (!match.hasMatch())
        return sql;
    const QString qualifier = match.captured(1) + QLatin1Char('.');
    QString result;
    qsizetype copied = 0;
    forEachCodePosition(sql, [&](qsizetype i) {
        const bool wordStart = i == 0 || !isWordChar(sql.at(i - 1));
        // Every qualifier in the statement is dropped, in the WHERE clause as well as in the SET
        // list: "Update T set T.A = 1 where T.B = 2" becomes "Update T set A = 1 where B = 2". A
        // qualifier inside a literal is kept.
        if (wordStart &&
            sql.mid(i, qualifier.size()).compare(qualifier, Qt::CaseInsensitive) == 0) {
            result += sql.mid(copied, i - copied);
            copied = i + qualifier.size();
            return copied - 1;
        }
        return i;
    });
    result += sql.mid(copied);
    return result;
}
} // namespace

namespace {
bool callStartsAt(const QString& sql, qsizetype i, QLatin1String function)
{
    const bool wordStart = i == 0 || !isWordChar(sql.at(i - 1));
    return wordStart && sql.mid(i, function.size()).compare(function, Qt::CaseInsensitive) == 0;
}

// Where the call whose "(" is at open ends: the position of its ")", or -1.
qsizetype closingParenthesis(const QString& sql, qsizetype open)
{
    // The scan starts from the beginning each time, ignores positions before open and everything
    // after the match, and counts no bracket that sits inside a literal.
    int depth = 0;
    qsizetype close = -1;
    forEachCodePosition(sql, [&](qsizetype i) {
        if (close != -1 || i < open)
            return i;
        if (sql.at(i) == QLatin1Char('('))
            ++depth;
        else if (sql.at(i) == QLatin1Char(')') && --depth == 0)
            close = i;
        return i;
    });
    return close;
}

// PostgreSQL has no Year(): the year is extracted, as a whole number like Access gives; day zero
// is no date, as everywhere in the register.
QString extractYears(const QString& sql)
{
    const QLatin1String call("year(");
    QString result = sql;
    // Each round finds the first Year( at or after from, in the text as rewritten so far.
    for (qsizetype from = 0;;) {
        qsizetype start = -1;
        forEachCodePosition(result, [&](qsizetype i) {
            if (start == -1 && i >= from && callStartsAt(result, i, call))
                start = i;
            return i;
        });
        if (start == -1)
            return result;
        // open is the position of the bracket: "year(" is 5 characters long, so a call at 10 has
        // its bracket at 14.
        const qsizetype open = start + call.size() - 1;
        const qsizetype close = closingParenthesis(result, open);
        // A call with no closing bracket ends the rewriting; the calls before it stay rewritten.
        if (close == -1)
            return result;
        const QString argument = result.mid(open + 1, close - open - 1);
        // Year(BirthDate) becomes cast(extract(year from nullif(BirthDate, '1899-12-30')) as
        // integer), so day zero gives NULL instead of its year.
        const QString replacement =
            QStringLiteral("cast(extract(year from nullif(%1, '1899-12-30')) as integer)")
                .arg(argument);
        result.replace(start, close - start + 1, replacement);
        // The search resumes after the replacement, so the replacement's own text, its argument
        // included, is not searched again.
        from = start + replacement.size();
    }
}

// Where each "order by" starts outside literals, a window's too.
std::vector<qsizetype> orderByStarts(const QString& sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<qsizetype> starts;
    forEachCodePosition(sql, [&](qsizetype i) {
        // AnchorAtOffsetMatchOption lets the pattern match only at i. The leading \b still looks
        // at the character before i, so a word that merely ends in order is not taken.
        if (orderBy
                .match(sql, i, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch())
            starts.push_back(i);
        return i;
    });
    return starts;
}

struct SortList
{
    std::vector<QString> keys;
    qsizetype end; // where what follows the list begins
};

// The keys of the sort list beginning at from. It ends at the bracket around it (a window's),
// at a clause after it, or with the statement.
SortList sortListFrom(const QString& sql, qsizetype from)
{
    static const QRegularExpression clause(
        QStringLiteral("(limit|offset|for|rows|range|groups)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // end starts at the text's length, which means the list has not been closed off yet.
    SortList list{{}, sql.size()};
    qsizetype keyStart = from;
    int depth = 0;
    forEachCodePosition(sql, [&](qsizetype i) {
        if (i < from)
            return i;
        const QChar c = sql.at(i);
        depth += c == u'(' ? 1 : 0;
        // depth counts the brackets opened inside the list. A closing bracket met while depth is 0
        // belongs to the bracket around the list, as in "over (order by x)".
        const bool closesAround = c == u')' && depth-- == 0;
        // A clause keyword counts only at the list's own level and at a word start: "order by a, b
        // desc limit 5" gives the keys "a" and "b desc", and end at limit.
        const bool clauseStarts = depth == 0 && !isWordChar(sql.at(i - 1)) &&
                                  clause
                                      .match(sql, i, QRegularExpression::NormalMatch,
                                             QRegularExpression::AnchorAtOffsetMatchOption)
                                      .hasMatch();
        if (closesAround || clauseStarts)
            list.end = i;
        // A comma at depth 0 separates keys; commas inside a call such as coalesce(a, b) do not.
        if (closesAround || clauseStarts || (c == u',' && depth == 0)) {
            list.keys.push_back(sql.mid(keyStart, i - keyStart).trimmed());
            keyStart = i + 1;
        }
        // Once end is set, returning the text's length stops the scan.
        return list.end == sql.size() ? i : sql.size();
    });
    // A list that runs to the end of the text has its last key taken here.
    if (list.end == sql.size())
        list.keys.push_back(sql.mid(keyStart).trimmed());
    return list;
}

// SQLite sorts no value before every value, PostgreSQL after: each sort key says where it goes.
QString nullsAsOnSqlite(const QString& sql)
{
    static const QRegularExpression keyword(QStringLiteral("^order\\s+by\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    const std::vector<qsizetype> starts = orderByStarts(sql);
    QString result = sql;
    // From the last list to the first, so that the places of those before stay where they were.
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        // listStart skips "order by" and any whitespace after it. The lists after this one were
        // rewritten first, and they don't move positions before them.
        const qsizetype listStart = *start + keyword.match(result.mid(*start)).capturedLength(0);
        SortList list = sortListFrom(result, listStart);
        // A key that already says where nulls go is left as it is; one ending in desc gets nulls
        // last, any other nulls first. So "order by Last, First desc" becomes "order by Last nulls
        // first, First desc nulls last".
        for (QString& key : list.keys)
            if (!key.contains(QLatin1String("nulls"), Qt::CaseInsensitive))
                key += key.endsWith(QLatin1String("desc"), Qt::CaseInsensitive)
                           ? QStringLiteral(" nulls last")
                           : QStringLiteral(" nulls first");
        const QString tail = result.mid(list.end).trimmed();
        // A space separates the list from a clause that follows it, but not from a closing
        // bracket, so "over (order by x)" becomes "over (order by x nulls first)".
        const QString gap =
            tail.isEmpty() || tail.startsWith(QLatin1Char(')')) ? QString() : QStringLiteral(" ");
        result = result.left(listStart) +
                 QStringList(list.keys.begin(), list.keys.end()).join(QStringLiteral(", ")) + gap +
                 tail;
    }
    return result;
}

// QPSQL knows no key of an inserted row unless the insert returns it.
QString returningInsertedKey(const QString& sql)
{
    const QString table = SqlDialect::insertedTable(sql);
    if (table.isEmpty())
        return sql;
    // The first Identifier column of the matching schema table is used. An unknown table, or one
    // without such a column, leaves the text as it is.
    for (const Schema::Table& known : Schema::tables()) {
        if (known.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Schema::Column& column : known.columns)
            if (column.kind == Schema::Kind::Identifier)
                return sql + QStringLiteral(" returning ") + column.name.toLower();
    }
    return sql;
}
} // namespace

QString SqlDialect::adapt(const QString& sql, const QString& driverName)
{
    // returning is appended after every other rewrite, so the sort-key pass can't take it into a
    // last key.
    if (driverName == QLatin1String("QPSQL"))
        return returningInsertedKey(nullsAsOnSqlite(extractYears(unqualifyUpdatedTable(sql))));
    // Any driver other than these two gets the text unchanged.
    if (driverName != QLatin1String("QSQLITE"))
        return sql;
    // Year( is left as it stands here, for the Year function that registerSqlFunctions adds to an
    // SQLite connection.
    return quoteLeftCalls(unqualifyUpdatedTable(sql));
}

QString SqlDialect::identifier(const QString& name, const QString& driverName)
{
    // "NonMembers" becomes "nonmembers" in double quotes on PostgreSQL, and [NonMembers] for any
    // other driver.
    if (driverName == QLatin1String("QPSQL"))
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString SqlDialect::insertedTable(const QString& sql)
{
    // Only a plain name directly after INSERT INTO, at the start of the text, is captured; no
    // match gives the empty string from captured(1).
    static const QRegularExpression insert(
        QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_]*)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return insert.match(sql).captured(1);
}

QString SqlDialect::columnSpelling(const QString& returned, const QString& sql)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QStringList words;
    // The words are gathered from the whole text, literals included.
    for (QRegularExpressionMatchIterator it = word.globalMatch(sql); it.hasNext();)
        words << it.next().captured(0);
    // The first described table that is named anywhere in the text and has a column of that name
    // decides the spelling.
    for (const Schema::Table& table : Schema::describedTables()) {
        if (!words.contains(table.name, Qt::CaseInsensitive))
            continue;
        for (const QString& column : table.columnNames())
            if (column.compare(returned, Qt::CaseInsensitive) == 0)
                return column;
    }
    static const QStringList historyColumns{
        QStringLiteral("HistoryID"),  QStringLiteral("ChangedAt"), QStringLiteral("ChangedBy"),
        QStringLiteral("TableName"),  QStringLiteral("RecordID"),  QStringLiteral("Action"),
        QStringLiteral("ColumnName"), QStringLiteral("Before"),    QStringLiteral("After"),
        QStringLiteral("ArchiveID")};
    // The History columns are tried only when no described table gave the column.
    if (words.contains(QLatin1String("History"), Qt::CaseInsensitive))
        for (const QString& column : historyColumns)
            if (column.compare(returned, Qt::CaseInsensitive) == 0)
                return column;
    // An alias such as "as Total", returned as total, is given back as Total.
    for (const QString& spelled : std::as_const(words))
        if (spelled.compare(returned, Qt::CaseInsensitive) == 0)
            return spelled;
    return returned;
}
