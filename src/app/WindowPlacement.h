#pragma once

#include <QObject>

class QWidget;

// Places every window and dialog the first time it is shown: the main window centred on its
// screen, every other window centred over the main window, each kept on the screen's free area. A
// window already placed (moved by the user, or shown before) keeps its place. Message boxes stay
// where Qt puts them, over the window that asked, and a maximised window fills its screen anyway.
class WindowPlacement : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
