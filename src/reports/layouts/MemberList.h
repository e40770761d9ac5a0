#pragma once

#include "Layout.h"

namespace layouts {

// The full member list. Its two orders share everything but the layout's name and title, the
// heading, the name the expressions give the data, and the name line.
report::Layout memberList(const QString& name, const QString& title, const QString& heading,
                          const QString& link, const QString& nameLine);

} // namespace layouts
