#include "ErrorHandler.h"

#include "Connection.h"
#include "Dialogs.h"
#include "Look.h"
#include "uLib.h"

#include <QIcon>

KivaroApplication::KivaroApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Connection::setWaitIndicator(Look::showWaitCursor);
    // Either button goes on; the answer is not looked at.
    setMissingKeyNotice([](const QString& text) { dialogs().informOkCancel(text); });
    setWindowIcon(QIcon(QStringLiteral(":/kivaro/kivaro.svg")));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    setDesktopFileName(QStringLiteral("kivaro"));
    installEventFilter(&m_placement);
}

KivaroApplication::~KivaroApplication()
{
    removeEventFilter(&m_placement);
    Connection::setWaitIndicator({});
    setMissingKeyNotice({});
}
