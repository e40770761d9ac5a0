#pragma once

#include "Csv.h"
#include "Schema.h"
#include "uDataModule.h"

#include <QPair>
#include <QVector>
#include <string>

// The change history's columns as the CSV files give them: Before and After hold values of any
// column and are written as texts.
const Schema::Table& historyTable();

class RowReader;
// The current row as a CSV record in UTF-8, appended to out; columns gives each column's kind.
// Texts are always quoted, and neutralised as Csv::appendText does unless values are Raw.
void appendCsvRecord(std::string& out, const RowReader& row, const Schema::Table& columns,
                     CsvValues values);
// A header record of the names.
QString csvHeader(const QStringList& names);

// Writes each table of the register (the six, the dues ledger's and the claims') and its change
// history, named by the settings, to folder/<table>.csv: UTF-8 with a byte-order mark (so that
// spreadsheets read it as such), RFC 4180 quoting, a header row, dates as stored (ISO), texts
// always in quotes so that an empty text and no value differ. Replaces existing files only when
// force is set, and only once every file is written in full. The files are their owner's only.
// Rows are read and written one at a time, so that a register of any size takes no more memory
// than a small one. Returns the rows written per table.
QVector<QPair<QString, int>> exportRegister(const TPermissions& settings, const QString& folder,
                                            bool force, CsvValues values);
