#pragma once

#include <functional>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <vector>

namespace report {

class DataCursor;

// The names an expression may use, fixed when a layout is prepared.
struct Scope
{
    QString dataLink; // empty when the layout has no data
    const DataCursor* data = nullptr;
    QStringList bands; // names COUNT may count
};

// What an expression sees while a band is placed.
struct EvalContext
{
    const DataCursor* data = nullptr;
    int page = 0;
    QDateTime preparedAt;
    const QHash<QString, int>* bandRows = nullptr; // rows printed so far, by band name
};

// A text with bracketed expressions, parsed once and evaluated at every placing of its band.
// Expressions: fields as <link."Name"> or link."Name", 'text', numbers, Trim(x), IIF(c, a, b),
// a = b (compares text forms), Date, Time, Page, COUNT(band[, flags]).
class TextTemplate
{
public:
    // Each problem found (unknown field, function or name, bad syntax) is appended, naming it.
    static TextTemplate compile(const QString& text, const Scope& scope, QStringList& problems);

    // Throws ReportError when a value does not suit its use.
    QString evaluate(const EvalContext& context) const;

private:
    using Part = std::function<QString(const EvalContext&)>;
    std::vector<Part> m_parts;
};

} // namespace report
