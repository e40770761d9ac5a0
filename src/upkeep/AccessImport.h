#pragma once

#include "AccessSource.h"
#include "NewRegister.h"

#include <QSqlDatabase>

// Where the documents of the old register were, and where they are now. Both empty: the
// Document_Name paths are taken over as they are.
struct DocumentsMove
{
    QString from;
    QString to;
};

// A date mdbtools could not convert, brought over as no date.
struct EmptiedDate
{
    QString table;
    QString identifier; // the row's, or its row number when the table has none
    QString column;
};

struct ImportReport
{
    QVector<QPair<QString, int>> rows; // per table of the register, in the order imported
    int documentPathsMoved = 0;
    int documentPathsLeft = 0; // not under the old folder, so left as they were
    QVector<EmptiedDate> emptiedDates;
};

enum class UnconvertibleDates
{
    AsNoDate, // brought over as no date, each listed in the report
    Refuse
};

// Copies the six tables of source into db, a new empty register, keeping every identifier.
// Throws CommandError naming the table, row and column of the first value the register refuses.
ImportReport importTables(SourceReader& source, const QSqlDatabase& db, const DocumentsMove& move,
                          UnconvertibleDates dates = UnconvertibleDates::AsNoDate);

struct ImportedRegister
{
    RegisterLayout layout;
    ImportReport report;
    QString emptiedDatesFile; // beside the database: the dates brought over as no date, if any
};

// Makes a register under dir (as createRegister does) from source. Each date brought over as no
// date is listed, for the secretary to check, in a file beside the new database that only its
// owner can read. Throws CommandError, and then leaves nothing behind.
ImportedRegister importRegister(SourceReader& source, const QString& dir, bool force,
                                const DocumentsMove& move, UnconvertibleDates dates);

// The Document_Name path under move.to when it lies under move.from; a null string otherwise.
// The old folder is compared without regard to case or kind of slash, as Windows does.
QString movedDocumentPath(const QString& path, const DocumentsMove& move);
