/*
 * Records and lists the documents attached to members. attach inserts the row and its history
 * entry inside one call of the data module's transaction. namesOf reads the names back by the
 * member's ID.
 */
#include "Documents.h"

#include "History.h"
#include "RowReader.h"
#include "Statement.h"
#include "uDataModule.h"

namespace Documents {

namespace {
const QString Table = QStringLiteral("Documents");
const QString NameColumn = QStringLiteral("Document_Name");
} // namespace

void attach(TDM& dm, qint64 memberId, const QString& fileName)
{
    dm.inTransaction([&] {
        Statement insert(dm.FDConnection, QStringLiteral("Insert into Documents (ID, "
                                                         "Document_Name) values (:Member, :Name)"));
        insert.bindInteger(QStringLiteral("Member"), memberId);
        insert.bindText(QStringLiteral("Name"), fileName);
        insert.execute();
        // The history entry has no old value and the file name as its new value, under the
        // Document_Name column.
        History::append(dm, {History::entry(Table, memberId, History::Action::Attach, NameColumn,
                                            {}, fileName)});
    });
}

QStringList namesOf(TDM& dm, qint64 memberId)
{
    // Sorting by DocumentID gives the order in which the documents were attached.
    Statement query(dm.FDConnection, QStringLiteral("Select Document_Name from Documents where "
                                                    "ID = :Member order by DocumentID"));
    query.bindInteger(QStringLiteral("Member"), memberId);
    RowReader rows = query.read();
    QStringList names;
    while (rows.next())
        names << rows.field(0).asString();
    return names;
}

} // namespace Documents
