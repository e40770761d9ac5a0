#pragma once

#include "Schema.h"
#include "uDataModule.h"

#include <functional>
#include <optional>
#include <QStringList>

struct BackupReport
{
    QString folder;
    int documents = -1; // -1: there was no documents folder to copy
    QStringList removed;
    QStringList leftoversRemoved; // partial backups of runs that were killed
};

// How far the copy of the documents is: copied of total, told once they are counted (copied 0)
// and after each file.
using BackupProgress = std::function<void(int copied, int total)>;

// Writes a backup of the register named by the settings into their Backups folder, which must be a
// full folder path: a folder Kivaro-yyyyMMdd-HHmmss holding Kivaro.sqlite, a consistent copy made
// while the program may be running, and Documents, a copy of the documents folder. Everything it
// writes is its owner's only. The copy must pass the integrity check. Everything is on the disk
// before this returns. Then removes all but the newest keep backups of that kind, the copies kept
// aside by restores included. Partial backups that a killed run left are removed first. A register
// made by a newer Kivaro is refused, naming its version. Both kivaro-admin and the program make
// their backups here.
BackupReport backupRegister(const TPermissions& settings, int keep,
                            const BackupProgress& progress = {});

// How many days by the calendar (up to Clock::now()) ago the newest backup in the settings' Backups
// folder was made, the copies kept aside by restores included; none when there is none, or no
// Backups folder is set.
std::optional<int> daysSinceNewestBackup(const TPermissions& settings);

// How many backups backupRegister keeps unless told otherwise.
constexpr int defaultBackupsKept = 10;

struct RestoreReport
{
    QString keptAside; // the backup of the register as it was; empty when there was none
    int documentsAdded = 0;
    QStringList documentsDiffering; // in the backup and in the folder, not the same: left alone
    QStringList leftoversRemoved;   // partial copies of runs that were killed
    int version = Schema::CurrentVersion; // of the register now in place; older: to be upgraded
};

// Puts a backup (a backup folder, or a database file) in place of the register named by the
// settings, once the backup passed the integrity check and its schema is exactly the program's
// own. The register as it was is first kept as a backup of its own, under the same lock as its
// replacement. Refuses while the register is being written. Documents of the backup missing from
// the documents folder are copied back; no file there is replaced. A backup of an older version
// is put in place as it is (the program offers to upgrade it); one of a newer version is refused.
// beforeReplacing runs once the register is kept aside, right before it is replaced: for tests of a
// write made at that moment.
RestoreReport restoreRegister(const TPermissions& settings, const QString& backup,
                              const std::function<void()>& beforeReplacing = {});

struct UpgradeReport
{
    int fromVersion = Schema::CurrentVersion;
    bool upgraded = false; // false: the register was of the current version already
    BackupReport backup;   // made before the upgrade of a file; none on a server (folder empty)
};

// Brings the register named by the settings up to the current version: first a checked backup,
// exactly as backupRegister makes it, then the upgrade in one transaction. A register on a server
// is upgraded in one transaction of the server's, without a backup first. A register of the
// current version is left as it is; one of a newer version, or not exactly a register of its own
// older version, is refused before anything is written. Throws CommandError or DatabaseError;
// then the register is as it was (a backup already written stays).
UpgradeReport upgradeRegister(const TPermissions& settings);
