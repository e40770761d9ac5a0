#pragma once

#include <QString>
#include <QVariantMap>

class Statement;
class TDM;

// A record as it stood when it was loaded, so that a save never undoes unseen what someone else
// wrote since.
namespace RecordState {

// Every column of the record by name; empty when there is no such record.
QVariantMap read(TDM& dm, const QString& table, const QString& keyColumn, qint64 id);
// The same of a record just read whole ("Select * ... where key = ..."): its current row.
QVariantMap ofCurrentRow(const Statement& query);

// Call inside the write's transaction, before writing: throws ChangedMeanwhileError, naming who
// changed or removed the record and when (from the history), when the record is no longer as it
// was loaded. Returns the record as it stands, which is then as it was loaded.
QVariantMap requireUnchanged(TDM& dm, const QString& table, const QString& keyColumn, qint64 id,
                             const QVariantMap& loaded);

} // namespace RecordState
