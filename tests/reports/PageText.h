/*
 * Looks up prepared texts by the name of the element that set them. named keeps one page's matches
 * in page order, and both textsOf overloads reduce the matches to their strings, the report one
 * going page after page.
 */
#pragma once

#include "PreparedReport.h"

#include <QStringList>

// Looking into prepared pages by element name.
namespace pagetext {

inline std::vector<report::PreparedText> named(const report::PreparedPage& page,
                                               const QString& element)
{
    std::vector<report::PreparedText> found;
    for (const report::PreparedText& text : page.texts)
        if (text.element == element)
            found.push_back(text);
    return found;
}

inline QStringList textsOf(const report::PreparedPage& page, const QString& element)
{
    QStringList texts;
    for (const report::PreparedText& text : named(page, element))
        texts << text.text;
    return texts;
}

// Pages without the element add nothing, so the list does not show which page a string came from.
inline QStringList textsOf(const report::PreparedReport& report, const QString& element)
{
    QStringList texts;
    for (const report::PreparedPage& page : report.pages)
        texts << textsOf(page, element);
    return texts;
}

} // namespace pagetext
