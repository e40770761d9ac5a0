#include "ErrorHandler.h"

#include "Connection.h"
#include "Dialogs.h"
#include "Look.h"
#include "uLib.h"

KivaroApplication::KivaroApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Connection::setWaitIndicator(Look::showWaitCursor);
    // Either button goes on; the answer is not looked at.
    setMissingKeyNotice([](const QString& text) { dialogs().informOkCancel(text); });
}

KivaroApplication::~KivaroApplication()
{
    Connection::setWaitIndicator({});
    setMissingKeyNotice({});
}
