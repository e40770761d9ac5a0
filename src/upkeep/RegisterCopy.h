#pragma once

#include <functional>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// Rows per table, in the order the tables are copied: the six tables, the dues ledger's, the
// claims', then the change history.
using RowCounts = QVector<QPair<QString, int>>;

// Copies every row of the register at source into a new register at target, each a register
// file or a postgresql:// address: every table with the change history, each row under its own
// identifier, and each table's counter of numbers given, so that no number is ever given twice.
// The source is read as one consistent state. Afterwards every table of the target must hold as
// many rows as the source's, or nothing is kept. A target file must not exist yet (it is written
// beside its place and takes its name only when complete); a target database must hold no table
// (the register is made there in one transaction with its rows). Throws CommandError or
// DatabaseError, and then leaves no target behind.
RowCounts copyRegister(const QString& source, const QString& target);

// The same from an open register, read in the transaction the caller holds, into a new register
// file target.
RowCounts copyIntoNewFile(QSqlDatabase& from, const QString& target);

// The same into an open server database, within the transaction the caller holds: makes the
// register's schema there (it must hold nothing of it), then copies, counts and checks it.
RowCounts copyIntoServer(QSqlDatabase& from, QSqlDatabase& server);

// A column of the register as a select names it to read each value in the form a register file
// keeps it: on a server a date comes as the file's ISO text, exactly, whatever its year, and never
// through a conversion that could lose it.
QString columnInFileForm(const QString& column, bool isDate, const QString& driverName);

// Runs read() in a read of the register that sees one state of every table, ended afterwards
// however read() ends.
void inConsistentRead(QSqlDatabase& db, const std::function<void()>& read);
