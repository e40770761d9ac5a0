#include "ListFind.h"

#include "FindFold.h"

#include <algorithm>
#include <numeric>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSignalBlocker>

ListFind::ListFind(QLineEdit& box, QListWidget& list) : QObject(&box), m_box(box), m_list(list)
{
    m_box.setClearButtonEnabled(true);
    m_box.installEventFilter(this);
    auto* focus = new QShortcut(QKeySequence::Find, &m_box);
    focus->setContext(Qt::WindowShortcut);
    connect(focus, &QShortcut::activated, this, [this] {
        m_box.setFocus(Qt::ShortcutFocusReason);
        m_box.selectAll();
    });
    connect(&m_box, &QLineEdit::textChanged, this, &ListFind::applyText);
    connect(&m_list, &QListWidget::itemSelectionChanged, this, &ListFind::rememberChoice);
}

QString ListFind::folded(QStringView text)
{
    return FindFold::folded(text);
}

QString ListFind::keyOf(std::initializer_list<QString> columns)
{
    return FindFold::keyOf(columns);
}

void ListFind::takeLines(QStringList lines, QStringList keys)
{
    Q_ASSERT(keys.size() == lines.size());
    m_lines = std::move(lines);
    m_keys = std::move(keys);
    m_chosen.reset();
    m_shown.resize(m_lines.size());
    std::iota(m_shown.begin(), m_shown.end(), 0);
    m_shownFor.clear();
    if (!m_words.isEmpty())
        showMatches();
}

// Only a choice of the user's own counts; the list's refills while narrowing are silent.
void ListFind::rememberChoice()
{
    const QList<QListWidgetItem*> selected = m_list.selectedItems();
    if (selected.isEmpty())
        m_chosen.reset();
    else
        m_chosen = selected.first()->text();
}

namespace {
// When every earlier word lies within a later one, whatever the later words find the earlier ones
// found too.
bool narrows(const QStringList& later, const QStringList& earlier)
{
    return std::ranges::all_of(earlier, [&](const QString& before) {
        return std::ranges::any_of(later,
                                   [&](const QString& word) { return word.contains(before); });
    });
}

// The later words that no earlier word holds: only these can fail on a row the earlier words found.
QStringList unsureWords(const QStringList& later, const QStringList& earlier)
{
    QStringList words;
    for (const QString& word : later)
        if (std::ranges::none_of(earlier,
                                 [&](const QString& before) { return before.contains(word); }))
            words << word;
    return words;
}
} // namespace

void ListFind::applyText()
{
    QStringList words = FindFold::wordsOf(m_box.text());
    if (words == m_words)
        return;
    m_words = std::move(words);
    showMatches();
}

// Typing on narrows what is shown already, so only those lines need a look, and only for the words
// the shown lines may lack; a list that would show the same lines again is left alone, selection
// and all.
QList<qsizetype> ListFind::matchingRows() const
{
    QList<qsizetype> rows;
    if (narrows(m_words, m_shownFor)) {
        const QStringList words = unsureWords(m_words, m_shownFor);
        for (const qsizetype row : m_shown)
            if (FindFold::holdsAll(m_keys.at(row), words))
                rows << row;
    } else {
        for (qsizetype row = 0; row < m_keys.size(); ++row)
            if (FindFold::holdsAll(m_keys.at(row), m_words))
                rows << row;
    }
    return rows;
}

void ListFind::showMatches()
{
    QList<qsizetype> rows = matchingRows();
    m_shownFor = m_words;
    if (rows == m_shown)
        return;
    m_shown = std::move(rows);
    QStringList shown;
    shown.reserve(m_shown.size());
    for (const qsizetype row : m_shown)
        shown << m_lines.at(row);
    // The window loads a member on every change of the selection: none of these may reach it.
    const QSignalBlocker quiet(m_list);
    m_list.clear();
    m_list.addItems(shown);
    if (!m_chosen)
        return;
    const qsizetype row = shown.indexOf(*m_chosen);
    if (row < 0)
        return;
    m_list.setCurrentRow(int(row));
    m_list.scrollToItem(m_list.item(int(row)));
}

// The first line shown is chosen as a click chooses it, and the focus goes where the keys can walk
// on through the lines.
void ListFind::enterList()
{
    if (m_list.count() == 0)
        return;
    m_list.setCurrentRow(0);
    m_list.scrollToItem(m_list.item(0));
    m_list.setFocus(Qt::OtherFocusReason);
}

bool ListFind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
        // An empty box leaves Esc to the window.
        if (m_box.text().isEmpty())
            return false;
        m_box.clear();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // Taken even when nothing is found, so that Enter presses no button of a dialog.
        enterList();
        return true;
    default:
        return false;
    }
}
