#include "ListFind.h"

#include "Statement.h"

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
    // Most names are plain ASCII, which lower case folds completely.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toLower();
    QString result = text.toString().toCaseFolded().normalized(QString::NormalizationForm_D);
    result.removeIf([](QChar c) { return c.isMark(); });
    return result;
}

QString ListFind::keyOf(const Statement& row, std::initializer_list<const char*> columns)
{
    QString key;
    key.reserve(64);
    for (const char* column : columns)
        key += folded(row.field(QLatin1String(column)).asString()) + QLatin1Char('\n');
    return key;
}

void ListFind::takeLines(QStringList keys)
{
    m_lines.clear();
    m_lines.reserve(m_list.count());
    for (int i = 0; i < m_list.count(); ++i)
        m_lines << m_list.item(i)->text();
    Q_ASSERT(keys.size() == m_lines.size());
    m_keys = std::move(keys);
    m_chosen.reset();
    m_shown.resize(m_lines.size());
    std::iota(m_shown.begin(), m_shown.end(), 0);
    m_shownFor.clear();
    if (!m_needle.isEmpty())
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

void ListFind::applyText()
{
    const QString needle = folded(m_box.text());
    if (needle == m_needle)
        return;
    m_needle = needle;
    showMatches();
}

// Typing on narrows what is shown already, so only those lines need a look; a list that would
// show the same lines again is left alone, selection and all.
QList<qsizetype> ListFind::matchingRows() const
{
    QList<qsizetype> rows;
    const auto keep = [&](qsizetype row) {
        if (m_keys.at(row).contains(m_needle))
            rows << row;
    };
    if (m_needle.contains(m_shownFor)) {
        for (const qsizetype row : m_shown)
            keep(row);
    } else {
        for (qsizetype row = 0; row < m_lines.size(); ++row)
            keep(row);
    }
    return rows;
}

void ListFind::showMatches()
{
    QList<qsizetype> rows = matchingRows();
    m_shownFor = m_needle;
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

bool ListFind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_box && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_box.text().isEmpty()) {
        m_box.clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
