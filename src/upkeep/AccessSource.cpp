/*
 * Reads an Access file by running the mdbtools programs as child processes and turns their output
 * into SourceTables. MdbToolsReader::run starts one program in a C UTF-8 locale, waits for it, and
 * returns its standard output or throws with its error output. tableNames, rowCount and exportCsv
 * each make one such call, with "--" before the file name. readTable passes the CSV export to
 * tableFromCsv, which takes the first record as column names and each later record as a row of
 * texts and nulls. Dates are requested in ISO form, which parseIsoDateTime reads back without any
 * time zone.
 */
#include "AccessSource.h"

#include "CommandError.h"
#include "Csv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
// A strftime-style format given to mdb-export for both dates (-D) and date-times (-T), producing
// text such as "2003-07-14T09:05:00".
const QString isoFormat = QStringLiteral("%Y-%m-%dT%H:%M:%S");

bool looksLikeDateTime(const QString& text)
{
    // Checks the shape only; parseIsoDateTime then checks that the day and time exist.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"));
    return shape.match(text).hasMatch();
}

QVariant valueOf(const Csv::Field& field)
{
    // Keeps null apart from an empty text: an empty unquoted field is null, while a quoted "" is
    // an empty text.
    if (field.text.isEmpty() && !field.quoted)
        return QVariant();
    // A null QString would be stored as NULL: "" must stay an empty text.
    return field.text.isEmpty() ? QString(QLatin1String("")) : field.text;
}

QVector<QVariant> rowOf(const SourceTable& table, const Csv::Record& record, int row)
{
    // Each record must have exactly as many fields as the header; row is the data row's number,
    // starting at 1.
    if (record.size() != table.columns.size())
        throw CommandError(QStringLiteral("Table %1, row %2: %3 values for %4 columns")
                               .arg(table.name)
                               .arg(row)
                               .arg(record.size())
                               .arg(table.columns.size()));
    QVector<QVariant> values;
    for (const Csv::Field& field : record)
        values << valueOf(field);
    return values;
}
} // namespace

bool isUnconvertibleDate(const QString& text)
{
    // An exact match with the one text mdbtools prints for such dates.
    return text == QLatin1String("1900-01-00T00:00:00");
}

std::optional<std::pair<QDate, QTime>> parseIsoDateTime(const QString& text)
{
    if (!looksLikeDateTime(text))
        return std::nullopt;
    // Fixed positions, which the shape check guarantees: the first ten characters are the date and
    // the characters after the "T" are the time.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::make_pair(date, time);
}

SourceTable tableFromCsv(const QString& name, const QString& csv)
{
    const QVector<Csv::Record> records = Csv::parse(csv);
    // Empty output is refused; a header with no records gives a table with no rows.
    if (records.isEmpty())
        throw CommandError(QStringLiteral("Table %1 came without a header row").arg(name));
    SourceTable table{name, {}, {}};
    for (const Csv::Field& header : records.first())
        table.columns << header.text;
    for (int row = 1; row < records.size(); ++row)
        table.rows << rowOf(table, records.at(row), row);
    return table;
}

MdbToolsReader::MdbToolsReader(const QString& file)
    : m_file(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()))
{
}

QString MdbToolsReader::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    // Amounts with a decimal point and texts in UTF-8, whatever the user's locale.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Fails when the program is not installed or cannot be run.
    if (!process.waitForStarted())
        throw CommandError(
            QStringLiteral("%1 could not be started (%2); install the mdbtools package")
                .arg(program, process.errorString()));
    // Waits with no time limit; output is read only after the program has exited.
    process.waitForFinished(-1);
    const QString errors = QString::fromUtf8(process.readAllStandardError()).simplified();
    // A crash or a nonzero exit is refused, with the program's own error output preferred in the
    // message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw CommandError(
            QStringLiteral("%1 could not read %2: %3")
                .arg(program, m_file, errors.isEmpty() ? process.errorString() : errors));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList MdbToolsReader::tableNames()
{
    // "--" ends the options, so that no file name is ever read as one.
    const QString listing =
        run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), QStringLiteral("--"), m_file});
    QStringList names;
    // Lines are split on "\n" and any trailing "\r" is dropped, so CRLF output yields the same
    // names and blank lines are skipped.
    for (QString line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

QString MdbToolsReader::exportCsv(const QString& name)
{
    return run(QStringLiteral("mdb-export"), {QStringLiteral("-D"), isoFormat, QStringLiteral("-T"),
                                              isoFormat, QStringLiteral("--"), m_file, name});
}

SourceTable MdbToolsReader::readTable(const QString& name)
{
    return tableFromCsv(name, exportCsv(name));
}

int MdbToolsReader::rowCount(const QString& name)
{
    const QString counted = run(QStringLiteral("mdb-count"), {QStringLiteral("--"), m_file, name});
    bool ok = false;
    // Trimmed so that the trailing newline does not make the number unreadable.
    const int count = counted.trimmed().toInt(&ok);
    if (!ok)
        throw CommandError(
            QStringLiteral("mdb-count gave \"%1\" for table %2").arg(counted.trimmed(), name));
    return count;
}
