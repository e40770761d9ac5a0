/*
 * Tests the admin command that exports one member's record to JSON. A Fixture fills a fresh
 * register with two members, and each member owns rows in every table tied to a member.
 * `exported()` runs the command into the fixture's temporary folder and parses the file. Each test
 * then checks one property: the record holds all of `ann`'s rows and none of `bob`'s, values come
 * out in readable form, history and dues years are included, an archived ID is served from the
 * archive, an unknown ID is refused, and the written file is kept to its owner. Every test builds
 * its own Fixture, and the Fixture's destructor removes the settings its constructor wrote.
 */
#include "AdminRun.h"
#include "TestRegister.h"

#include "CommandError.h"
#include "MemberExport.h"
#include "Schema.h"
#include "uDataModule.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A history entry about the record, as the program appends them.
void addHistory(const TestRegister& reg, const QString& table, qint64 record, const QString& action,
                const QString& column, const QVariant& after, qint64 archive = 0)
{
    // Every entry gets the same fixed timestamp and author, so only the table, record, action,
    // column and value tell entries apart.
    QVariantMap entry{{QStringLiteral("ChangedAt"), QStringLiteral("2026-03-01T09:15:00")},
                      {QStringLiteral("ChangedBy"), QStringLiteral("clerk")},
                      {QStringLiteral("TableName"), table},
                      {QStringLiteral("RecordID"), record},
                      {QStringLiteral("Action"), action},
                      {QStringLiteral("ColumnName"), column},
                      {QStringLiteral("After"), after}};
    // An ArchiveID is added only when a nonzero archive is given, so the default of 0 makes an
    // entry with no archive link; only the archived-member test passes a Deletions row ID.
    if (archive != 0)
        entry.insert(QStringLiteral("ArchiveID"), archive);
    reg.insert(QStringLiteral("History"), entry);
}

// Ann has a row in every table that names a member; Bob, the other member, has his own rows in
// the same tables, none of which may reach Ann's record.
struct Fixture
{
    // Settings are written before any row is inserted, and `~Fixture` removes them again.
    Fixture()
    {
        reg.writeSettings();
        // These three values are set so that givesValuesInTheirReadableForm can check each
        // rendering: a date-time shown as a date, 12.5 shown as "12.50", and 1 shown as true.
        ann = reg.addMember(QStringLiteral("Abel"), QStringLiteral("Ann"),
                            {{QStringLiteral("Joined"), QStringLiteral("2020-04-01T00:00:00")},
                             {QStringLiteral("CheckAmount"), 12.5},
                             {QStringLiteral("Cards"), 1}});
        // `bob` is added with only his name, so his KivMaster row takes the defaults.
        bob = reg.addMember(QStringLiteral("Baker"), QStringLiteral("Bob"));
        // There is one dues rate, 2500 cents, which the duesYears check expects to read as
        // "25.00".
        reg.insert(QStringLiteral("DuesRates"),
                   {{QStringLiteral("DuesYear"), 2025}, {QStringLiteral("AmountCents"), 2500}});
        // Each member gets a document, a dues payment and a Town change in the history. `bob`'s
        // values are distinct strings ("bob-letter.pdf", "Elsewhere") so that
        // holdsNothingOfAnotherMember can search the exported text for them.
        for (const auto& [member, name] :
             {std::pair{ann, "ann-deed.pdf"}, std::pair{bob, "bob-letter.pdf"}}) {
            reg.insert(QStringLiteral("Documents"),
                       {{QStringLiteral("ID"), member},
                        {QStringLiteral("Document_Name"), QString::fromLatin1(name)}});
            // `ann` pays the full 2500-cent rate, which makes her year "paid". `bob` pays only
            // 1000, so a mixed-up lookup would show up in the dues figures.
            reg.insert(QStringLiteral("DuesPayments"),
                       {{QStringLiteral("MemberID"), member},
                        {QStringLiteral("DuesYear"), 2025},
                        {QStringLiteral("AmountCents"), member == ann ? 2500 : 1000},
                        {QStringLiteral("PaidOn"), QStringLiteral("2025-03-04T00:00:00")},
                        {QStringLiteral("Method"), QStringLiteral("cash")}});
            addHistory(reg, QStringLiteral("KivMaster"), member, QStringLiteral("change"),
                       QStringLiteral("Town"), member == ann ? "Dunvey" : "Elsewhere");
        }
        // `ann`'s own claim rows come from addClaimRows. The claim-based rows in
        // holdsEveryRowOfTheMember count only claims whose MemberID is `ann`.
        addClaimRows(reg, ann);
        // The ID of `bob`'s claim is kept so that holdsNothingOfAnotherMember can check that no
        // exported row carries it as ClaimID.
        bobClaim =
            reg.insert(QStringLiteral("Claims"),
                       {{QStringLiteral("ClaimNumber"), QStringLiteral("2025-003")},
                        {QStringLiteral("ClaimYear"), 2025},
                        {QStringLiteral("ClaimSequence"), 3},
                        {QStringLiteral("MemberID"), bob},
                        {QStringLiteral("DateOfDeath"), QStringLiteral("2025-06-01T00:00:00")},
                        {QStringLiteral("Cause"), QStringLiteral("natural")},
                        {QStringLiteral("ConfirmedBy"), QStringLiteral("notice")},
                        {QStringLiteral("ReportedOn"), QStringLiteral("2025-06-02T00:00:00")},
                        {QStringLiteral("State"), QStringLiteral("reported")}});
        // A payee on `bob`'s claim; its name must never appear in `ann`'s export.
        reg.insert(QStringLiteral("ClaimPayees"),
                   {{QStringLiteral("ClaimID"), bobClaim},
                    {QStringLiteral("Name"), QStringLiteral("Bea Baker")},
                    {QStringLiteral("Role"), QStringLiteral("beneficiary")}});
        // The assessment hangs off `bob`'s claim, yet `ann` gets a share of it below. Her export
        // must therefore include her share while giving the claim only by its number:
        // givesValuesInTheirReadableForm expects ClaimNumber "2025-003", and
        // holdsNothingOfAnotherMember rejects a ClaimID equal to `bobClaim`.
        const int assessment =
            reg.insert(QStringLiteral("Assessments"),
                       {{QStringLiteral("ClaimID"), bobClaim},
                        {QStringLiteral("CalledOn"), QStringLiteral("2025-07-01T00:00:00")},
                        {QStringLiteral("DueOn"), QStringLiteral("2025-08-01T00:00:00")},
                        {QStringLiteral("ShareCents"), 200},
                        {QStringLiteral("CalledCount"), 2}});
        // Both members get a share, told apart by check number ("0451" for `ann`, "0452" for
        // `bob`), so a leak of `bob`'s share is visible in the text.
        for (int member : {ann, bob})
            reg.insert(QStringLiteral("AssessmentShares"),
                       {{QStringLiteral("AssessmentID"), assessment},
                        {QStringLiteral("MemberID"), member},
                        {QStringLiteral("ShareCents"), 200},
                        {QStringLiteral("PaidOn"), QStringLiteral("2025-07-20T00:00:00")},
                        {QStringLiteral("Method"), QStringLiteral("check")},
                        {QStringLiteral("CheckNumber"), member == ann ? "0451" : "0452"}});
    }
    // Removes the settings written by the constructor, so the next test's Fixture starts clean.
    ~Fixture() { TestRegister::removeSettings(); }

    // The member's record as kivaro-admin writes it; empty when the command failed.
    QJsonObject exported(int member)
    {
        // The file name includes the member ID, so two exports in one test write separate files.
        // anArchivedMemberIsExportedFromTheArchive relies on this when it exports `ann` after
        // `gone`.
        const QString path = dir.filePath(QStringLiteral("member-%1.json").arg(member));
        const AdminRun run = runAdminWith(
            {QStringLiteral("member"), QStringLiteral("export"), QString::number(member), path});
        // A failed run only logs its error output. The missing or partial file then parses to a
        // null document, whose object() is empty.
        if (run.code != 0)
            qWarning("%s", qPrintable(run.err));
        return QJsonDocument::fromJson(readFile(path)).object();
    }

    TestRegister reg;
    // The temporary folder lives as long as the Fixture, and with it every exported file.
    QTemporaryDir dir;
    int ann = 0;
    int bob = 0;
    int bobClaim = 0;
};

// A missing "tables" key or a missing table both yield an empty array, so an absent table counts
// as zero rows rather than failing.
QJsonArray rowsIn(const QJsonObject& record, const QString& table)
{
    return record.value(QStringLiteral("tables")).toObject().value(table).toArray();
}

// How many of the table's rows are Ann's, counted in SQL.
int countOf(const TestRegister& reg, const QString& sql, int member)
{
    // The SQL carries one %1 placeholder, which is filled with the member ID; for example, "where
    // ID = %1" for member 1 becomes "where ID = 1".
    return reg.scalar(sql.arg(member)).toInt();
}
} // namespace

class MemberExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTableNamingAMemberIsExported();
    void holdsEveryRowOfTheMember_data();
    void holdsEveryRowOfTheMember();
    void holdsNothingOfAnotherMember();
    void givesValuesInTheirReadableForm();
    void givesTheHistoryAndTheDuesYears();
    void anArchivedMemberIsExportedFromTheArchive();
    void aMemberNeverHeldIsRefused();
    void theFileIsTheOwnersOnly();
};

// Every described table with a column named ID or MemberID (in any case) must be listed either as
// exported or as belonging to others. A new member table added to the schema without that choice
// fails here, and the table's name is printed.
void MemberExportTest::everyTableNamingAMemberIsExported()
{
    const QStringList covered = MemberExport::exportedTables() + MemberExport::tablesOfOthers();
    for (const Schema::Table& table : Schema::describedTables())
        for (const Schema::Column& column : table.columns)
            if (column.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
                column.name.compare(QLatin1String("MemberID"), Qt::CaseInsensitive) == 0)
                QVERIFY2(covered.contains(table.name), qPrintable(table.name));
}

// Each row pairs a table name with SQL that counts `ann`'s rows in that table, left with a %1
// placeholder for countOf.
void MemberExportTest::holdsEveryRowOfTheMember_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("count");
    // There are two placeholders: %1 for the claim table and %2 for the member. Claim tables are
    // reached through the claim's MemberID rather than a column of their own.
    const QString ofClaims =
        QStringLiteral("select count(*) from %1 where ClaimID in (select ClaimID from Claims where "
                       "MemberID = %2)");
    QTest::newRow("KivMaster") << "KivMaster"
                               << "select count(*) from KivMaster where ID = %1";
    QTest::newRow("Documents") << "Documents"
                               << "select count(*) from Documents where ID = %1";
    // `arg(table, "%1")` fills %1 with the table and %2 with the literal "%1". For DuesPayments
    // this gives "select count(*) from DuesPayments where MemberID = %1", which countOf completes.
    for (const char* table : {"DuesPayments", "Claims", "AssessmentShares"})
        QTest::newRow(table) << table
                             << QStringLiteral("select count(*) from %1 where MemberID = %2")
                                    .arg(QLatin1String(table), QStringLiteral("%1"));
    for (const char* table : {"ClaimMembers", "ClaimDocuments", "ClaimPayees", "ClaimPayments"})
        QTest::newRow(table) << table << ofClaims.arg(QLatin1String(table), QStringLiteral("%1"));
}

void MemberExportTest::holdsEveryRowOfTheMember()
{
    QFETCH(QString, table);
    QFETCH(QString, count);
    Fixture f;
    const int expected = countOf(f.reg, count, f.ann);
    // Requiring at least one row keeps the comparison from passing when both the fixture and the
    // export have nothing.
    QVERIFY(expected > 0);
    QCOMPARE(rowsIn(f.exported(f.ann), table).size(), expected);
}

void MemberExportTest::holdsNothingOfAnotherMember()
{
    Fixture f;
    const QJsonObject record = f.exported(f.ann);
    const QJsonObject tables = record.value(QStringLiteral("tables")).toObject();
    QVERIFY(!tables.isEmpty());
    for (auto table = tables.begin(); table != tables.end(); ++table)
        for (const QJsonValue& value : table.value().toArray()) {
            const QJsonObject row = value.toObject();
            // A row with no MemberID defaults to `ann` and passes, so only rows that do carry a
            // member are checked.
            QVERIFY2(row.value(QStringLiteral("MemberID")).toInteger(f.ann) == f.ann,
                     qPrintable(table.key()));
            // A missing ClaimID reads as 0, so only a row that carries a ClaimID can fail this
            // check.
            QVERIFY2(row.value(QStringLiteral("ClaimID")).toInteger() != f.bobClaim,
                     qPrintable(table.key()));
            // These two tables key the member by ID rather than MemberID.
            if (table.key() == QLatin1String("KivMaster") ||
                table.key() == QLatin1String("Documents"))
                QCOMPARE(row.value(QStringLiteral("ID")).toInteger(), qint64(f.ann));
        }
    // Searching the whole serialized record also catches `bob`'s values outside "tables", such as
    // in the history.
    const QString text = QString::fromUtf8(QJsonDocument(record).toJson());
    QVERIFY(!text.contains(QLatin1String("bob-letter.pdf")));
    QVERIFY(!text.contains(QLatin1String("Elsewhere")));
    QVERIFY(!text.contains(QLatin1String("Bea Baker")));
    QVERIFY(!text.contains(QLatin1String("0452")));
}

void MemberExportTest::givesValuesInTheirReadableForm()
{
    Fixture f;
    const QJsonObject record = f.exported(f.ann);
    const QJsonObject member = rowsIn(record, QStringLiteral("KivMaster")).at(0).toObject();
    QCOMPARE(member.value(QStringLiteral("LastName")).toString(), QStringLiteral("Abel"));
    // The stored date-time comes out as the date alone.
    QCOMPARE(member.value(QStringLiteral("Joined")).toString(), QStringLiteral("2020-04-01"));
    // Money comes out as a string with two decimals: 12.5 becomes "12.50".
    QCOMPARE(member.value(QStringLiteral("CheckAmount")).toString(), QStringLiteral("12.50"));
    // Cards was stored as 1 and reads as true. NoCheck was never set and still reads as false, so
    // unset flag columns are exported too.
    QCOMPARE(member.value(QStringLiteral("Cards")), QJsonValue(true));
    QCOMPARE(member.value(QStringLiteral("NoCheck")), QJsonValue(false));
    // The row has one key for each column the schema describes for KivMaster, including the
    // columns the fixture left unset.
    QCOMPARE(member.keys().size(), int(Schema::table(QStringLiteral("KivMaster")).columns.size()));
    QCOMPARE(rowsIn(record, QStringLiteral("Documents")).at(0)[QStringLiteral("Document_Name")],
             QJsonValue(QStringLiteral("ann-deed.pdf")));
    const QJsonObject share = rowsIn(record, QStringLiteral("AssessmentShares")).at(0).toObject();
    QCOMPARE(share.value(QStringLiteral("ClaimNumber")).toString(), QStringLiteral("2025-003"));
    // Cents are divided by 100 and shown with two decimals: 200 becomes "2.00".
    QCOMPARE(share.value(QStringLiteral("ShareCents")).toString(), QStringLiteral("2.00"));
    // The share's PaidOn is shown as the date alone.
    QCOMPARE(share.value(QStringLiteral("PaidOn")).toString(), QStringLiteral("2025-07-20"));
    QCOMPARE(share.value(QStringLiteral("CheckNumber")).toString(), QStringLiteral("0451"));
    const QJsonArray payments = rowsIn(record, QStringLiteral("ClaimPayments"));
    // The claim payment comes from addClaimRows. Its AmountCents is likewise exported as a decimal
    // string.
    QCOMPARE(payments.at(0)[QStringLiteral("AmountCents")], QJsonValue(QStringLiteral("1000.01")));
}

void MemberExportTest::givesTheHistoryAndTheDuesYears()
{
    Fixture f;
    const QJsonObject record = f.exported(f.ann);
    const QJsonArray history = record.value(QStringLiteral("history")).toArray();
    // `bob`'s Town change is left out, so exactly one entry remains. The history keys are
    // lower-case ("after", "record"), unlike the table columns.
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0)[QStringLiteral("after")].toVariant().toString(),
             QStringLiteral("Dunvey"));
    QCOMPARE(history.at(0)[QStringLiteral("record")].toInteger(), qint64(f.ann));
    const QJsonArray years = record.value(QStringLiteral("duesYears")).toArray();
    QVERIFY(!years.isEmpty());
    const QJsonObject first = years.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("year")).toInt(), 2025);
    // The rate of 2500 cents reads "25.00". `ann` paid the same 2500, so "paid" is also "25.00"
    // and the state is "paid".
    QCOMPARE(first.value(QStringLiteral("rate")).toString(), QStringLiteral("25.00"));
    QCOMPARE(first.value(QStringLiteral("paid")).toString(), QStringLiteral("25.00"));
    QCOMPARE(first.value(QStringLiteral("state")).toString(), QStringLiteral("paid"));
}

void MemberExportTest::anArchivedMemberIsExportedFromTheArchive()
{
    Fixture f;
    // An ID offset from `bob`'s, which the test treats as held by no current member. Only the
    // history entry and the Deletions row below tie it to the archive.
    const int gone = f.bob + 100;
    // The ID of the Deletions row is passed as ArchiveID in the history entry, and that link is
    // how the export finds the archived record.
    const int archive = f.reg.insert(QStringLiteral("Deletions"),
                                     {{QStringLiteral("firstname"), QStringLiteral("Gil")},
                                      {QStringLiteral("Lastname"), QStringLiteral("Gone")},
                                      {QStringLiteral("Reason"), QStringLiteral("moved away")}});
    addHistory(f.reg, QStringLiteral("KivMaster"), gone, QStringLiteral("remove"),
               QStringLiteral("LastName"), "Gone", archive);
    const QJsonObject record = f.exported(gone);
    QCOMPARE(record.value(QStringLiteral("archived")), QJsonValue(true));
    // An archived member is flagged and has no KivMaster rows; its data comes only from the
    // Deletions row.
    QVERIFY(rowsIn(record, QStringLiteral("KivMaster")).isEmpty());
    const QJsonArray archived = rowsIn(record, QStringLiteral("Deletions"));
    QCOMPARE(archived.size(), 1);
    QCOMPARE(archived.at(0)[QStringLiteral("Reason")].toString(), QStringLiteral("moved away"));
    QCOMPARE(record.value(QStringLiteral("history")).toArray().size(), 1);
    // `ann`, who is still held, must not pick up any archive row.
    QVERIFY(rowsIn(f.exported(f.ann), QStringLiteral("Deletions")).isEmpty());
}

void MemberExportTest::aMemberNeverHeldIsRefused()
{
    Fixture f;
    // The ID 9999 is never inserted by the Fixture.
    const QString path = f.dir.filePath(QStringLiteral("nobody.json"));
    const AdminRun run = runAdminWith(
        {QStringLiteral("member"), QStringLiteral("export"), QStringLiteral("9999"), path});
    // The command exits with 1, names the ID in its error, and creates no file.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QLatin1String("9999")), qPrintable(run.err));
    QVERIFY(!QFile::exists(path));
}

// Written straight, outside the command's own file-creation rule, so that the writer itself is
// what keeps the file to its owner; a file already there is replaced whole or left as it was.
void MemberExportTest::theFileIsTheOwnersOnly()
{
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("record.json"));
    // A pre-existing file that group and others can read; the write must take those permissions
    // away.
    writeFile(path, "kept");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    TDM dm;
    dm.OnCreate(f.reg.settingsReader());
    // A write that fails must leave the old content exactly as it was.
    QVERIFY_THROWS_EXCEPTION(CommandError, MemberExport::write(dm, 9999, path));
    QCOMPARE(readFile(path), QByteArray("kept"));
    // A successful write replaces the content with a JSON object.
    MemberExport::write(dm, f.ann, path);
    QVERIFY(QJsonDocument::fromJson(readFile(path)).isObject());
    // All owner and current-user read/write bits are masked out. Any bit left over, whether for
    // group, others or execute, makes the result nonzero and fails the check.
    QCOMPARE(QFile::permissions(path) &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(MemberExportTest)
#include "tst_memberexport.moc"
