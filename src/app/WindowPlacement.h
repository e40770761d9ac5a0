#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Opens every window and dialog centred on its screen the first time it is shown, as the program
// always did. A window already placed (restored, or moved by the user) keeps its place. Message
// boxes stay where Qt puts them, over the window that asked.
class WindowPlacement : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The main window's position between runs, kept among the user's remembered choices. A saved
// position that lies on no present screen (a monitor since unplugged) is not restored, so the
// window opens centred instead.
void restoreMainWindowPosition(QWidget& window);
void rememberMainWindowPosition(const QWidget& window);

extern const QString MainWindowPositionChoice;
