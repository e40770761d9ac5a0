#pragma once

#include "History.h"

#include <QAbstractTableModel>
#include <vector>

// A member's change history as the history window lists it, one line per entry: when, who,
// what was done, which box (by its caption), the value before and the value after. Each value
// shows on one line; its tooltip holds it whole.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        When,
        Who,
        What,
        Box,
        Before,
        After,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void load(std::vector<History::Entry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The caption of the box that shows the entry's column; a column without a box keeps its name.
    static QString captionOf(const History::Entry& entry);
    // A value as the box shows it (a date as MM/DD/YYYY), whole.
    static QString valueText(const History::Entry& entry, const QVariant& value);
    // The same on one line, shortened far beyond any column's width.
    static QString oneLine(const QString& text);

private:
    QString wholeText(const History::Entry& entry, int column) const;

    std::vector<History::Entry> m_entries;
};
