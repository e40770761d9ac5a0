/*
 * Replaces the program's dialogs with a recorder: each call appends its kind and text to shown,
 * and takes its reply from a queue for that kind, first in first out. install hands ownership to
 * setDialogs and returns a plain pointer, so a test can script replies and read what was shown
 * afterwards. The three yes/no style prompts share one bool queue, so their replies come in call
 * order.
 */
#include "ScriptedDialogs.h"

ScriptedDialogs* ScriptedDialogs::install()
{
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The pointer is taken before the move, because the unique_ptr is empty once it has been moved
    // into setDialogs.
    ScriptedDialogs* raw = scripted.get();
    setDialogs(std::move(scripted));
    return raw;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown& s : shown)
        result << s.text;
    return result;
}

// Keeps only the entries whose kind matches exactly; for example "inform" leaves out error and
// confirm texts.
QStringList ScriptedDialogs::textsOf(const QString& kind) const
{
    QStringList result;
    for (const Shown& s : shown)
        if (s.kind == kind)
            result << s.text;
    return result;
}

bool ScriptedDialogs::nextAnswer()
{
    // informOkCancel, confirm and askYesNo all draw from this queue. With answers {true, false}, a
    // confirm followed by an askYesNo gets true and then false. An empty queue gives false.
    return answers.isEmpty() ? false : answers.takeFirst();
}

void ScriptedDialogs::inform(const QString& text)
{
    shown << Shown{QStringLiteral("inform"), text};
}

bool ScriptedDialogs::informOkCancel(const QString& text)
{
    shown << Shown{QStringLiteral("informOkCancel"), text};
    return nextAnswer();
}

bool ScriptedDialogs::confirm(const QString& text)
{
    shown << Shown{QStringLiteral("confirm"), text};
    return nextAnswer();
}

bool ScriptedDialogs::askYesNo(const QString& text)
{
    shown << Shown{QStringLiteral("yesNo"), text};
    return nextAnswer();
}

Dialogs::Answer ScriptedDialogs::askYesNoCancel(const QString& text)
{
    shown << Shown{QStringLiteral("yesNoCancel"), text};
    // An empty queue gives Cancel, not No.
    return threeWayAnswers.isEmpty() ? Answer::Cancel : threeWayAnswers.takeFirst();
}

void ScriptedDialogs::error(const QString& text)
{
    shown << Shown{QStringLiteral("error"), text};
}

QString ScriptedDialogs::chooseFile(QWidget*, const QString& initialFolder, const QString& filter)
{
    // The filter, not a prompt, is recorded as the text, and the folder goes to initialFolders. An
    // empty QString stands for a cancelled dialog.
    shown << Shown{QStringLiteral("chooseFile"), filter};
    initialFolders << initialFolder;
    return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
}

QString ScriptedDialogs::chooseSaveFile(QWidget*, const QString& proposed, const QString&)
{
    shown << Shown{QStringLiteral("chooseSaveFile"), proposed};
    return savedFiles.isEmpty() ? QString() : savedFiles.takeFirst();
}

bool ScriptedDialogs::openWithDesktop(const QString& path)
{
    shown << Shown{QStringLiteral("open"), path};
    // Nothing is consumed: every call gets the same desktopOpens value.
    return desktopOpens;
}

QString ScriptedDialogs::askPassword(const QString& text)
{
    shown << Shown{QStringLiteral("password"), text};
    return passwords.isEmpty() ? QString() : passwords.takeFirst();
}
