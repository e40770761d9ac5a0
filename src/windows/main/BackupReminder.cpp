#include "BackupReminder.h"

#include "Backups.h"
#include "Clock.h"
#include "CommandError.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "uLib.h"

#include <optional>
#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>

namespace {
constexpr int daysBetweenBackups = 7;
// The day the question was last put, kept with the user's choices.
const QString offeredChoice = QStringLiteral("BackupOfferedOn");

QString today()
{
    return Clock::now().date().toString(Qt::ISODate);
}

bool offeredToday()
{
    return GetUserChoice(TDM::KeyPath, offeredChoice).toString() == today();
}

QString question(std::optional<int> daysSinceBackup)
{
    if (!daysSinceBackup)
        return QStringLiteral("No backup of the register has been made yet. Make one now?");
    return QStringLiteral("The last backup was made %1 days ago. Make one now?")
        .arg(*daysSinceBackup);
}

void backUpShowingProgress(QWidget* parent, const TPermissions& settings)
{
    QProgressDialog progress(QStringLiteral("Making a backup of the register…"), QString(), 0, 0,
                             parent);
    progress.setWindowTitle(QApplication::applicationName());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Shown at once, as the copy of a large register on a server takes its time before the first
    // document; from then on each step of the bar lets it be drawn.
    progress.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    backupRegister(settings, defaultBackupsKept, [&progress](int copied, int total) {
        progress.setLabelText(QStringLiteral("Copying the documents into the backup: %1 of %2")
                                  .arg(copied)
                                  .arg(total));
        progress.setMaximum(total);
        progress.setValue(copied);
    });
}

void sayNoBackup(const QString& reason)
{
    dialogs().error(QStringLiteral("Kivaro: No backup was made: %1").arg(reason));
}

void backUp(QWidget* parent, const TPermissions& settings)
{
    try {
        backUpShowingProgress(parent, settings);
    } catch (const CommandError& error) {
        sayNoBackup(error.message());
    } catch (const DatabaseError& error) {
        sayNoBackup(error.message());
    }
}
} // namespace

void offerBackupAtClose(QWidget* parent, const TPermissions& settings)
{
    const std::optional<int> days = daysSinceNewestBackup(settings);
    if ((days && *days <= daysBetweenBackups) || offeredToday())
        return;
    // A day that could not be kept only means the question may come again.
    SetUserChoice(TDM::KeyPath, offeredChoice, today());
    if (dialogs().askYesNo(question(days)))
        backUp(parent, settings);
}
