#pragma once

#include <QStringList>

class QTextStream;

// "report NAME OUT.pdf [--company CODE]": writes one printout of the register that the settings
// name to a PDF file, without a window. args are the words after "report". Returns the exit code:
// 0 written, 1 failed, 2 wrong use.
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
