#pragma once

#include <functional>
#include <QStringList>

class QWidget;
class RegisterWatch;

// Takes another user's change into the window with refill(). While a message box or another
// window waits for an answer the window is in the middle of something, so the change waits too.
// A failed read is nobody's request: what is shown stays as it was, and the user's next action
// meets the failure and is told.
void takeOthersChange(QWidget& window, RegisterWatch& watch, const QStringList& tables,
                      const std::function<void()>& refill);
