/*
 * Copies every value of a statement into a table model, so views show the rows without going back
 * to the statement; load() replaces the whole table inside a model reset.
 */
#include "StatementModel.h"

#include "Statement.h"

void StatementModel::load(const Statement& statement)
{
    beginResetModel();
    m_columns = statement.columnNames();
    m_rows.clear();
    // Each row copies exactly as many values as there are column names.
    for (int row = 0; row < statement.recordCount(); ++row) {
        QVector<QVariant> values;
        for (int column = 0; column < m_columns.size(); ++column)
            values << statement.value(row, column);
        m_rows << values;
    }
    endResetModel();
}

int StatementModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant StatementModel::data(const QModelIndex& index, int role) const
{
    // A value too long for its column (a document's path) can still be read whole in its tip.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // The display text and the tip are the same stored value.
    return m_rows.at(index.row()).at(index.column());
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}
