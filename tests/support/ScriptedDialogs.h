#pragma once

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records every dialog the program shows and answers from a script. Unscripted confirmations
// answer Cancel and unscripted file dialogs answer "cancelled", so a missing answer never
// changes data by accident.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // inform, informOkCancel, confirm, yesNo, yesNoCancel, error, chooseFile,
                      // chooseSaveFile, open, password
        QString text;
    };

    // Installs a fresh script for the lifetime of the returned pointer's owner scope.
    static ScriptedDialogs* install();

    QList<Shown> shown;
    QList<bool> answers; // for informOkCancel, confirm and askYesNo, in order
    // For askYesNoCancel, in order; none left answers Cancel.
    QList<Dialogs::Answer> threeWayAnswers;
    QStringList chosenFiles; // for chooseFile, in order
    QStringList initialFolders;
    // For chooseSaveFile, in order; none left answers "cancelled". What each proposed is shown.
    QStringList savedFiles;
    QStringList passwords;    // for askPassword, in order; none left answers "cancelled"
    bool desktopOpens = true; // whether a program on the desktop takes the files opened

    QStringList texts() const;
    QStringList textsOf(const QString& kind) const;
    void clear() { shown.clear(); }

    void inform(const QString& text) override;
    bool informOkCancel(const QString& text) override;
    bool confirm(const QString& text) override;
    bool askYesNo(const QString& text) override;
    Answer askYesNoCancel(const QString& text) override;
    void error(const QString& text) override;
    QString chooseFile(QWidget* parent, const QString& initialFolder,
                       const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& proposed,
                           const QString& filter) override;
    bool openWithDesktop(const QString& path) override;
    QString askPassword(const QString& text) override;

private:
    bool nextAnswer();
};
