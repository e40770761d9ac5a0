#include "Bench.h"

#include "RegisterLocation.h"
#include "Schema.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {
void mustRun(QSqlQuery& query)
{
    if (!query.exec())
        qFatal("generating the register: %s", qPrintable(query.lastError().text()));
}

QString day(QRandomGenerator& random, int fromYear, int years)
{
    return QStringLiteral("%1-%2-%3T00:00:00")
        .arg(fromYear + random.bounded(years))
        .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
        .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
}

struct Names
{
    QStringList lasts{"Smith",    "Johnson", "Álvarez",   "Alvarez", "Müller",     "O'Brien",
                      "Van Dyke", "García",  "Zielinski", "Baker",   "Østergaard", "Kowalski",
                      "Lee",      "Schmidt", "Nguyen",    "Brown"};
    QStringList endings{"", "son", "s", "-Jones", "er", "ová", "ski", "man"};
    QStringList firsts{"John", "Mary", "José", "Ann", "Peter", "Zoë", "Carl", "Émile", "Ruth"};
    QStringList towns{"Cedar Hollow", "North Haven", "Port Ellery", "Millbrook", "Søndervig"};
    QStringList companies{"Engine 1", "Hooks", "Hose 2", "Salvage", "Rescue", "Bay", "Ladder 3"};
};

QString any(QRandomGenerator& random, const QStringList& list)
{
    return list.at(random.bounded(int(list.size())));
}

// A rate for every year from the first to the last.
qint64 rateCents(int year)
{
    return year < 2022 ? 2500 : year < 2025 ? 3000 : 3500;
}

void writeDocument(const QString& path, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(size, 'k'));
}

// The documents' files are written only with the register file: a server register generated
// after it names the same files.
enum class Files
{
    Write,
    Keep
};

void addMembers(QSqlDatabase& db, const BenchRegister& reg, QRandomGenerator& random, Files files)
{
    const Names n;
    QSqlQuery member(db);
    member.prepare(QStringLiteral(
        "insert into KivMaster (Firstname, LastName, Address, Town, State, Zip, Joined, Company, "
        "Status, DOB, JoinKiv, Certificate, MemberNumber, Relation, KivLast, KivFirst, "
        "KivAddress, KivTown, KivState, KivZip, Phone, Cards, EmailAddress) values (:first, "
        ":last, :address, :town, 'NY', :zip, :joined, :company, 'Active', :dob, :joinkiv, "
        ":certificate, :number, 'Wife', :last, :kivfirst, :address, :town, 'NY', :zip, "
        "'(516) 555-0100', :cards, :email)"));
    QSqlQuery document(db);
    document.prepare(
        QStringLiteral("insert into Documents (ID, Document_Name) values (:id, :name)"));
    for (int i = 1; i <= reg.members; ++i) {
        const QString last = any(random, n.lasts) + any(random, n.endings);
        member.bindValue(QStringLiteral(":first"), any(random, n.firsts));
        member.bindValue(QStringLiteral(":last"), last);
        member.bindValue(QStringLiteral(":address"), QStringLiteral("%1 Main Street").arg(i % 900));
        member.bindValue(QStringLiteral(":town"), any(random, n.towns));
        member.bindValue(QStringLiteral(":zip"),
                         QStringLiteral("1%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        member.bindValue(QStringLiteral(":joined"), day(random, 1960, 60));
        member.bindValue(QStringLiteral(":company"), any(random, n.companies));
        member.bindValue(QStringLiteral(":dob"), day(random, 1930, 60));
        member.bindValue(QStringLiteral(":joinkiv"), day(random, 1960, 66));
        member.bindValue(QStringLiteral(":certificate"), i % 30000);
        member.bindValue(QStringLiteral(":number"), QStringLiteral("M%1").arg(i));
        member.bindValue(QStringLiteral(":kivfirst"), any(random, n.firsts));
        member.bindValue(QStringLiteral(":cards"), random.bounded(10) < 3 ? 1 : 0);
        member.bindValue(QStringLiteral(":email"), QStringLiteral("member%1@example.org").arg(i));
        mustRun(member);
        if (i % 33 != 0)
            continue;
        const QString path = QDir(reg.documents).filePath(QStringLiteral("member-%1.txt").arg(i));
        // Drawn either way, so that the rows after it come out the same.
        const int size = 2048 + random.bounded(30000);
        if (files == Files::Write)
            writeDocument(path, size);
        document.bindValue(QStringLiteral(":id"), i);
        document.bindValue(QStringLiteral(":name"), path);
        mustRun(document);
    }
}

void addSideRegisters(QSqlDatabase& db, const BenchRegister& reg, QRandomGenerator& random)
{
    const Names n;
    QSqlQuery deletion(db);
    deletion.prepare(QStringLiteral(
        "insert into Deletions (firstname, Lastname, lastaddress, LastTown, laststate, lastzip, "
        "datejoin, lastcomp, joinkiv, Reason, DateDeleted) values (:first, :last, '1 Elm Road', "
        ":town, 'NY', '11550', :joined, :company, :joinkiv, 'Deceased', :deleted)"));
    for (int i = 0; i < reg.members / 10; ++i) {
        deletion.bindValue(QStringLiteral(":first"), any(random, n.firsts));
        deletion.bindValue(QStringLiteral(":last"), any(random, n.lasts));
        deletion.bindValue(QStringLiteral(":town"), any(random, n.towns));
        deletion.bindValue(QStringLiteral(":joined"), day(random, 1950, 40));
        deletion.bindValue(QStringLiteral(":company"), any(random, n.companies));
        deletion.bindValue(QStringLiteral(":joinkiv"), day(random, 1955, 40));
        deletion.bindValue(QStringLiteral(":deleted"), day(random, 1995, 30));
        mustRun(deletion);
    }
    QSqlQuery nonMember(db);
    nonMember.prepare(QStringLiteral(
        "insert into NonMembers (Last, First, Address, Town, State, Zip, Company) values (:last, "
        ":first, '2 Oak Lane', :town, 'NY', '11551', :company)"));
    for (int i = 0; i < reg.members / 20; ++i) {
        nonMember.bindValue(QStringLiteral(":last"), any(random, n.lasts));
        nonMember.bindValue(QStringLiteral(":first"), any(random, n.firsts));
        nonMember.bindValue(QStringLiteral(":town"), any(random, n.towns));
        nonMember.bindValue(QStringLiteral(":company"), any(random, n.companies));
        mustRun(nonMember);
    }
}

void addRates(QSqlDatabase& db)
{
    QSqlQuery rate(db);
    rate.prepare(QStringLiteral("insert into DuesRates (DuesYear, AmountCents) values (:year, "
                                ":cents)"));
    for (int year = firstDuesYear; year <= lastDuesYear; ++year) {
        rate.bindValue(QStringLiteral(":year"), year);
        rate.bindValue(QStringLiteral(":cents"), rateCents(year));
        mustRun(rate);
    }
}

// One in forty members is "Life" and one in ninety-seven "Exempt": they owe nothing.
void markDuesFree(QSqlDatabase& db)
{
    QSqlQuery status(db);
    for (const QString& sql :
         {QStringLiteral("update KivMaster set Status = 'Life' where ID % 40 = 0"),
          QStringLiteral("update KivMaster set Status = 'Exempt' where ID % 97 = 0")})
        if (!status.exec(sql))
            qFatal("generating the register: %s", qPrintable(status.lastError().text()));
}

struct Owing
{
    int id;
    int firstYear;
};

// The members who owe dues, each from the later of the year she joined Kivaro and the first year
// with a rate.
std::vector<Owing> membersOwing(QSqlDatabase& db)
{
    QSqlQuery member(db);
    member.setForwardOnly(true);
    if (!member.exec(QStringLiteral("select ID, JoinKiv from KivMaster where Status not in "
                                    "('Life', 'Exempt') order by ID")))
        qFatal("generating the register: %s", qPrintable(member.lastError().text()));
    std::vector<Owing> owing;
    while (member.next())
        owing.push_back({member.value(0).toInt(),
                         std::max(firstDuesYear, member.value(1).toString().left(4).toInt())});
    return owing;
}

// About one payment a member a year, never more than the year's rate: 4 % of the years unpaid,
// 8 % paid in part, 12 % paid in two halves, the rest paid in one.
void addPayments(QSqlDatabase& db, QRandomGenerator& random)
{
    const QStringList methods{"check", "check", "cash", "transfer"};
    QSqlQuery payment(db);
    payment.prepare(QStringLiteral(
        "insert into DuesPayments (MemberID, DuesYear, AmountCents, PaidOn, Method, CheckNumber) "
        "values (:member, :year, :cents, :paid, :method, :check)"));
    const auto pay = [&](int member, int year, qint64 cents) {
        const QString method = any(random, methods);
        payment.bindValue(QStringLiteral(":member"), member);
        payment.bindValue(QStringLiteral(":year"), year);
        payment.bindValue(QStringLiteral(":cents"), cents);
        payment.bindValue(QStringLiteral(":paid"), day(random, year, 1));
        payment.bindValue(QStringLiteral(":method"), method);
        payment.bindValue(QStringLiteral(":check"), method == QLatin1String("check")
                                                        ? QVariant(random.bounded(100000, 999999))
                                                        : QVariant());
        mustRun(payment);
    };
    for (const Owing& member : membersOwing(db))
        for (int year = member.firstYear; year <= lastDuesYear; ++year) {
            const int draw = random.bounded(100);
            const qint64 rate = rateCents(year);
            if (draw < 4)
                continue;
            if (draw < 12) {
                pay(member.id, year, rate / 2);
            } else if (draw < 24) {
                pay(member.id, year, rate / 2);
                pay(member.id, year, rate - rate / 2);
            } else {
                pay(member.id, year, rate);
            }
        }
}

// The generated rows, from the same seed whichever database they go into.
void generateRows(QSqlDatabase& db, const BenchRegister& reg, Files files)
{
    QRandomGenerator random(reg.members);
    Schema::create(db);
    db.transaction();
    addMembers(db, reg, random, files);
    addSideRegisters(db, reg, random);
    addRates(db);
    markDuesFree(db);
    addPayments(db, random);
    if (!db.commit())
        qFatal("generating the register: %s", qPrintable(db.lastError().text()));
}

void writeSettings(const BenchRegister& reg, const QString& config, const QString& dataPath)
{
    QSettings settings(QDir(config).filePath(QStringLiteral("Olvarin Software/Kivaro.conf")),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("DataPath"), dataPath);
    settings.setValue(QStringLiteral("Documents"), reg.documents);
    settings.setValue(QStringLiteral("Reports"),
                      QDir(reg.root).filePath(QStringLiteral("Reports")));
    settings.setValue(QStringLiteral("Backups"),
                      QDir(reg.root).filePath(QStringLiteral("Backups")));
    settings.sync();
}
QSqlDatabase openFile(const BenchRegister& reg, const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(reg.database);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(reg.database));
    return db;
}

QSqlDatabase openServer(const QString& address, const QString& connection)
{
    const RegisterLocation location(address);
    if (!location.problem().isEmpty())
        qFatal("%s: %s", qPrintable(location.displayName()), qPrintable(location.problem()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    location.applyTo(db);
    if (!db.open())
        qFatal("cannot reach the server %s: %s", qPrintable(location.displayName()),
               qPrintable(db.lastError().text()));
    return db;
}

// The address with the schema first on the search path, so that the register's tables are the
// schema's.
QString inSchemaAddress(const QString& address, const QString& schema)
{
    return address + (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("options=-csearch_path%3D") + schema;
}

qint64 rowCount(QSqlDatabase& db, const QString& table)
{
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("select count(*) from %1").arg(table)) || !count.next())
        qFatal("cannot count %s: %s", qPrintable(table), qPrintable(count.lastError().text()));
    return count.value(0).toLongLong();
}

void checkSameCounts(QSqlDatabase& file, QSqlDatabase& server)
{
    for (const Schema::Table& table : Schema::tables()) {
        const qint64 inFile = rowCount(file, table.name);
        const qint64 onServer = rowCount(server, table.name);
        if (inFile != onServer)
            qFatal("%s: %lld rows in the file, %lld on the server", qPrintable(table.name), inFile,
                   onServer);
    }
}
} // namespace

BenchRegister BenchRegister::at(const QString& root, int members)
{
    const QDir dir(root);
    BenchRegister reg;
    reg.members = members;
    reg.root = root;
    reg.database = dir.filePath(QStringLiteral("Database/kivaro.db"));
    reg.documents = dir.filePath(QStringLiteral("Documents"));
    reg.config = dir.filePath(QStringLiteral("config"));
    reg.scratch = dir.filePath(QStringLiteral("scratch"));
    reg.pristine = dir.filePath(QStringLiteral("pristine.db"));
    reg.serverConfig = dir.filePath(QStringLiteral("server-config"));
    return reg;
}

BenchRegister makeBenchRegister(const QString& root, int members)
{
    const BenchRegister reg = BenchRegister::at(root, members);
    for (const QString& folder :
         {QFileInfo(reg.database).path(), reg.documents, reg.config, reg.scratch})
        QDir().mkpath(folder);
    {
        QSqlDatabase db = openFile(reg, QStringLiteral("bench-register"));
        generateRows(db, reg, Files::Write);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-register"));
    if (!QFile::copy(reg.database, reg.pristine))
        qFatal("cannot keep a copy of %s", qPrintable(reg.database));
    writeSettings(reg, reg.config, reg.database);
    return reg;
}

QString makeServerRegister(const BenchRegister& reg, const QString& address)
{
    const QString schema = QStringLiteral("kivaro_bench_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(reg.members);
    {
        QSqlDatabase server = openServer(address, QStringLiteral("bench-server"));
        QSqlQuery make(server);
        if (!make.exec(QStringLiteral("create schema %1").arg(schema)))
            qFatal("cannot make schema %s: %s", qPrintable(schema),
                   qPrintable(make.lastError().text()));
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
    const QString inSchema = inSchemaAddress(address, schema);
    {
        QSqlDatabase server = openServer(inSchema, QStringLiteral("bench-server"));
        generateRows(server, reg, Files::Keep);
        QSqlDatabase file = openFile(reg, QStringLiteral("bench-register"));
        checkSameCounts(file, server);
        file.close();
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench-register"));
    writeSettings(reg, reg.serverConfig, inSchema);
    return schema;
}

void dropServerRegister(const QString& address, const QString& schema)
{
    {
        QSqlDatabase server = openServer(address, QStringLiteral("bench-server"));
        QSqlQuery drop(server);
        // The cascade's notice names every table; nothing in it is news.
        drop.exec(QStringLiteral("set client_min_messages = warning"));
        if (!drop.exec(QStringLiteral("drop schema %1 cascade").arg(schema)))
            qWarning("cannot drop schema %s: %s", qPrintable(schema),
                     qPrintable(drop.lastError().text()));
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
}

QString benchBinaryDir()
{
    return QCoreApplication::applicationDirPath();
}
