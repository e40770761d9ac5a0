#pragma once

#include <map>
#include <QObject>
#include <QString>
#include <set>
#include <vector>

class ListFind;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The ticks and check numbers of a collecting window's member list, whose lines begin with the
// member's identifier. They are kept by member, so that a find box refilling the list or another
// user's change filling it again keeps them on the lines shown; the box takes the check number of
// the chosen line, and the label tells how many are ticked of how many listed.
class TickList : public QObject
{
    Q_OBJECT

public:
    TickList(QListWidget& list, QLineEdit& checkNumberBox, QLabel& tickedCount);

    struct Line
    {
        int member = 0;
        QString text; // begins with the member's identifier
        QString findKey;
    };
    // Fills the list, and the find box's lines, with these: the ticks and check numbers of the
    // members no longer listed go, and the lines shown are marked.
    void fill(const std::vector<Line>& lines, ListFind& finder);
    // Marks the lines shown (after a find box changed them) with their ticks and check numbers.
    void markLines();
    // Forgets every tick and check number.
    void clear();

    bool anyTicked() const { return !m_ticked.empty(); }
    bool isTicked(int member) const { return m_ticked.count(member) > 0; }
    // Empty when none was typed.
    QString checkNumberOf(int member) const;

private:
    void takeListed(std::set<int> members);
    void onLineTicked(QListWidgetItem* line);
    void onLineChosen();
    void onCheckNumberTyped(const QString& text);
    void showTickedCount();

    QListWidget& m_list;
    QLineEdit& m_checkNumberBox;
    QLabel& m_tickedCount;
    std::set<int> m_listed;
    std::set<int> m_ticked;
    std::map<int, QString> m_checkNumbers;
};
