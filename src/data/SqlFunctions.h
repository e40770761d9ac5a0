#pragma once

class QSqlDatabase;

// Year() and left() of the Access dialect, registered on an SQLite connection.
void registerSqlFunctions(QSqlDatabase& db);
