#pragma once

#include "Layout.h"

#include <array>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

// A sheet of labels the mailing labels print on. Labels are numbered from 1 in the order they are
// filled: down the first column, then down the next.
struct LabelStock
{
    QString name;    // as the settings remember it and kivaro-admin takes it
    QString caption; // as the label options show it
    QSizeF paper;
    QMarginsF margins;       // the top one is that of the first row
    report::Columns columns; // the labels' width, and their lefts from the left margin
    int rows = 0;
    double pitch = 0; // from the top of one row of labels to the top of the next
    // The name, address and town lines, relative to the label.
    std::array<QRectF, 3> lines;

    int count() const { return int(columns.lefts.size()) * rows; }
};

// The program's own 30-up sheet first: it is the default.
const std::vector<LabelStock>& labelStocks();
const LabelStock& defaultLabelStock();
// None for a name no stock has.
const LabelStock* labelStockNamed(const QString& name);
QStringList labelStockNames();
