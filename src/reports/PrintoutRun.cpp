/*
 * Each public routine takes a Maker, a routine that builds a layout and its rows and hands them to
 * a Use. show, prepared and written differ only in the Use they pass. show lists a DatabaseError
 * or ReportError under the name given, while prepared and written let both reach their caller.
 */
#include "PrintoutRun.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "Paint.h"
#include "Prepare.h"
#include "PrintoutPreview.h"
#include "ReportError.h"
#include "ShowReport.h"

namespace printoutrun {

void guarded(const std::function<void()>& read)
{
    try {
        read();
    } catch (const DatabaseError& error) {
        throw report::ReportError(error.message());
    }
}

void show(const QString& name, const Maker& with)
{
    try {
        with([](const report::Layout& layout, report::DataCursor* data) {
            previewPrintout(layout, data);
        });
    } catch (const DatabaseError& error) {
        report::presenter().showProblems(name, {error.message()});
    } catch (const report::ReportError& error) {
        report::presenter().showProblems(name, error.problems());
    }
}

report::PreparedReport prepared(const Maker& with)
{
    report::PreparedReport result;
    // The result is captured by reference, so a maker that never calls the use leaves a default
    // PreparedReport.
    with([&result](const report::Layout& layout, report::DataCursor* data) {
        result = report::prepare(layout, data, Clock::now());
    });
    return result;
}

int written(const QString& path, const Maker& with)
{
    // Stays 0 when the maker never calls the use.
    int pages = 0;
    with([&](const report::Layout& layout, report::DataCursor* data) {
        pages = report::writePdf(layout, data, Clock::now(), path);
    });
    return pages;
}

QString nameOf(const QString& last, const QString& first)
{
    // Both parts are trimmed: (" Smith ", "  ") gives "Smith", and ("Smith", " Ann") gives "Smith,
    // Ann".
    return first.trimmed().isEmpty() ? last.trimmed()
                                     : last.trimmed() + QStringLiteral(", ") + first.trimmed();
}

QString countOf(qsizetype count, const char* one, const char* many)
{
    // Only a count of exactly 1 takes the singular, so 0 gives "0 claims".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace printoutrun
