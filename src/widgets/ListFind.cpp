#include "ListFind.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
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

namespace {
// Case folded, decomposed, marks removed: the whole rule, for any text.
QString foldedFully(QStringView text)
{
    QString result = text.toString().toCaseFolded().normalized(QString::NormalizationForm_D);
    result.removeIf([](QChar c) { return c.isMark(); });
    return result;
}

// The Latin letters with their accents cover nearly every name, and each folds on its own, so
// their folded forms are worked out once; a text with any other character takes the whole rule.
constexpr char16_t tableEnd = 0x250;

const std::array<QString, tableEnd>& foldTable()
{
    static const std::array<QString, tableEnd> table = [] {
        std::array<QString, tableEnd> folds;
        for (char16_t c = 0; c < tableEnd; ++c)
            folds[c] = foldedFully(QStringView(&c, 1));
        return folds;
    }();
    return table;
}

// Appends the folded text; false, with key left part-way, when a character is not in the table.
bool appendFolded(QString& key, QStringView text)
{
    const auto& table = foldTable();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            key += QChar(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
        else if (u < tableEnd)
            key += table[u];
        else
            return false;
    }
    return true;
}
} // namespace

QString ListFind::folded(QStringView text)
{
    QString key;
    key.reserve(text.size());
    return appendFolded(key, text) ? key : foldedFully(text);
}

// Folding works character by character and leaves a line break as it is, so the joined texts
// fold to the joined folded texts.
QString ListFind::keyOf(std::initializer_list<QString> columns)
{
    QString key;
    key.reserve(96);
    bool inTable = true;
    for (const QString& column : columns) {
        inTable = appendFolded(key, column);
        if (!inTable)
            break;
        key += QLatin1Char('\n');
    }
    if (inTable)
        return key;
    QString joined;
    for (const QString& column : columns)
        joined += column + QLatin1Char('\n');
    return foldedFully(joined);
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
// The typed words as they are compared; blanks and commas only part them.
QStringList wordsOf(const QString& text)
{
    static const QRegularExpression parting(QStringLiteral("[\\s,]+"));
    return ListFind::folded(text).split(parting, Qt::SkipEmptyParts);
}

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

// Where the word's first character stands, the rest is compared: on keys this short the search
// for one character, done many characters at a time, beats a search for the whole word.
bool holds(QStringView key, QStringView word)
{
    const QChar first = word.front();
    const QStringView rest = word.sliced(1);
    const qsizetype last = key.size() - word.size();
    for (qsizetype at = key.indexOf(first); at >= 0 && at <= last; at = key.indexOf(first, at + 1))
        if (key.sliced(at + 1, rest.size()) == rest)
            return true;
    return false;
}

bool holdsAll(const QString& key, const QStringList& words)
{
    return std::ranges::all_of(words, [&](const QString& word) { return holds(key, word); });
}
} // namespace

void ListFind::applyText()
{
    QStringList words = wordsOf(m_box.text());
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
            if (holdsAll(m_keys.at(row), words))
                rows << row;
    } else {
        for (qsizetype row = 0; row < m_keys.size(); ++row)
            if (holdsAll(m_keys.at(row), m_words))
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
