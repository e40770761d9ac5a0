#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDM;

// Everything the register keeps about one member, as one JSON document: what a member (or a
// beneficiary) is given when asking what the association holds about her.
//
// The document holds "member" (the identifier), "tables" (each table that mentions the member, by
// its name, with the member's rows: every column by its name, dates as YYYY-MM-DD, amounts as
// "12.50", yes/no as true/false), "duesYears" (each year's rate, paid, still owed and state) and
// "history" (the entries of every row given, newest first). A claim's rows (its member as on the
// date of death, documents, payees, payments) are those of the claims where she is the deceased;
// a share of an assessment carries the number of the claim it was called for.
//
// An archived member (removed into Deletions) is exported too: her own row is gone, so KivMaster
// is empty and the dues years are left out (they are reckoned for members on the roll only), but
// the archive rows that keep her, her claims, shares, payments and the whole history are given.
namespace MemberExport {

// The tables whose rows the document gives.
const QStringList& exportedTables();
// The tables with an ID column that names someone other than a member of the roll: the
// non-members' and the no-shows' own keys.
const QStringList& tablesOfOthers();

// The member's whole record, read in one transaction of the data module (on a file one snapshot;
// on a server each statement sees what was committed when it ran). Throws CommandError naming the
// identifier when the register never held that member; DatabaseError when it cannot be read.
QByteArray recordOf(TDM& dm, qint64 memberId);

// Writes recordOf into the file at path, readable by its owner only, whole or not at all.
// Throws CommandError or DatabaseError.
void write(TDM& dm, qint64 memberId, const QString& path);

} // namespace MemberExport
