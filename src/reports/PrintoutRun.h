#pragma once

#include "DataCursor.h"
#include "Layout.h"
#include "PreparedReport.h"

#include <functional>
#include <QString>

// How a printout that makes its own rows runs: one routine hands its layout and rows to a use,
// which shows them in the preview, prepares the pages or writes the PDF file.
namespace printoutrun {

using Use = std::function<void(const report::Layout&, report::DataCursor*)>;
using Maker = std::function<void(const Use&)>;

// The register's problems (DatabaseError) as the engine reports a row it cannot read.
void guarded(const std::function<void()>& read);

// Shows what the maker makes in the preview; a problem is shown instead, under the name given.
void show(const QString& name, const Maker& with);
report::PreparedReport prepared(const Maker& with);
// Returns the number of pages written.
int written(const QString& path, const Maker& with);

// "Last, First"; the last name alone when there is no first.
QString nameOf(const QString& last, const QString& first);
// "1 claim", "3 claims".
QString countOf(qsizetype count, const char* one, const char* many);

} // namespace printoutrun
