#pragma once

class QSqlDatabase;
struct sqlite3;

// The SQLite handle under a QSQLITE connection; throws DatabaseError for any other driver.
sqlite3* sqliteHandle(QSqlDatabase& db);

// Year() and left() of the Access dialect, registered on an SQLite connection.
void registerSqlFunctions(QSqlDatabase& db);
