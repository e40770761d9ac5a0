#pragma once

#include "WindowPlacement.h"

#include <QApplication>

// The application object. Every handler catches at its own edge (runGuarded), so nothing needs
// catching here: Qt does not support an exception unwinding through its event handling. While
// the register waits for another program's lock, the wait cursor shows. Every window carries the
// program's emblem and is placed on its first showing (WindowPlacement).
class KivaroApplication : public QApplication
{
public:
    KivaroApplication(int& argc, char** argv);
    ~KivaroApplication() override;

private:
    WindowPlacement m_placement;
};
