#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <QString>

class QLineEdit;
class QWidget;
class RegisterWatch;
class QListWidget;
class Statement;

// What the two side-register windows share: a list of "ID Last First" lines read back by their
// identifier, and boxes filled from the columns of one row.
namespace registers {

struct ListColumns
{
    const char* id;
    const char* last;
    const char* first;
};

// Runs the statement with the given text and, once every row is read, replaces the list's lines
// with one line per row, which it returns. A failed read leaves the list as it was and is thrown.
QStringList fillList(QListWidget& list, Statement& statement, const QString& sql,
                     const ListColumns& columns);

struct BoxColumn
{
    QLineEdit* box;
    const char* column;
};

// Fills each box from its column of the statement's current row, in text form.
void fillBoxes(const Statement& row, std::initializer_list<BoxColumn> boxes);

// What the boxes hold, to tell later whether the user typed in them since.
QStringList textsOf(std::initializer_list<const QLineEdit*> boxes);

// Fills a side register's list again with another user's change as takeOthersChange does, the
// user's place in it kept, the selection signals quiet meanwhile.
void followOthers(QWidget& window, QListWidget& list, RegisterWatch& watch,
                  const QStringList& tables, bool& quiet, const std::function<void()>& refill);

} // namespace registers
