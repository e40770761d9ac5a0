#include "SqlDialect.h"

#include <QRegularExpression>

namespace {
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Calls visit(i) for every position outside '...' and "..." literals.
template <typename Visit> void forEachCodePosition(const QString& sql, Visit visit)
{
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
        i = visit(i);
    }
}
} // namespace

QStringList SqlDialect::parameterNames(const QString& sql)
{
    QStringList names;
    forEachCodePosition(sql, [&](qsizetype i) {
        if (sql.at(i) != QLatin1Char(':') || i + 1 >= sql.size() || !sql.at(i + 1).isLetter())
            return i;
        qsizetype end = i + 1;
        while (end < sql.size() && isWordChar(sql.at(end)))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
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
        if (wordStart && sql.mid(i, 5).compare(QLatin1String("left("), Qt::CaseInsensitive) == 0) {
            result += sql.mid(copied, i - copied);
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

QString SqlDialect::adapt(const QString& sql, const QString& driverName)
{
    if (driverName != QLatin1String("QSQLITE"))
        return sql;
    return quoteLeftCalls(unqualifyUpdatedTable(sql));
}
