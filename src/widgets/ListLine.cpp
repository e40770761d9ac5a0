/*
 * Reads the record identifier at the start of a list line and uses it to find, select and put back
 * lines, so that the chosen line and the scroll place survive a refill as far as the same records
 * are still listed.
 */
#include "ListLine.h"

#include <QListWidget>
#include <QScrollBar>

int listLineId(const QString& line)
{
    const QStringList pieces = line.split(QLatin1Char(' '));
    // For "True - 42 Smith" the pieces are "True", "-" and "42", giving 42; a piece that is not a
    // number gives 0.
    return (pieces.first() == QLatin1String("True") ? pieces.value(2) : pieces.first()).toInt();
}

std::optional<int> selectedLineId(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return listLineId(selected.first()->text());
}

QString listKeptMessage(const QString& failure, const QString& listName)
{
    QString message = failure.trimmed();
    // A failure that already ends in punctuation gets no extra full stop.
    if (!message.isEmpty() && !message.back().isPunct())
        message += QLatin1Char('.');
    return message + QStringLiteral(" The %1 shows what it showed before.").arg(listName);
}

namespace {
QListWidgetItem* lineOf(const QListWidget& list, int id)
{
    // A linear scan: the first line with that identifier wins, and nullptr means the list does not
    // show it.
    for (int row = 0; row < list.count(); ++row)
        if (listLineId(list.item(row)->text()) == id)
            return list.item(row);
    return nullptr;
}
} // namespace

void selectLineOf(QListWidget& list, int id)
{
    if (QListWidgetItem* line = lineOf(list, id)) {
        list.setCurrentItem(line);
        list.scrollToItem(line);
    }
}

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
    // When the old top line is no longer shown, the old scroll bar value is used instead.
    if (QListWidgetItem* line = top ? lineOf(list, *top) : nullptr)
        list.scrollToItem(line, QAbstractItemView::PositionAtTop);
    else
        list.verticalScrollBar()->setValue(scroll);
}
