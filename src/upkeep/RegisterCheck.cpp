#include "RegisterCheck.h"

#include "CommandError.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "NewRegister.h"
#include "PrivateFiles.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "SqliteFile.h"
#include "Statement.h"
#include "TableObject.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

namespace {
// A read-only connection of its own to a database file, removed again with it.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString& file)
        : m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
    {
        m_db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?mode=ro"));
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!m_db.open())
            m_failure =
                QStringLiteral("Cannot open %1: %2")
                    .arg(QDir::toNativeSeparators(file), Connection::messageOf(m_db.lastError()));
    }
    ~ReadOnlyDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    // Throws DatabaseError when the file could not be opened.
    QSqlDatabase& database()
    {
        if (!m_failure.isEmpty())
            throw DatabaseError(m_failure);
        return m_db;
    }

private:
    static inline const QString connectionName = QStringLiteral("kivaro-admin-read-only");
    QSqlDatabase m_db;
    QString m_failure;
};

// What the schema's deviations say of a register of report.version: a newer one is named as such,
// and a sound one of this version is then opened as the program opens it, every table read.
void judgeSchema(const QStringList& deviations, const QString& dataPath, CheckReport& report)
{
    if (report.version > Schema::CurrentVersion) {
        report.damage = deviations;
        return;
    }
    for (const QString& deviation : deviations)
        report.damage << QStringLiteral("Not as Kivaro makes it: %1").arg(deviation);
    if (report.damage.isEmpty() && report.version == Schema::CurrentVersion)
        openAsTheProgramDoes(dataPath);
}

// Puts what is wrong with the register's database (or why it could not be read) into the report;
// the version is set once the schema could be read. A register of an older version is sound as
// long as its schema is exactly that version's.
void lookOverFile(const QString& file, CheckReport& report)
{
    if (const QString problem = registerFileProblem(file); !problem.isEmpty()) {
        report.unreadable << problem;
        return;
    }
    try {
        if (const QStringList problems =
                SqliteFile(file, SqliteFile::Mode::ReadOnly).integrityProblems();
            !problems.isEmpty()) {
            report.damage = problems;
            return;
        }
        report.version = schemaVersionOf(file);
        judgeSchema(schemaDeviationsOf(file), file, report);
    } catch (const DatabaseError& e) {
        (e.accessDenied() ? report.unreadable : report.damage) << e.message();
    } catch (const CommandError& e) {
        report.damage << e.message();
    }
}

// The same for a register on a server, which keeps its own storage sound: whether the database
// holds the register exactly as Kivaro makes it, every table of it readable. A server that cannot
// be reached or that refuses the user says nothing of the register itself.
void lookOverServer(const QString& address, CheckReport& report)
{
    std::optional<ServerDatabase> server;
    try {
        server.emplace(address);
    } catch (const CommandError& e) {
        report.unreadable << e.message();
        return;
    }
    try {
        QSqlDatabase& db = server->database();
        if (Schema::holdsNothing(db)) {
            report.damage << QStringLiteral("The database %1 holds no Kivaro register")
                                 .arg(server->shownName());
            return;
        }
        report.version = Schema::versionOf(db);
        judgeSchema(Schema::deviationsFromItsVersion(db), address, report);
    } catch (const DatabaseError& e) {
        (e.accessDenied() ? report.unreadable : report.damage) << e.message();
    } catch (const CommandError& e) {
        report.damage << e.message();
    }
}

// The change history's keys are given one after another and its rows are never removed, so on a
// file every missing key is an entry someone removed behind Kivaro's back.
void findHistoryGaps(Connection& connection, CheckReport& report)
{
    // Listed by range, the first few; more only counted.
    constexpr int rangesListed = 20;
    Statement gaps(
        connection,
        QStringLiteral("select first, last from (select prev + 1 as first, HistoryID - 1 as last "
                       "from (select HistoryID, lag(HistoryID, 1, 0) over (order by HistoryID) "
                       "as prev from History) where HistoryID > prev + 1 union all select "
                       "coalesce((select max(HistoryID) from History), 0) + 1, seq from "
                       "sqlite_sequence where name = 'History' and seq > coalesce((select "
                       "max(HistoryID) from History), 0)) order by first"));
    gaps.open();
    qint64 missing = 0;
    int ranges = 0;
    for (; !gaps.eof(); gaps.next()) {
        const qint64 first = gaps.field(QStringLiteral("first")).asString().toLongLong();
        const qint64 last = gaps.field(QStringLiteral("last")).asString().toLongLong();
        missing += last - first + 1;
        if (++ranges <= rangesListed)
            report.historyGaps << (first == last
                                       ? QStringLiteral("entry %1").arg(first)
                                       : QStringLiteral("entries %1 to %2").arg(first).arg(last));
    }
    if (ranges > rangesListed)
        report.historyGaps << QStringLiteral("and %1 more ranges, %2 entries in all")
                                  .arg(ranges - rangesListed)
                                  .arg(missing);
}

// Paths as the file system compares them: Windows ignores case, the others do not.
QString pathKey(const QString& path)
{
    const QString clean =
        QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
#ifdef Q_OS_WIN
    return clean.toLower();
#else
    return clean;
#endif
}

void findDocumentProblems(Connection& connection, const QString& documentsFolder,
                          CheckReport& report)
{
    // The folder is listed before the rows are read: a document attached meanwhile has its row
    // committed before its file takes its name, so a file listed here is never missed below.
    const QDir folder(QDir::fromNativeSeparators(documentsFolder));
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    Statement documents(connection, QStringLiteral("select DocumentID, ID, Document_Name from "
                                                   "Documents order by DocumentID"));
    documents.open();
    QSet<QString> named;
    for (; !documents.eof(); documents.next()) {
        const QString name = documents.field(QStringLiteral("Document_Name")).asString();
        named.insert(pathKey(name));
        if (!QFileInfo(QDir::fromNativeSeparators(name)).isFile())
            report.missingDocuments
                << QStringLiteral("Document %1 of member %2: %3")
                       .arg(documents.field(QStringLiteral("DocumentID")).asString(),
                            documents.field(QStringLiteral("ID")).asString(), name);
    }
    for (const QFileInfo& file : files) {
        if (named.contains(pathKey(file.absoluteFilePath())))
            continue;
        const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
        if (PrivateFiles::isTemporaryName(file.fileName()))
            report.temporaryFiles << path;
        else
            report.strayFiles << path;
    }
}

void findSharedCertificates(Connection& connection, CheckReport& report)
{
    Statement members(
        connection,
        QStringLiteral("select Certificate, ID, LastName, Firstname from KivMaster "
                       "where Certificate in (select Certificate from KivMaster where "
                       "Certificate is not null group by Certificate having count(*) > 1) "
                       "order by Certificate, LastName, Firstname, ID"));
    members.open();
    QString certificate;
    QStringList holders;
    const auto flush = [&] {
        if (!holders.isEmpty())
            report.sharedCertificates << QStringLiteral("Certificate %1: %2")
                                             .arg(certificate, holders.join(QStringLiteral(", ")));
        holders.clear();
    };
    for (; !members.eof(); members.next()) {
        const QString current = members.field(QStringLiteral("Certificate")).asString();
        if (current != certificate)
            flush();
        certificate = current;
        holders << QStringLiteral("%1 %2 (ID %3)")
                       .arg(members.field(QStringLiteral("LastName")).asString(),
                            members.field(QStringLiteral("Firstname")).asString(),
                            members.field(QStringLiteral("ID")).asString());
    }
    flush();
}
} // namespace

void openAsTheProgramDoes(const QString& databaseFile)
{
    Connection connection;
    connection.setDatabase(databaseFile);
    connection.connect();
    for (const Schema::Table& table : Schema::describedTables())
        TableObject(connection, table.name).open();
}

QStringList schemaDeviationsOf(const QString& databaseFile)
{
    ReadOnlyDatabase file(databaseFile);
    return Schema::deviationsOf(file.database());
}

int schemaVersionOf(const QString& databaseFile)
{
    ReadOnlyDatabase file(databaseFile);
    return Schema::versionOf(file.database());
}

void refuseNewerVersion(const QString& databaseFile, const QString& shownAs)
{
    ReadOnlyDatabase file(databaseFile);
    if (Schema::versionOf(file.database()) <= Schema::CurrentVersion)
        return;
    throw CommandError(
        QStringLiteral("%1 holds %2; nothing was changed")
            .arg(shownAs, Schema::deviationsOf(file.database()).join(QStringLiteral("; "))));
}

QString olderVersionNote(int version)
{
    return QStringLiteral("a register of version %1, made by an older Kivaro; kivaro-admin "
                          "upgrade brings it up (Kivaro offers to when it opens it)")
        .arg(version);
}

QString registerFileProblem(const QString& databaseFile)
{
    const QString native = QDir::toNativeSeparators(databaseFile);
    if (QFileInfo(databaseFile).isDir())
        return QStringLiteral("The setting DataPath names the folder %1, not a register file")
            .arg(native);
    if (!QFileInfo(databaseFile).isFile())
        return QStringLiteral("The register %1 does not exist").arg(native);
    if (!QFileInfo(databaseFile).isReadable())
        return QStringLiteral("The register %1 cannot be read by this user").arg(native);
    return {};
}

CheckReport checkRegister(const TPermissions& settings)
{
    CheckReport report;
    const bool onServer = RegisterLocation::isServerAddress(settings.DataPath);
    const QString file =
        onServer ? settings.DataPath : QDir::fromNativeSeparators(settings.DataPath);
    if (onServer)
        lookOverServer(file, report);
    else
        lookOverFile(file, report);
    if (!report.readable() || report.damaged() || report.older())
        return report;
    Connection connection;
    connection.setDatabase(file);
    connection.connect();
    if (!onServer)
        findHistoryGaps(connection, report);
    findDocumentProblems(connection, settings.Documents, report);
    findSharedCertificates(connection, report);
    return report;
}

bool CheckReport::newer() const
{
    return version > Schema::CurrentVersion;
}

bool CheckReport::older() const
{
    return !damaged() && version >= 0 && version < Schema::CurrentVersion;
}

DocumentsRepair documentsRepairOf(const CheckReport& report)
{
    DocumentsRepair repair{report.strayFiles, {}};
    for (const QString& file : report.temporaryFiles)
        (isStale(QDir::fromNativeSeparators(file)) ? repair.removable : repair.leftAlone) << file;
    return repair;
}

void removeFiles(const QStringList& files, const std::function<void(const QString&)>& removed)
{
    for (const QString& file : files) {
        if (!QFile::remove(QDir::fromNativeSeparators(file)))
            throw CommandError(QStringLiteral("Cannot remove %1").arg(file));
        removed(file);
    }
}
