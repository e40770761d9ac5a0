#pragma once

#include "uDataModule.h"

#include <functional>
#include <QStringList>

// Opens the register (a file or a server address) as the program does at start-up: every table with
// every column. Throws DatabaseError naming what is missing.
void openAsTheProgramDoes(const QString& databaseFile);

// Every way the database file's schema is not exactly the program's own, each foreign object
// named; opened read-only. Throws DatabaseError when the schema cannot be read.
QStringList schemaDeviationsOf(const QString& databaseFile);

// The version of the database file's schema (Schema::CurrentVersion for a register of this
// Kivaro); opened read-only. Throws DatabaseError when it cannot be read.
int schemaVersionOf(const QString& databaseFile);

// Throws CommandError, naming the version, when the database file was made by a newer Kivaro,
// which this one never changes. shownAs names the file for the message ("The backup ...").
void refuseNewerVersion(const QString& databaseFile, const QString& shownAs);

// What a register of an older version needs, for the messages of every command that meets one.
QString olderVersionNote(int version);

// Why the register file cannot be worked on: it does not exist, is a folder, or this user may not
// read it. Empty when it is a file that can be read.
QString registerFileProblem(const QString& databaseFile);

struct CheckReport
{
    int version = -1; // of the schema; -1 when it could not be read
    // Why the register could not be looked at (no such file or database, an unknown host, no
    // password, a right the user lacks): nothing is known to be wrong with it.
    QStringList unreadable;
    QStringList damage;           // the database itself: integrity, schema, missing tables
    QStringList historyGaps;      // change history entries removed, by their keys
    QStringList missingDocuments; // Documents rows whose file is not there
    QStringList strayFiles;       // files in the documents folder that no row names
    QStringList temporaryFiles;   // copies of an attach that never finished
    QStringList sharedCertificates;

    bool readable() const { return unreadable.isEmpty(); }
    bool damaged() const { return !damage.isEmpty(); }
    // Made by a newer Kivaro: damage names the version, and nothing else was looked at.
    bool newer() const;
    // Sound, but made by an older Kivaro: the documents and certificates were not looked at, as
    // the program opens it only once it has been upgraded.
    bool older() const;
};

// Looks the register over without changing anything. On a server, whose storage the server keeps
// sound itself, the database is looked over as the register Kivaro makes.
CheckReport checkRegister(const TPermissions& settings);

// What a repair of the documents folder takes away: the files that no row names, and the
// temporary copies nothing has written for long. A fresher copy may be an attach running right
// now: it is left alone.
struct DocumentsRepair
{
    QStringList removable;
    QStringList leftAlone;
};
DocumentsRepair documentsRepairOf(const CheckReport& report);

// Removes the files (in native form) one by one, telling removed of each as it goes; throws
// CommandError at the first that cannot be removed.
void removeFiles(const QStringList& files, const std::function<void(const QString&)>& removed);
