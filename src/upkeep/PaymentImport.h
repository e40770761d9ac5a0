#pragma once

#include "Csv.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <QStringList>

class QFile;

// What the imports of payments from a CSV file share: the file opened and its header read, the
// columns found by the names the header gives them, each row taken as it comes, and the refused
// lines named in the one message that says nothing was imported.
namespace PaymentImport {

// The characters a row of an import file may hold: far more than its columns take, and little
// memory, whatever the file.
inline constexpr qsizetype LongestRow = 4096;

// A column an import knows, by the names a header may give it: compared without case, spaces or
// underscores.
struct Column
{
    int* index; // set to the header's column, or left -1
    QStringList names;
};
// Finds the columns in the header row; refuses (CommandError) a column none of them is, naming
// the known ones as knownNames lists them, or one named twice.
void findColumns(const Csv::Record& header, std::initializer_list<Column> columns,
                 const QString& knownNames);
// The text of the row's column; empty for a column the header does not name.
QString cell(const Csv::Record& record, int column);

// The file opened for reading; CommandError when it cannot be.
QFile& openedFile(QFile& file);
// The header row; CommandError when the file holds none or it cannot be used.
Csv::Record headerOf(Csv::Reader& reader, const QString& shownPath);
// The next row that is not blank, with the line it begins on; none after the last. A row the
// reader could not take is refused as that row (Dues::DuesError), so that it counts as refused.
std::optional<Csv::Record> nextRecord(Csv::Reader& reader, qint64& line);

// Lines of a file, each with what was said about it: the first ones kept, the rest counted.
class LinesSaid
{
public:
    void add(qint64 line, const QString& said);
    qint64 count() const { return m_count; }
    // Those kept, then how many more ("and %1 more ..." takes the count).
    QStringList shown(const QString& more) const;

private:
    QStringList m_named;
    qint64 m_count = 0;
};
// "Nothing was imported; N rows were refused: line 3: ...; and 4 more rows were refused".
QString nothingImported(qint64 count, const LinesSaid& refused);

} // namespace PaymentImport
