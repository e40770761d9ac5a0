#pragma once

#include <optional>
#include <QString>

class QListWidget;

// A list line begins with its record's identifier; on a card-marked member line the mark
// "True - " comes first, and the identifier is the third piece.
int listLineId(const QString& line);
// The identifier of the selected line; nothing when no line is selected.
std::optional<int> selectedLineId(const QListWidget& list);
// Selects the line of that identifier, if the list shows it, and scrolls it into view; its
// selection signals reach the window.
void selectLineOf(QListWidget& list, int id);
// What a list that could not be read again says: the failure, then that the list is kept.
QString listKeptMessage(const QString& failure, const QString& listName);

// Where the user is in a list, by the records' identifiers: the chosen line and the line at the
// top. A list filled again with other users' changes is put back there as far as those lines are
// still shown.
struct ListPlace
{
    static ListPlace of(const QListWidget& list);
    // Selects the chosen line again (its selection signals do reach the window) and scrolls the
    // top line back to the top.
    void restore(QListWidget& list) const;

    std::optional<int> chosen;
    std::optional<int> top;
    int scroll = 0;
};
