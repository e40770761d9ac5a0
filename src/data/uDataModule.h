#pragma once

#include "Connection.h"
#include "Statement.h"
#include "TableObject.h"

#include <array>
#include <functional>

// The four folder settings, read once at start-up.
struct TPermissions
{
    QString DataPath;
    QString Reports;
    QString Backups;
    QString Documents;
};

extern TPermissions Permissions;

// Owns the connection, the table objects and every statement the windows and reports share.
class TDM
{
public:
    using SettingReader = std::function<QString(const QString& keyPath, const QString& valueName)>;

    static const QString KeyPath;

    TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Reads the settings, connects and opens the tables; stops at the first error, which it throws.
    void OnCreate(const SettingReader& readSetting);

    // The connection and all six tables open: what a successful creation step leaves.
    bool isOpen();

    // Runs work between start and commit; rolls back and rethrows when anything fails.
    void inTransaction(const std::function<void()>& work);

    Connection FDConnection;

    TableObject FDTblMembers;
    TableObject FDTblNonMembers;
    TableObject FDTblNoshow;
    TableObject FDTblDeletions;
    TableObject FDTblMaster;
    TableObject FDtblDocuments;

    Statement FDActionQuery;
    Statement FDGetMembers;
    Statement FDGetDocuments;
    Statement FDNonMembers;
    Statement FDDeletedMembers;
    Statement FDReportData;
    Statement FDCompanies;
    Statement FDBuildLabels;
    Statement FDLastNameReportData;

private:
    // In the order the creation step opens them.
    std::array<TableObject*, 6> tables();
};

extern TDM* DM;
