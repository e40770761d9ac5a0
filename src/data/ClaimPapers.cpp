/*
 * Keeps a claim's documents checklist, its payees and its payment rows. Readers turn each result
 * row into a ClaimDocument, Payee or ClaimPayment, and each writer works in one transaction that
 * reads the claim first and checks its state. Receiving a document ticks the oldest outstanding
 * row of that kind, or adds an unrequired row when none is outstanding; unreceiving clears the day
 * again. Payees are saved as a whole list: stored rows left out of it are deleted with their
 * removal recorded in history, rows with id 0 are inserted, and changed ones are updated. Payments
 * are only read here.
 */
#include "Claims.h"

#include "ClaimInternal.h"
#include "History.h"
#include "RecordState.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>

// A claim's papers: the documents' checklist, the payees and the payments made.
namespace Claims {

namespace {
const QString DocumentKey = QStringLiteral("DocumentID");
const QString PayeeKey = QStringLiteral("PayeeID");
const QString DocumentsOfClaim =
    QStringLiteral("Select * from ClaimDocuments where ClaimID = :Param1 order by DocumentID");
// Rows of the kind still lacking a received day, lowest DocumentID first, so the oldest one is
// ticked first.
const QString OutstandingOfKind = QStringLiteral(
    "Select DocumentID from ClaimDocuments where ClaimID = :Param1 and Kind = :Param2 and "
    "ReceivedOn is null order by DocumentID");
const QString PayeesOfClaim =
    QStringLiteral("Select * from ClaimPayees where ClaimID = :Param1 order by PayeeID");
const QString PaymentsOfClaim =
    QStringLiteral("Select * from ClaimPayments where ClaimID = :Param1 order by PaymentID");

ClaimDocument documentOf(const Statement& row)
{
    ClaimDocument document;
    document.id = row.field(DocumentKey).asInteger();
    // The kind is stored by its name and parsed back here.
    document.kind = parseDocumentKind(row.field(QStringLiteral("Kind")).asString());
    document.required = row.field(QStringLiteral("Required")).asBoolean();
    document.receivedOn = row.field(QStringLiteral("ReceivedOn")).asDate();
    document.note = row.field(QStringLiteral("Note")).asString();
    return document;
}

// The checklist is the secretary's until the board decides; after that it is the record of what
// the decision stood on.
void refuseAfterDecision(const Claim& claim)
{
    // Only Reported, DocumentsOutstanding and UnderReview claims let the checklist change.
    if (claim.state != State::Reported && claim.state != State::DocumentsOutstanding &&
        claim.state != State::UnderReview)
        throw ClaimError(QStringLiteral("The documents of a claim that is %1 are kept as they "
                                        "are; nothing was written")
                             .arg(stateText(claim.state)));
}

void checkReceivedOn(const Claim& claim, const QDate& receivedOn)
{
    // A day must be valid and not in the future, and it must not fall before the death; a day
    // equal to the date of death is accepted.
    if (!receivedOn.isValid())
        throw ClaimError(QStringLiteral(
            "The day the document came in is not a whole date; nothing was written"));
    refuseFuture(QStringLiteral("The day the document came in,"), receivedOn);
    if (receivedOn < claim.dateOfDeath)
        throw ClaimError(QStringLiteral("The day the document came in, %1, is before the date of "
                                        "death %2; nothing was written")
                             .arg(dayText(receivedOn), dayText(claim.dateOfDeath)));
}

qint64 outstandingOfKind(TDM& dm, qint64 claimId, DocumentKind kind)
{
    Statement query(dm.FDConnection, OutstandingOfKind);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.bindText(QStringLiteral("Param2"), documentName(kind));
    query.open();
    // Gives 0 when none is outstanding, which receiveDocument takes as false.
    return query.eof() ? 0 : query.field(DocumentKey).asInteger();
}

Payee payeeOf(const Statement& row)
{
    Payee payee;
    payee.id = row.field(PayeeKey).asInteger();
    payee.name = row.field(QStringLiteral("Name")).asString();
    payee.role = parseRole(row.field(QStringLiteral("Role")).asString());
    payee.address = row.field(QStringLiteral("Address")).asString();
    return payee;
}

void checkPayee(const Payee& payee)
{
    // The name is required after trimming; the address may be empty.
    if (payee.name.trimmed().isEmpty())
        throw ClaimError(QStringLiteral("A payee needs a name; nothing was written"));
    refuseTooLong(QStringLiteral("The payee's name"), payee.name.trimmed(), 60);
    refuseTooLong(QStringLiteral("The payee's address"), payee.address.trimmed(), 255);
}

Values payeeValues(const Payee& payee)
{
    // The name is stored as trimmed text, while the address goes through storedText.
    return {{QStringLiteral("Name"), payee.name.trimmed()},
            {QStringLiteral("Role"), roleName(payee.role)},
            {QStringLiteral("Address"), storedText(payee.address.trimmed())}};
}

ClaimPayment paymentOf(const Statement& row)
{
    ClaimPayment payment;
    payment.id = row.field(QStringLiteral("PaymentID")).asInteger();
    payment.payeeName = row.field(QStringLiteral("PayeeName")).asString();
    payment.payeeRole = parseRole(row.field(QStringLiteral("PayeeRole")).asString());
    payment.payeeAddress = row.field(QStringLiteral("PayeeAddress")).asString();
    payment.amount = row.field(QStringLiteral("AmountCents")).asInteger();
    payment.paidOn = row.field(QStringLiteral("PaidOn")).asDate();
    payment.method = Dues::parseMethod(row.field(QStringLiteral("Method")).asString());
    payment.checkNumber = row.field(QStringLiteral("CheckNumber")).asString();
    payment.voucherNumber = row.field(QStringLiteral("VoucherNumber")).asString();
    payment.approver1 = row.field(QStringLiteral("Approver1")).asString();
    payment.approver2 = row.field(QStringLiteral("Approver2")).asString();
    return payment;
}
} // namespace

std::vector<ClaimDocument> documentsOf(TDM& dm, qint64 claimId)
{
    Statement query(dm.FDConnection, DocumentsOfClaim);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.open();
    std::vector<ClaimDocument> documents;
    for (; !query.eof(); query.next())
        documents.push_back(documentOf(query));
    return documents;
}

// Each kind is listed once, in the order of its first outstanding row, however many of its rows
// are outstanding.
std::vector<DocumentKind> outstandingDocuments(TDM& dm, qint64 claimId)
{
    std::vector<DocumentKind> kinds;
    for (const ClaimDocument& document : documentsOf(dm, claimId))
        if (!document.receivedOn.isValid() &&
            std::ranges::find(kinds, document.kind) == kinds.end())
            kinds.push_back(document.kind);
    return kinds;
}

void receiveDocument(TDM& dm, qint64 claimId, DocumentKind kind, const QDate& receivedOn,
                     const QString& note)
{
    dm.inTransaction([&] {
        // The claim is read as it stands rather than checked against a loaded copy, since only its
        // state and date of death matter here.
        const Claim claim = readClaim(dm, claimId);
        refuseAfterDecision(claim);
        checkReceivedOn(claim, receivedOn);
        refuseTooLong(QStringLiteral("The document's note"), note, 255);
        // A kind with an outstanding row is ticked on that row and no row is added.
        if (const qint64 outstanding = outstandingOfKind(dm, claimId, kind)) {
            Values values{{QStringLiteral("ReceivedOn"), storedDay(receivedOn)}};
            // The note is written only when one is given, so an empty note keeps the existing one.
            if (!note.isEmpty())
                values.emplace_back(QStringLiteral("Note"), note);
            updateRow(dm, DocumentsTable, DocumentKey, outstanding, values,
                      RecordState::read(dm, DocumentsTable, DocumentKey, outstanding));
            return;
        }
        // A document with no outstanding row is added with Required 0, so an extra copy does not
        // enlarge the checklist.
        insertRow(dm, DocumentsTable, DocumentKey,
                  {{ClaimKey, claimId},
                   {QStringLiteral("Kind"), documentName(kind)},
                   {QStringLiteral("Required"), 0},
                   {QStringLiteral("ReceivedOn"), storedDay(receivedOn)},
                   {QStringLiteral("Note"), storedText(note)}});
    });
}

void unreceiveDocument(TDM& dm, qint64 documentId)
{
    dm.inTransaction([&] {
        Statement query(dm.FDConnection,
                        QStringLiteral("Select * from ClaimDocuments where DocumentID = :Param1"));
        query.bindInteger(QStringLiteral("Param1"), documentId);
        query.open();
        if (query.eof())
            throw ClaimError(
                QStringLiteral("There is no document %1; nothing was written").arg(documentId));
        const ClaimDocument document = documentOf(query);
        // The row's state is taken before any change, for the history of the update.
        const QVariantMap before = RecordState::ofCurrentRow(query);
        refuseAfterDecision(readClaim(dm, query.field(ClaimKey).asInteger()));
        if (!document.receivedOn.isValid())
            throw ClaimError(QStringLiteral("The %1 is not ticked as received; nothing was written")
                                 .arg(documentText(document.kind)));
        // Only the received day is cleared; the note stays.
        updateRow(dm, DocumentsTable, DocumentKey, documentId,
                  {{QStringLiteral("ReceivedOn"), storedDay({})}}, before);
    });
}

std::vector<Payee> payeesOf(TDM& dm, qint64 claimId)
{
    Statement query(dm.FDConnection, PayeesOfClaim);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.open();
    std::vector<Payee> payees;
    for (; !query.eof(); query.next())
        payees.push_back(payeeOf(query));
    return payees;
}

void savePayees(TDM& dm, qint64 claimId, const std::vector<Payee>& payees)
{
    dm.inTransaction([&] {
        const Claim claim = readClaim(dm, claimId);
        // These are the same three states refuseAfterPaid keeps as they are.
        if (claim.state == State::Paid || claim.state == State::Closed ||
            claim.state == State::Void)
            throw ClaimError(QStringLiteral("The payees of a claim that is %1 are kept as they "
                                            "are; nothing was written")
                                 .arg(stateText(claim.state)));
        // Every payee is validated before any row is touched, so one bad entry stops the whole
        // save.
        for (const Payee& payee : payees)
            checkPayee(payee);
        const std::vector<Payee> stored = payeesOf(dm, claimId);
        // A nonzero id that is no longer stored means the list was shown before someone else
        // removed that payee.
        for (const Payee& payee : payees)
            if (payee.id != 0 &&
                std::ranges::none_of(stored, [&](const Payee& p) { return p.id == payee.id; }))
                throw ChangedMeanwhileError(
                    QStringLiteral("The payee %1 was removed by someone else after it was shown "
                                   "here; nothing was saved. Show the claim again.")
                        .arg(payee.name.trimmed()));
        // A stored payee missing from the list is deleted; its row is read first, so history can
        // record what was removed.
        for (const Payee& old : stored) {
            if (std::ranges::any_of(payees, [&](const Payee& p) { return p.id == old.id; }))
                continue;
            const QVariantMap row = RecordState::read(dm, PayeesTable, PayeeKey, old.id);
            Statement remove(dm.FDConnection,
                             QStringLiteral("Delete from ClaimPayees where PayeeID = :Param1"));
            remove.bindInteger(QStringLiteral("Param1"), old.id);
            remove.execute();
            History::recordRemoval(dm, PayeesTable, old.id, row);
        }
        for (const Payee& payee : payees) {
            if (payee.id == 0) {
                Values values{{ClaimKey, claimId}};
                for (auto& value : payeeValues(payee))
                    values.push_back(value);
                insertRow(dm, PayeesTable, PayeeKey, values);
                continue;
            }
            // The find always succeeds, since every nonzero id was matched against the stored
            // payees above.
            const auto old =
                std::ranges::find_if(stored, [&](const Payee& p) { return p.id == payee.id; });
            // An unchanged payee is skipped, so saving the same list adds no history. The trimmed
            // input is compared with the stored values.
            if (old->name == payee.name.trimmed() && old->role == payee.role &&
                old->address == payee.address.trimmed())
                continue;
            updateRow(dm, PayeesTable, PayeeKey, payee.id, payeeValues(payee),
                      RecordState::read(dm, PayeesTable, PayeeKey, payee.id));
        }
    });
}

// Payments come in PaymentID order, which is the order they were recorded.
std::vector<ClaimPayment> paymentsOf(TDM& dm, qint64 claimId)
{
    Statement query(dm.FDConnection, PaymentsOfClaim);
    query.bindInteger(QStringLiteral("Param1"), claimId);
    query.open();
    std::vector<ClaimPayment> payments;
    for (; !query.eof(); query.next())
        payments.push_back(paymentOf(query));
    return payments;
}

} // namespace Claims
