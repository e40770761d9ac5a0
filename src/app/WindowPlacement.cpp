#include "WindowPlacement.h"

#include "uMainForm.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace {
bool placedByUs(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           !qobject_cast<const QMessageBox*>(&widget) &&
           !(widget.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The main window the window was opened from, else the one on view; none for the main window
// itself, nor while no main window is shown.
const QWidget* mainWindowFor(const QWidget& window)
{
    if (qobject_cast<const TfrmMainForm*>(&window))
        return nullptr;
    for (const QWidget* opener = window.parentWidget(); opener;
         opener = opener->window()->parentWidget())
        if (qobject_cast<const TfrmMainForm*>(opener->window()))
            return opener->window();
    for (const QWidget* shown : QApplication::topLevelWidgets())
        if (qobject_cast<const TfrmMainForm*>(shown) && shown->isVisible())
            return shown;
    return nullptr;
}

// Within the area on each side; a window larger than the area keeps its title bar on it.
int keptWithin(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength)
        return areaStart;
    return qBound(areaStart, start, areaStart + areaLength - length);
}

void place(QWidget& window)
{
    const QWidget* mainWindow = mainWindowFor(window);
    QScreen* screen = mainWindow ? mainWindow->screen() : window.screen();
    QRect frame = window.frameGeometry();
    frame.moveCenter(mainWindow ? mainWindow->frameGeometry().center()
                                : screen->availableGeometry().center());
    if (QScreen* under = QGuiApplication::screenAt(frame.center()))
        screen = under;
    const QRect area = screen->availableGeometry();
    window.move(keptWithin(frame.left(), frame.width(), area.left(), area.width()),
                keptWithin(frame.top(), frame.height(), area.top(), area.height()));
}
} // namespace

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Qt marks a window as moved once anything has placed it; placing it marks it too, so each
    // window is placed on its first showing only.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->testAttribute(Qt::WA_Moved) && placedByUs(*widget))
            place(*widget);
    }
    return QObject::eventFilter(watched, event);
}
