#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TestRegister;
struct TPermissions;

// What one run of kivaro-admin's entry function printed and returned.
struct AdminRun
{
    int code = -1;
    QString out;
    QString err;
};

// input: what is typed on the terminal, should the command ask.
AdminRun runAdminWith(const QStringList& arguments, const QString& input = {});

namespace Schema {
struct Table;
}

// Every row of every table of the register's six tables, for comparing whole registers: a
// register file or a server address, each row in key order under the column names Kivaro gives,
// each value in the file's form (dates as ISO text, amounts as numbers, texts as texts), so that
// registers of both kinds compare.
QMap<QString, QList<QVariantMap>> registerContents(const QString& databasePath);
// The same for the dues ledger's tables, of a register that has them.
QMap<QString, QList<QVariantMap>> duesContents(const QString& databasePath);
// The same for the claims' tables, of a register that has them.
QMap<QString, QList<QVariantMap>> claimContents(const QString& databasePath);
// The same for one table, the change history included.
QList<QVariantMap> tableContents(const QString& databasePath, const Schema::Table& table);
// The last number each table's key was given (six tables, the dues ledger's, the claims' and the
// history), by table name.
QMap<QString, qint64> lastNumbersGiven(const QString& databasePath);

// Files and folders under a folder, relative to it, sorted: what a command left behind.
QStringList entriesUnder(const QString& folder);

void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

// A register file as an older Kivaro made it, of the given version (by default the first, before
// its schema had a version: the six tables), laid out under dir as init lays it out, holding
// members, an archive row, a non-member and a document row, and from the versions that have them
// entries in the change history and the dues ledger's rates, payments and a status of its own;
// the settings point at it.
TPermissions writeOlderRegister(const QString& dir, int version = 0);
// Every row of every table a register of the version holds (the six, the change history, the
// dues ledger's and the claims' tables as the version has them), by table name.
QMap<QString, QList<QVariantMap>> everyRowOf(const QString& databasePath, int version);

// Claims of the member memberId, whose row is in KivMaster: a voided one and a live one, each
// with the member as on the date of death, a document, payees (the last one removed again, so
// that its counter is beyond every key) and a payment; a rule and a letter text.
void addClaimRows(const TestRegister& reg, int memberId);
