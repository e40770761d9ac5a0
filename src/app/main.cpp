#include "ErrorHandler.h"
#include "ProgramRun.h"

#include <cstdio>

namespace {
// Exit code 1 when the text could not be written, to a closed or full output.
int print(const QString& text)
{
    const bool written =
        std::fputs(text.toLocal8Bit().constData(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Asked for help or the version, the program prints it and ends before needing a display.
    if (const std::optional<QString> information = informationAsked(argc, argv))
        return print(*information);
    KivaroApplication app(argc, argv);
    return runProgram(app);
}
