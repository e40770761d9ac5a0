#include "RegisterList.h"
#include "DatabaseError.h"
#include "RegisterWatch.h"
#include <QApplication>
#include <QScopedValueRollback>

#include "ListLine.h"
#include "Statement.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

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

namespace {
QListWidgetItem* lineOf(const QListWidget& list, int id)
{
    for (int row = 0; row < list.count(); ++row)
        if (listLineId(list.item(row)->text()) == id)
            return list.item(row);
    return nullptr;
}
} // namespace

ListPlace ListPlace::of(const QListWidget& list)
{
    ListPlace place;
    place.chosen = selectedLineId(list);
    if (const QListWidgetItem* top = list.itemAt(0, 0))
        place.top = listLineId(top->text());
    place.scroll = list.verticalScrollBar()->value();
    return place;
}

void ListPlace::restore(QListWidget& list) const
{
    if (chosen)
        if (QListWidgetItem* line = lineOf(list, *chosen))
            list.setCurrentItem(line);
    if (QListWidgetItem* line = top ? lineOf(list, *top) : nullptr)
        list.scrollToItem(line, QAbstractItemView::PositionAtTop);
    else
        list.verticalScrollBar()->setValue(scroll);
}

void followOthers(QWidget& window, QListWidget& list, RegisterWatch& watch,
                  const QStringList& tables, bool& quiet, const std::function<void()>& refill)
{
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != &window) {
        watch.later(tables);
        return;
    }
    const ListPlace place = ListPlace::of(list);
    const QScopedValueRollback quieted(quiet, true);
    try {
        refill();
        place.restore(list);
    } catch (const DatabaseError&) {
        watch.readFailed(tables);
    }
}

} // namespace registers
