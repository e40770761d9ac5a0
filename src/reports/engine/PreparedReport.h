#pragma once

#include "Layout.h"

#include <QDateTime>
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
    QString title;
    QDateTime preparedAt;
    QSizeF paper;
    std::vector<PreparedPage> pages;
};

// "Member List by First Name 2026-12-14": the title (the name when there is none) and the day
// of preparation, as the preview and a PDF of the report are named.
inline QString documentName(const PreparedReport& report)
{
    return (report.title.isEmpty() ? report.name : report.title) + QLatin1Char(' ') +
           report.preparedAt.date().toString(Qt::ISODate);
}

} // namespace report
