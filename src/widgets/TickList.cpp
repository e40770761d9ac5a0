/*
 * Keeps ticks and check numbers by member identifier, not by row, and writes them back onto the
 * list lines after each refill. Line ticks, selection changes and typing in the check number box
 * update the sets; fill() and markLines() rewrite every line with signals blocked, then bring the
 * box and the count label up to date by hand.
 */
#include "TickList.h"

#include "Dialogs.h"
#include "ListFind.h"
#include "ListLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace {
QString checkNumberTip(const QString& number)
{
    // A blank number gives no tip at all.
    return number.trimmed().isEmpty() ? QString() : QStringLiteral("Check Number # %1").arg(number);
}
} // namespace

TickList::TickList(QListWidget& list, QLineEdit& checkNumberBox, QLabel& tickedCount)
    : QObject(&list), m_list(list), m_checkNumberBox(checkNumberBox), m_tickedCount(tickedCount)
{
    m_checkNumberBox.setEnabled(false);
    connect(&m_list, &QListWidget::itemChanged, this, guarded(this, &TickList::onLineTicked));
    connect(&m_list, &QListWidget::itemSelectionChanged, this,
            guarded(this, &TickList::onLineChosen));
    connect(&m_checkNumberBox, &QLineEdit::textEdited, this,
            guarded(this, &TickList::onCheckNumberTyped));
}

void TickList::fill(const std::vector<Line>& lines, ListFind& finder)
{
    std::set<int> listed;
    QStringList texts;
    QStringList keys;
    for (const Line& line : lines) {
        listed.insert(line.member);
        texts << line.text;
        keys << line.findKey;
    }
    {
        // Clearing and refilling would emit itemChanged and selection signals for lines that are
        // not yet marked.
        const QSignalBlocker quiet(m_list);
        m_list.clear();
        m_list.addItems(texts);
    }
    // The finder takes the texts only after the list holds all of them.
    finder.takeLines(std::move(texts), std::move(keys));
    takeListed(std::move(listed));
}

void TickList::takeListed(std::set<int> members)
{
    m_listed = std::move(members);
    // Members dropped from the listing lose their ticks and check numbers, so "ticked" never
    // counts a member that is not listed.
    std::erase_if(m_ticked, [&](int id) { return !m_listed.count(id); });
    std::erase_if(m_checkNumbers, [&](const auto& entry) { return !m_listed.count(entry.first); });
    markLines();
}

void TickList::markLines()
{
    {
        const QSignalBlocker quiet(m_list);
        for (int row = 0; row < m_list.count(); ++row) {
            QListWidgetItem* line = m_list.item(row);
            const int id = listLineId(line->text());
            // Setting the check state under the blocker keeps onLineTicked from running for each
            // line marked here.
            line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
            line->setCheckState(m_ticked.count(id) ? Qt::Checked : Qt::Unchecked);
            line->setToolTip(checkNumberTip(checkNumberOf(id)));
        }
    }
    // Selection signals were blocked, so the box is made to match the selected line here.
    onLineChosen();
    showTickedCount();
}

void TickList::clear()
{
    m_ticked.clear();
    m_checkNumbers.clear();
}

QString TickList::checkNumberOf(int member) const
{
    const auto number = m_checkNumbers.find(member);
    return number == m_checkNumbers.end() ? QString() : number->second;
}

void TickList::onLineTicked(QListWidgetItem* line)
{
    const int id = listLineId(line->text());
    // The same member shown on a line ticked twice stays a single entry in the set.
    if (line->checkState() == Qt::Checked)
        m_ticked.insert(id);
    else
        m_ticked.erase(id);
    showTickedCount();
}

void TickList::onLineChosen()
{
    const std::optional<int> id = selectedLineId(m_list);
    m_checkNumberBox.setEnabled(id.has_value());
    m_checkNumberBox.setText(id ? checkNumberOf(*id) : QString());
}

void TickList::onCheckNumberTyped(const QString& text)
{
    const std::optional<int> id = selectedLineId(m_list);
    if (!id)
        return;
    // A number typed as blanks only is forgotten, not stored.
    if (text.trimmed().isEmpty())
        m_checkNumbers.erase(*id);
    else
        m_checkNumbers[*id] = text;
    // Only the selected line's tip changes, since the typed number belongs to it.
    m_list.selectedItems().first()->setToolTip(checkNumberTip(text));
}

void TickList::showTickedCount()
{
    // Counts the whole listing, not just the lines the find box shows: "3 of 10 ticked".
    m_tickedCount.setText(
        QStringLiteral("%1 of %2 ticked").arg(m_ticked.size()).arg(m_listed.size()));
}
