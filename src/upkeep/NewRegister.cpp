/*
 * Creates a new register, either as an SQLite file or in an empty server database. createRegister
 * first refuses an existing database file and, unless forced, existing settings. It makes the
 * folders and builds and fills the database in a partial file beside the target. That file is
 * checked against the schema, renamed into place, and the settings are written last. NewPaths
 * records each folder and file it creates, and its destructor removes them in reverse order unless
 * keep() was reached. On a server, the whole schema and filling happen in one transaction instead.
 * The partial-file helpers name, age and clear files left by interrupted runs.
 */
#include "NewRegister.h"

#include "CommandError.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "RegisterSettings.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "ServerSchema.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {
// A partial is stale once nothing in it was written for an hour. A lock would serve as well while
// every command ends normally, but a killed command leaves its lock behind too, which would then
// have to be judged stale in turn; an age needs nothing left behind. Every command writes its
// partials continuously and is done in minutes, so an hour never takes one from a running command.
constexpr qint64 staleAfterSeconds = 60 * 60;

// This must match the ending of the template in newPartialFile, or removeStalePartialFiles would
// not find those files.
const QString partialSuffix = QStringLiteral(".partial");

QString nativeAbsolute(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void refuseExistingDatabase(const QString& databaseFile)
{
    if (QFileInfo::exists(databaseFile))
        throw CommandError(QStringLiteral("%1 already exists; a register is never overwritten")
                               .arg(QDir::toNativeSeparators(databaseFile)));
}

void refuseExistingSettings(bool force)
{
    if (!force && RegisterSettings::exist())
        throw CommandError(
            QStringLiteral("Settings already exist in %1; add --force to point them at the new "
                           "register")
                .arg(RegisterSettings::location()));
}

void refuseUnlikeKivaros(QSqlDatabase& db)
{
    if (const QStringList deviations = Schema::deviationsOf(db); !deviations.isEmpty())
        throw CommandError(QStringLiteral("The new register is not as Kivaro makes it (%1); it "
                                          "was not kept")
                               .arg(deviations.join(QStringLiteral("; "))));
}

void makeFolders(const RegisterLayout& layout, NewPaths& created)
{
    for (const QString& folder : {layout.documents, layout.reports, layout.backups})
        created.makeFolder(folder);
}

// The partial is recorded in created before the connection opens, so any later failure leaves it
// to be removed. The schema check runs after the fill has committed, on the data as written.
QString buildDatabase(const RegisterLayout& layout, NewPaths& created, const RegisterFiller& fill)
{
    const QString partial = newPartialFile(layout.databaseFile);
    created.addFile(partial);
    Connection connection;
    connection.setDatabase(partial);
    connection.connect();
    QSqlDatabase db = connection.database();
    Schema::create(db);
    inTransaction(db, [&] { fill(db, layout, created); });
    refuseUnlikeKivaros(db);
    return partial;
}
} // namespace

// Every path hangs off the cleaned absolute root. For a root R, the database is
// R/Database/Kivaro.sqlite, and the other folders are R/Documents, R/Reports and R/Backups.
RegisterLayout::RegisterLayout(const QString& dir)
    : root(QDir::cleanPath(QFileInfo(dir).absoluteFilePath())),
      databaseFolder(QDir(root).filePath(QStringLiteral("Database"))),
      databaseFile(QDir(databaseFolder).filePath(QStringLiteral("Kivaro.sqlite"))),
      documents(QDir(root).filePath(QStringLiteral("Documents"))),
      reports(QDir(root).filePath(QStringLiteral("Reports"))),
      backups(QDir(root).filePath(QStringLiteral("Backups")))
{
}

// The settings keep absolute paths with native separators.
TPermissions RegisterLayout::settings() const
{
    return {nativeAbsolute(databaseFile), nativeAbsolute(reports), nativeAbsolute(backups),
            nativeAbsolute(documents)};
}

// Reverse order removes files and inner folders before the folders that hold them. rmdir removes
// only empty folders, so anything another process put inside is left.
NewPaths::~NewPaths()
{
    if (m_kept)
        return;
    for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) {
        if (it->second)
            QDir().rmdir(it->first); // only ever an empty folder
        else
            QFile::remove(it->first);
    }
}

// The loop walks up from the path to the first ancestor that exists, collecting the missing
// folders outermost first. If only a exists for a/b/c, missing is a/b then a/b/c. Each folder is
// created owner-only and recorded for removal. A path that already exists as a file passes the
// loop but fails the final isDir check.
void NewPaths::makeFolder(const QString& path)
{
    QStringList missing;
    for (QFileInfo folder(QDir::cleanPath(path)); !folder.exists();
         folder = QFileInfo(folder.absolutePath()))
        missing.prepend(folder.absoluteFilePath());
    for (const QString& folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            throw CommandError(QStringLiteral("Cannot create the folder %1")
                                   .arg(QDir::toNativeSeparators(folder)));
        m_paths.emplace_back(folder, true);
    }
    if (!QFileInfo(path).isDir())
        throw CommandError(
            QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path)));
}

void NewPaths::addFile(const QString& path)
{
    m_paths.emplace_back(path, false);
}

QString newPartialFile(const QString& target)
{
    // QTemporaryFile replaces XXXXXX with unique characters, giving a name such as
    // Kivaro.sqlite.<unique>.partial beside the target. Auto-removal is turned off so the file
    // outlives this object.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX.partial"));
    file.setAutoRemove(false);
    if (!file.open())
        throw CommandError(QStringLiteral("Cannot create a file beside %1: %2")
                               .arg(QDir::toNativeSeparators(target), file.errorString()));
    return file.fileName();
}

// Only files named like newPartialFile's names for this target are considered. A partial is kept
// while it, or an existing -journal beside it, was written within the hour. The journal is removed
// before the partial. The paths actually removed are returned.
QStringList removeStalePartialFiles(const QString& target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    QStringList removed;
    for (const QFileInfo& partial :
         info.dir().entryInfoList({prefix + QStringLiteral("*") + partialSuffix}, QDir::Files)) {
        const QString journal = partial.absoluteFilePath() + QStringLiteral("-journal");
        if (!isStale(partial.absoluteFilePath()) ||
            (QFileInfo::exists(journal) && !isStale(journal)))
            continue;
        QFile::remove(journal);
        if (!QFile::remove(partial.absoluteFilePath()))
            throw CommandError(QStringLiteral("Cannot remove %1, left by an interrupted run")
                                   .arg(QDir::toNativeSeparators(partial.absoluteFilePath())));
        removed << QDir::toNativeSeparators(partial.absoluteFilePath());
    }
    return removed;
}

// A path is stale only when it, and for a folder every entry beneath it, was last modified more
// than staleAfterSeconds ago in UTC.
bool isStale(const QString& path)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-staleAfterSeconds);
    if (QFileInfo(path).lastModified().toUTC() > limit)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified().toUTC() > limit)
            return false;
    }
    return true;
}

void renameNew(const QString& from, const QString& to)
{
    // The target is checked again just before the rename, so something made there since the first
    // check is never replaced.
    if (QFileInfo::exists(to))
        throw CommandError(QStringLiteral("%1 appeared meanwhile; it was left as it is")
                               .arg(QDir::toNativeSeparators(to)));
    QFile file(from);
    if (!file.rename(to))
        throw CommandError(QStringLiteral("Cannot put %1 in place: %2")
                               .arg(QDir::toNativeSeparators(to), file.errorString()));
}

// The refusals run before anything is made. The database file is recorded only after the rename,
// so a failure in writing the settings still removes it. keep() comes last, so every earlier throw
// undoes what was created.
RegisterLayout createRegister(const QString& dir, bool force, const RegisterFiller& fill)
{
    const RegisterLayout layout(dir);
    refuseExistingDatabase(layout.databaseFile);
    refuseExistingSettings(force);
    NewPaths created;
    created.makeFolder(layout.databaseFolder);
    makeFolders(layout, created);
    const QString partial = buildDatabase(layout, created, fill);
    renameNew(partial, layout.databaseFile);
    created.addFile(layout.databaseFile);
    RegisterSettings::write(layout.settings());
    created.keep();
    return layout;
}

// No database file is made here. The server must be empty, and the schema, the fill and the check
// all share one transaction, so a failure leaves it empty again. The settings name the server
// address as DataPath.
TPermissions createServerRegister(const QString& address, const QString& dir, bool force,
                                  const RegisterFiller& fill)
{
    const RegisterLayout layout(dir);
    refuseExistingSettings(force);
    NewPaths created;
    makeFolders(layout, created);
    ServerDatabase server(address);
    QSqlDatabase& db = server.database();
    inTransaction(db, [&] {
        server.refuseUnlessEmpty();
        for (const QString& statement : ServerSchema::createStatements()) {
            QSqlQuery query(db);
            if (!query.exec(statement))
                throw DatabaseError(Connection::messageOf(query.lastError()));
        }
        fill(db, layout, created);
        refuseUnlikeKivaros(db);
    });
    TPermissions settings = layout.settings();
    settings.DataPath = address;
    RegisterSettings::write(settings);
    created.keep();
    return settings;
}

// Any exception from work rolls the transaction back and is rethrown unchanged. A failed begin or
// commit throws DatabaseError with the driver's message.
void inTransaction(QSqlDatabase& db, const std::function<void()>& work)
{
    if (!db.transaction())
        throw DatabaseError(Connection::messageOf(db.lastError()));
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DatabaseError(Connection::messageOf(db.lastError()));
}
