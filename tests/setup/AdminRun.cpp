#include "AdminRun.h"

#include "AdminCommands.h"
#include "NewRegister.h"
#include "RegisterSettings.h"
#include "Schema.h"
#include "TestRegister.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>

AdminRun runAdminWith(const QStringList& arguments, const QString& input)
{
    AdminRun run;
    QString typed = input;
    QTextStream in(&typed, QIODevice::ReadOnly);
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runAdmin(arguments, in, out, err);
    return run;
}

QMap<QString, QList<QVariantMap>> registerContents(const QString& databaseFile)
{
    QMap<QString, QList<QVariantMap>> contents;
    const QString name = QStringLiteral("register-contents");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(databaseFile));
        for (const Schema::Table& table : Schema::tables()) {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table.name)))
                qFatal("cannot read %s", qPrintable(table.name));
            while (query.next()) {
                QVariantMap row;
                for (int i = 0; i < query.record().count(); ++i)
                    row.insert(query.record().fieldName(i), query.value(i));
                contents[table.name] << row;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return contents;
}

QStringList entriesUnder(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TPermissions writeOlderRegister(const QString& dir)
{
    const RegisterLayout layout(dir);
    for (const QString& folder : {layout.databaseFolder, layout.documents})
        QDir().mkpath(folder);
    QStringList statements;
    for (const Schema::Table& table : Schema::tables())
        statements << Schema::createTableSql(table);
    statements << QStringLiteral("PRAGMA user_version = 0")
               << QStringLiteral("INSERT INTO KivMaster (LastName, Firstname, GeneralNotes, "
                                 "JoinKiv, Certificate) VALUES ('Fenwick', 'Ada', 'Line one\nline "
                                 "\"two\"', '1998-03-01T00:00:00', 17)")
               << QStringLiteral("INSERT INTO KivMaster (LastName, Firstname, Cards) VALUES "
                                 "('=Ashford', '', 1)")
               << QStringLiteral("INSERT INTO Deletions (Lastname, DateDeleted) VALUES "
                                 "('Brook', '2021-03-08T14:20:00')")
               << QStringLiteral("INSERT INTO NonMembers (Last) VALUES ('Carrow')")
               << QStringLiteral(
                      "INSERT INTO Documents (ID, Document_Name) VALUES (1, 'card.pdf')");
    const QString name = QStringLiteral("older-register");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(layout.databaseFile);
        if (!db.open())
            qFatal("cannot create %s", qPrintable(layout.databaseFile));
        for (const QString& sql : std::as_const(statements)) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    RegisterSettings::write(layout.settings());
    return layout.settings();
}
