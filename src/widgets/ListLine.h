#pragma once

#include <optional>
#include <QString>

class QListWidget;

// A list line begins with its record's identifier; on a card-marked member line the mark
// "True - " comes first, and the identifier is the third piece.
int listLineId(const QString& line);
// The identifier of the selected line; nothing when no line is selected.
std::optional<int> selectedLineId(const QListWidget& list);
// What a list that could not be read again says: the failure, then that the list is kept.
QString listKeptMessage(const QString& failure, const QString& listName);
