#pragma once

#include "uDataModule.h"

#include <functional>
#include <QSqlDatabase>
#include <QStringList>
#include <utility>
#include <vector>

// The folders and the database file of a register made by this tool under one folder.
struct RegisterLayout
{
    explicit RegisterLayout(const QString& dir);

    QString root;
    QString databaseFolder;
    QString databaseFile;
    QString documents;
    QString reports;
    QString backups;

    // The settings that point the program at this register: absolute, native separators.
    TPermissions settings() const;
};

// What a command has created so far, removed again (newest first) unless the command keeps it,
// so that a failure leaves the disk as it found it.
class NewPaths
{
public:
    NewPaths() = default;
    NewPaths(const NewPaths&) = delete;
    NewPaths& operator=(const NewPaths&) = delete;
    ~NewPaths();

    // Creates the folder and its missing parents; throws CommandError.
    void makeFolder(const QString& path);
    // A file this command has just created.
    void addFile(const QString& path);
    void keep() { m_kept = true; }

private:
    std::vector<std::pair<QString, bool>> m_paths; // path, is a folder
    bool m_kept = false;
};

// Fills the new register's tables inside one transaction; may add files of its own to created.
using RegisterFiller =
    std::function<void(QSqlDatabase& db, const RegisterLayout& layout, NewPaths& created)>;

// Makes dir/Database/Kivaro.sqlite with the six tables filled by fill, the folders Documents,
// Reports and Backups, and the settings pointing at them. Never replaces a database file, and
// replaces existing settings only when force is set. A filled database whose schema is not exactly
// the program's own is refused, naming each difference. Throws CommandError or DatabaseError, and
// then leaves nothing behind.
RegisterLayout createRegister(const QString& dir, bool force, const RegisterFiller& fill);

// Makes the register in the empty database that the postgresql:// address names, with its rows
// filled by fill, all in one transaction; the folders Documents, Reports and Backups under dir;
// and the settings pointing at the server and those folders (replacing existing ones only when
// force is set). A database holding any table is refused, named, and left as it is. Throws
// CommandError or DatabaseError, and then leaves nothing behind.
TPermissions createServerRegister(const QString& address, const QString& dir, bool force,
                                  const RegisterFiller& fill);

// Runs work in one transaction of db: committed when it returns, rolled back when it throws.
void inTransaction(QSqlDatabase& db, const std::function<void()>& work);

// Creates an empty file with a unique name beside target, for work that is renamed onto target
// only once it is complete.
QString newPartialFile(const QString& target);
// Removes the partial files beside target that a killed command left (with their journals);
// returns their names.
QStringList removeStalePartialFiles(const QString& target);
// Whether nothing in path (a file, or a folder and everything under it) has been written for so
// long that no running command can be writing it.
bool isStale(const QString& path);
// Renames from to to, which must not exist yet; throws CommandError.
void renameNew(const QString& from, const QString& to);
