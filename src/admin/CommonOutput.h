#pragma once

#include "ClaimRules.h"
#include "Csv.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>
#include <vector>

class QTextStream;

// What the commands of several groups print alike.

// A day as the commands print and take it: YYYY-MM-DD.
QString dayText(const QDate& day);

// Each table with its count of rows, one a line.
void printRowCounts(QTextStream& out, const QList<QPair<QString, int>>& rows);
// What an interrupted run left and this one removed.
void printLeftovers(QTextStream& out, const QStringList& removed);

// A value of a listing's row: a text, which may need neutralising, or a number.
struct Listed
{
    QString value;
    bool isText;
};
// One record of a CSV listing: its texts neutralised against spreadsheet formulas as export-csv
// writes them unless how is Raw, then the record's end.
QString csvLine(const std::vector<Listed>& values, CsvValues how);
// The header record of a listing: the columns' names.
QString csvHeaderLine(const QStringList& names);

// "Date Joined Kivaro (Joined)": the date a member's years count from, by its caption and column.
QString countedFromName(Claims::MembershipDate date);
