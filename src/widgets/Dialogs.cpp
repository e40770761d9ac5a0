/*
 * Gives the program's dialogs their Qt widget form and keeps one replaceable instance, which every
 * caller reaches through dialogs(). Each widget box is built modally on the stack over whichever
 * window is active, titled with the application name, and its pressed button is turned into the
 * interface's answer. setDialogs swaps the instance and hands back the old one, so that a test can
 * put it back afterwards. settleTypedChanges, showUncaughtError and runGuarded ask and report
 * through that same instance, so a scripted replacement answers them as well.
 */
#include "Dialogs.h"

#include "DatabaseError.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace {
// Null when no window of the application is active; the boxes then open without a parent.
QWidget* activeParent()
{
    return QApplication::activeWindow();
}

class WidgetDialogs : public Dialogs
{
public:
    void inform(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                        activeParent());
        box.exec();
    }

    bool informOkCancel(const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                        QMessageBox::Ok | QMessageBox::Cancel, activeParent());
        return box.exec() == QMessageBox::Ok;
    }

    bool confirm(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::Cancel, activeParent());
        // With Cancel as both default and escape button, neither Enter nor Esc can confirm.
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Yes;
    }

    bool askYesNo(const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No, activeParent());
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    Answer askYesNoCancel(const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, activeParent());
        // Enter answers Yes, while Esc and closing the box give Cancel through the default branch
        // below.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Every result other than Yes or No, closing the box included, counts as Cancel.
        default:
            return Answer::Cancel;
        }
    }

    void error(const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text,
                        QMessageBox::Ok, activeParent());
        box.exec();
    }

    QString chooseFile(QWidget* parent, const QString& initialFolder,
                       const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), initialFolder, filter);
    }

    QString chooseSaveFile(QWidget* parent, const QString& proposed, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
    }

    bool openWithDesktop(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    QString askPassword(const QString& text) override
    {
        // Set to true only when the user accepts the dialog.
        bool given = false;
        const QString password = QInputDialog::getText(
            activeParent(), QApplication::applicationName(), text, QLineEdit::Password, {}, &given);
        // A cancelled dialog yields an empty string, whatever text was typed into it.
        return given ? password : QString();
    }
};

std::unique_ptr<Dialogs>& current()
{
    // A function-local static is created on first use, so the widget implementation is built only
    // when dialogs() or setDialogs() is first called.
    static std::unique_ptr<Dialogs> instance = std::make_unique<WidgetDialogs>();
    return instance;
}
} // namespace

Dialogs& dialogs()
{
    return *current();
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement)
{
    // The caller receives ownership of the old instance and decides when it is destroyed.
    std::unique_ptr<Dialogs> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

Leaving settleTypedChanges(bool typed, const QString& firstName, const QString& lastName,
                           const std::function<bool()>& save)
{
    if (!typed)
        return Leaving::GoOn;
    // For first " Ann " and an empty last name, the join gives "Ann " and the final trim gives
    // "Ann"; when both names are empty, the plain question is asked.
    const QString name =
        QStringList({firstName.trimmed(), lastName.trimmed()}).join(QLatin1Char(' ')).trimmed();
    const QString question = name.isEmpty() ? QStringLiteral("Save the changes?")
                                            : QStringLiteral("Save the changes to %1?").arg(name);
    switch (dialogs().askYesNoCancel(question)) {
    case Dialogs::Answer::Yes:
        // When the save fails, the user stays with the changes rather than leaving.
        return save() ? Leaving::Saved : Leaving::Stay;
    case Dialogs::Answer::No:
        return Leaving::GoOn;
    case Dialogs::Answer::Cancel:
        break;
    }
    return Leaving::Stay;
}

void showUncaughtError(const std::exception& error)
{
    // A DatabaseError supplies its own message; any other exception shows what(), read in the
    // local 8-bit encoding.
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    dialogs().error(database ? database->message() : QString::fromLocal8Bit(error.what()));
}

void runGuarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        showUncaughtError(error);
    } catch (...) {
        dialogs().error(QStringLiteral("An unexpected error occurred."));
    }
}
