#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <QString>

class QWidget;

// Every message box, confirmation, file dialog and shell "open" of the program goes through here,
// so that tests can answer them from a script.
class Dialogs
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~Dialogs() = default;

    // A plain message box with OK.
    virtual void inform(const QString& text) = 0;
    // An information box with OK and Cancel; true when OK was pressed.
    virtual bool informOkCancel(const QString& text) = 0;
    // A confirmation without icon, Yes and Cancel; only Yes gives true, closing counts as Cancel.
    virtual bool confirm(const QString& text) = 0;
    // A question with Yes and No; only Yes gives true, closing the box counts as No.
    virtual bool askYesNo(const QString& text) = 0;
    // A question with Yes, No and Cancel; closing the box counts as Cancel.
    virtual Answer askYesNoCancel(const QString& text) = 0;
    // An error box with the error icon and OK.
    virtual void error(const QString& text) = 0;
    // A file-open dialog for an existing file; empty when cancelled.
    virtual QString chooseFile(QWidget* parent, const QString& initialFolder,
                               const QString& filter) = 0;
    // A file-save dialog proposing a file (its folder and name); it asks before an existing file
    // is replaced. Empty when cancelled.
    virtual QString chooseSaveFile(QWidget* parent, const QString& proposed,
                                   const QString& filter) = 0;
    // Hands a file to the desktop's associated program; false when no program took it.
    virtual bool openWithDesktop(const QString& path) = 0;
    // Asks for a password, typed unseen; empty when cancelled. Nothing keeps it.
    virtual QString askPassword(const QString& text) = 0;
};

Dialogs& dialogs();
// Installs another implementation (tests); returns the one it replaces.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement);

// What became of typed changes when the user wanted to leave them: asked "Save the changes to
// FIRST LAST?", Yes saved them (the window's save shows its own refusal), No lets them go, Cancel
// stays.
enum class Leaving
{
    Stay,
    Saved,
    GoOn
};
Leaving settleTypedChanges(bool typed, const QString& firstName, const QString& lastName,
                           const std::function<bool()>& save);

// The general error handler: shows an error that no handler caught; the program goes on.
void showUncaughtError(const std::exception& error);
// Runs a step whose failure goes to the general error handler instead of further up.
void runGuarded(const std::function<void()>& step);

// A window's handler as it is connected to a signal: whatever escapes it goes to the general
// error handler, for Qt does not support an exception unwinding through its event handling.
template <typename Window, typename... Args>
auto guarded(Window* window, void (Window::*handler)(Args...))
{
    return [window, handler](Args... args) { runGuarded([&] { (window->*handler)(args...); }); };
}
