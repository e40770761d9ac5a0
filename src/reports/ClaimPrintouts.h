#pragma once

#include "Claims.h"
#include "LetterTemplates.h"
#include "PreparedReport.h"

#include <optional>
#include <QDate>
#include <QStringList>

class TDM;

// The letters of a death-benefit claim and the claims' yearly registers.

// A letter's paper, which decides where its address block sits: where a US #10 window envelope
// shows it on Letter, where a DL window envelope shows it on A4 (DIN 5008 form B).
enum class Paper
{
    Letter,
    A4
};
// "letter", "a4"; parsePaper refuses anything else with a report::ReportError naming it.
QString paperName(Paper paper);
Paper parsePaper(const QString& text);
// The paper of the user's locale: Letter in the United States and Canada, A4 elsewhere.
Paper defaultPaper();

// "March 3, 2026": a day as the letters write it; nothing for no day.
QString letterDate(const QDate& day);
// "Town, ST 12345" as an address's last line, leaving out what is not on record.
QString addressTownLine(const QString& town, const QString& state, const QString& zip);

// One letter of the claim: the condolence letter to the first payee (the beneficiary) with the
// documents still outstanding, the award letter with a receipt to sign and return, the denial
// letter with the reason, the payment voucher (of the payment named, or of the last one; without
// one, of what is still payable to the first payee), the death notice for the members. Throws
// DatabaseError when the claim cannot be read and report::ReportError when the letter cannot be
// prepared or its state does not suit it.
report::PreparedReport prepareClaimLetter(TDM& dm, const Claims::Claim& claim, Letters::Kind kind,
                                          Paper paper, std::optional<qint64> paymentId = {});
// Writes it to a PDF file; returns the number of pages.
int writeClaimLetterPdf(TDM& dm, const Claims::Claim& claim, Letters::Kind kind, Paper paper,
                        const QString& path, std::optional<qint64> paymentId = {});
// The preview the Claims window opens; problems are shown by the report engine.
void showClaimLetter(TDM& dm, const Claims::Claim& claim, Letters::Kind kind, Paper paper,
                     std::optional<qint64> paymentId = {});

// The claims' registers: ClaimsRegister for a year (number, member, company, date of death,
// cause, state, payable, paid, check numbers; totals), AnnualStatement for a year, MemorialRoll
// for the deaths from one day to another.
struct ClaimRegisterPrintout
{
    QString name;
    int year = 0;
    QDate from;
    QDate to;
};
QStringList claimRegisterNames();
report::PreparedReport prepareClaimRegister(TDM& dm, const ClaimRegisterPrintout& printout);
int writeClaimRegisterPdf(TDM& dm, const ClaimRegisterPrintout& printout, const QString& path);
void showClaimRegister(TDM& dm, const ClaimRegisterPrintout& printout);
