#pragma once

#include "AccessSource.h"

#include <QSqlDatabase>

// Where the documents of the old register were, and where they are now. Both empty: the
// Document_Name paths are taken over as they are.
struct DocumentsMove
{
    QString from;
    QString to;
};

struct ImportReport
{
    QVector<QPair<QString, int>> rows; // per table of the register, in the order imported
    int documentPathsMoved = 0;
    int documentPathsLeft = 0; // not under the old folder, so left as they were
};

// Copies the six tables of source into db, a new empty register, keeping every identifier.
// Throws CommandError naming the table, row and column of the first value the register refuses.
ImportReport importTables(SourceReader& source, const QSqlDatabase& db, const DocumentsMove& move);

// The Document_Name path under move.to when it lies under move.from; a null string otherwise.
// The old folder is compared without regard to case or kind of slash, as Windows does.
QString movedDocumentPath(const QString& path, const DocumentsMove& move);
