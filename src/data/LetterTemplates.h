#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TDM;

// The texts of the letters, kept in the register (table LetterTemplates, one row a letter whose
// text was changed; a letter without a row has its default text). A template names its
// placeholders in braces: "{MemberName}"; the placeholders a letter may use are a fixed list.
namespace Letters {

enum class Kind
{
    Condolence,        // to the beneficiary, with the documents still outstanding
    Award,             // the amount, with a receipt to sign and return
    Denial,            // with the reason
    Voucher,           // the payment voucher's wording
    Notice,            // the death notice for the members
    AssessmentCall,    // to each member called for a share of a death benefit
    AssessmentReminder // to each member still owing that share after its due date
};
// "condolence", "award", "denial", "voucher", "notice", "assessment-call",
// "assessment-reminder": as stored and typed.
QString kindName(Kind kind);
// "Condolence letter", "Award letter", "Denial letter", "Payment voucher", "Death notice",
// "Assessment call", "Assessment reminder".
QString kindText(Kind kind);
// Whether the kind is written from a claim (to its payee, or the death notice); the others are
// written from an assessment, one to a member.
bool isClaimLetter(Kind kind);
const std::vector<Kind>& allKinds();
// Refused (Claims::ClaimError) naming the value and the kinds allowed.
Kind parseKind(const QString& text);

// The placeholders a letter of the kind may use (without braces). Every claim letter: ClaimNumber,
// MemberName ("First Last"), MemberFirst, MemberLast, Company, DateOfDeath, Cause,
// BeneficiaryName, BeneficiaryAddress, AssociationName, AssociationAddress, Today. Besides them:
//   Condolence: DocumentsOutstanding (one a line), Deadline (the day they are due by);
//   Award:      Amount, AmountInWords, DecidedOn, MeetingDate, MinuteRef;
//   Denial:     Reason, DecidedOn, MeetingDate, MinuteRef;
//   Voucher:    Amount, AmountInWords, PayeeName, CheckNumber, VoucherNumber;
//   Notice:     YearsOfMembership (the whole years, a number).
// The assessment letters go to the member called, not to a payee: MemberName ("First Last"),
// MemberFirst, MemberLast and MemberAddress (the member's address lines, one a line) are the
// recipient's; DeceasedName ("First Last"), Company (the deceased's) and DateOfDeath the death's;
// then ClaimNumber, Share (the share, as Amount is shown), DueDate, CalledCount (how many members
// were called), AssociationName, AssociationAddress and Today. The reminder besides them:
// ReminderDate (the reminder's recorded day, or today when none is recorded) and StandingDays
// (the days after it before a member still owing may lose standing).
// Amount is Claims::amountText's "1,250.00" (the texts put the dollar sign before it),
// AmountInWords Claims::amountInWords's "One thousand two hundred fifty and 00/100".
QStringList placeholdersOf(Kind kind);
// The placeholders the text names that the kind does not know, in the order they appear (a brace
// pair that is not a name, like "{ }" or "{{", counts as text).
QStringList unknownPlaceholders(Kind kind, const QString& body);
// The text with each placeholder replaced by its value (a placeholder without a value becomes
// the empty text).
QString fill(const QString& body, const QHash<QString, QString>& values);

// The text supplied with the program: a short letter, without the address block, the date or
// the letterhead, which the letter's layout places (and, after the award letter's text, the
// receipt to sign and return that the text asks for).
QString defaultBody(Kind kind);
// The letter's text as the register keeps it, or its default.
QString bodyOf(TDM& dm, Kind kind);
// Saves the text in one transaction with its history; refused (Claims::ClaimError) naming the
// first unknown placeholder, and then nothing is written.
void saveBody(TDM& dm, Kind kind, const QString& body);
// Back to the default text (the row goes, with its history).
void restoreDefault(TDM& dm, Kind kind);

} // namespace Letters
