#pragma once

#include "Layout.h"

#include <QFont>
#include <QStringList>

namespace report {

struct WrappedText
{
    QStringList lines; // those that fit, trailing blanks removed
    double lineSpacing = 0;
};

// Breaks a text into the lines of a text element of the given size in millimetres, words first,
// a word longer than the width where it must. Lines below the height are dropped; the first line
// is always kept (painting clips it).
WrappedText wrapText(const QString& text, const Font& font, double width, double height);

QFont qFontOf(const Font& font);

} // namespace report
