#include "ListLine.h"

#include <QListWidget>

int listLineId(const QString& line)
{
    const QStringList pieces = line.split(QLatin1Char(' '));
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
    if (!message.isEmpty() && !message.back().isPunct())
        message += QLatin1Char('.');
    return message + QStringLiteral(" The %1 shows what it showed before.").arg(listName);
}
