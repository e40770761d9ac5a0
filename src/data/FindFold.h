#pragma once

#include <initializer_list>
#include <QString>
#include <QStringList>
#include <QStringView>

// How a find compares what is typed with what is listed: case folded, accents removed, every
// typed word (parted at blanks and commas, in any order) found somewhere in the row's key. The
// member list's find box and the claims' list fold alike through here.
namespace FindFold {

// Text as it is compared: case folded, accents removed.
QString folded(QStringView text);
// The find key of a row: its columns' folded texts, each on a line of its own so that no word
// runs from one column into the next.
QString keyOf(std::initializer_list<QString> columns);
// The typed words as they are compared; blanks and commas only part them.
QStringList wordsOf(const QString& text);
// Whether the key holds every one of the (folded) words.
bool holdsAll(QStringView key, const QStringList& words);

} // namespace FindFold
