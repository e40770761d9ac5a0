#include "ErrorHandler.h"

#include "Connection.h"
#include "Look.h"

KivaroApplication::KivaroApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Connection::setWaitIndicator(Look::showWaitCursor);
}

KivaroApplication::~KivaroApplication()
{
    Connection::setWaitIndicator({});
}
