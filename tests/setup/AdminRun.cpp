/*
 * Helpers for the admin tests: they run the admin entry point on in-memory streams, read registers
 * back in a form that can be compared, and build register files and claim rows to start from.
 * Reads go through RegisterReader, which opens a read-only SQLite file under a fixed connection
 * name or a server connection. rowsOf then selects each table's columns in file form, ordered by
 * the table's identifier column, and converts every value by its schema kind so that registers of
 * both kinds compare. writeOlderRegister runs a list of statements on a temporary named connection
 * and then writes the settings. addClaimRows inserts through a TestRegister that is already set
 * up.
 */
#include "AdminRun.h"

#include "AdminCommands.h"
#include "CsvExport.h"
#include "NewRegister.h"
#include "RegisterCopy.h"
#include "RegisterLocation.h"
#include "RegisterSettings.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "SqlDialect.h"
#include "TestRegister.h"

#include <memory>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>

AdminRun runAdminWith(const QStringList& arguments, const QString& input)
{
    AdminRun run;
    // QTextStream needs a non-const QString pointer, so the const input is copied before a
    // read-only stream is opened on it.
    QString typed = input;
    QTextStream in(&typed, QIODevice::ReadOnly);
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    // runAdmin writes into run.out and run.err only through the two streams; the exit code it
    // returns replaces the -1 default.
    run.code = runAdmin(arguments, in, out, err);
    return run;
}

namespace {
// A read-only look at a register of either kind, on a connection of its own.
class RegisterReader
{
public:
    // A server address gets a ServerDatabase that owns the connection. Any other path is opened as
    // a SQLite file under fileConnection, and a failure to open aborts the test through qFatal.
    // Because the name is fixed, two file readers alive at once would share one connection name.
    explicit RegisterReader(const QString& path)
    {
        if (RegisterLocation::isServerAddress(path)) {
            m_server = std::make_unique<ServerDatabase>(path);
            m_db = m_server->database();
            return;
        }
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fileConnection);
        m_db.setDatabaseName(path);
        // The file is opened read-only, so reading the register under test cannot change it.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!m_db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    // file is worked out before m_server is reset, because the reset would make every reader look
    // like a file reader. m_db is emptied before removeDatabase, since Qt warns when a connection
    // that is still held is removed.
    ~RegisterReader()
    {
        const bool file = !m_server;
        m_db = QSqlDatabase();
        m_server.reset();
        if (file)
            QSqlDatabase::removeDatabase(fileConnection);
    }

    // A statement that fails aborts the test with the SQL and the driver's error text, so callers
    // never see a failed query.
    QSqlQuery query(const QString& sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return query;
    }
    // Quotes a table or column name in the way the open driver's dialect needs.
    QString named(const QString& name) const
    {
        return SqlDialect::identifier(name, m_db.driverName());
    }
    // Gives the select expression for one column in file form; only DateTime columns are flagged
    // for conversion.
    QString inFileForm(const Schema::Column& column) const
    {
        return columnInFileForm(column.name, column.kind == Schema::Kind::DateTime,
                                m_db.driverName());
    }
    bool onServer() const { return bool(m_server); }

private:
    // This name is shared by every file reader and is removed again in the destructor.
    static inline const QString fileConnection = QStringLiteral("register-contents");
    std::unique_ptr<ServerDatabase> m_server;
    QSqlDatabase m_db;
};

// A null stays an invalid QVariant whatever the kind. Currency becomes a double, DateTime and Text
// become strings, and every other kind becomes a 64-bit integer. For example, a Currency value of
// text "25.5" gives 25.5, and an Integer read back as text "17" gives 17.
QVariant fileForm(const QVariant& value, Schema::Kind kind)
{
    if (value.isNull())
        return QVariant();
    switch (kind) {
    case Schema::Kind::Currency:
        return value.toDouble();
    case Schema::Kind::DateTime:
    case Schema::Kind::Text:
        return value.toString();
    default:
        return value.toLongLong();
    }
}

// Returns the first Identifier column. A table without one aborts through qFatal, which does not
// return, so no return statement follows.
QString keyOf(const Schema::Table& table)
{
    for (const Schema::Column& column : table.columns)
        if (column.kind == Schema::Kind::Identifier)
            return column.name;
    qFatal("no key in %s", qPrintable(table.name));
}

// Columns are read by position in table.columns order, so the select list and the loop must stay
// in step. Each value is stored under the schema's spelling of the column name, not the one the
// driver reports. Rows come back in key order, which makes the lists comparable across runs.
QList<QVariantMap> rowsOf(RegisterReader& reader, const Schema::Table& table)
{
    QStringList columns;
    for (const Schema::Column& column : table.columns)
        columns << reader.inFileForm(column);
    QSqlQuery query = reader.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(columns.join(QLatin1Char(',')),
                                            reader.named(table.name), reader.named(keyOf(table))));
    QList<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < int(table.columns.size()); ++i)
            row.insert(table.columns.at(size_t(i)).name,
                       fileForm(query.value(i), table.columns.at(size_t(i)).kind));
        rows << row;
    }
    return rows;
}
} // namespace

namespace {
// One reader serves every table in the list. A table name given twice keeps only the rows read
// last.
QMap<QString, QList<QVariantMap>> contentsOf(const QString& databasePath,
                                             const std::vector<Schema::Table>& tables)
{
    QMap<QString, QList<QVariantMap>> contents;
    RegisterReader reader(databasePath);
    for (const Schema::Table& table : tables)
        contents[table.name] = rowsOf(reader, table);
    return contents;
}
} // namespace

QMap<QString, QList<QVariantMap>> registerContents(const QString& databasePath)
{
    return contentsOf(databasePath, Schema::tables());
}

QMap<QString, QList<QVariantMap>> duesContents(const QString& databasePath)
{
    return contentsOf(databasePath, Schema::duesTables());
}

QMap<QString, QList<QVariantMap>> claimContents(const QString& databasePath)
{
    return contentsOf(databasePath, Schema::claimTables());
}

// Tables are added by version thresholds in a fixed order. Version 3 adds nothing beyond version
// 2. For example, version 4 gives the base tables, the history, the dues tables and the claims
// tables, but no assessment tables.
QMap<QString, QList<QVariantMap>> everyRowOf(const QString& databasePath, int version)
{
    std::vector<Schema::Table> tables = Schema::tables();
    if (version >= 1)
        tables.push_back(historyTable());
    if (version >= 2)
        tables.insert(tables.end(), Schema::duesTables().begin(), Schema::duesTables().end());
    if (version >= 4)
        tables.insert(tables.end(), Schema::claimTables().begin(), Schema::claimTables().end());
    if (version >= 5)
        tables.insert(tables.end(), Schema::assessmentTables().begin(),
                      Schema::assessmentTables().end());
    return contentsOf(databasePath, tables);
}

QList<QVariantMap> tableContents(const QString& databasePath, const Schema::Table& table)
{
    RegisterReader reader(databasePath);
    return rowsOf(reader, table);
}

// On a server, the key's serial sequence is looked up from the lowercased table and key names, and
// a sequence that has never given a value yields 0 through coalesce. In a file, the table's
// sqlite_sequence row is read, and a table with no such row also yields 0.
QMap<QString, qint64> lastNumbersGiven(const QString& databasePath)
{
    RegisterReader reader(databasePath);
    std::vector<Schema::Table> tables = Schema::describedTables();
    tables.push_back(historyTable());
    QMap<QString, qint64> numbers;
    for (const Schema::Table& table : tables) {
        QSqlQuery query = reader.query(
            reader.onServer()
                ? QStringLiteral("select coalesce(pg_sequence_last_value(cast("
                                 "pg_get_serial_sequence('%1', '%2') as regclass)), 0)")
                      .arg(table.name.toLower(), keyOf(table).toLower())
                : QStringLiteral("select coalesce((select seq from sqlite_sequence where name = "
                                 "'%1'), 0)")
                      .arg(table.name));
        // -1 is stored only when the query returns no row at all, which keeps it apart from a
        // counter at 0.
        numbers.insert(table.name, query.next() ? query.value(0).toLongLong() : -1);
    }
    return numbers;
}

// The list is recursive and includes hidden entries and the folders themselves. For example, a
// folder holding sub/a.txt gives "sub" and "sub/a.txt". Sorting removes any dependence on
// iteration order.
QStringList entriesUnder(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Missing parent folders are created first. A failure to open, or a short write, aborts the test.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A missing or unreadable file returns an empty array, which looks the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The tables are created from the current Schema::tables(), then every upgrade from 0 up to
// version - 1 is applied in order, then user_version is set. For example, version 2 runs
// upgradeStatements(0) and (1), sets user_version to 2, and then adds the base, history and dues
// rows.
TPermissions writeOlderRegister(const QString& dir, int version)
{
    const RegisterLayout layout(dir);
    for (const QString& folder : {layout.databaseFolder, layout.documents})
        QDir().mkpath(folder);
    QStringList statements;
    for (const Schema::Table& table : Schema::tables())
        statements << Schema::createTableSql(table);
    // The upgrades must come after the CREATE statements and before the inserts, because some
    // inserts go into tables or columns that only the upgrades add.
    for (int from = 0; from < version; ++from)
        statements << Schema::upgradeStatements(from);
    statements << QStringLiteral("PRAGMA user_version = %1").arg(version)
               << QStringLiteral("INSERT INTO KivMaster (LastName, Firstname, GeneralNotes, "
                                 "JoinKiv, Certificate) VALUES ('Fenwick', 'Ada', 'Line one\nline "
                                 "\"two\"', '1998-03-01T00:00:00', 17)")
               << QStringLiteral("INSERT INTO KivMaster (LastName, Firstname, Cards) VALUES "
                                 "('=Ashford', '', 1)")
               << QStringLiteral("INSERT INTO Deletions (Lastname, DateDeleted) VALUES "
                                 "('Brook', '2021-03-08T14:20:00')")
               << QStringLiteral("INSERT INTO NonMembers (Last) VALUES ('Carrow')")
               << QStringLiteral(
                      "INSERT INTO Documents (ID, Document_Name) VALUES (1, 'card.pdf')");
    if (version >= 1)
        statements << QStringLiteral(
            "INSERT INTO History (ChangedAt, ChangedBy, TableName, RecordID, Action, ColumnName, "
            "Before, After) VALUES ('2024-05-06T07:08:09', 'secretary', 'KivMaster', 1, "
            "'change', 'Town', 'Elm', 'Ash')");
    if (version >= 2)
        statements << QStringLiteral("INSERT INTO DuesRates (DuesYear, AmountCents) VALUES "
                                     "(2024, 2500), (2025, 3000)")
                   << QStringLiteral("INSERT INTO DuesPayments (MemberID, DuesYear, AmountCents, "
                                     "PaidOn, Method, CheckNumber, Note) VALUES (1, 2025, 3000, "
                                     "'2024-12-09T00:00:00', 'check', '0107', 'at the meeting')")
                   << QStringLiteral("INSERT INTO DuesFreeStatuses (Status) VALUES ('Honorary')");
    if (version >= 4)
        statements << QStringLiteral(
            "INSERT INTO ClaimRules (Name, Value) VALUES ('WaitingMonths', '6')");
    // The inner block destroys the last QSqlDatabase handle before removeDatabase runs, so the
    // connection is no longer in use when it is removed.
    const QString name = QStringLiteral("older-register");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(layout.databaseFile);
        if (!db.open())
            qFatal("cannot create %s", qPrintable(layout.databaseFile));
        for (const QString& sql : std::as_const(statements)) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The settings are written so that they point at the new file, and the same settings are
    // returned to the caller.
    RegisterSettings::write(layout.settings());
    return layout.settings();
}

namespace {
// ClaimNumber pads the sequence to three digits: sequence 2 gives "2025-002". StateReason is set
// only for the "void" state. The amounts agree with one another: the override of 300001 less
// deductions of 2500 gives the payable 297501.
QVariantMap claimRow(int memberId, int sequence, const QString& state)
{
    return {{QStringLiteral("ClaimNumber"),
             QStringLiteral("2025-%1").arg(sequence, 3, 10, QLatin1Char('0'))},
            {QStringLiteral("ClaimYear"), 2025},
            {QStringLiteral("ClaimSequence"), sequence},
            {QStringLiteral("MemberID"), memberId},
            {QStringLiteral("DateOfDeath"), QStringLiteral("2025-01-17T00:00:00")},
            {QStringLiteral("PlaceOfDeath"), QStringLiteral("Dunvey, \"Oak\" Ward")},
            {QStringLiteral("Cause"), QStringLiteral("line-of-duty")},
            {QStringLiteral("ConfirmedBy"), QStringLiteral("death-certificate")},
            {QStringLiteral("ReportedOn"), QStringLiteral("2025-01-20T00:00:00")},
            {QStringLiteral("State"), state},
            {QStringLiteral("StateReason"),
             state == QLatin1String("void") ? QVariant(QStringLiteral("typed twice")) : QVariant()},
            {QStringLiteral("ComputedCents"), 350000},
            {QStringLiteral("OverrideCents"), 300001},
            {QStringLiteral("OverrideReason"), QStringLiteral("board, line one\nline two")},
            {QStringLiteral("DeductionsCents"), 2500},
            {QStringLiteral("PayableCents"), 297501},
            {QStringLiteral("MeetingDate"), QStringLiteral("2025-02-03T00:00:00")}};
}
} // namespace

// The member's row is read once, and each claim's ClaimMembers snapshot is copied from it.
void addClaimRows(const TestRegister& reg, int memberId)
{
    QVariantMap member =
        reg.rows(QStringLiteral("select * from KivMaster where ID = %1").arg(memberId)).value(0);
    // Claim 1 is voided and claim 2 is approved, and both are inserted with the same documents,
    // payees and payment.
    for (const auto& [sequence, state] : {std::pair{1, "void"}, std::pair{2, "approved"}}) {
        const int claim = reg.insert(QStringLiteral("Claims"),
                                     claimRow(memberId, sequence, QLatin1String(state)));
        QVariantMap snapshot;
        // Member columns are matched to ClaimMembers columns without regard to case, because the
        // two tables may spell the same column differently. Null values are left out of the
        // snapshot.
        for (const Schema::Column& column : Schema::table(QStringLiteral("ClaimMembers")).columns)
            for (auto it = member.cbegin(); it != member.cend(); ++it)
                if (it.key().compare(column.name, Qt::CaseInsensitive) == 0 && !it.value().isNull())
                    snapshot.insert(column.name, it.value());
        snapshot.insert(QStringLiteral("ClaimID"), claim);
        reg.insert(QStringLiteral("ClaimMembers"), snapshot);
        reg.insert(QStringLiteral("ClaimDocuments"),
                   {{QStringLiteral("ClaimID"), claim},
                    {QStringLiteral("Kind"), QStringLiteral("death-certificate")},
                    {QStringLiteral("Required"), 1},
                    {QStringLiteral("ReceivedOn"), QStringLiteral("2025-01-22T00:00:00")}});
        for (const char* name : {"Ann Zoë Kerr", "Funeral home"})
            reg.insert(QStringLiteral("ClaimPayees"),
                       {{QStringLiteral("ClaimID"), claim},
                        {QStringLiteral("Name"), QString::fromUtf8(name)},
                        {QStringLiteral("Role"), QStringLiteral("beneficiary")},
                        {QStringLiteral("Address"), QStringLiteral("1 Elm St\nDunvey")}});
        reg.insert(QStringLiteral("ClaimPayments"),
                   {{QStringLiteral("ClaimID"), claim},
                    {QStringLiteral("PayeeName"), QStringLiteral("Ann Zoë Kerr")},
                    {QStringLiteral("PayeeRole"), QStringLiteral("beneficiary")},
                    {QStringLiteral("AmountCents"), 100001},
                    {QStringLiteral("PaidOn"), QStringLiteral("2025-02-10T00:00:00")},
                    {QStringLiteral("Method"), QStringLiteral("check")},
                    {QStringLiteral("CheckNumber"), QStringLiteral("0107")},
                    {QStringLiteral("Approver1"), QStringLiteral("Treasurer")},
                    {QStringLiteral("Approver2"), QStringLiteral("President")}});
    }
    // The highest ClaimID is the approved claim just inserted, so only that claim loses its second
    // payee.
    reg.exec(QStringLiteral("delete from ClaimPayees where Name = 'Funeral home' and ClaimID = "
                            "(select max(ClaimID) from Claims)"));
    // The WaitingMonths rule is added here even if writeOlderRegister already added one to a
    // register of version 4 or later.
    reg.insert(QStringLiteral("ClaimRules"),
               {{QStringLiteral("Name"), QStringLiteral("WaitingMonths")},
                {QStringLiteral("Value"), QStringLiteral("6")}});
    reg.insert(
        QStringLiteral("LetterTemplates"),
        {{QStringLiteral("Name"), QStringLiteral("condolence")},
         {QStringLiteral("Body"), QStringLiteral("Dear {BeneficiaryName},\n\n\"{MemberName}\"")}});
}
