/*
 * Looks a register database over without changing it and collects its findings in a CheckReport.
 * checkRegister first asks databaseDamage whether the file exists, opens every table as the
 * program does and passes SQLite's integrity check. Any damage ends the check there. Otherwise it
 * opens its own connection and compares the Documents rows with the files on disk in both
 * directions. It then lists each certificate held by more than one KivMaster row.
 */
#include "RegisterCheck.h"

#include "CommandError.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "SqliteFile.h"
#include "Statement.h"
#include "TableObject.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
QStringList databaseDamage(const QString& file)
{
    // A missing path, or a folder, is reported as one message without any attempt to open it.
    if (!QFileInfo(file).isFile())
        return {
            QStringLiteral("The register %1 does not exist").arg(QDir::toNativeSeparators(file))};
    try {
        // The program's own open comes first, so a missing table or column is reported before the
        // integrity check runs; both error types become a one-line damage entry.
        openAsTheProgramDoes(file);
        return SqliteFile(file, SqliteFile::Mode::ReadOnly).integrityProblems();
    } catch (const DatabaseError& e) {
        return {e.message()};
    } catch (const CommandError& e) {
        return {e.message()};
    }
}

// Paths as the file system compares them: Windows ignores case, the others do not.
QString pathKey(const QString& path)
{
    // Cleaning and making the path absolute lets a stored name and a folder listing compare equal;
    // on Windows "C:\Docs\A.pdf" and "c:/docs/./a.pdf" give the same key.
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
    Statement documents(connection, QStringLiteral("select DocumentID, ID, Document_Name from "
                                                   "Documents order by DocumentID"));
    documents.open();
    QSet<QString> named;
    for (; !documents.eof(); documents.next()) {
        const QString name = documents.field(QStringLiteral("Document_Name")).asString();
        // Every row's name is kept, even when its file is missing, so that file is not also
        // reported as stray.
        named.insert(pathKey(name));
        // A relative name is resolved against the current working directory, not the documents
        // folder.
        if (!QFileInfo(QDir::fromNativeSeparators(name)).isFile())
            report.missingDocuments
                << QStringLiteral("Document %1 of member %2: %3")
                       .arg(documents.field(QStringLiteral("DocumentID")).asString(),
                            documents.field(QStringLiteral("ID")).asString(), name);
    }
    const QDir folder(QDir::fromNativeSeparators(documentsFolder));
    // Only files directly in the folder count, hidden ones included and subfolders excluded; each
    // one whose key no row produced is stray.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!named.contains(pathKey(file.absoluteFilePath())))
            report.strayFiles << QDir::toNativeSeparators(file.absoluteFilePath());
}

void findSharedCertificates(Connection& connection, CheckReport& report)
{
    // The subquery keeps certificates that occur more than once, NULLs excluded; ordering by
    // Certificate puts each certificate's holders next to each other, which the loop below relies
    // on.
    Statement members(
        connection,
        QStringLiteral("select Certificate, ID, LastName, Firstname from KivMaster "
                       "where Certificate in (select Certificate from KivMaster where "
                       "Certificate is not null group by Certificate having count(*) > 1) "
                       "order by Certificate, LastName, Firstname, ID"));
    members.open();
    QString certificate;
    QStringList holders;
    // Emits one line for the holders gathered so far. For rows C1 A, C1 B, C2 X, C2 Y, reaching C2
    // emits "Certificate C1: A…, B…", and the final call emits C2. On the first row, holders is
    // empty and nothing is emitted.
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
    // Each schema table is opened in turn, so the first one that is missing or lacks a column
    // stops the open with its error.
    for (const Schema::Table& table : Schema::tables())
        TableObject(connection, table.name).open();
}

CheckReport checkRegister(const TPermissions& settings)
{
    CheckReport report;
    // DataPath may hold native separators; the same converted path is used for the checks and for
    // the connection.
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    report.damage = databaseDamage(file);
    // A damaged file is not queried any further, so only damage is filled.
    if (report.damaged())
        return report;
    Connection connection;
    connection.setDatabase(file);
    connection.connect();
    findDocumentProblems(connection, settings.Documents, report);
    findSharedCertificates(connection, report);
    return report;
}
