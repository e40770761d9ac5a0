#pragma once

#include "Layout.h"

#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <vector>

// A prepared report: pages of positioned texts and lines in millimetres from the paper's top left
// corner. Whatever paints them only scales them.
namespace report {

// Inner spacing of a text element, one and two layout units of 1/96 inch.
constexpr double textGapX = 2 * 25.4 / 96;
constexpr double textGapY = 1 * 25.4 / 96;

struct PreparedText
{
    QString element;
    QRectF box;
    Font font;
    Align align = Align::Left;
    QString text;      // as evaluated
    QStringList lines; // as wrapped, only those that fit the box
    double lineSpacing = 0;
    // The lines were measured to lie within the box: each is painted where it stands, without
    // clipping.
    bool withinBox = false;
};

struct PreparedLine
{
    QString element;
    QLineF line;
};

struct PreparedPage
{
    std::vector<PreparedText> texts;
    std::vector<PreparedLine> lines;
};

struct PreparedReport
{
    QString name;
    QSizeF paper;
    std::vector<PreparedPage> pages;
};

} // namespace report
