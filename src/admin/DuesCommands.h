#pragma once

#include "AdminCommands.h"

#include <vector>

// The dues ledger's commands: "dues rate", "dues pay", "dues import", "dues list" and
// "dues statuses".
std::vector<AdminCommand> duesCommands();
