#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Room left around a control brought into view, so that it does not end at the very edge.
constexpr int FocusMargin = 8;

bool holds(const QSize& room, const QSize& size)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

// Moves a control into the scroll area's content at the same place, shown as it was.
void moveInto(QWidget& control, QWidget& content)
{
    const bool hidden = control.isHidden();
    control.setParent(&content);
    if (!hidden)
        control.show();
}

// The margin a control of this length gets in a viewport of that one: less where it barely fits,
// none where it does not, so that it then fills the viewport from its start.
int marginFor(int length, int room)
{
    return qBound(0, (room - length) / 2, FocusMargin);
}

// The whole control in view where the viewport allows, not only its text cursor.
void bringIntoView(QScrollArea& scroll, const QWidget& control)
{
    const QRect place(control.mapTo(scroll.widget(), QPoint(0, 0)), control.size());
    const QSize room = scroll.viewport()->size();
    scroll.ensureVisible(place.center().x(), place.center().y(),
                         place.width() / 2 + marginFor(place.width(), room.width()),
                         place.height() / 2 + marginFor(place.height(), room.height()));
}

class ScreenFit : public QObject
{
public:
    explicit ScreenFit(QWidget& window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polish comes on the first showing, before the window is placed. The desktop's frame is
        // known only once the window has been framed, which moves it.
        if (watched == &m_window) {
            const QEvent::Type type = event->type();
            if (type == QEvent::Polish || type == QEvent::Show) {
                watchScreen();
                fit();
            } else if (type == QEvent::Move) {
                fitLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void measure();
    void fit();
    void fitLater();
    QSize wholeWithScrollBars(const QSize& room) const;
    void wrap();
    void wrapCentralWidget(QMainWindow& window);
    void wrapDialogContent();
    void followFocus();
    void watchScreen();
    void watchAreaOf(QScreen* screen);
    QScreen* screen() const;
    QSize room() const;

    QWidget& m_window;
    bool m_measured = false;
    // The window's own smallest and largest sizes, and the size that shows all of its content.
    QSize m_minimum;
    QSize m_maximum;
    QSize m_whole;
    // The size of content placed at fixed positions; none for content in a layout.
    QSize m_contentSize;
    QScrollArea* m_scroll = nullptr;
    bool m_cramped = false;
    bool m_fitPending = false;
    QWindow* m_watchedWindow = nullptr;
    QMetaObject::Connection m_areaWatch;
};

// Measured as the window is first shown, when its constructor has finished and its layout holds.
void ScreenFit::measure()
{
    if (m_measured)
        return;
    m_measured = true;
    if (QLayout* layout = m_window.layout())
        layout->activate();
    m_minimum = m_window.minimumSize();
    m_maximum = m_window.maximumSize();
    auto* mainWindow = qobject_cast<QMainWindow*>(&m_window);
    const QWidget* content = mainWindow ? mainWindow->centralWidget() : &m_window;
    const bool laidOut = content && content->layout();
    m_whole = laidOut ? m_window.minimumSizeHint().expandedTo(m_minimum) : m_window.size();
    if (content && !laidOut)
        m_contentSize = content->size();
}

void ScreenFit::fit()
{
    measure();
    const QSize room = this->room();
    const bool cramped = !holds(room, m_whole);
    if (cramped && !m_scroll)
        wrap();
    if (m_scroll && cramped) {
        const QSize scrolled = wholeWithScrollBars(room);
        m_window.setMinimumSize(m_minimum.boundedTo(room));
        m_window.setMaximumSize(m_maximum.expandedTo(scrolled));
        if (!m_cramped)
            m_window.resize(m_window.size().expandedTo(scrolled).boundedTo(room));
    } else if (m_scroll && m_cramped) {
        // Back on a screen that holds it: the window as it was laid out.
        m_window.setMaximumSize(m_maximum);
        m_window.setMinimumSize(m_minimum);
        m_window.resize(m_window.size().expandedTo(m_whole));
    }
    m_cramped = cramped;
    if (!holds(room, m_window.size()))
        m_window.resize(m_window.size().boundedTo(room));
}

// After the move or change of screen being handled, which would otherwise set the window's size
// back to the one it came with.
void ScreenFit::fitLater()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            fit();
        },
        Qt::QueuedConnection);
}

// The whole window with room for the scroll bar of the side that does not fit, so that a window
// too high for the screen does not also scroll sideways when it is wide enough.
QSize ScreenFit::wholeWithScrollBars(const QSize& room) const
{
    QSize size = m_whole;
    if (m_whole.height() > room.height())
        size.rwidth() += m_scroll->verticalScrollBar()->sizeHint().width();
    if (m_whole.width() > room.width())
        size.rheight() += m_scroll->horizontalScrollBar()->sizeHint().height();
    return size;
}

void ScreenFit::wrap()
{
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    // Moving a control out of its parent takes the focus from it.
    QWidget* focused = m_window.focusWidget();
    if (auto* mainWindow = qobject_cast<QMainWindow*>(&m_window))
        wrapCentralWidget(*mainWindow);
    else
        wrapDialogContent();
    m_scroll->show();
    if (focused)
        focused->setFocus();
    followFocus();
}

void ScreenFit::wrapCentralWidget(QMainWindow& window)
{
    QWidget* content = window.takeCentralWidget();
    if (m_contentSize.isValid())
        content->setMinimumSize(m_contentSize);
    m_scroll->setWidget(content);
    window.setCentralWidget(m_scroll);
}

// The window's style sheet names its controls as the window's children; the content that now
// holds them carries the window's name, so that the same rules still find them.
void ScreenFit::wrapDialogContent()
{
    const QList<QWidget*> controls =
        m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* content = new QWidget;
    content->setObjectName(m_window.objectName());
    if (QLayout* layout = m_window.layout())
        content->setLayout(layout);
    else
        content->setMinimumSize(m_contentSize);
    for (QWidget* control : controls)
        if (!control->isWindow() && control->parentWidget() == &m_window)
            moveInto(*control, *content);
    m_scroll->setWidget(content);
    auto* layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

void ScreenFit::followFocus()
{
    QObject::connect(qApp, &QApplication::focusChanged, m_scroll,
                     [scroll = m_scroll](QWidget*, QWidget* now) {
                         if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
                             bringIntoView(*scroll, *now);
                     });
}

// The native window exists from the first showing on.
void ScreenFit::watchScreen()
{
    QWindow* window = m_window.windowHandle();
    if (!window || window == m_watchedWindow)
        return;
    m_watchedWindow = window;
    connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
        watchAreaOf(screen);
        fitLater();
    });
    watchAreaOf(window->screen());
}

void ScreenFit::watchAreaOf(QScreen* screen)
{
    disconnect(m_areaWatch);
    if (screen)
        m_areaWatch =
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { fitLater(); });
}

// Until it is shown, a window opened from another is placed on the screen of the nearest one of
// its openers on view.
QScreen* ScreenFit::screen() const
{
    if (!m_window.isVisible())
        for (const QWidget* opener = m_window.parentWidget(); opener;
             opener = opener->window()->parentWidget())
            if (opener->window()->isVisible())
                return opener->window()->screen();
    return m_window.screen();
}

// The frame is known once the desktop has framed the window; until then it counts as none.
QSize ScreenFit::room() const
{
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    return screen()->availableGeometry().size() - frame;
}
} // namespace

void fitToScreen(QWidget& window)
{
    new ScreenFit(window);
}
