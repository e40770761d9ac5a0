#pragma once

#include <QString>
#include <QStringList>

class TDM;

// The documents attached to members: each a file in the documents folder, named by its path.
namespace Documents {

// Records a document copied for the member, with its history, in its own transaction.
// Throws DatabaseError; then nothing was written.
void attach(TDM& dm, qint64 memberId, const QString& fileName);

// The names of the member's documents, in the order they were attached. Throws DatabaseError.
QStringList namesOf(TDM& dm, qint64 memberId);

} // namespace Documents
