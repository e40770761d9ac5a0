#pragma once

#include "Claims.h"

#include <QVariant>
#include <utility>
#include <vector>

class Statement;

// What the claims' own files (and the assessments') share with one another; nothing outside them
// includes it.
namespace Claims {

inline const QString ClaimsTable = QStringLiteral("Claims");
inline const QString ClaimKey = QStringLiteral("ClaimID");
inline const QString MembersTable = QStringLiteral("ClaimMembers");
inline const QString DocumentsTable = QStringLiteral("ClaimDocuments");
inline const QString PayeesTable = QStringLiteral("ClaimPayees");
inline const QString PaymentsTable = QStringLiteral("ClaimPayments");

// Columns and their values, in the order they are written.
using Values = std::vector<std::pair<QString, QVariant>>;

// "03/05/2026": a day as the program shows it.
QString dayText(const QDate& day);
// A day as the register stores it; NULL for no day.
QVariant storedDay(const QDate& day);
// A text as the register stores it: never NULL, an empty text stays empty.
QVariant storedText(const QString& text);
// Today, by the program's clock.
QDate today();

// Refuses (ClaimError) a text longer than its column holds, naming what it is.
void refuseTooLong(const QString& what, const QString& value, int width);
// Refuses a day after today, naming what it is.
void refuseFuture(const QString& what, const QDate& day);

// The claim as the register holds it now; refused (ClaimError) when there is none.
Claim readClaim(TDM& dm, qint64 claimId);
// Inside the write's transaction: the Claims row as it stands, refused (ChangedMeanwhileError,
// naming who) when it is no longer as the claim was loaded.
QVariantMap requireUnchanged(TDM& dm, const Claim& claim);
// The state a claim row holds.
State stateOfRow(const QVariantMap& row);

// Inserts one row of a claims table and its history; returns its key.
qint64 insertRow(TDM& dm, const QString& table, const QString& key, const Values& values,
                 qint64 archiveId = 0);
// Changes columns of one row and records the change against the row as it stood.
void updateRow(TDM& dm, const QString& table, const QString& key, qint64 id, const Values& values,
               const QVariantMap& before);

} // namespace Claims
