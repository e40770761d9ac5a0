/*
 * Backs up the SQLite register with its Documents folder and restores it from such a backup.
 * backupRegister copies the register, checked for integrity, and the documents into a hidden
 * partial folder under Backups, renames it to a timestamped name only when complete, then prunes
 * older timestamped backups beyond the number to keep. restoreRegister accepts a backup folder or
 * a bare database file, copies its database beside the register and checks that copy, then puts it
 * in place. It uses a write lock on the current register when that is readable, or swaps files
 * when it is not, in both cases after keeping the current register in a "before-restore" backup.
 * On restore, documents are only added; existing files are never overwritten, only reported when
 * they differ.
 */
#include "Backups.h"

#include "Clock.h"
#include "CommandError.h"
#include "DatabaseError.h"
#include "NewRegister.h"
#include "RegisterCheck.h"
#include "SqliteFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tuple>

namespace {
// The file and folder names inside every backup folder; pruning and restoring look for exactly
// these.
const QString databaseName = QStringLiteral("Kivaro.sqlite");
const QString documentsName = QStringLiteral("Documents");

using DatabaseCopier = std::function<void(const QString& target)>;

// The settings may name an .accdb or .mdb file; the suffix test ignores case, so a name ending in
// .MDB is refused too.
QString sqliteRegisterFile(const TPermissions& settings)
{
    const QString suffix = QFileInfo(settings.DataPath).suffix().toLower();
    if (suffix == QLatin1String("accdb") || suffix == QLatin1String("mdb"))
        throw CommandError(QStringLiteral("The settings name the Access file %1; import it first "
                                          "with kivaro-admin import-access")
                               .arg(settings.DataPath));
    return QDir::fromNativeSeparators(settings.DataPath);
}

// "Kivaro-" then the clock's yyyyMMdd-HHmmss; a kind such as "before-restore" follows after
// another dash.
QString backupName(const QString& kind = {})
{
    const QString name =
        QStringLiteral("Kivaro-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return kind.isEmpty() ? name : name + QLatin1Char('-') + kind;
}

// Adds -2, -3 and so on until the name is free: if "X" and "X-2" both exist the result is "X-3".
QString unusedName(const QDir& folder, const QString& name)
{
    QString candidate = name;
    for (int n = 2; folder.exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(name).arg(n);
    return candidate;
}

void copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    // QFile::copy does not overwrite an existing target, so callers that may meet one remove it
    // first.
    if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !source.copy(to))
        throw CommandError(QStringLiteral("Cannot copy %1 to %2: %3")
                               .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                    source.errorString()));
}

// Paths come back relative to folder and sorted, hidden files included, so the same list can be
// joined onto another root.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Returns -1 when there is no documents folder at all, otherwise the number of files copied, which
// may be 0.
int copyDocuments(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        return -1;
    if (!QDir().mkpath(to))
        throw CommandError(
            QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(to)));
    const QStringList files = filesUnder(from);
    for (const QString& file : files)
        copyFile(QDir(from).filePath(file), QDir(to).filePath(file));
    return int(files.size());
}

void onlineCopy(const QString& database, const QString& target)
{
    // Read-write only so that a journal left by a crash is rolled back as the program would.
    SqliteFile source(database, SqliteFile::Mode::ReadWrite);
    SqliteFile copy(target, SqliteFile::Mode::Create);
    copy.copyFrom(source);
}

void checkedOnlineCopy(const QString& database, const QString& target)
{
    onlineCopy(database, target);
    // The check runs on the copy, opened read-only, and only the first problem is quoted.
    const QStringList problems = SqliteFile(target, SqliteFile::Mode::ReadOnly).integrityProblems();
    if (!problems.isEmpty())
        throw CommandError(QStringLiteral("The copy of %1 fails the integrity check (%2); the "
                                          "register itself may be damaged: run kivaro-admin check")
                               .arg(QDir::toNativeSeparators(database), problems.first()));
}

// Fills a hidden folder in Backups and gives it its name only once it is complete.
BackupReport writeBackupFolder(const TPermissions& settings, const QString& name,
                               const DatabaseCopier& copyDatabase)
{
    const QDir backups(QDir::fromNativeSeparators(settings.Backups));
    NewPaths created;
    created.makeFolder(backups.path());
    // The temporary folder removes itself and everything copied into it if any step below throws.
    QTemporaryDir partial(backups.filePath(QStringLiteral(".partial-XXXXXX")));
    if (!partial.isValid())
        throw CommandError(QStringLiteral("Cannot write into %1: %2")
                               .arg(settings.Backups, partial.errorString()));
    copyDatabase(partial.filePath(databaseName));
    BackupReport report;
    report.documents = copyDocuments(QDir::fromNativeSeparators(settings.Documents),
                                     partial.filePath(documentsName));
    // The name is chosen only after the copies, just before the rename, so a clash with a backup
    // made meanwhile is met by unusedName.
    report.folder = backups.filePath(unusedName(backups, name));
    if (!QDir().rename(partial.path(), report.folder))
        throw CommandError(QStringLiteral("Cannot name the backup %1")
                               .arg(QDir::toNativeSeparators(report.folder)));
    // The folder now lives under its final name and must not be removed when partial goes out of
    // scope.
    partial.setAutoRemove(false);
    created.keep();
    return report;
}

// One prunable backup: stamp is the yyyyMMdd-HHmmss text, number the -n suffix, 0 when absent
// since toInt of an empty capture gives 0.
struct Dated
{
    QString stamp;
    int number;
    QString name;
};

QStringList removeOldBackups(const QString& backupsFolder, int keep)
{
    // Names with a kind such as "-before-restore" do not match, so backups set aside before a
    // restore are never pruned; folders without a database are skipped too.
    static const QRegularExpression pattern(QStringLiteral("^Kivaro-(\\d{8}-\\d{6})(?:-(\\d+))?$"));
    const QDir backups(QDir::fromNativeSeparators(backupsFolder));
    std::vector<Dated> found;
    for (const QString& name : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch() &&
            QFileInfo::exists(backups.filePath(name + QLatin1Char('/') + databaseName)))
            found.push_back({match.captured(1), match.captured(2).toInt(), name});
    }
    // Newest first: fixed-width digits make the stamp text sort by time, and within one second
    // "-3" comes before "-2" before the unnumbered one.
    std::sort(found.begin(), found.end(), [](const Dated& a, const Dated& b) {
        return std::tie(a.stamp, a.number) > std::tie(b.stamp, b.number);
    });
    QStringList removed;
    // Everything after the first keep entries is removed; with keep 0 that includes the backup
    // just written.
    for (size_t i = size_t(keep); i < found.size(); ++i) {
        if (!QDir(backups.filePath(found[i].name)).removeRecursively())
            throw CommandError(QStringLiteral("Cannot remove the old backup %1")
                                   .arg(QDir::toNativeSeparators(backups.filePath(found[i].name))));
        removed << found[i].name;
    }
    return removed;
}

struct BackupSource
{
    QString database;
    QString documents; // empty when the backup has none
};

// A path that is not a folder is taken as the database file itself, unchecked here; a folder must
// hold Kivaro.sqlite and may hold Documents.
BackupSource backupSourceOf(const QString& backup)
{
    const QFileInfo info(backup);
    if (!info.isDir())
        return {info.absoluteFilePath(), {}};
    const QDir folder(info.absoluteFilePath());
    if (!QFileInfo(folder.filePath(databaseName)).isFile())
        throw CommandError(
            QStringLiteral("%1 holds no %2").arg(QDir::toNativeSeparators(backup), databaseName));
    const QString documents = folder.filePath(documentsName);
    return {folder.filePath(databaseName), QFileInfo(documents).isDir() ? documents : QString()};
}

void refuseUnsound(const QString& copy, const QString& backup)
{
    // First the SQLite integrity check, then opening it as the program does, whose DatabaseError
    // becomes a CommandError.
    const QStringList problems = SqliteFile(copy, SqliteFile::Mode::ReadOnly).integrityProblems();
    if (!problems.isEmpty())
        throw CommandError(QStringLiteral("The backup %1 is damaged (%2); nothing was changed")
                               .arg(QDir::toNativeSeparators(backup), problems.first()));
    try {
        openAsTheProgramDoes(copy);
    } catch (const DatabaseError& e) {
        throw CommandError(QStringLiteral("The backup %1 is not a Kivaro register (%2); nothing "
                                          "was changed")
                               .arg(QDir::toNativeSeparators(backup), e.message()));
    }
}

// A copy of the backup beside the register, so that the register is only ever replaced by a copy
// that has been checked where it lies.
QString checkedCopy(const QString& backupDatabase, const QString& registerFile, NewPaths& created)
{
    const QString copy = newPartialFile(registerFile);
    created.addFile(copy);
    // Any leftover file at that path is removed, since copyFile cannot copy over it.
    QFile::remove(copy);
    copyFile(backupDatabase, copy);
    refuseUnsound(copy, backupDatabase);
    return copy;
}

void replaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    // std::filesystem::rename replaces an existing file at the target; the UTF-16 conversion keeps
    // non-ASCII path names intact.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw CommandError(
            QStringLiteral("Cannot put %1 in place: %2")
                .arg(QDir::toNativeSeparators(to), QString::fromStdString(error.message())));
}

QString replaceWhileLocked(const TPermissions& settings, SqliteFile& current, const QString& copy)
{
    // Nobody can change the register while the lock is held, so what is kept is what is replaced.
    const QString aside =
        writeBackupFolder(settings, backupName(QStringLiteral("before-restore")),
                          [&](const QString& target) { onlineCopy(current.path(), target); })
            .folder;
    // After the set-aside backup, the checked copy is written over the register's contents through
    // SQLite and checked again; a failed check names the folder holding the register as it was.
    current.unlock();
    SqliteFile replacement(copy, SqliteFile::Mode::ReadOnly);
    current.copyFrom(replacement);
    const QStringList problems = current.integrityProblems();
    if (!problems.isEmpty())
        throw CommandError(
            QStringLiteral("After the restore the register fails the integrity check "
                           "(%1); the register as it was is in %2")
                .arg(problems.first(), QDir::toNativeSeparators(aside)));
    return aside;
}

// A register that is no database any more is kept byte for byte, then the file is swapped.
QString replaceUnreadable(const TPermissions& settings, const QString& registerFile,
                          const QString& copy)
{
    const QString aside =
        writeBackupFolder(settings, backupName(QStringLiteral("before-restore")),
                          [&](const QString& target) { copyFile(registerFile, target); })
            .folder;
    // The file is swapped only once its byte copy sits in a named backup.
    replaceFile(copy, registerFile);
    return aside;
}

QString replaceRegister(const TPermissions& settings, const QString& registerFile,
                        const QString& copy)
{
    {
        // The block ends current before replaceUnreadable swaps the file, so the register is no
        // longer held open then.
        SqliteFile current(registerFile, SqliteFile::Mode::ReadWrite);
        // Busy throws before anything is written; Taken replaces in place; Unreadable falls
        // through to the file swap.
        switch (current.lockForWriting()) {
        case SqliteFile::Lock::Busy:
            throw CommandError(
                QStringLiteral("The register %1 is being written by another program; "
                               "close Kivaro and try again. Nothing was changed")
                    .arg(QDir::toNativeSeparators(registerFile)));
        case SqliteFile::Lock::Taken:
            return replaceWhileLocked(settings, current, copy);
        case SqliteFile::Lock::Unreadable:
            break;
        }
    }
    return replaceUnreadable(settings, registerFile, copy);
}

bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    // A file that cannot be opened counts as different; sizes are compared first so files of
    // different length are not read.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.size() == second.size() && first.readAll() == second.readAll();
}

void restoreDocuments(const QString& from, const QString& to, RestoreReport& report)
{
    // No Documents in the backup means nothing to do; files only in the register's folder are left
    // alone.
    if (from.isEmpty())
        return;
    for (const QString& file : filesUnder(from)) {
        const QString target = QDir(to).filePath(file);
        if (!QFileInfo::exists(target)) {
            copyFile(QDir(from).filePath(file), target);
            ++report.documentsAdded;
        } else if (!sameContent(QDir(from).filePath(file), target)) {
            // A differing file keeps the register's version and is only listed in the report.
            report.documentsDiffering << file;
        }
    }
}
} // namespace

BackupReport backupRegister(const TPermissions& settings, int keep)
{
    const QString registerFile = sqliteRegisterFile(settings);
    if (!QFileInfo(registerFile).isFile())
        throw CommandError(QStringLiteral("The register %1 does not exist").arg(settings.DataPath));
    BackupReport report = writeBackupFolder(settings, backupName(), [&](const QString& target) {
        checkedOnlineCopy(registerFile, target);
    });
    // Pruning runs only after the new backup has its name, so a failed backup never removes old
    // ones.
    report.removed = removeOldBackups(settings.Backups, keep);
    return report;
}

RestoreReport restoreRegister(const TPermissions& settings, const QString& backup)
{
    const QString registerFile = sqliteRegisterFile(settings);
    const BackupSource source = backupSourceOf(backup);
    NewPaths created; // only ever the checked copy, gone once it has served
    // The backup is copied and checked before the register is touched, so a damaged backup changes
    // nothing.
    const QString copy = checkedCopy(source.database, registerFile, created);
    RestoreReport report;
    // With no register yet, the checked copy simply takes its place and nothing is set aside.
    if (QFileInfo::exists(registerFile))
        report.keptAside = replaceRegister(settings, registerFile, copy);
    else
        renameNew(copy, registerFile);
    // Documents come after the register, so a failure here leaves the register already replaced.
    restoreDocuments(source.documents, QDir::fromNativeSeparators(settings.Documents), report);
    return report;
}
