#include "AdminCommands.h"

#include <cstdio>
#include <memory>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
#ifndef Q_OS_WIN
// Qt wants a private runtime folder, which only a desktop session provides; on a plain terminal
// it would warn on every command. A folder of our own serves for the run and goes with it.
std::unique_ptr<QTemporaryDir> provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kivaro-admin-XXXXXX"));
    if (folder->isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}
#endif
} // namespace

int main(int argc, char* argv[])
{
#ifndef Q_OS_WIN
    // Printing to PDF needs fonts, hence a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto runtimeFolder = provideRuntimeFolder();
#endif
    QGuiApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runAdmin(app.arguments().mid(1), in, out, err);
}
