#include "Bench.h"

#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
QString adminProgram()
{
    return QDir(benchBinaryDir()).filePath(QStringLiteral("kivaro-admin"));
}

// The tables export-csv writes, each to its own file.
QStringList exportedTableNames()
{
    QStringList names;
    for (const Schema::Table& table : Schema::tables())
        names << table.name;
    return names << QStringLiteral("History");
}

QStringList exportCsv(const BenchRegister& reg)
{
    return {adminProgram(), QStringLiteral("export-csv"), reg.scratch};
}

// One sqlite3 run writing every table as CSV with a header, each into a file of its own.
QStringList sqliteCsv(const BenchRegister& reg)
{
    QStringList command{QStringLiteral("sqlite3"), QStringLiteral("-csv"),
                        QStringLiteral("-header"), reg.database};
    for (const QString& table : exportedTableNames())
        command << QStringLiteral(".once '%1'")
                       .arg(QDir(reg.scratch).filePath(table + QStringLiteral(".csv")))
                << QStringLiteral("SELECT * FROM %1").arg(table);
    return command;
}

// The register's settings with the Backups folder in the scratch folder, so that every run
// starts from no backup and leaves nothing behind: the settings the driver passes name
// another. Written at the start of each run, once the scratch folder has been emptied.
QString scratchBackupsConfig(const BenchRegister& reg)
{
    const QString name = QStringLiteral("Olvarin Software/Kivaro.conf");
    const QString config = QDir(reg.scratch).filePath(QStringLiteral("config"));
    QDir().mkpath(QFileInfo(QDir(config).filePath(name)).path());
    if (!QFile::copy(QDir(reg.config).filePath(name), QDir(config).filePath(name)))
        qFatal("cannot copy the settings of %s", qPrintable(reg.config));
    QSettings settings(QDir(config).filePath(name), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Backups"),
                      QDir(reg.scratch).filePath(QStringLiteral("Backups")));
    settings.sync();
    return config;
}

QStringList adminBackup(const BenchRegister& reg)
{
    return {QStringLiteral("env"), QStringLiteral("XDG_CONFIG_HOME=") + scratchBackupsConfig(reg),
            adminProgram(), QStringLiteral("backup")};
}

// sqlite3's online backup, a plain copy of the documents, one sync of the file system.
QStringList plainBackup(const BenchRegister& reg)
{
    return {QStringLiteral("sh"),
            QStringLiteral("-c"),
            QStringLiteral("mkdir -p \"$2\" && sqlite3 \"$1\" \".backup '$2/Kivaro.sqlite'\" && "
                           "cp -r \"$3\" \"$2/\" && sync -f \"$2\""),
            QStringLiteral("sh"),
            reg.database,
            QDir(reg.scratch).filePath(QStringLiteral("backup")),
            reg.documents};
}
} // namespace

std::vector<BenchRow> adminRows()
{
    std::vector<BenchRow> rows;
    rows.push_back({QStringLiteral("export-csv"),
                    QStringLiteral("kivaro-admin export-csv"),
                    {{}, exportCsv},
                    {{}, sqliteCsv}});
    rows.push_back({QStringLiteral("backup"),
                    QStringLiteral("kivaro-admin backup"),
                    {{}, adminBackup},
                    {{}, plainBackup}});
    return rows;
}
