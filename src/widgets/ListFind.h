#pragma once

#include <initializer_list>
#include <optional>
#include <QObject>
#include <QStringList>

class QLineEdit;
class QListWidget;

// A find box over a list box: the list shows only the lines whose find key holds every typed word
// (words part at blanks and commas, in any order), in the list's own order, without regard to
// case or accents. Ctrl+F puts the focus in the box and Esc empties it; Enter or Down chooses the
// first line shown, as a click would, and puts the focus in the list. Narrowing never selects a
// line the user did not choose: the line chosen before is selected again, silently, whenever it
// is shown.
class ListFind : public QObject
{
    Q_OBJECT

public:
    ListFind(QLineEdit& box, QListWidget& list);

    // The lines the list has just been filled with become its whole set, one find key each, in
    // the same order; the box's text is applied to them at once. Nothing is selected afterwards.
    void takeLines(QStringList lines, QStringList keys);

    // Text as it is compared: case folded, accents removed.
    static QString folded(QStringView text);
    // The find key of a row: its columns' folded texts, each on a line of its own so that no
    // word runs from one column into the next.
    static QString keyOf(std::initializer_list<QString> columns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyText();
    void rememberChoice();
    QList<qsizetype> matchingRows() const;
    void showMatches();
    void enterList();

    QLineEdit& m_box;
    QListWidget& m_list;
    QStringList m_lines;
    QStringList m_keys;
    QStringList m_words;
    // The rows of the whole set the list shows, and the folded words they were picked by.
    QList<qsizetype> m_shown;
    QStringList m_shownFor;
    std::optional<QString> m_chosen;
};
