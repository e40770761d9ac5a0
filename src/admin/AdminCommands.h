#pragma once

#include "CommandLine.h"

#include <vector>

class QTextStream;

// Every group of commands, and every command, in the order the overview lists them.
const std::vector<CommandGroup>& commandGroups();
const std::vector<AdminCommand>& adminCommands();

// Runs kivaro-admin on its arguments (without the program's name); a question is answered on in.
// Every file and folder it creates is its owner's only. A failure is printed to err as one line.
// Returns the exit code: 0 done, 1 failed (or the register is damaged), 2 the command line makes
// no sense.
int runAdmin(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err);
