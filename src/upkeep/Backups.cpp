/*
 * Makes, prunes and restores backups of the register, and upgrades it, for both a SQLite register
 * file and a register on a server. A backup is a folder named Kivaro-stamp that holds
 * Kivaro.sqlite and a copy of the Documents folder. writeBackupFolder fills a hidden partial
 * folder, syncs it and only then renames it, so a folder with a final name is complete. A restore
 * checks a copy of the backup's database first. It then keeps the current register aside as a
 * before-restore backup and replaces it under one lock or transaction. Finally it adds missing
 * documents without overwriting any that differ.
 */
#include "Backups.h"

#include "Clock.h"
#include "CommandError.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "NewRegister.h"
#include "OwnerOnly.h"
#include "RegisterCheck.h"
#include "RegisterCopy.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "ServerSchema.h"
#include "SqliteFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <tuple>

namespace {
const QString databaseName = QStringLiteral("Kivaro.sqlite");
const QString documentsName = QStringLiteral("Documents");
// QTemporaryDir adds random characters after this prefix; removeStalePartialFolders looks for
// folders with it.
const QString partialFolderPrefix = QStringLiteral(".partial-");
// A backup's name tells when it was made.
const QString stampFormat = QStringLiteral("yyyyMMdd-HHmmss");

using DatabaseCopier = std::function<void(const QString& target)>;

QString sqliteRegisterFile(const TPermissions& settings)
{
    // The suffix is compared in lower case, so "Old.MDB" is refused as well.
    const QString suffix = QFileInfo(settings.DataPath).suffix().toLower();
    if (suffix == QLatin1String("accdb") || suffix == QLatin1String("mdb"))
        throw CommandError(QStringLiteral("The settings name the Access file %1; import it first "
                                          "with kivaro-admin import-access")
                               .arg(settings.DataPath));
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    // A folder is refused; what is returned is the path with forward slashes.
    if (QFileInfo(file).isDir())
        throw CommandError(registerFileProblem(file));
    return file;
}

QString backupName(const QString& kind = {})
{
    // The stamp is taken to the second from Clock::now, and "-before-restore" is appended when
    // kind is given.
    const QString name = QStringLiteral("Kivaro-") + Clock::now().toString(stampFormat);
    return kind.isEmpty() ? name : name + QLatin1Char('-') + kind;
}

QString unusedName(const QDir& folder, const QString& name)
{
    QString candidate = name;
    // Two backups made in the same second get "-2", "-3" and so on, which backupsNewestFirst reads
    // back as their number.
    for (int n = 2; folder.exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(name).arg(n);
    return candidate;
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Lists hidden files and files in subfolders, but not the folders themselves, as sorted
    // relative paths.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

int copyDocuments(const QString& from, const QString& to, const BackupProgress& progress)
{
    // -1 means there was no documents folder, which a report can tell apart from an empty one.
    if (!QFileInfo(from).isDir())
        return -1;
    if (!progress)
        return OwnerOnly::copyFolder(from, to);
    // Files are counted beforehand only when progress is wanted; progress then gets (0, total)
    // first and one call after each copied file.
    const int total = int(filesUnder(from).size());
    int copied = 0;
    progress(copied, total);
    return OwnerOnly::copyFolder(from, to, [&] { progress(++copied, total); });
}

void onlineCopy(const QString& database, const QString& target)
{
    // Read-write only so that a journal left by a crash is rolled back as the program would.
    SqliteFile source(database, SqliteFile::Mode::ReadWrite);
    SqliteFile copy(target, SqliteFile::Mode::Create);
    // The backup folder is synced whole once it is complete, and removed whole if it never is.
    copy.leaveSyncToCaller();
    copy.copyFrom(source);
}

void checkedOnlineCopy(const QString& database, const QString& target)
{
    onlineCopy(database, target);
    // The copy is reopened read-only to check it, so a failing check names the register rather
    // than the backup.
    const QStringList problems = SqliteFile(target, SqliteFile::Mode::ReadOnly).integrityProblems();
    if (!problems.isEmpty())
        throw CommandError(QStringLiteral("The copy of %1 fails the integrity check (%2); the "
                                          "register itself may be damaged: run kivaro-admin check")
                               .arg(QDir::toNativeSeparators(database), problems.first()));
}

// Fills a hidden folder in Backups and gives it its name only once it is complete.
BackupReport writeBackupFolder(const TPermissions& settings, const QString& name,
                               const DatabaseCopier& copyDatabase,
                               const BackupProgress& progress = {})
{
    const QDir backups(QDir::fromNativeSeparators(settings.Backups));
    NewPaths created;
    // The Backups folder is made if needed and registered in created, which is told to keep it
    // only at the end.
    created.makeFolder(backups.path());
    // QTemporaryDir removes the folder when it goes out of scope unless told otherwise, so a throw
    // at any point up to the rename leaves no partial folder behind.
    QTemporaryDir partial(backups.filePath(partialFolderPrefix + QStringLiteral("XXXXXX")));
    if (!partial.isValid())
        throw CommandError(QStringLiteral("Cannot write into %1: %2")
                               .arg(settings.Backups, partial.errorString()));
    // The database goes in first, so a copier that refuses, such as a newer version, stops before
    // any documents are copied.
    copyDatabase(partial.filePath(databaseName));
    BackupReport report;
    report.documents = copyDocuments(QDir::fromNativeSeparators(settings.Documents),
                                     partial.filePath(documentsName), progress);
    // All on the disk before the backup gets its name, and its name before it is said complete.
    OwnerOnly::syncToDisk(partial.path());
    // The name is chosen only after copying, so unusedName sees every backup made in the meantime.
    report.folder = backups.filePath(unusedName(backups, name));
    if (!QDir().rename(partial.path(), report.folder))
        throw CommandError(QStringLiteral("Cannot name the backup %1")
                               .arg(QDir::toNativeSeparators(report.folder)));
    // Must follow the rename; otherwise the finished backup would be deleted when partial goes out
    // of scope.
    partial.setAutoRemove(false);
    // Syncs the new folder entry so that its name survives a crash.
    OwnerOnly::syncEntry(report.folder);
    created.keep();
    return report;
}

struct Dated
{
    // Fixed-width yyyyMMdd-HHmmss text, so comparing it as text orders the stamps by time.
    QString stamp;
    // 0 when the name has no numeric suffix.
    int number;
    QString name;
};

std::vector<Dated> backupsNewestFirst(const QDir& backups)
{
    // Copies kept aside by a restore count as well: they are backups like any other.
    static const QRegularExpression pattern(
        QStringLiteral("^Kivaro-(\\d{8}-\\d{6})(?:-before-restore)?(?:-(\\d+))?$"));
    std::vector<Dated> found;
    for (const QString& name : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch() &&
            QFileInfo::exists(backups.filePath(name + QLatin1Char('/') + databaseName)))
            found.push_back({match.captured(1), match.captured(2).toInt(), name});
    }
    std::sort(found.begin(), found.end(), [](const Dated& a, const Dated& b) {
        return std::tie(a.stamp, a.number) > std::tie(b.stamp, b.number);
    });
    return found;
}

QStringList removeOldBackups(const QString& backupsFolder, int keep)
{
    const QDir backups(QDir::fromNativeSeparators(backupsFolder));
    const std::vector<Dated> found = backupsNewestFirst(backups);
    QStringList removed;
    // For example, keep 3 with 5 found removes the two oldest, and a keep at or above the count
    // removes none. A failure partway leaves the earlier removals done.
    for (size_t i = size_t(keep); i < found.size(); ++i) {
        if (!QDir(backups.filePath(found[i].name)).removeRecursively())
            throw CommandError(QStringLiteral("Cannot remove the old backup %1")
                                   .arg(QDir::toNativeSeparators(backups.filePath(found[i].name))));
        removed << found[i].name;
    }
    return removed;
}

QStringList removeStalePartialFolders(const QString& backupsFolder)
{
    const QDir backups(QDir::fromNativeSeparators(backupsFolder));
    QStringList removed;
    for (const QFileInfo& folder : backups.entryInfoList({partialFolderPrefix + QLatin1Char('*')},
                                                         QDir::Dirs | QDir::Hidden)) {
        // Only folders that isStale reports are removed; any others are left.
        if (!isStale(folder.absoluteFilePath()))
            continue;
        if (!QDir(folder.absoluteFilePath()).removeRecursively())
            throw CommandError(QStringLiteral("Cannot remove %1, left by an interrupted run")
                                   .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
        removed << QDir::toNativeSeparators(folder.absoluteFilePath());
    }
    return removed;
}

struct BackupSource
{
    QString database;
    QString documents; // empty when the backup has none
};

BackupSource backupSourceOf(const QString& backup)
{
    const QFileInfo info(backup);
    // A plain file is taken to be the database itself, with no documents.
    if (!info.isDir())
        return {info.absoluteFilePath(), {}};
    const QDir folder(info.absoluteFilePath());
    if (!QFileInfo(folder.filePath(databaseName)).isFile())
        throw CommandError(
            QStringLiteral("%1 holds no %2").arg(QDir::toNativeSeparators(backup), databaseName));
    const QString documents = folder.filePath(documentsName);
    // Documents are restored only when the backup holds a Documents folder; otherwise the empty
    // string tells restoreDocuments to skip them.
    return {folder.filePath(databaseName), QFileInfo(documents).isDir() ? documents : QString()};
}

void refuseUnsound(const QString& copy, const QString& backup)
{
    // Checks run in order: integrity, not newer than the program, no schema deviations, then for
    // the current version an open like the program's. A DatabaseError from the later steps is
    // reported as "not a Kivaro register".
    const QStringList problems = SqliteFile(copy, SqliteFile::Mode::ReadOnly).integrityProblems();
    if (!problems.isEmpty())
        throw CommandError(QStringLiteral("The backup %1 is damaged (%2); nothing was changed")
                               .arg(QDir::toNativeSeparators(backup), problems.first()));
    try {
        refuseNewerVersion(copy,
                           QStringLiteral("The backup %1").arg(QDir::toNativeSeparators(backup)));
        if (const QStringList foreign = schemaDeviationsOf(copy); !foreign.isEmpty())
            throw CommandError(
                QStringLiteral("The backup %1 is not a Kivaro register as Kivaro "
                               "makes it (%2); nothing was changed")
                    .arg(QDir::toNativeSeparators(backup), foreign.join(QStringLiteral("; "))));
        // An older register is exactly its version's; the program opens it once upgraded.
        if (schemaVersionOf(copy) == Schema::CurrentVersion)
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
    // The copy is registered among the new paths before anything is written to it, and any file
    // already at that name is removed so copyFile starts fresh.
    const QString copy = newPartialFile(registerFile);
    created.addFile(copy);
    QFile::remove(copy);
    OwnerOnly::copyFile(backupDatabase, copy);
    refuseUnsound(copy, backupDatabase);
    return copy;
}

void replaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    // std::filesystem::rename replaces an existing target; the UTF-16 paths keep non-ASCII names
    // intact.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw CommandError(
            QStringLiteral("Cannot put %1 in place: %2")
                .arg(QDir::toNativeSeparators(to), QString::fromStdString(error.message())));
}

void refuseBusy(const QString& registerFile)
{
    throw CommandError(QStringLiteral("The register %1 is being written by another program; "
                                      "close Kivaro and try again. Nothing was changed")
                           .arg(QDir::toNativeSeparators(registerFile)));
}

// The register is kept aside and replaced under one lock that shuts every other connection out,
// so that what is kept is exactly what is replaced and no write can fall in between.
QString replaceReadable(const TPermissions& settings, const QString& registerFile,
                        const QString& copy, const std::function<void()>& beforeReplacing)
{
    // The register is opened read-write so replaceWith can lock and overwrite it, and the
    // replacement only read-only.
    SqliteFile current(registerFile, SqliteFile::Mode::ReadWrite);
    SqliteFile replacement(copy, SqliteFile::Mode::ReadOnly);
    QString aside;
    // The callback runs while the lock is held, so the before-restore copy is made from the very
    // bytes that are then replaced, and beforeReplacing runs at that moment as well.
    const SqliteFile::Lock lock = current.replaceWith(replacement, [&] {
        aside = writeBackupFolder(settings, backupName(QStringLiteral("before-restore")),
                                  [&](const QString& target) { current.copyBytesTo(target); })
                    .folder;
        if (beforeReplacing)
            beforeReplacing();
    });
    // Busy throws; Unreadable returns an empty name, which tells replaceRegister to keep and swap
    // the file byte for byte instead.
    if (lock == SqliteFile::Lock::Busy)
        refuseBusy(registerFile);
    if (lock == SqliteFile::Lock::Unreadable)
        return {};
    // The replaced register is checked in place, and a failure names the folder where the old one
    // was kept.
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
                          [&](const QString& target) { OwnerOnly::copyFile(registerFile, target); })
            .folder;
    replaceFile(copy, registerFile);
    return aside;
}

QString replaceRegister(const TPermissions& settings, const QString& registerFile,
                        const QString& copy, const std::function<void()>& beforeReplacing)
{
    const QString aside = replaceReadable(settings, registerFile, copy, beforeReplacing);
    // An empty aside means the readable path could not open the register as a database.
    return aside.isEmpty() ? replaceUnreadable(settings, registerFile, copy) : aside;
}

bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    // Returns false when either file cannot be opened, so an unreadable target counts as
    // differing; contents are read only when the sizes match.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.size() == second.size() && first.readAll() == second.readAll();
}

void restoreDocuments(const QString& from, const QString& to, RestoreReport& report)
{
    // Only missing files are added. A file that exists with other content is listed and left as it
    // is, and files found only in the current folder stay.
    if (from.isEmpty())
        return;
    for (const QString& file : filesUnder(from)) {
        const QString target = QDir(to).filePath(file);
        if (!QFileInfo::exists(target)) {
            OwnerOnly::copyFile(QDir(from).filePath(file), target);
            ++report.documentsAdded;
        } else if (!sameContent(QDir(from).filePath(file), target)) {
            report.documentsDiffering << file;
        }
    }
}
bool onServer(const TPermissions& settings)
{
    return RegisterLocation::isServerAddress(settings.DataPath);
}

QStringList columnOf(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    // Forward-only, since each value is read once.
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw DatabaseError(Connection::messageOf(query.lastError()));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

void execAll(QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        // Stops at the first failing statement; the earlier ones have already run within the
        // caller's transaction.
        if (!query.exec(statement))
            throw DatabaseError(Connection::messageOf(query.lastError()));
    }
}

// What other roles may do with the register's tables and their key sequences, as the GRANTs that
// give it again once the tables are made anew.
QStringList grantsOnRegister(QSqlDatabase& db)
{
    // Reads the access lists of the ordinary tables ('r') and sequences ('S') in the current
    // schema, skipping the owner's own rights, as GRANT statements. For example, "GRANT SELECT ON
    // TABLE documents TO reader"; grantee 0 becomes PUBLIC. They must be read before the tables
    // are dropped.
    return columnOf(
        db, QStringLiteral(
                "select format('GRANT %s ON %s %I TO %s%s', a.privilege_type, case c.relkind "
                "when 'S' then 'SEQUENCE' else 'TABLE' end, c.relname, case when a.grantee = 0 "
                "then 'PUBLIC' else quote_ident(pg_get_userbyid(a.grantee)) end, case when "
                "a.is_grantable then ' WITH GRANT OPTION' else '' end) from pg_class c, "
                "aclexplode(c.relacl) a where c.relnamespace = current_schema()::regnamespace and "
                "c.relkind in ('r', 'S') and a.grantee <> c.relowner order by 1"));
}

// Writes wait until the restore is over; reads go on until the tables are replaced.
void lockRegister(QSqlDatabase& db)
{
    // Taken inside the caller's transaction, so the lock holds until that transaction ends.
    execAll(db, {QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE")
                     .arg(ServerSchema::registerTables().join(QStringLiteral(", ")))});
}

// A copy of the backup's database, checked where it lies: a backup that changes meanwhile changes
// nothing.
QString checkedScratchCopy(const QString& backupDatabase, const QTemporaryDir& scratch)
{
    if (!scratch.isValid())
        throw CommandError(
            QStringLiteral("Cannot make a temporary folder: %1").arg(scratch.errorString()));
    // The copy lives in scratch, which must stay alive as long as the copy is used.
    const QString copy = scratch.filePath(databaseName);
    OwnerOnly::copyFile(backupDatabase, copy);
    refuseUnsound(copy, backupDatabase);
    // The version is checked after refuseUnsound has made sure the copy is a sound register.
    const int version = schemaVersionOf(copy);
    if (version != Schema::CurrentVersion)
        throw CommandError(
            QStringLiteral("The backup %1 is %2. A register on a server is always of this "
                           "version: restore the backup to a register file, upgrade it there, "
                           "then bring it up with kivaro-admin copy. Nothing was changed")
                .arg(QDir::toNativeSeparators(backupDatabase), olderVersionNote(version)));
    return copy;
}

// The register on the server is kept aside and replaced in one transaction that holds its tables
// locked throughout: what is kept is exactly what is replaced, and no write falls in between. The
// tables are made anew, so that the history, which is only ever added to, is the backup's.
QString replaceServerRegister(const TPermissions& settings, QSqlDatabase& backup,
                              const std::function<void()>& beforeReplacing)
{
    Connection current; // opens only a register exactly as Kivaro made it, so only that is dropped
    current.setDatabase(settings.DataPath);
    current.connect();
    QSqlDatabase db = current.database();
    QString aside;
    // Lock, keep aside, read the grants, drop, copy the backup and grant again, all as one unit
    // with the tables locked throughout.
    inTransaction(db, [&] {
        lockRegister(db);
        aside = writeBackupFolder(settings, backupName(QStringLiteral("before-restore")),
                                  [&](const QString& target) { copyIntoNewFile(db, target); })
                    .folder;
        if (beforeReplacing)
            beforeReplacing();
        // Read before the drop, because dropping the tables takes their access lists with them.
        const QStringList grants = grantsOnRegister(db);
        execAll(db, ServerSchema::dropStatements());
        copyIntoServer(backup, db);
        execAll(db, grants);
    });
    return aside;
}

// A database that holds nothing yet takes the backup as it stands.
bool restoredIntoEmptyDatabase(const QString& address, QSqlDatabase& backup)
{
    ServerDatabase server(address);
    // A database that already holds something is not touched here and goes to
    // replaceServerRegister.
    if (!Schema::holdsNothing(server.database()))
        return false;
    inTransaction(server.database(), [&] {
        // Checked again inside the transaction, so a database that was filled after the first
        // check is refused.
        server.refuseUnlessEmpty();
        copyIntoServer(backup, server.database());
    });
    return true;
}

RestoreReport restoreOnServer(const TPermissions& settings, const QString& backup,
                              const std::function<void()>& beforeReplacing)
{
    const BackupSource source = backupSourceOf(backup);
    RestoreReport report;
    report.leftoversRemoved = removeStalePartialFolders(settings.Backups);
    const QTemporaryDir scratch;
    const QString copy = checkedScratchCopy(source.database, scratch);
    {
        Connection backupFile;
        backupFile.setDatabase(copy);
        backupFile.connect();
        QSqlDatabase from = backupFile.database();
        // The backup copy is read as one state across both the empty check and the copy.
        inConsistentRead(from, [&] {
            if (!restoredIntoEmptyDatabase(settings.DataPath, from))
                report.keptAside = replaceServerRegister(settings, from, beforeReplacing);
        });
    }
    // Documents are restored only after the database step has gone through.
    restoreDocuments(source.documents, QDir::fromNativeSeparators(settings.Documents), report);
    return report;
}

// The server's own transaction keeps the register as it was should any statement fail; the
// backup made first is a file of the current version, which an older register cannot be copied
// into, so none is made.
UpgradeReport upgradeServerRegister(const TPermissions& settings)
{
    ServerDatabase server(settings.DataPath);
    QSqlDatabase& db = server.database();
    // A register that differs from its own version's schema is refused before its version is even
    // read.
    if (const QStringList foreign = Schema::deviationsFromItsVersion(db); !foreign.isEmpty())
        throw CommandError(QStringLiteral("The register %1 is not as Kivaro made it (%2); nothing "
                                          "was changed")
                               .arg(server.shownName(), foreign.join(QStringLiteral("; "))));
    UpgradeReport report;
    report.fromVersion = Schema::versionOf(db);
    // A register already current is reported with upgraded left false.
    if (report.fromVersion == Schema::CurrentVersion)
        return report;
    Schema::upgrade(db);
    report.upgraded = true;
    return report;
}

// A relative folder would be taken from wherever the program or kivaro-admin happens to run.
bool backupsFolderIsFullPath(const TPermissions& settings)
{
    return QDir::isAbsolutePath(QDir::fromNativeSeparators(settings.Backups));
}

void refuseRelativeBackupsFolder(const TPermissions& settings)
{
    if (!backupsFolderIsFullPath(settings))
        throw CommandError(QStringLiteral("The Backups setting \"%1\" is not a full folder path; "
                                          "no backup was made")
                               .arg(settings.Backups));
}

BackupReport backupFileRegister(const TPermissions& settings, const BackupProgress& progress)
{
    const QString registerFile = sqliteRegisterFile(settings);
    // Checked before any folder is made, so a missing or unusable register leaves no backup
    // folder.
    if (const QString problem = registerFileProblem(registerFile); !problem.isEmpty())
        throw CommandError(problem);
    return writeBackupFolder(
        settings, backupName(),
        [&](const QString& target) {
            checkedOnlineCopy(registerFile, target);
            // Checked on the copy; refusing here throws before the rename, so a newer register
            // leaves no named backup.
            refuseNewerVersion(
                target,
                QStringLiteral("The register %1").arg(QDir::toNativeSeparators(registerFile)));
        },
        progress);
}

// A checked register file of the server's register, read as one state while others go on.
BackupReport backupServerRegister(const TPermissions& settings, const BackupProgress& progress)
{
    return writeBackupFolder(
        settings, backupName(),
        [&](const QString& target) { copyRegister(settings.DataPath, target); }, progress);
}
} // namespace

BackupReport backupRegister(const TPermissions& settings, int keep, const BackupProgress& progress)
{
    // Refused before anything is written or removed.
    refuseRelativeBackupsFolder(settings);
    const OwnerOnly::CreationScope ownerOnly;
    // Leftovers are cleared before the new backup, and old backups are pruned only after it has
    // its name, so it counts among the keep newest.
    const QStringList leftovers = removeStalePartialFolders(settings.Backups);
    BackupReport report = onServer(settings) ? backupServerRegister(settings, progress)
                                             : backupFileRegister(settings, progress);
    report.leftoversRemoved = leftovers;
    report.removed = removeOldBackups(settings.Backups, keep);
    return report;
}

std::optional<int> daysSinceNewestBackup(const TPermissions& settings)
{
    // Returns nullopt when the Backups setting is relative or no backup is found.
    if (!backupsFolderIsFullPath(settings))
        return std::nullopt;
    const std::vector<Dated> backups =
        backupsNewestFirst(QDir(QDir::fromNativeSeparators(settings.Backups)));
    if (backups.empty())
        return std::nullopt;
    const QDateTime made = QDateTime::fromString(backups.front().stamp, stampFormat);
    // Counted in calendar days, so a backup made late yesterday is 1 day old even if it is only
    // hours old.
    return int(made.date().daysTo(Clock::now().date()));
}

RestoreReport restoreRegister(const TPermissions& settings, const QString& backup,
                              const std::function<void()>& beforeReplacing)
{
    if (onServer(settings))
        return restoreOnServer(settings, backup, beforeReplacing);
    const QString registerFile = sqliteRegisterFile(settings);
    const BackupSource source = backupSourceOf(backup);
    RestoreReport report;
    // Clears both the partial files beside the register and the partial folders under Backups.
    report.leftoversRemoved =
        removeStalePartialFiles(registerFile) + removeStalePartialFolders(settings.Backups);
    NewPaths created; // only ever the checked copy, gone once it has served
    const QString copy = checkedCopy(source.database, registerFile, created);
    // Read from the checked copy, so the report tells which version was restored; an older one is
    // restored as it is.
    report.version = schemaVersionOf(copy);
    // With no register file there is nothing to keep aside, and the checked copy is simply renamed
    // into place.
    if (QFileInfo::exists(registerFile))
        report.keptAside = replaceRegister(settings, registerFile, copy, beforeReplacing);
    else
        renameNew(copy, registerFile);
    restoreDocuments(source.documents, QDir::fromNativeSeparators(settings.Documents), report);
    return report;
}

UpgradeReport upgradeRegister(const TPermissions& settings)
{
    if (onServer(settings))
        return upgradeServerRegister(settings);
    const QString registerFile = sqliteRegisterFile(settings);
    if (const QString problem = registerFileProblem(registerFile); !problem.isEmpty())
        throw CommandError(problem);
    const QString shown =
        QStringLiteral("The register %1").arg(QDir::toNativeSeparators(registerFile));
    // Refused before the version is read, so a newer register is never treated as one to upgrade.
    refuseNewerVersion(registerFile, shown);
    UpgradeReport report;
    report.fromVersion = schemaVersionOf(registerFile);
    if (report.fromVersion == Schema::CurrentVersion)
        return report;
    // Checked before the backup, so that a register nobody may upgrade leaves no backup behind.
    if (const QStringList foreign = schemaDeviationsOf(registerFile); !foreign.isEmpty())
        throw CommandError(QStringLiteral("%1 is not as Kivaro made it (%2); nothing was changed")
                               .arg(shown, foreign.join(QStringLiteral("; "))));
    // An upgrade goes ahead only once a backup can be made first.
    if (settings.Backups.isEmpty())
        throw CommandError(QStringLiteral("No Backups folder is set, so no backup can be made "
                                          "first; %1 was not changed")
                               .arg(QDir::toNativeSeparators(registerFile)));
    // Made with the default number of kept backups, so this backup may also prune old ones.
    report.backup = backupRegister(settings, defaultBackupsKept);
    // Upgraded in place only after the backup has its name.
    Schema::upgrade(registerFile);
    report.upgraded = true;
    return report;
}
