#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QSqlDatabase;

// The six tables of the register, their columns in order and their storage limits.
namespace Schema {

enum class Kind
{
    Identifier,
    Text,
    DateTime,
    SmallInteger,
    Integer,
    Currency,
    Boolean
};

struct Column
{
    QString name;
    Kind kind;
    int width = 0; // characters, for Text only
};

struct Table
{
    QString name;
    std::vector<Column> columns;
    QStringList columnNames() const;
};

// In the order the program opens them at start-up.
const std::vector<Table>& tables();
const Table& table(const QString& name);

QString createTableSql(const Table& table);
// Creates every table in an empty database, in one transaction; throws DatabaseError.
void create(QSqlDatabase& db);

// Where the database's schema is not exactly the one create() makes: a missing or altered table,
// and every trigger, view, index or table the program did not create, each named, e.g.
// "trigger \"wipe\" on Deletions". Empty for a register of this program, and for a database that
// holds nothing yet (a register still to be created). Throws DatabaseError when the schema cannot
// be read.
QStringList deviationsOf(QSqlDatabase& db);

} // namespace Schema
