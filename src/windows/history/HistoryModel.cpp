/*
 * Turns a member's history entries into the text of six columns. load replaces the entries in one
 * model reset. data asks wholeText for the cell: the time, the person, the action word from
 * actionText, the caption from captionOf, or a value through valueText. It then gives that text
 * shortened to one line for display, or whole as a tooltip. Tables, columns and actions are
 * matched by name, and any not listed is shown as stored.
 */
#include "HistoryModel.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
struct BoxCaption
{
    const char* table;
    const char* column;
    const char* caption;
};

// The main window's labels; the beneficiary panel's boxes carry its heading before their own.
const BoxCaption Captions[] = {
    {"KivMaster", "LastName", "Last Name"},
    {"KivMaster", "FirstName", "First Name"},
    {"KivMaster", "Address", "Address"},
    {"KivMaster", "Town", "Town"},
    {"KivMaster", "State", "State"},
    {"KivMaster", "Zip", "Zip Code"},
    {"KivMaster", "Company", "Company"},
    {"KivMaster", "Status", "Status"},
    {"KivMaster", "DOB", "Date of Birth"},
    {"KivMaster", "Joined", "Date Joined Kivaro"},
    {"KivMaster", "JoinKiv", "Joined DFD"},
    {"KivMaster", "MemberNumber", "Member #"},
    {"KivMaster", "Relation", "Relation"},
    {"KivMaster", "CheckNumber", "Check Number #"},
    {"KivMaster", "KivLast", "Beneficiary Last Name"},
    {"KivMaster", "KivFirst", "Beneficiary First Name"},
    {"KivMaster", "KivAddress", "Beneficiary Address"},
    {"KivMaster", "KivTown", "Beneficiary Town"},
    {"KivMaster", "KivState", "Beneficiary State"},
    {"KivMaster", "KivZip", "Beneficiary Zip Code"},
    {"KivMaster", "Phone", "Beneficiary Telephone"},
    {"KivMaster", "EMailAddress", "EMail"},
    {"KivMaster", "GeneralNotes", "Notes"},
    {"KivMaster", "Cards", "Card marks"},
    {"Documents", "Document_Name", "Document"},
};

// Only these KivMaster columns are shown as dates.
const char* const DateColumns[] = {"DOB", "Joined", "JoinKiv"};

// Far more than any column shows: the view elides the rest, and painting stays quick.
constexpr int LongestShown = 500;

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString actionText(const QString& action)
{
    using namespace History;
    const std::pair<const QString*, const char*> words[] = {
        {&Action::Add, "Added"},        {&Action::Change, "Changed"}, {&Action::Remove, "Removed"},
        {&Action::Restore, "Restored"}, {&Action::Mark, "Marked"},    {&Action::Unmark, "Cleared"},
        {&Action::Attach, "Attached"},  {&Action::Detach, "Detached"}};
    // An action without a word is shown as stored.
    for (const auto& [known, word] : words)
        if (*known == action)
            return QLatin1String(word);
    return action;
}
} // namespace

void HistoryModel::load(std::vector<History::Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString HistoryModel::captionOf(const History::Entry& entry)
{
    // Marking and clearing card marks get the same caption, whatever column the entry names.
    if (entry.action == History::Action::Mark || entry.action == History::Action::Unmark)
        return QStringLiteral("Card marks");
    // Table and column are matched with case ignored, and any pair not in Captions falls through
    // to the column's own name.
    for (const BoxCaption& known : Captions)
        if (same(entry.table, known.table) && same(entry.column, known.column))
            return QLatin1String(known.caption);
    return entry.column;
}

QString HistoryModel::valueText(const History::Entry& entry, const QVariant& value)
{
    // A null value shows as empty.
    const QString text = value.isNull() ? QString() : value.toString();
    for (const char* column : DateColumns)
        if (same(entry.table, "KivMaster") && same(entry.column, column)) {
            // A value that does not read as an ISO date and time is shown as stored.
            const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
            if (date.isValid())
                return date.toString(QStringLiteral("MM/dd/yyyy"));
        }
    return text;
}

QString HistoryModel::oneLine(const QString& text)
{
    // The CR LF pair is tried first so that it becomes one arrow, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    // Only the first LongestShown + 1 characters are worked on, so a very long value costs no more
    // than a short one.
    QString line = text.left(LongestShown + 1);
    line.replace(lineBreak, QStringLiteral(" \u21b5 "));
    // The test is on the value's own length, but the cut is on the replaced line, where each break
    // is three characters. 600 characters without breaks give the first 500 and an ellipsis, 501
    // in all; a value of exactly 500 is shown whole.
    if (text.size() > LongestShown)
        line = line.left(LongestShown) + QChar(0x2026);
    return line;
}

QString HistoryModel::wholeText(const History::Entry& entry, int column) const
{
    switch (column) {
    case When:
        // The C locale keeps the digits and the AM or PM the same on every machine.
        return QLocale::c().toString(entry.at, QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
    case Who:
        return entry.who;
    case What:
        return actionText(entry.action);
    case Box:
        return captionOf(entry);
    case Before:
        return valueText(entry, entry.before);
    case After:
        return valueText(entry, entry.after);
    default:
        return {};
    }
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    // A row past the entries gives nothing.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const History::Entry& entry = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return oneLine(wholeText(entry, index.column()));
    case Qt::ToolTipRole:
        return wholeText(entry, index.column());
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles are in the order of the Column enum, which indexes them.
    static const char* const titles[] = {"When", "Who", "What", "Box", "Before", "After"};
    // Anything but a horizontal title in range goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QLatin1String(titles[section]);
}
