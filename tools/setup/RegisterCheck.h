#pragma once

#include "uDataModule.h"

#include <QStringList>

// Opens the file as the program does at start-up: every table with every column. Throws
// DatabaseError naming what is missing.
void openAsTheProgramDoes(const QString& databaseFile);

// Every way the database file's schema is not exactly the program's own, each foreign object
// named; opened read-only. Throws DatabaseError when the schema cannot be read.
QStringList schemaDeviationsOf(const QString& databaseFile);

// Why the register file cannot be worked on: it does not exist, or is a folder. Empty when it is
// a file.
QString registerFileProblem(const QString& databaseFile);

struct CheckReport
{
    QStringList damage;           // the database itself: integrity, schema, missing tables
    QStringList missingDocuments; // Documents rows whose file is not there
    QStringList strayFiles;       // files in the documents folder that no row names
    QStringList temporaryFiles;   // copies of an attach that never finished
    QStringList sharedCertificates;

    bool damaged() const { return !damage.isEmpty(); }
};

// Looks the register over without changing anything.
CheckReport checkRegister(const TPermissions& settings);
