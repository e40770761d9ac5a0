#include "ErrorHandler.h"

#include "Dialogs.h"

KivaroApplication::KivaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KivaroApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showUncaughtError(error);
    } catch (...) {
        dialogs().error(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}
