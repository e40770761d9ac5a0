/*
 * Shared helpers for the side-register windows. fillList reads a statement's rows into "ID Last
 * First" lines, fillBoxes copies named columns of the current row into line edits, and textsOf
 * snapshots box texts. followOthers refills a list when another user changes the register, keeping
 * the list's place and raising the caller's quiet flag so its selection handler ignores the
 * refill.
 */
#include "RegisterList.h"

#include "ListLine.h"
#include "OthersChanges.h"
#include "Statement.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>

namespace registers {

QStringList fillList(QListWidget& list, Statement& statement, const QString& sql,
                     const ListColumns& columns)
{
    statement.setSql(sql);
    statement.open();
    QStringList lines;
    for (; !statement.eof(); statement.next())
        lines << statement.field(QLatin1String(columns.id)).asString() + QLatin1Char(' ') +
                     statement.field(QLatin1String(columns.last)).asString() + QLatin1Char(' ') +
                     statement.field(QLatin1String(columns.first)).asString();
    list.clear();
    list.addItems(lines);
    return lines;
}

void fillBoxes(const Statement& row, std::initializer_list<BoxColumn> boxes)
{
    for (const BoxColumn& pair : boxes)
        pair.box->setText(row.field(QLatin1String(pair.column)).asString());
}

QStringList textsOf(std::initializer_list<const QLineEdit*> boxes)
{
    QStringList texts;
    for (const QLineEdit* box : boxes)
        texts << box->text();
    return texts;
}

void followOthers(QWidget& window, QListWidget& list, RegisterWatch& watch,
                  const QStringList& tables, bool& quiet, const std::function<void()>& refill)
{
    takeOthersChange(window, watch, tables, [&] {
        // Taken before refill, because clearing the list loses the selection and scroll position.
        const ListPlace place = ListPlace::of(list);
        // The flag returns to its previous value even when refill throws.
        const QScopedValueRollback quieted(quiet, true);
        refill();
        place.restore(list);
    });
}

} // namespace registers
