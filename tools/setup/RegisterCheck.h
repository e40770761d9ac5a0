#pragma once

#include "uDataModule.h"

#include <QStringList>

// Opens the file as the program does at start-up: every table with every column. Throws
// DatabaseError naming what is missing.
void openAsTheProgramDoes(const QString& databaseFile);

struct CheckReport
{
    QStringList damage;           // the database itself: integrity, missing tables or columns
    QStringList missingDocuments; // Documents rows whose file is not there
    QStringList strayFiles;       // files in the documents folder that no row names
    QStringList sharedCertificates;

    bool damaged() const { return !damage.isEmpty(); }
};

// Looks the register over without changing anything.
CheckReport checkRegister(const TPermissions& settings);
