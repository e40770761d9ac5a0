#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QSqlDatabase;

// The tables of the register (the six, the ledger's and the claims'), their columns in order and
// their storage limits.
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
// The dues ledger (from version 2): payments, yearly rates, and the statuses that owe no dues.
const std::vector<Table>& duesTables();
// The death-benefit claims (from version 4): the claims, the member as on the date of death
// (KivMaster's columns, its ID a plain number, keyed by the claim), documents, payees, payments,
// the rules and the letter texts.
const std::vector<Table>& claimTables();
// The assessments (from version 5): each call for a claim, and the share each member called owes.
const std::vector<Table>& assessmentTables();
// Every table of a register of the current version but the change history: the six, the
// ledger's, the claims' and the assessments', in that order.
const std::vector<Table>& describedTables();
// One of the six, of the ledger's or of the claims' tables.
const Table& table(const QString& name);

// A register kept on a PostgreSQL server rather than in a file.
bool isServer(const QSqlDatabase& db);

QString createTableSql(const Table& table);
// Creates every table in an empty database (a file or a server's), in one transaction, at the
// current version; throws DatabaseError.
void create(QSqlDatabase& db);

// The schema's version, kept in the file (PRAGMA user_version). Version 0 is the first register:
// the six tables. Version 1 adds the change history (table History, only ever appended to) and
// an index of the documents by member. Version 2 adds the dues ledger. Version 3 adds nothing to
// a file; on a server it adds the counter every announced write moves. Version 4 adds the claims
// (never removed, one live claim a member), their members, documents, payees, payments, rules and
// letter texts. Version 5 adds the assessments and the members' shares of them.
constexpr int CurrentVersion = 5;
int versionOf(QSqlDatabase& db);
// True for a database without any table: a register still to be created.
bool holdsNothing(QSqlDatabase& db);
// The statements that bring a register of the version before into this one, in order.
QStringList upgradeStatements(int fromVersion);
// Brings the database at path up to the current version in one transaction, after checking that
// it is exactly a register of its older version. Throws DatabaseError; then nothing has changed.
void upgrade(const QString& path);
// The same on an open database of either kind (a file's or a server's).
void upgrade(QSqlDatabase& db);

// Where the database's schema is not exactly the one create() makes (or, for a register of an
// older version, the one that version had): a missing or altered table,
// and every trigger, view, index or table the program did not create, each named, e.g.
// "trigger \"wipe\" on Deletions". Empty for a register of this program, and for a database that
// holds nothing yet (a register still to be created). Throws DatabaseError when the schema cannot
// be read. A version newer than this program's is itself a deviation, named as such.
QStringList deviationsOf(QSqlDatabase& db);
// The same, where a register of an older version counts as sound when it is exactly as that
// version made it (on a file deviationsOf measures it so already): what an upgrade requires.
QStringList deviationsFromItsVersion(QSqlDatabase& db);

} // namespace Schema
