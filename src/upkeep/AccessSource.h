#pragma once

#include <optional>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One table as read from an old register: its column names as the file spells them, and every
// row's values, each a text or null (no value).
struct SourceTable
{
    QString name;
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// Where an import reads the old register's tables from.
class SourceReader
{
public:
    virtual ~SourceReader() = default;
    virtual QStringList tableNames() = 0;
    // Throws CommandError naming the table, row and column of a value that cannot be read.
    virtual SourceTable readTable(const QString& name) = 0;
    // Counted apart from reading, so that an import can tell that no row was lost on the way.
    virtual int rowCount(const QString& name) = 0;
};

// A table from CSV text with a header row, as mdb-export writes it: an empty unquoted field is
// null. Refuses a row of the wrong length.
SourceTable tableFromCsv(const QString& name, const QString& csv);

// What mdbtools prints for a date it cannot convert: day zero (an emptied date box of the old
// program), any date before 1900 and any in the year 9999. Shaped like a date, but none.
bool isUnconvertibleDate(const QString& text);

// "yyyy-MM-ddTHH:mm:ss" as a day and a time, without going through any time zone.
std::optional<std::pair<QDate, QTime>> parseIsoDateTime(const QString& text);

// Reads a Microsoft Access file through Debian's mdbtools. The file is only read, and nothing
// taken from it is ever run.
class MdbToolsReader : public SourceReader
{
public:
    explicit MdbToolsReader(const QString& file);
    QStringList tableNames() override;
    SourceTable readTable(const QString& name) override;
    int rowCount(const QString& name) override;
    // The table as mdb-export prints it, with dates in ISO form.
    QString exportCsv(const QString& name);

private:
    QString run(const QString& program, const QStringList& arguments) const;

    QString m_file;
};
