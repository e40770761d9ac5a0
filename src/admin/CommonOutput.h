#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

class QTextStream;

// What the commands of several groups print alike.

// Each table with its count of rows, one a line.
void printRowCounts(QTextStream& out, const QList<QPair<QString, int>>& rows);
// What an interrupted run left and this one removed.
void printLeftovers(QTextStream& out, const QStringList& removed);
