#pragma once

#include "uDataModule.h"

#include <functional>
#include <QStringList>

struct BackupReport
{
    QString folder;
    int documents = -1; // -1: there was no documents folder to copy
    QStringList removed;
    QStringList leftoversRemoved; // partial backups of runs that were killed
};

// Writes a backup of the register named by the settings into their Backups folder: a folder
// Kivaro-yyyyMMdd-HHmmss holding Kivaro.sqlite, a consistent copy made while the program may be
// running, and Documents, a copy of the documents folder. The copy must pass the integrity check.
// Then removes all but the newest keep backups of that kind, the copies kept aside by restores
// included. Partial backups that a killed run left are removed first.
BackupReport backupRegister(const TPermissions& settings, int keep);

struct RestoreReport
{
    QString keptAside; // the backup of the register as it was; empty when there was none
    int documentsAdded = 0;
    QStringList documentsDiffering; // in the backup and in the folder, not the same: left alone
    QStringList leftoversRemoved;   // partial copies of runs that were killed
};

// Puts a backup (a backup folder, or a database file) in place of the register named by the
// settings, once the backup passed the integrity check and its schema is exactly the program's
// own. The register as it was is first kept as a backup of its own, under the same lock as its
// replacement. Refuses while the register is being written. Documents of the backup missing from
// the documents folder are copied back; no file there is replaced. beforeReplacing runs once the
// register is kept aside, right before it is replaced: for tests of a write made at that moment.
RestoreReport restoreRegister(const TPermissions& settings, const QString& backup,
                              const std::function<void()>& beforeReplacing = {});
