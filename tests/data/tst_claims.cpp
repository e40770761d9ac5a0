/*
 * Exercises the death-claim workflow against a register built fresh for each test: recording a
 * death removes the member to the archive and opens a numbered claim holding a snapshot of her
 * row, or a claim is opened from an archive row instead. Each test builds a Fixture, which fixes
 * the clock and adds members with a full set of columns. It then drives the claim through
 * recordDeath, openFromArchive, act, pay, setAmounts, savePayees and receiveDocument. A refusal is
 * checked by its exact message and by comparing every row of every claim table before and after,
 * so a refused call must leave the register as it was. Each data-driven test pairs a _data slot
 * that lists input rows with the slot that fetches them.
 */
#include "Claims.h"
#include "Clock.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "Membership.h"
#include "RecordState.h"
#include "Schema.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QTest>

using namespace Claims;

namespace {
// Every test runs at this instant unless it moves the clock. The claims below check its date as
// the report date when none is given, as the latest date of death accepted, and as the year in
// claim numbers.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

// Keeps the first ten characters of DateValue's ISO format and appends a midnight time. That gives
// the text form that comparable returns, so day(1990, 5, 1) can be compared with a date read back
// from either register.
QString day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).toString(DateValue::isoFormat().left(10)) +
           QStringLiteral("T00:00:00");
}

// Place and reporter are fixed. An invalid reportedOn, the default, leaves the report date to the
// claim code, and the first test expects today's date there.
Death diedOn(const QDate& died, const QDate& reportedOn = {})
{
    Death death;
    death.died = died;
    death.place = QStringLiteral("Dunvey");
    death.reportedOn = reportedOn;
    death.reportedBy = QStringLiteral("Chief Ross");
    return death;
}

// A value as both kinds of register give it back: a server's dates as the stored text.
QString comparable(const QVariant& value)
{
    // Both sides of every comparison go through here, so a check compares stored text and not the
    // QVariant types that each engine returns.
    return DateValue::storedFormOf(value).toString();
}

// Matches names without regard to case, because an engine may return column names in a different
// case than the schema uses. The archive checks read 'datejoin' and 'id' this way.
QVariant columnOf(const QVariantMap& row, const QString& column)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    // A missing column yields an invalid QVariant and not a failure, so compareSnapshot still
    // reports the column by name.
    return {};
}

// One per test. It owns reg and dm, and its lifetime brackets the fixed clock.
struct Fixture
{
    Fixture()
    {
        // The clock is fixed before anything else runs, so every call in the test sees Now unless
        // the test moves it, as the case of a removal a year earlier does.
        Clock::setFixed(Now);
        dm.OnCreate(reg.settingsReader());
    }
    // A failed QVERIFY returns early from the test, and the destructor still releases the clock,
    // so the next test starts unfixed.
    ~Fixture() { Clock::release(); }

    // Starts from a full row so that each KivMaster column in a snapshot has a value to compare.
    // The beneficiary's last name is the member's own, so the beneficiary's name is KivFirst
    // followed by the given last name. The dates DOB 1950-04-02, Joined 1990-05-01 and JoinKiv
    // 1985-03-01 are the limits that the date-of-death rows test against.
    int member(const QString& last, const QString& first, const QVariantMap& more = {}) const
    {
        QVariantMap columns{{QStringLiteral("DOB"), day(1950, 4, 2)},
                            {QStringLiteral("Joined"), day(1990, 5, 1)},
                            {QStringLiteral("JoinKiv"), day(1985, 3, 1)},
                            {QStringLiteral("Company"), QStringLiteral("Engine 1")},
                            {QStringLiteral("Status"), QStringLiteral("Active")},
                            {QStringLiteral("Relation"), QStringLiteral("Wife")},
                            {QStringLiteral("Address"), QStringLiteral("12 Elm Street")},
                            {QStringLiteral("Town"), QStringLiteral("Dunvey")},
                            {QStringLiteral("KivFirst"), QStringLiteral("Mary")},
                            {QStringLiteral("KivLast"), last},
                            {QStringLiteral("KivAddress"), QStringLiteral("12 Elm Street")},
                            {QStringLiteral("KivTown"), QStringLiteral("Dunvey")},
                            {QStringLiteral("KivState"), QStringLiteral("NY")},
                            {QStringLiteral("KivZip"), QStringLiteral("12401")},
                            {QStringLiteral("CheckAmount"), 12.5},
                            {QStringLiteral("Cards"), 1},
                            {QStringLiteral("Special"), 1},
                            {QStringLiteral("Certificate"), 214},
                            {QStringLiteral("MemberNumber"), QStringLiteral("K-0214")},
                            {QStringLiteral("DeptBadge"), 77},
                            {QStringLiteral("Phone"), QStringLiteral("555-0101")},
                            {QStringLiteral("EmailAddress"), QStringLiteral("pq@example.org")},
                            {QStringLiteral("GeneralNotes"), QStringLiteral("Life member")}};
        // QVariantMap::insert overwrites, so a key in more replaces the default with the same key.
        // The key must match its case exactly, or it becomes a second entry.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        // The register returns the new member's id.
        return reg.addMember(last, first, columns);
    }
    QVariantMap memberRow(int id) const
    {
        // value(0) gives an empty map when no row has the id, and the tests use that to see that a
        // member was removed.
        return reg.rows(QStringLiteral("select * from KivMaster where ID = %1").arg(id)).value(0);
    }
    // Any single-value query. A null result becomes 0.
    int count(const QString& sql) const { return reg.scalar(sql).toInt(); }
    // Every row of every table a claim writes or reads.
    QList<QList<QVariantMap>> everything() const
    {
        // Tables are read in a fixed order, so two results compare list by list. When a before and
        // an after compare equal, History included, a refused call wrote nothing.
        QList<QList<QVariantMap>> tables;
        for (const char* table : {"KivMaster", "Deletions", "Claims", "ClaimMembers",
                                  "ClaimDocuments", "ClaimPayees", "ClaimPayments", "History"})
            tables << reg.rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        return tables;
    }
    int archiveRowOf(const QString& last) const
    {
        // Finds the row by last name alone, so it expects one archived member with that name. When
        // there is none, the null result becomes 0.
        return reg
            .scalar(QStringLiteral("select id from Deletions where Lastname = :last"),
                    {{QStringLiteral("last"), last}})
            .toInt();
    }
    // A member removed with Delete, her whole row in the history.
    int removedWithHistory(int id, const QString& reason)
    {
        // The id leaves the transaction through the captured variable. The read and the
        // archive-and-remove share one transaction, so both happen or neither does.
        int archiveId = 0;
        dm.inTransaction([&] {
            const QVariantMap row =
                RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
            // The archive id is narrowed to int to match the ids the tests pass around.
            archiveId = int(Membership::archiveAndRemove(dm, id, row, reason));
        });
        return archiveId;
    }

    // Declared before dm, so it is constructed first and destroyed last. The constructor
    // configures dm from its settings reader.
    TestRegister reg;
    TDM dm;
};

// The snapshot holds every member column as the member row held it.
void compareSnapshot(const Fixture& f, qint64 claimId, const QVariantMap& memberRow)
{
    // Takes the first ClaimMembers row of the claim. Every column that the schema lists for
    // KivMaster is then compared, so a column added to the member table fails here, by name, until
    // it also reaches the snapshot.
    const QVariantMap snapshot =
        f.reg.rows(QStringLiteral("select * from ClaimMembers where ClaimID = %1").arg(claimId))
            .value(0);
    // Without this guard an empty snapshot would fail column by column, or pass if the member row
    // were empty as well.
    QVERIFY(!snapshot.isEmpty());
    for (const QString& column : Schema::table(QStringLiteral("KivMaster")).columnNames())
        QVERIFY2(comparable(columnOf(snapshot, column)) == comparable(columnOf(memberRow, column)),
                 qPrintable(QStringLiteral("%1: %2 in the claim, %3 in the member row")
                                .arg(column, comparable(columnOf(snapshot, column)),
                                     comparable(columnOf(memberRow, column)))));
}

// Installs a trigger that aborts every insert into the archive table, in each engine's own syntax.
// recordDeath's archive insert then fails, and the test expects the rest of that call's writes to
// be undone with it.
void makeArchiveInsertFail(const TestRegister& reg)
{
    if (TestRegister::onServer()) {
        // This engine needs a trigger function first; the trigger below calls it for each row.
        reg.exec(QStringLiteral("CREATE FUNCTION refuse_archive() RETURNS trigger LANGUAGE plpgsql "
                                "AS $$ BEGIN RAISE EXCEPTION 'archive refused'; END $$"));
        reg.exec(QStringLiteral("CREATE TRIGGER refuse_archive BEFORE INSERT ON deletions FOR "
                                "EACH ROW EXECUTE FUNCTION refuse_archive()"));
    } else {
        // This engine takes the abort inline in the trigger body.
        reg.exec(QStringLiteral("CREATE TRIGGER refuse_archive BEFORE INSERT ON Deletions BEGIN "
                                "SELECT RAISE(ABORT, 'archive refused'); END"));
    }
}

// Keeps the order of the lines, so the comparison also checks how claimLines sorts.
QStringList numbersOf(const std::vector<ClaimLine>& lines)
{
    QStringList numbers;
    for (const ClaimLine& line : lines)
        numbers << line.number;
    return numbers;
}

// Every field except the amount is the same each time, so a test varies only the amount, which is
// in cents: 40000 is 400.00.
ClaimPayment paymentOf(Cents amount)
{
    ClaimPayment payment;
    payment.payeeName = QStringLiteral("Mary Quinn");
    payment.amount = amount;
    payment.checkNumber = QStringLiteral("1001");
    payment.approver1 = QStringLiteral("A. Treasurer");
    payment.approver2 = QStringLiteral("B. President");
    return payment;
}
} // namespace

// QTest runs each private slot as a test case. A slot named X_data supplies rows to the slot X.
class ClaimsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordDeathWritesClaimSnapshotAndArchive();
    void recordDeathIsOneTransaction();
    void numbersRunWithinTheYearAndAreNeverReused();
    void secondClaimIsRefusedNamingTheFirst();
    void dateOfDeathIsChecked_data();
    void dateOfDeathIsChecked();
    void openFromArchiveTakesTheRemovalsHistory();
    void openFromArchiveTakesTheArchiveRowAndTypedBeneficiary();
    void openFromArchiveRefusesAMemberBroughtBack();
    void payeesAreSavedAsEdited();
    void wholeLifeWithPartPayments();
    void approveIsRefusedNamingTheUnmetRule_data();
    void approveIsRefusedNamingTheUnmetRule();
    void reviewGathersTheLedgerAndTheArchive_data();
    void reviewGathersTheLedgerAndTheArchive();
    void decisionsNeedTheirReasons_data();
    void decisionsNeedTheirReasons();
    void amountsAreSetWithTheirReasons_data();
    void amountsAreSetWithTheirReasons();
    void secondLoadIsRefusedNamingWho();
    void claimLinesFilterAndFind_data();
    void claimLinesFilterAndFind();
};

void ClaimsTest::recordDeathWritesClaimSnapshotAndArchive()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    // Read before recording, because afterwards the member row is gone and the snapshot must match
    // what it held.
    const QVariantMap row = f.memberRow(id);

    // This call passes the member row as read by RecordState. recordDeathIsOneTransaction uses the
    // form without it.
    const Claim claim =
        recordDeath(f.dm, id, diedOn(QDate(2026, 6, 1)),
                    RecordState::read(f.dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id));

    // The first claim reported in 2026 gets sequence 001 in that year.
    QCOMPARE(claim.number, QStringLiteral("2026-001"));
    QCOMPARE(claim.memberId, qint64(id));
    QCOMPARE(claim.state, State::Reported);
    QCOMPARE(claim.reportedOn, Now.date());
    QCOMPARE(claim.memberName(), QStringLiteral("Patrick Quinn"));
    QCOMPARE(claim.beneficiaryName(), QStringLiteral("Mary Quinn"));
    compareSnapshot(f, claim.id, row);
    // Removed exactly as Delete removes: the archive row with the reason, the history tied to it.
    QVERIFY(f.memberRow(id).isEmpty());
    const QVariantMap archived = f.reg.rows(QStringLiteral("select * from Deletions")).value(0);
    // The reason is 'Deceased' followed by the date of death as month/day/year: June 1 2026 gives
    // 06/01/2026.
    QCOMPARE(columnOf(archived, QStringLiteral("Reason")).toString(),
             QStringLiteral("Deceased 06/01/2026"));
    QCOMPARE(columnOf(archived, QStringLiteral("Lastname")).toString(), QStringLiteral("Quinn"));
    // The archive's join dates come from the member's Joined and JoinKiv columns.
    QCOMPARE(comparable(columnOf(archived, QStringLiteral("datejoin"))), day(1990, 5, 1));
    QCOMPARE(comparable(columnOf(archived, QStringLiteral("joinkiv"))), day(1985, 3, 1));
    // The archive row leads back to the id of the removed member.
    QCOMPARE(Membership::removedMemberOf(f.dm, columnOf(archived, QStringLiteral("id")).toInt()),
             qint64(id));
    // The documents the rules require are outstanding; the beneficiary is the first payee.
    QCOMPARE(outstandingDocuments(f.dm, claim.id),
             (std::vector<DocumentKind>{DocumentKind::DeathCertificate,
                                        DocumentKind::ClaimantStatement}));
    const std::vector<Payee> payees = payeesOf(f.dm, claim.id);
    QCOMPARE(payees.size(), size_t(1));
    QCOMPARE(payees.front().name, QStringLiteral("Mary Quinn"));
    QCOMPARE(payees.front().role, PayeeRole::Beneficiary);
    // The address is the beneficiary's street on one line, then town, state and zip on the next.
    QCOMPARE(payees.front().address, QStringLiteral("12 Elm Street\nDunvey NY 12401"));
    // Every table written has its history.
    for (const char* table : {"Claims", "ClaimMembers", "ClaimDocuments", "ClaimPayees"})
        QVERIFY2(f.count(QStringLiteral("select count(*) from History where TableName = '%1' and "
                                        "Action = 'add'")
                             .arg(QLatin1String(table))) > 0,
                 table);
    // The removal's History row is keyed by the member id, not by the archive id.
    QVERIFY(f.count(QStringLiteral("select count(*) from History where TableName = 'KivMaster' "
                                   "and Action = 'remove' and RecordID = %1")
                        .arg(id)) > 0);
}

void ClaimsTest::recordDeathIsOneTransaction()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    // Installed after the member is added, so only the claim's archive insert meets it.
    makeArchiveInsertFail(f.reg);
    const auto before = f.everything();
    try {
        // The form without a member row.
        recordDeath(f.dm, id, diedOn(QDate(2026, 6, 1)));
        QFAIL("the archive's refusal must refuse the whole record");
    } catch (const DatabaseError& e) {
        // The engine's own message is expected to appear inside DatabaseError.
        QVERIFY2(e.message().contains(QStringLiteral("archive refused")), qPrintable(e.message()));
    }
    // Equal tables, History included, mean that the claim, the snapshot, the payees and the
    // removal were undone together.
    QCOMPARE(f.everything(), before);
}

void ClaimsTest::numbersRunWithinTheYearAndAreNeverReused()
{
    Fixture f;
    const int cole = f.member(QStringLiteral("Cole"), QStringLiteral("Ann"));
    const int baker = f.member(QStringLiteral("Baker"), QStringLiteral("Tom"));
    const int dunn = f.member(QStringLiteral("Dunn"), QStringLiteral("Ed"));
    const int egan = f.member(QStringLiteral("Egan"), QStringLiteral("Jo"));
    // Reported on 2025-12-30, so it is numbered in 2025.
    QCOMPARE(recordDeath(f.dm, cole, diedOn(QDate(2025, 12, 20), QDate(2025, 12, 30))).number,
             QStringLiteral("2025-001"));
    // Died in 2025 but reported on 2026-01-05: the number takes the year of the report, so it is
    // 2026-001.
    const Claim voided = recordDeath(f.dm, baker, diedOn(QDate(2025, 12, 28), QDate(2026, 1, 5)));
    QCOMPARE(voided.number, QStringLiteral("2026-001"));
    QCOMPARE(recordDeath(f.dm, dunn, diedOn(QDate(2026, 6, 1))).number, QStringLiteral("2026-002"));

    Decision reason;
    reason.reason = QStringLiteral("Reported for the wrong member");
    act(f.dm, voided, Action::Void, reason);
    // The voided claim keeps 2026-001 and 2026-002 is taken, so the next claim is 2026-003.
    // Numbers are not reused.
    QCOMPARE(recordDeath(f.dm, egan, diedOn(QDate(2026, 6, 2))).number, QStringLiteral("2026-003"));
    // The voided claim keeps its number, and its member may have a claim again.
    const Claim again =
        openFromArchive(f.dm, f.archiveRowOf(QStringLiteral("Baker")), diedOn(QDate(2025, 12, 28)));
    // A new claim for the same member takes the next number in the year, 2026-004.
    QCOMPARE(again.number, QStringLiteral("2026-004"));
    QCOMPARE(again.memberId, qint64(baker));
    const Claim kept = claimByNumber(f.dm, QStringLiteral("2026-001"));
    QCOMPARE(kept.state, State::Void);
    QCOMPARE(kept.stateReason, reason.reason);
    // claimOfMember returns the new claim and not the voided one.
    QCOMPARE(claimOfMember(f.dm, baker), QStringLiteral("2026-004"));
}

void ClaimsTest::secondClaimIsRefusedNamingTheFirst()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    recordDeath(f.dm, id, diedOn(QDate(2026, 6, 1)));
    const auto before = f.everything();
    try {
        // recordDeath already gave this archive row's member a claim, so a second claim is
        // refused.
        openFromArchive(f.dm, f.archiveRowOf(QStringLiteral("Quinn")), diedOn(QDate(2026, 6, 1)));
        QFAIL("a second claim for the member must be refused");
    } catch (const ClaimError& e) {
        // The refusal names the member id and the existing claim's number.
        QCOMPARE(e.message(), QStringLiteral("The member %1 has the claim 2026-001 already, and a "
                                             "member has one claim; nothing was written")
                                  .arg(id));
    }
    // The refusal wrote nothing.
    QCOMPARE(f.everything(), before);
}

void ClaimsTest::dateOfDeathIsChecked_data()
{
    QTest::addColumn<QString>("countsFrom");
    QTest::addColumn<QDate>("died");
    QTest::addColumn<QString>("refusal"); // empty: recorded

    // Now is 2026-06-15, so a death one day later is refused and a death on the same day is
    // accepted.
    QTest::newRow("in the future") << "Joined" << QDate(2026, 6, 16)
                                   << "The date of death 06/16/2026 is in the future; nothing was "
                                      "written";
    QTest::newRow("today") << "Joined" << QDate(2026, 6, 15) << "";
    // One day before the fixture's date of birth, 1950-04-02.
    QTest::newRow("before the date of birth")
        << "Joined" << QDate(1950, 4, 1)
        << "The date of death 04/01/1950 is before the date of birth 04/02/1950; nothing was "
           "written";
    // Counting from Joined makes 1990-05-01 the earliest date, so April 30 1990 is one day early.
    QTest::newRow("before Date Joined Kivaro")
        << "Joined" << QDate(1990, 4, 30)
        << "The date of death 04/30/1990 is before the date the member joined the association, "
           "05/01/1990 (Date Joined Kivaro); nothing was written";
    // The join date itself is allowed.
    QTest::newRow("on Date Joined Kivaro") << "Joined" << QDate(1990, 5, 1) << "";
    // Counting from JoinKiv moves the limit back to 1985-03-01, so the same April 30 1990 is
    // accepted.
    QTest::newRow("before Date Joined Kivaro, counting from Joined DFD")
        << "JoinKiv" << QDate(1990, 4, 30) << "";
    // One day before JoinKiv is refused, and the message names that column's label.
    QTest::newRow("before Joined DFD")
        << "JoinKiv" << QDate(1985, 2, 28)
        << "The date of death 02/28/1985 is before the date the member joined the association, "
           "03/01/1985 (Joined DFD); nothing was written";
    // An invalid QDate is refused on its own, before any comparison with dates.
    QTest::newRow("not a date") << "Joined" << QDate()
                                << "The date of death is not a whole date; nothing was written";
}

void ClaimsTest::dateOfDeathIsChecked()
{
    QFETCH(QString, countsFrom);
    QFETCH(QDate, died);
    QFETCH(QString, refusal);
    Fixture f;
    // The rule chooses which join column limits the date of death.
    setRule(f.dm, QStringLiteral("MembershipCountsFrom"), countsFrom);
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const auto before = f.everything();
    // An empty refusal expects success. Any other refusal expects exactly that message and no
    // writes.
    try {
        const Claim claim = recordDeath(f.dm, id, diedOn(died));
        // Reached only when nothing was thrown, so a refusal that was expected and did not happen
        // fails here.
        QVERIFY2(refusal.isEmpty(), "a date of death it should refuse was recorded");
        QCOMPARE(claim.dateOfDeath, died);
    } catch (const ClaimError& e) {
        QCOMPARE(e.message(), refusal);
        QCOMPARE(f.everything(), before);
    }
}

void ClaimsTest::openFromArchiveTakesTheRemovalsHistory()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    // Read while the member still exists, to compare with the snapshot built from the archive.
    const QVariantMap row = f.memberRow(id);
    // Removed along the ordinary path, which leaves her whole row in History.
    const int archiveId = f.removedWithHistory(id, QStringLiteral("Deceased"));
    const auto archive = f.reg.rows(QStringLiteral("select * from Deletions"));

    // The claim gets the member's real id and a full snapshot, which an archive row's few columns
    // could not supply alone.
    const Claim claim = openFromArchive(f.dm, archiveId, diedOn(QDate(2026, 6, 1)));

    QCOMPARE(claim.memberId, qint64(id));
    compareSnapshot(f, claim.id, row);
    QCOMPARE(payeesOf(f.dm, claim.id).front().name, QStringLiteral("Mary Quinn"));
    // Opening a claim leaves the archive row unchanged.
    QCOMPARE(f.reg.rows(QStringLiteral("select * from Deletions")), archive);
    // Removed on the day of the report, after the death: not a member removed before it.
    QVERIFY(reviewOf(f.dm, claim).rules.at(3).met);
}

void ClaimsTest::openFromArchiveTakesTheArchiveRowAndTypedBeneficiary()
{
    Fixture f;
    f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    // Inserted straight into the archive with no History behind it, so the archive's columns and
    // the typed beneficiary are all the claim has to go on.
    const int archiveId = f.reg.insert(
        QStringLiteral("Deletions"), {{QStringLiteral("Lastname"), QStringLiteral("Ortiz")},
                                      {QStringLiteral("firstname"), QStringLiteral("Ana")},
                                      {QStringLiteral("lastaddress"), QStringLiteral("3 Oak Lane")},
                                      {QStringLiteral("LastTown"), QStringLiteral("Dunvey")},
                                      {QStringLiteral("datejoin"), day(1992, 1, 6)},
                                      {QStringLiteral("joinkiv"), day(1991, 3, 1)},
                                      {QStringLiteral("lastcomp"), QStringLiteral("Ladder")},
                                      {QStringLiteral("Reason"), QStringLiteral("Unknown")},
                                      {QStringLiteral("DateDeleted"), day(2026, 6, 10)}});
    const auto archive = f.reg.rows(QStringLiteral("select * from Deletions"));
    // Aggregate initialization follows the order in which Beneficiary declares its fields. The
    // last value reaches the snapshot as Relation.
    const Beneficiary typed{QStringLiteral("Ortiz"),      QStringLiteral("Luis"),
                            QStringLiteral("3 Oak Lane"), QStringLiteral("Dunvey"),
                            QStringLiteral("NY"),         QStringLiteral("12401"),
                            QStringLiteral("Husband")};

    const Claim claim = openFromArchive(f.dm, archiveId, diedOn(QDate(2026, 6, 1)), typed);

    QCOMPARE(claim.memberName(), QStringLiteral("Ana Ortiz"));
    QCOMPARE(claim.beneficiaryName(), QStringLiteral("Luis Ortiz"));
    // Archive columns map onto member columns: lastcomp to Company, datejoin to Joined.
    QCOMPARE(claim.member.value(QStringLiteral("Company")).toString(), QStringLiteral("Ladder"));
    QCOMPARE(claim.member.value(QStringLiteral("Relation")).toString(), QStringLiteral("Husband"));
    QCOMPARE(comparable(claim.member.value(QStringLiteral("Joined"))), day(1992, 1, 6));
    QCOMPARE(payeesOf(f.dm, claim.id).front().address,
             QStringLiteral("3 Oak Lane\nDunvey NY 12401"));
    QCOMPARE(f.reg.rows(QStringLiteral("select * from Deletions")), archive);
    // Her number is lost: she gets one that no member has or will be given.
    QVERIFY(claim.memberId > 0);
    QVERIFY(f.memberRow(int(claim.memberId)).isEmpty());
    // A member added later gets a different id, so the id made up for the claim does not collide
    // with a real one.
    QVERIFY(f.member(QStringLiteral("New"), QStringLiteral("Member")) != claim.memberId);
    // The same archive row opens no second claim.
    try {
        // A second open of the same row is refused, and the message names the number of the first
        // claim.
        openFromArchive(f.dm, archiveId, diedOn(QDate(2026, 6, 1)), typed);
        QFAIL("a second claim from the archive row must be refused");
    } catch (const ClaimError& e) {
        QVERIFY2(e.message().contains(claim.number), qPrintable(e.message()));
    }
}

void ClaimsTest::openFromArchiveRefusesAMemberBroughtBack()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const int archiveId = f.removedWithHistory(id, QStringLiteral("Moved away"));
    // The restore runs on the fixed clock, so the refusal quotes 06/15/2026.
    Membership::restoreMember(f.dm, archiveId);
    const auto before = f.everything();
    try {
        openFromArchive(f.dm, archiveId, diedOn(QDate(2026, 6, 1)));
        QFAIL("an archive row whose member came back must be refused");
    } catch (const ClaimError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("brought back on 06/15/2026")),
                 qPrintable(e.message()));
    }
    // The refusal wrote nothing.
    QCOMPARE(f.everything(), before);
}

void ClaimsTest::payeesAreSavedAsEdited()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const Claim claim = recordDeath(f.dm, id, diedOn(QDate(2026, 5, 1)));
    std::vector<Payee> payees = payeesOf(f.dm, claim.id);
    // Kept to find this payee's removal in History after the list is replaced.
    const qint64 beneficiary = payees.front().id;
    payees.front().role = PayeeRole::Alternate;
    // An id of 0 marks a payee not yet saved, and the saved list then has two entries.
    payees.push_back({0, QStringLiteral("Hill Funeral Home"), PayeeRole::FuneralHome,
                      QStringLiteral("4 Main Street\nDunvey NY 12401")});
    // savePayees takes the whole list and writes each difference: a change here, an addition, and
    // below, a removal.
    savePayees(f.dm, claim.id, payees);
    payees = payeesOf(f.dm, claim.id);
    QCOMPARE(payees.size(), size_t(2));
    QCOMPARE(payees.at(0).role, PayeeRole::Alternate);
    QCOMPARE(payees.at(1).name, QStringLiteral("Hill Funeral Home"));

    // Saving a list that leaves out the first payee removes it.
    savePayees(f.dm, claim.id, {payees.at(1)});
    QCOMPARE(payeesOf(f.dm, claim.id).size(), size_t(1));
    for (const char* action : {"add", "change", "remove"})
        QVERIFY2(f.count(QStringLiteral("select count(*) from History where TableName = "
                                        "'ClaimPayees' and Action = '%1'")
                             .arg(QLatin1String(action))) > 0,
                 action);
    // The removal is recorded under the id of the original beneficiary row.
    QVERIFY(f.count(QStringLiteral("select count(*) from History where TableName = 'ClaimPayees' "
                                   "and Action = 'remove' and RecordID = %1")
                        .arg(beneficiary)) > 0);

    const auto before = f.everything();
    try {
        // A name of one space counts as no name, and the valid payee in the same list is not saved
        // either.
        savePayees(f.dm, claim.id, {payees.at(1), {0, QStringLiteral(" "), PayeeRole::Other, {}}});
        QFAIL("a payee without a name must be refused");
    } catch (const ClaimError& e) {
        QCOMPARE(e.message(), QStringLiteral("A payee needs a name; nothing was written"));
    }
    QCOMPARE(f.everything(), before);
}

void ClaimsTest::wholeLifeWithPartPayments()
{
    Fixture f;
    // The amount is text in dollars, and the claim holds it in cents: 1000.00 becomes 100000.
    setRule(f.dm, QStringLiteral("FixedAmount"), QStringLiteral("1000.00"));
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    Claim claim = recordDeath(f.dm, id, diedOn(QDate(2026, 5, 1)));
    claim = act(f.dm, claim, Action::AwaitDocuments);
    QCOMPARE(claim.state, State::DocumentsOutstanding);
    receiveDocument(f.dm, claim.id, DocumentKind::DeathCertificate, QDate(2026, 5, 20));
    receiveDocument(f.dm, claim.id, DocumentKind::ClaimantStatement, QDate(2026, 5, 21));
    QVERIFY(outstandingDocuments(f.dm, claim.id).empty());
    claim = act(f.dm, claim, Action::Review);
    QCOMPARE(claim.state, State::UnderReview);
    // With no override or deductions, payable equals computed.
    QCOMPARE(claim.computed, Cents(100000));
    QCOMPARE(claim.payable, Cents(100000));
    Decision decision;
    decision.meetingDate = QDate(2026, 6, 10);
    decision.minuteRef = QStringLiteral("M-2026-06");
    // decidedOn comes from the clock, 2026-06-15, and not from the meeting date.
    claim = act(f.dm, claim, Action::Approve, decision);
    QCOMPARE(claim.state, State::Approved);
    QCOMPARE(claim.decidedOn, Now.date());
    QCOMPARE(claim.minuteRef, QStringLiteral("M-2026-06"));

    // A part payment of 400.00 leaves the claim Approved.
    claim = pay(f.dm, claim, paymentOf(40000));
    QCOMPARE(claim.state, State::Approved);
    QCOMPARE(claim.paid, Total(40000));
    const auto before = f.everything();
    try {
        // 100000 less 40000 leaves 60000 payable, so 60001 is one cent over.
        pay(f.dm, claim, paymentOf(60001));
        QFAIL("a payment above what is still payable must be refused");
    } catch (const ClaimError& e) {
        QCOMPARE(e.message(), QStringLiteral("The payment of 600.01 is more than the 600.00 still "
                                             "payable on the claim 2026-001; nothing was written"));
    }
    QCOMPARE(f.everything(), before);
    // Paying the exact remainder makes the claim Paid.
    claim = pay(f.dm, claim, paymentOf(60000));
    QCOMPARE(claim.state, State::Paid);
    QCOMPARE(claim.paid, Total(100000));
    QCOMPARE(paymentsOf(f.dm, claim.id).size(), size_t(2));
    claim = act(f.dm, claim, Action::Close);
    // Starting from Reported, the state changed five times: documents outstanding, under review,
    // approved, paid and closed. The History count below expects those five.
    QCOMPARE(claim.state, State::Closed);
    // Each step is in the change history.
    QCOMPARE(f.count(QStringLiteral("select count(*) from History where TableName = 'Claims' and "
                                    "Action = 'change' and ColumnName = 'State'")),
             5);
    // Counted by distinct record, so each of the two payments is counted once.
    QCOMPARE(f.count(QStringLiteral("select count(distinct RecordID) from History where "
                                    "TableName = 'ClaimPayments' and Action = 'add'")),
             2);
    // One ReceivedOn change for each document received.
    QCOMPARE(f.count(QStringLiteral("select count(*) from History where TableName = "
                                    "'ClaimDocuments' and Action = 'change' and ColumnName = "
                                    "'ReceivedOn'")),
             2);
}

void ClaimsTest::approveIsRefusedNamingTheUnmetRule_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<bool>("approved");
    // Joined 2026-01-10 and died 2026-05-01 is under the 12 months set in the test.
    QTest::newRow("natural death within the waiting period") << Cause::Natural << false;
    // An accident waives the waiting period, so the same dates are approved.
    QTest::newRow("accident, which waives it") << Cause::Accident << true;
}

void ClaimsTest::approveIsRefusedNamingTheUnmetRule()
{
    QFETCH(Cause, cause);
    QFETCH(bool, approved);
    Fixture f;
    setRule(f.dm, QStringLiteral("WaitingMonths"), QStringLiteral("12"));
    // Joined is moved forward so that the death falls inside the waiting period.
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"),
                            {{QStringLiteral("Joined"), day(2026, 1, 10)}});
    Death death = diedOn(QDate(2026, 5, 1));
    death.cause = cause;
    Claim claim = recordDeath(f.dm, id, death);
    // Both documents are in, so the waiting period is the only rule left unmet. The refusal must
    // not mention Documents.
    receiveDocument(f.dm, claim.id, DocumentKind::DeathCertificate, QDate(2026, 5, 20));
    receiveDocument(f.dm, claim.id, DocumentKind::ClaimantStatement, QDate(2026, 5, 20));
    claim = act(f.dm, claim, Action::Review);
    const auto before = f.everything();
    try {
        claim = act(f.dm, claim, Action::Approve);
        QVERIFY2(approved, "approved while the waiting period is not met");
        QCOMPARE(claim.state, State::Approved);
    } catch (const ClaimError& e) {
        QVERIFY2(!approved, qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QStringLiteral("The claim 2026-001 cannot be approved "
                                                       "while a rule is not met: Waiting period")),
                 qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("Documents")), qPrintable(e.message()));
        QCOMPARE(f.everything(), before);
    }
}

void ClaimsTest::reviewGathersTheLedgerAndTheArchive_data()
{
    QTest::addColumn<qint64>("paidFor2025"); // cents; 0: nothing
    QTest::addColumn<bool>("removedEarlier");
    QTest::addColumn<QStringList>("unmet");
    QTest::newRow("dues paid, never removed") << qint64(3000) << false << QStringList{};
    // 1000 paid against a 2025 rate of 3000 fails good standing.
    QTest::newRow("2025 part-paid") << qint64(1000) << false << QStringList{"Good standing"};
    // A removal before the death, other than the one the death caused, fails the Not removed rule.
    QTest::newRow("removed a year before the death")
        << qint64(3000) << true << QStringList{"Not removed"};
}

// The rules see the member's dues before the year of death, from the ledger though she is
// archived, and a removal before the death other than by the death itself.
void ClaimsTest::reviewGathersTheLedgerAndTheArchive()
{
    QFETCH(qint64, paidFor2025);
    QFETCH(bool, removedEarlier);
    QFETCH(QStringList, unmet);
    Fixture f;
    // 3000 cents, 30.00, is owed for 2025.
    Dues::setRate(f.dm, 2025, 3000);
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"),
                            {{QStringLiteral("Joined"), day(2025, 1, 2)}});
    Dues::NewPayment payment;
    payment.memberId = id;
    payment.year = 2025;
    payment.amount = paidFor2025;
    payment.paidOn = QDate(2025, 2, 1);
    Dues::addPayment(f.dm, payment);
    // Nothing is owed for the year of death itself: only the years before it count.
    Dues::setRate(f.dm, 2026, 5000);
    Claim claim;
    if (removedEarlier) {
        // The clock is moved back so that the removal is dated 2025-05-01, a year before the
        // death. It is then restored, so the claim is reported on Now.
        Clock::setFixed(QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
        const int archiveId = f.removedWithHistory(id, QStringLiteral("Moved away"));
        Clock::setFixed(Now);
        claim = openFromArchive(f.dm, archiveId, diedOn(QDate(2026, 5, 1)));
    } else {
        claim = recordDeath(f.dm, id, diedOn(QDate(2026, 5, 1)));
    }
    receiveDocument(f.dm, claim.id, DocumentKind::DeathCertificate, QDate(2026, 5, 20));
    receiveDocument(f.dm, claim.id, DocumentKind::ClaimantStatement, QDate(2026, 5, 20));

    QStringList notMet;
    // claimById reloads the claim so the review sees it as stored after the documents arrived.
    for (const RuleOutcome& rule : reviewOf(f.dm, claimById(f.dm, claim.id)).rules)
        if (!rule.met)
            notMet << rule.rule;
    QCOMPARE(notMet, unmet);
}

void ClaimsTest::decisionsNeedTheirReasons_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("amount"); // 0: none
    QTest::addColumn<QString>("refusal");
    QTest::newRow("deny without a reason")
        << Action::Deny << "" << qint64(0) << "Deny needs a reason; nothing was written";
    QTest::newRow("void without a reason")
        << Action::Void << " " << qint64(0) << "Void needs a reason; nothing was written";
    // An amount of zero counts as none.
    QTest::newRow("compromise without an amount")
        << Action::Compromise << "Dues owed" << qint64(0)
        << "Compromise needs an amount above zero; nothing was written";
    QTest::newRow("compromise without a reason") << Action::Compromise << "" << qint64(50000)
                                                 << "Compromise needs a reason; nothing was "
                                                    "written";
    QTest::newRow("compromise") << Action::Compromise << "Dues owed" << qint64(50000) << "";
    QTest::newRow("deny") << Action::Deny << "Not a member" << qint64(0) << "";
}

void ClaimsTest::decisionsNeedTheirReasons()
{
    QFETCH(Action, action);
    QFETCH(QString, reason);
    QFETCH(qint64, amount);
    QFETCH(QString, refusal);
    Fixture f;
    setRule(f.dm, QStringLiteral("FixedAmount"), QStringLiteral("1000.00"));
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    // Review follows recording directly, with no documents received. Each action in the table is
    // taken from UnderReview.
    Claim claim = act(f.dm, recordDeath(f.dm, id, diedOn(QDate(2026, 5, 1))), Action::Review);
    Decision decision;
    decision.reason = reason;
    // Zero leaves the decision's optional amount unset.
    if (amount)
        decision.amount = amount;
    const auto before = f.everything();
    try {
        claim = act(f.dm, claim, action, decision);
        QVERIFY2(refusal.isEmpty(), "a decision without what it needs was taken");
        // Dereferencing assumes that UnderReview allows every action in the table.
        QCOMPARE(claim.state, *nextState(State::UnderReview, action));
        QCOMPARE(claim.decisionReason, reason);
        if (amount) {
            // The compromise amount becomes the override and sets payable: 50000 cents, 500.00.
            QCOMPARE(claim.override, std::optional<Cents>(amount));
            QCOMPARE(claim.payable, Cents(amount));
        }
    } catch (const ClaimError& e) {
        QCOMPARE(e.message(), refusal);
        QCOMPARE(f.everything(), before);
    }
}

void ClaimsTest::amountsAreSetWithTheirReasons_data()
{
    QTest::addColumn<qint64>("paidFirst");
    QTest::addColumn<qint64>("override"); // -1: none
    QTest::addColumn<QString>("overrideReason");
    QTest::addColumn<qint64>("deductions");
    QTest::addColumn<QString>("deductionsReason");
    QTest::addColumn<qint64>("payable"); // when accepted
    QTest::addColumn<QString>("refusal");
    // An override of 800.00 less 50.00 in deductions leaves 750.00 payable.
    QTest::newRow("override less deductions") << qint64(0) << qint64(80000) << "Board's figure"
                                              << qint64(5000) << "Dues owed" << qint64(75000) << "";
    // With no override, deductions come off the computed 1000.00, and taking all of it leaves
    // zero.
    QTest::newRow("deductions from the computed amount")
        << qint64(0) << qint64(-1) << "" << qint64(100000) << "Loan repaid" << qint64(0) << "";
    QTest::newRow("override without a reason")
        << qint64(0) << qint64(80000) << " " << qint64(0) << "" << qint64(0)
        << "An amount set in place of the computed one needs a reason; nothing was written";
    QTest::newRow("deductions without a reason")
        << qint64(0) << qint64(-1) << "" << qint64(5000) << "" << qint64(0)
        << "Deductions need a reason; nothing was written";
    // One cent more than the computed 1000.00.
    QTest::newRow("deductions above the amount")
        << qint64(0) << qint64(-1) << "" << qint64(100001) << "Loan" << qint64(0)
        << "The deductions of 1,000.01 are more than the amount of 1,000.00; nothing was written";
    // 400.00 was paid first, so an override of 300.00 would put payable below it.
    QTest::newRow("payable below what was paid")
        << qint64(40000) << qint64(30000) << "Board's figure" << qint64(0) << "" << qint64(0)
        << "The payable amount 300.00 would be below the 400.00 paid already; nothing was written";
}

void ClaimsTest::amountsAreSetWithTheirReasons()
{
    QFETCH(qint64, paidFirst);
    QFETCH(qint64, override);
    QFETCH(QString, overrideReason);
    QFETCH(qint64, deductions);
    QFETCH(QString, deductionsReason);
    QFETCH(qint64, payable);
    QFETCH(QString, refusal);
    Fixture f;
    setRule(f.dm, QStringLiteral("FixedAmount"), QStringLiteral("1000.00"));
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    Claim claim = recordDeath(f.dm, id, diedOn(QDate(2026, 5, 1)));
    receiveDocument(f.dm, claim.id, DocumentKind::DeathCertificate, QDate(2026, 5, 20));
    receiveDocument(f.dm, claim.id, DocumentKind::ClaimantStatement, QDate(2026, 5, 20));
    claim = act(f.dm, claim, Action::Review);
    // This row approves and pays 400.00 before setting the amounts.
    if (paidFirst)
        claim = pay(f.dm, act(f.dm, claim, Action::Approve), paymentOf(paidFirst));
    const auto before = f.everything();
    try {
        claim =
            setAmounts(f.dm, claim, override < 0 ? std::nullopt : std::optional<Cents>(override),
                       overrideReason, deductions, deductionsReason);
        QVERIFY2(refusal.isEmpty(), "amounts it should refuse were set");
        QCOMPARE(claim.payable, Cents(payable));
        // computed stays at 100000 whatever override is set.
        QCOMPARE(claim.computed, Cents(100000));
    } catch (const ClaimError& e) {
        QCOMPARE(e.message(), refusal);
        QCOMPARE(f.everything(), before);
    }
}

void ClaimsTest::secondLoadIsRefusedNamingWho()
{
    Fixture f;
    const int id = f.member(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const Claim recorded = recordDeath(f.dm, id, diedOn(QDate(2026, 5, 1)));
    // Two separate loads of the same claim. Only the first is written through.
    const Claim first = claimById(f.dm, recorded.id);
    const Claim second = claimByNumber(f.dm, recorded.number);
    // This write makes second out of date.
    setNote(f.dm, first, QStringLiteral("Widow phoned"));
    const auto before = f.everything();
    Decision reason;
    reason.reason = QStringLiteral("Duplicate");
    for (const std::function<void()>& write :
         {std::function<void()>([&] { setNote(f.dm, second, QStringLiteral("Other note")); }),
          std::function<void()>([&] { act(f.dm, second, Action::Void, reason); }),
          std::function<void()>([&] { pay(f.dm, second, paymentOf(100)); })}) {
        // Each kind of write through the stale copy must be refused, and each refusal is checked.
        try {
            write();
            QFAIL("a write over someone else's change must be refused");
        } catch (const ChangedMeanwhileError& e) {
            // The message names the writer the register reports for the change made through first.
            QVERIFY2(e.message().contains(
                         QStringLiteral("by %1 on").arg(TestRegister::expectedWriter())),
                     qPrintable(e.message()));
        }
    }
    QCOMPARE(f.everything(), before);
    // The note from the first write survives all three refusals.
    QCOMPARE(claimById(f.dm, recorded.id).note, QStringLiteral("Widow phoned"));
}

void ClaimsTest::claimLinesFilterAndFind_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("state"); // -1: any
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("numbers");
    // Newest first, so 2026-002 leads and 2025-001 comes last.
    QTest::newRow("all, newest first")
        << 0 << -1 << "" << QStringList{"2026-002", "2026-001", "2025-001"};
    QTest::newRow("one year") << 2025 << -1 << "" << QStringList{"2025-001"};
    // Only the claim voided in the test is in the Void state.
    QTest::newRow("void") << 0 << int(State::Void) << "" << QStringList{"2026-002"};
    QTest::newRow("reported") << 0 << int(State::Reported) << ""
                              << QStringList{"2026-001", "2025-001"};
    QTest::newRow("year and state")
        << 2026 << int(State::Reported) << "" << QStringList{"2026-001"};
    // The search folds accents, so 'alvarez' finds the accented last name.
    QTest::newRow("name without its accents") << 0 << -1 << "alvarez" << QStringList{"2026-001"};
    // Words may be split by a comma, in any order and case. 'ENGINE' matches the company Engine 2
    // and 'zoe' the accented first name.
    QTest::newRow("words in any order, any case")
        << 0 << -1 << "ENGINE, zoe" << QStringList{"2026-001"};
    // The company alone finds the claim of the member in Ladder.
    QTest::newRow("company") << 0 << -1 << "ladder" << QStringList{"2026-002"};
    // A claim number is matched as a search word.
    QTest::newRow("number") << 0 << -1 << "2025-001" << QStringList{"2025-001"};
    QTest::newRow("nobody") << 0 << -1 << "nobody" << QStringList{};
}

void ClaimsTest::claimLinesFilterAndFind()
{
    QFETCH(int, year);
    QFETCH(int, state);
    QFETCH(QString, words);
    QFETCH(QStringList, numbers);
    Fixture f;
    const int cole = f.member(QStringLiteral("Cole"), QStringLiteral("Ann"));
    const int alvarez = f.member(QStringLiteral("Álvarez"), QStringLiteral("Zoë"),
                                 {{QStringLiteral("Company"), QStringLiteral("Engine 2")}});
    const int baker = f.member(QStringLiteral("Baker"), QStringLiteral("Tom"),
                               {{QStringLiteral("Company"), QStringLiteral("Ladder")}});
    // Reported on 2025-11-03, so this claim is 2025-001.
    recordDeath(f.dm, cole, diedOn(QDate(2025, 11, 2), QDate(2025, 11, 3)));
    recordDeath(f.dm, alvarez, diedOn(QDate(2026, 3, 2)));
    Decision reason;
    reason.reason = QStringLiteral("Recorded in error");
    // Voided right after recording, which makes 2026-002 the one Void claim.
    act(f.dm, recordDeath(f.dm, baker, diedOn(QDate(2026, 4, 2))), Action::Void, reason);

    const std::vector<ClaimLine> lines =
        claimLines(f.dm, year, state < 0 ? std::nullopt : std::optional(State(state)), words);
    QCOMPARE(numbersOf(lines), numbers);
}

// Runs the slots under a console application with no GUI.
QTEST_GUILESS_MAIN(ClaimsTest)
#include "tst_claims.moc"
