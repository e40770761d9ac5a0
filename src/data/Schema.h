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

} // namespace Schema
