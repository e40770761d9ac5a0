#pragma once

#include "ReportCommand.h"

#include <optional>
#include <QStringList>

// A report command's request as a table of cases gives it: the year, from, to and assessment
// options in that order, "-" for one not given (the list may end before the assessment).
inline ReportRequest requestWith(const QString& name, const QStringList& options)
{
    const auto given = [&options](qsizetype at) {
        const QString value = options.value(at, QStringLiteral("-"));
        return value == QLatin1String("-") ? std::nullopt : std::optional<QString>(value);
    };
    ReportRequest request;
    request.name = name;
    request.output = QStringLiteral("out.pdf");
    request.year = given(0);
    request.from = given(1);
    request.to = given(2);
    request.assessment = given(3);
    return request;
}
