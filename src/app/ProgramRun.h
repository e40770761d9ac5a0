#pragma once

#include <optional>
#include <QString>

class QApplication;

// "kivaro --help" and "kivaro --version": the text to print, after which the program ends without
// opening anything. Nothing for any other command line: the program reads no other argument and
// starts as usual.
std::optional<QString> informationAsked(int argc, const char* const* argv);

// The program from start-up to the closing of its main window: the register the settings name is
// opened, the main window shows centred on its screen, and the user-interface loop runs until the
// main window closes. Returns the loop's exit code. Nothing is written at exit.
int runProgram(QApplication& app);
