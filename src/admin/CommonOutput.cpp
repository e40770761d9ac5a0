#include "CommonOutput.h"

#include <QTextStream>

void printRowCounts(QTextStream& out, const QVector<QPair<QString, int>>& rows)
{
    for (const auto& [table, count] : rows)
        out << "  " << table.leftJustified(12) << QString::number(count).rightJustified(8) << '\n';
}

void printLeftovers(QTextStream& out, const QStringList& removed)
{
    for (const QString& leftover : removed)
        out << "Removed what an interrupted run left: " << leftover << '\n';
}
