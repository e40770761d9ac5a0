#pragma once

#include <QStringList>
#include <QTest>

// Registers that someone else's objects make untrustworthy: the statements that craft each one
// (columns "sql") and the objects a refusal must name (columns "named").
inline void addForeignSchemaRows()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("a trigger that wipes the register on a removal")
        << QStringList{"CREATE TRIGGER wipe AFTER DELETE ON Deletions BEGIN "
                       "DELETE FROM KivMaster; DELETE FROM Documents; END"}
        << QStringList{"trigger \"wipe\" on Deletions"};
    QTest::newRow("KivMaster a view whose triggers swallow writes")
        << QStringList{"ALTER TABLE KivMaster RENAME TO Stored",
                       "CREATE VIEW KivMaster AS SELECT * FROM Stored",
                       "CREATE TRIGGER swallowInsert INSTEAD OF INSERT ON KivMaster BEGIN "
                       "SELECT 1; END",
                       "CREATE TRIGGER swallowUpdate INSTEAD OF UPDATE ON KivMaster BEGIN "
                       "SELECT 1; END"}
        << QStringList{"table \"Stored\"", "view \"KivMaster\"",
                       "trigger \"swallowInsert\" on KivMaster",
                       "trigger \"swallowUpdate\" on KivMaster"};
}
