#pragma once

#include "ClaimPrintouts.h"
#include "Layout.h"

#include <QDate>
#include <QRectF>

// The letters of a death-benefit claim and the claims' registers. Their rows come ready to print:
// every value is text.
namespace layouts {

// The name the layouts' expressions give their rows.
inline const QString claimLink = QStringLiteral("claim");

// Where a letter's parts lie on its sheet, in millimetres from the paper's top left corner.
struct LetterSheet
{
    QSizeF paper;
    QMarginsF margins;
    // Where the recipient's address may print: inside the part of the sheet that an envelope's
    // window shows.
    QRectF address;
    // The return line over the address (A4 only): the sender, small, in the window's top.
    QRectF returnLine;
    QRectF info;    // the date and the claim's number, beside the address
    double bodyTop; // the first line of the text
};
LetterSheet letterSheet(Paper paper);

// Every line of a letter is a row of the same height; the parts of its first page hang from the
// first row, and rows left empty bring the text down below them.
inline constexpr double letterLineHeight = 4.5;
report::Font letterFont();
// The width a letter's text wraps in.
double letterTextWidth(Paper paper);
// The width of a fact's value ("Amount in words:" ...) beside its label.
double letterValueWidth(Paper paper);
// How many rows from the first come before the row at the sheet's height given.
int letterRowsBefore(Paper paper, double top);

// What closes a letter after its text, once, where the last line leaves room.
enum class LetterEnd
{
    None,
    Receipt,  // a receipt for the payee to sign, date and return
    Approvals // two approvers' signature lines
};

// A letter on the paper given. A row's fields: on the first row "head" and "headAddress" (the
// association as the letterhead), "returnLine", "address" (the recipient's lines) and "info";
// then on a row each: "heading" (bold, centred), "subject" (bold), "label" with "value" (a fact),
// or "line" (a line of the text); "continued" on every row after the first, heading the pages
// after the first. For the letter's end, on every row: "receipt" and "payee" (Receipt),
// "approver1" and "approver2" (Approvals).
report::Layout ClaimLetter(const QString& name, const QString& title, Paper paper, LetterEnd end);

// The claims reported in the year, a row each: "number", "member", "company", "died", "cause",
// "state", "payable" (what the board decided to pay), "paid", "checks"; the totals end it ("totalLabel", "totalPayable",
// "totalPaid" on every row, the last row's counting them all).
report::Layout ClaimsRegister(int year);

// The year's figures as rows: "section" (a heading), or "label" with "value", or "detail" (a
// claim named under its label).
report::Layout AnnualStatement(int year);
// A detail's line: a longer one goes on over the rows after it.
inline constexpr double statementDetailWidth = 185;
report::Font statementDetailFont();

// The deaths from one day to the next: "died", "member", "company", "years"; the count ends it
// ("count" on every row).
report::Layout MemorialRoll(const QDate& from, const QDate& to);

} // namespace layouts
