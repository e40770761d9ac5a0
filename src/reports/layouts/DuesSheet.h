#pragma once

#include "Layout.h"

namespace layouts {

// A blank dues sheet for seven years from firstYear, filled in by hand: no data, one page. Its
// title names the years.
report::Layout duesSheet(const QString& name, int firstYear);

} // namespace layouts
