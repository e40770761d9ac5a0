#include "WindowPlacement.h"

#include "uDataModule.h"
#include "uLib.h"

#include <algorithm>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPoint>
#include <QScreen>
#include <QWidget>

const QString MainWindowPositionChoice = QStringLiteral("MainWindowPosition");

namespace {
bool placedByUs(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !qobject_cast<const QMessageBox*>(&widget);
}

// A window larger than the screen keeps its title bar on it.
void centreOnScreen(QWidget& window)
{
    const QRect area = window.screen()->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(qMax(frame.left(), area.left()), qMax(frame.top(), area.top()));
}

bool onPresentScreen(const QPoint& position)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->availableGeometry().contains(position);
    });
}
} // namespace

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Qt marks a window as moved once anything has placed it; centring it marks it too, so each
    // window is centred on its first showing only.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->testAttribute(Qt::WA_Moved) && placedByUs(*widget))
            centreOnScreen(*widget);
    }
    return QObject::eventFilter(watched, event);
}

void restoreMainWindowPosition(QWidget& window)
{
    const QVariant saved = GetUserChoice(TDM::KeyPath, MainWindowPositionChoice);
    if (saved.metaType().id() != QMetaType::QPoint || !onPresentScreen(saved.toPoint()))
        return;
    window.move(saved.toPoint());
}

void rememberMainWindowPosition(const QWidget& window)
{
    // A position that cannot be kept (no settings yet, a read-only file) costs only the centred
    // opening next time, not worth a message at the close of the program.
    SetUserChoice(TDM::KeyPath, MainWindowPositionChoice, window.pos());
}
