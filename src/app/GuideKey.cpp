#include "GuideKey.h"

#include "uGuide.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

GuideKey::GuideKey(QApplication& app) : m_app(app)
{
    m_app.installEventFilter(this);
}

GuideKey::~GuideKey()
{
    m_app.removeEventFilter(this);
    closeGuide();
}

bool GuideKey::eventFilter(QObject* watched, QEvent* event)
{
    // Taken where the key reaches a widget, the one with the keyboard focus: its window is the
    // one in use.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            showGuide(guideSectionFor(static_cast<QWidget*>(watched)));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
