#pragma once

#include "PreparedReport.h"

#include <QDate>
#include <QStringList>

class TDM;

// The printouts of the dues ledger, each printed for a year or for a span of days.
struct DuesPrintout
{
    QString name; // DuesArrears, DuesReceived or DuesSheetFilled
    int year = 0; // DuesArrears: who owes for any year up to and including it; DuesSheetFilled:
                  // the sheet's first year
    QDate from;   // DuesReceived: the payments made from this day to the next, both included
    QDate to;
};

QStringList duesPrintoutNames();
// The first years of the dues sheets that DuesSheetFilled fills in: 2019 and 2026.
QList<int> duesSheetFirstYears();
// "2019 or 2026".
QString duesSheetFirstYearsShown();

// The previews the windows open. Problems reading the ledger or preparing the printout are shown
// by the report engine, and nothing is previewed.
void showDuesArrears(TDM& dm, int year);
void showDuesReceived(TDM& dm, const QDate& from, const QDate& to);
void showDuesSheetFilled(TDM& dm, int firstYear);

// The same preparation without showing. Throws DatabaseError when the ledger cannot be read and
// report::ReportError when the printout cannot be prepared.
report::PreparedReport prepareDuesPrintout(TDM& dm, const DuesPrintout& printout);

// Writes the printout to a PDF file; returns the number of pages. Throws as prepareDuesPrintout,
// and report::ReportError when the file cannot be written.
int writeDuesPrintoutPdf(TDM& dm, const DuesPrintout& printout, const QString& path);
