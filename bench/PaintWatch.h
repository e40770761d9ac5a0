/*
 * Waits for the first paint event on a scroll area's viewport by filtering that viewport's events
 * from construction to destruction; waitForPaint blocks in the event loop until one arrives.
 */
#pragma once

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>

// Notes a list's or table's first paint from the moment it is made.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QAbstractScrollArea& view) : m_view(view)
    {
        view.viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_view.viewport()->removeEventFilter(this); }
    void waitForPaint()
    {
        while (!m_painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        // Returning false lets the paint still reach the viewport, so watching never changes what
        // is drawn.
        return false;
    }

private:
    QAbstractScrollArea& m_view;
    bool m_painted = false;
};
