#pragma once

#include "CommandLine.h"

#include <vector>

// kivaro-admin's manual page, in roff, made from the same command table as its --help so that
// the two never tell different things.
QString manPageOf(const std::vector<CommandGroup>& groups, const QString& version);
