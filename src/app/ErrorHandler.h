#pragma once

#include <QApplication>

// The application object: whatever an event handler lets escape is shown, never fatal.
class KivaroApplication : public QApplication
{
public:
    KivaroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
