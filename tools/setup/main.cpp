#include "AdminCommands.h"

#include <cstdio>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
#ifndef Q_OS_WIN
    // Printing to PDF needs fonts, hence a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runAdmin(app.arguments().mid(1), in, out, err);
}
