#pragma once

#include "uDataModule.h"

#include <QStringList>

struct BackupReport
{
    QString folder;
    int documents = -1; // -1: there was no documents folder to copy
    QStringList removed;
};

// Writes a backup of the register named by the settings into their Backups folder: a folder
// Kivaro-yyyyMMdd-HHmmss holding Kivaro.sqlite, a consistent copy made while the program may be
// running, and Documents, a copy of the documents folder. The copy must pass the integrity check.
// Then removes all but the newest keep backups of that kind.
BackupReport backupRegister(const TPermissions& settings, int keep);

struct RestoreReport
{
    QString keptAside; // the backup of the register as it was; empty when there was none
    int documentsAdded = 0;
    QStringList documentsDiffering; // in the backup and in the folder, not the same: left alone
};

// Puts a backup (a backup folder, or a database file) in place of the register named by the
// settings, once the backup passed the integrity check and opens as the program opens it. The
// register as it was is first kept as a backup of its own. Refuses while the register is being
// written. Documents of the backup missing from the documents folder are copied back; no file
// there is replaced.
RestoreReport restoreRegister(const TPermissions& settings, const QString& backup);
