/*
 * Defines the shared Permissions and DM globals and the TDM data module. Its constructor ties
 * every table object and statement to FDConnection, each with its fixed text. OnCreate reads the
 * folder settings, connects and checks the tables; isOpen tells whether all of that succeeded, and
 * inTransaction runs work inside one transaction.
 */
#include "uDataModule.h"

TPermissions Permissions;
TDM* DM = nullptr;

const QString TDM::KeyPath = QStringLiteral("Software\\Olvarin Software\\Kivaro");

// FDConnection is declared before the table objects and statements, so it is constructed before
// they take their reference to it. FDGetMembers starts with no text.
TDM::TDM()
    : FDTblMembers(FDConnection, QStringLiteral("members")),
      FDTblNonMembers(FDConnection, QStringLiteral("NonMembers")),
      FDTblNoshow(FDConnection, QStringLiteral("noshow")),
      FDTblDeletions(FDConnection, QStringLiteral("Deletions")),
      FDTblMaster(FDConnection, QStringLiteral("KivMaster")),
      FDtblDocuments(FDConnection, QStringLiteral("Documents")),
      FDActionQuery(
          FDConnection,
          QStringLiteral(
              "SELECT firstname, lastname, certificate from KivMaster order by certificate")),
      FDGetMembers(FDConnection),
      FDGetDocuments(FDConnection, QStringLiteral("Select * from Documents")),
      FDNonMembers(FDConnection, QStringLiteral("select * from nonMembers order by last,first")),
      FDDeletedMembers(FDConnection,
                       QStringLiteral("select * from deletions order by Lastname, firstname")),
      // A member without a relation is still a member: only "****" marks a non-member.
      FDReportData(FDConnection,
                   QStringLiteral("Select * from KivMaster where relation <> '****' "
                                  "or relation is null order by firstname, lastname")),
      FDCompanies(FDConnection,
                  QStringLiteral("select * from kivmaster where company='Engine' order by "
                                 "lastname, firstname")),
      FDBuildLabels(FDConnection,
                    QStringLiteral("Select * from KivMaster order by lastname, firstname")),
      FDLastNameReportData(FDConnection,
                           QStringLiteral("Select * from KivMaster where relation <> '****' "
                                          "or relation is null order by lastname, firstname"))
{
}

void TDM::OnCreate(const SettingReader& readSetting)
{
    // DataPath is also the database the connection opens, so it has to be read before connect().
    Permissions.DataPath = readSetting(KeyPath, QStringLiteral("DataPath"));
    Permissions.Reports = readSetting(KeyPath, QStringLiteral("Reports"));
    Permissions.Backups = readSetting(KeyPath, QStringLiteral("Backups"));
    Permissions.Documents = readSetting(KeyPath, QStringLiteral("Documents"));
    FDConnection.setDatabase(Permissions.DataPath);
    FDConnection.connect();
    // Tables already active are skipped, so running this again after a failure checks only those
    // not yet checked; the first failing table throws and leaves the rest unchecked.
    for (TableObject* table : tables())
        if (!table->active())
            table->open();
}

std::array<TableObject*, 6> TDM::tables()
{
    return {&FDTblMembers,   &FDTblNonMembers, &FDTblNoshow,
            &FDTblDeletions, &FDTblMaster,     &FDtblDocuments};
}

bool TDM::isOpen()
{
    if (!FDConnection.isConnected())
        return false;
    for (const TableObject* table : tables())
        if (!table->active())
            return false;
    return true;
}

void TDM::inTransaction(const std::function<void()>& work)
{
    FDConnection.startTransaction();
    try {
        work();
        // A commit that throws is rolled back too, and the original exception is rethrown.
        FDConnection.commit();
    } catch (...) {
        FDConnection.rollback();
        throw;
    }
}
