#include "RegisterList.h"

#include "Statement.h"

#include <QLineEdit>
#include <QListWidget>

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

} // namespace registers
