#pragma once

#include <optional>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <vector>

class TDM;

// The register's change history: every write appends, in its own transaction, what changed.
// The table is only ever appended to (the schema refuses an update or a removal of its rows).
namespace History {

// What an entry records.
namespace Action {
inline const QString Add = QStringLiteral("add");         // a column's value at the addition
inline const QString Change = QStringLiteral("change");   // a column whose value changed
inline const QString Remove = QStringLiteral("remove");   // a column's value at the removal
inline const QString Restore = QStringLiteral("restore"); // a column's value brought back
inline const QString Mark = QStringLiteral("mark");       // Check All Names; After: how many
inline const QString Unmark = QStringLiteral("unmark");   // Cancel All Names; After: how many
inline const QString Attach = QStringLiteral("attach");   // a document; After: its name
inline const QString Detach = QStringLiteral("detach");   // a document; Before: its name
} // namespace Action

struct Entry
{
    QDateTime at; // local date and time
    QString who;
    QString table;
    qint64 record = 0; // 0 for entries about a whole table (the card marks)
    QString action;
    QString column; // empty for entries about a whole record or table
    QVariant before;
    QVariant after;
    qint64 archiveId = 0; // a removal: the Deletions row that archives the member
};

// Who is writing on a register file: the operating system's user name (on a server register the
// database user is recorded instead).
QString currentUser();

// One entry, stamped later by append().
Entry entry(const QString& table, qint64 record, const QString& action, const QString& column,
            const QVariant& before, const QVariant& after);

// One entry per column whose value differs between the two states of the record (a column
// missing from a state counts as NULL there; an empty text and NULL are the same).
std::vector<Entry> differences(const QString& table, qint64 record, const QString& action,
                               const QVariantMap& before, const QVariantMap& after);

// Appends the entries, stamped with now and the current user where they carry none, on the data
// module's connection. Call it inside the write's own transaction (TDM::inTransaction).
// Throws DatabaseError.
void append(TDM& dm, std::vector<Entry> entries);

// After a save, inside its transaction: the record as now written against how it was loaded
// (an empty map for a new record: every value is an addition).
void recordSave(TDM& dm, const QString& table, const QString& keyColumn, qint64 id,
                const QVariantMap& loaded);
// A removal, inside its transaction: every column of the row as it stood; archiveId names the
// row that archives it, if any.
void recordRemoval(TDM& dm, const QString& table, qint64 id, const QVariantMap& row,
                   qint64 archiveId = 0);

// The record's entries, newest first.
std::vector<Entry> ofRecord(TDM& dm, const QString& table, qint64 record);
// The newest entry that changed or removed the record, for saying who changed it and when.
std::optional<Entry> lastWriteOf(TDM& dm, const QString& table, qint64 record);

} // namespace History
