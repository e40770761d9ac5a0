/*
 * Runs a window's refill for another user's change at once, unless a different modal widget is
 * active; then the watch is asked to deliver it later.
 */
#include "OthersChanges.h"

#include "DatabaseError.h"
#include "RegisterWatch.h"

#include <QApplication>
#include <QWidget>

void takeOthersChange(QWidget& window, RegisterWatch& watch, const QStringList& tables,
                      const std::function<void()>& refill)
{
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != &window) {
        watch.later(tables);
        return;
    }
    try {
        refill();
    } catch (const DatabaseError&) {
        watch.readFailed(tables);
    }
}
