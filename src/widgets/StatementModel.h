#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

class Statement;

// Shows the rows a statement last read, titled with its column names. It keeps its own copy, so
// the grid goes on showing them until it is loaded again.
class StatementModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void load(const Statement& statement);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }

private:
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
};
