#pragma once

#include "Schema.h"
#include "uDataModule.h"

#include <QPair>
#include <QVector>

enum class CsvValues
{
    Neutralised, // a text a spreadsheet would run as a formula gets a leading apostrophe
    Raw          // every value exactly as stored
};

// A text that begins with =, +, -, @, a tab or a carriage return, which a spreadsheet would take
// for a formula, with an apostrophe before it (as OWASP advises); any other text as it is.
QString neutralisedText(const QString& text);

// The change history's columns as the CSV files give them: Before and After hold values of any
// column and are written as texts.
const Schema::Table& historyTable();

class Statement;
// The opened statement's rows as CSV records, one per row; columns gives each column's kind.
QString csvRecords(const Statement& rows, const Schema::Table& columns, CsvValues values);
// A header record of the names.
QString csvHeader(const QStringList& names);

// Writes each of the six tables of the register, and its change history, named by the settings to
// folder/<table>.csv: UTF-8 with a byte-order mark (so that spreadsheets read it as such), RFC 4180
// quoting, a header row, dates as stored (ISO), texts always in quotes so that an empty text and no
// value differ. Replaces existing files only when force is set. The files are their owner's only.
// Returns the rows written per table.
QVector<QPair<QString, int>> exportRegister(const TPermissions& settings, const QString& folder,
                                            bool force, CsvValues values);
