/*
 * Tests restoring archived members from the Deletions table. A restore puts the member back in
 * KivMaster, leaves the Deletions row as it was, and adds a Restore entry to the member's history
 * tied to the deletion id. Restoring the same row a second time is refused with a message that
 * gives the date. Two ways of archiving, with a history entry or from before the history existed,
 * are fed in as data rows of Archiving functions. A FixedClock pins the clock so the restore time
 * is always RestoredAt, and each test opens its own TDM on a fresh TestRegister.
 */
#include "Clock.h"
#include "DatabaseError.h"
#include "History.h"
#include "Membership.h"
#include "RecordState.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <functional>
#include <QTest>

namespace {
// The time every restore is recorded with; its date appears in the refusal message.
const QDateTime RestoredAt(QDate(2025, 3, 7), QTime(21, 5, 2));

// An archived member as each kind of archive row holds it: removed with the whole row in the
// history, as the program removes today, or removed before the history existed.
struct Archived
{
    int deletionId = 0;
    int memberId = 0; // 0: removed before the history
};
using Archiving = std::function<Archived(TDM&, const TestRegister&)>;

int archiveRow(const TestRegister& reg)
{
    return reg.insert(QStringLiteral("Deletions"), {{QStringLiteral("Lastname"), "Quinn"},
                                                    {QStringLiteral("firstname"), "Patrick"},
                                                    {QStringLiteral("LastTown"), "Dunvey"},
                                                    {QStringLiteral("Reason"), "Moved away"}});
}

Archived archivedWithHistory(TDM& dm, const TestRegister& reg)
{
    const int id = reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"),
                                 {{QStringLiteral("Town"), QStringLiteral("Dunvey")}});
    // The row is read before it is deleted, so the history can keep its full content.
    const QVariantMap row =
        RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
    const int deletionId = archiveRow(reg);
    // The member is deleted directly, then its removal is recorded in a transaction, tied to the
    // archive row by deletionId.
    reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(id));
    dm.inTransaction(
        [&] { History::recordRemoval(dm, QStringLiteral("KivMaster"), id, row, deletionId); });
    return {deletionId, id};
}

Archived archivedBeforeTheHistory(TDM&, const TestRegister& reg)
{
    // Without a history, the restore must rebuild the member from the archive row alone.
    return {archiveRow(reg), 0};
}

// Every row of the tables a restore writes or keeps.
QList<QList<QVariantMap>> everything(const TestRegister& reg)
{
    QList<QList<QVariantMap>> tables;
    // A snapshot of all three tables, compared before and after a refused restore.
    for (const char* table : {"Deletions", "KivMaster", "History"})
        tables << reg.rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    return tables;
}

struct FixedClock
{
    FixedClock() { Clock::setFixed(RestoredAt); }
    // Released in the destructor, so a check that fails and returns early still leaves the clock
    // free.
    ~FixedClock() { Clock::release(); }
};
} // namespace

// Needed so that Archiving can be a QTest data column.
Q_DECLARE_METATYPE(Archiving)

// A restore brings the member back and leaves the archive row where it is: the history says when
// the row's member came back, and the row is never brought back twice.
class ArchiveRestoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoreKeepsTheArchiveRow_data();
    void restoreKeepsTheArchiveRow();
    void secondRestoreIsRefusedSayingWhen_data();
    void secondRestoreIsRefusedSayingWhen();
    void onlyRestoredRowsAreBroughtBack();
};

void ArchiveRestoreTest::restoreKeepsTheArchiveRow_data()
{
    QTest::addColumn<Archiving>("archiving");
    QTest::newRow("removed with its history") << Archiving(archivedWithHistory);
    QTest::newRow("removed before the history") << Archiving(archivedBeforeTheHistory);
}

void ArchiveRestoreTest::restoreKeepsTheArchiveRow()
{
    QFETCH(Archiving, archiving);
    const FixedClock clock;
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const Archived archived = archiving(dm, reg);
    const QList<QVariantMap> archive = reg.rows(QStringLiteral("select * from Deletions"));
    // A row never restored gives a null date.
    QCOMPARE(Membership::broughtBackOn(dm, archived.deletionId), QDateTime());

    const int member = Membership::restoreMember(dm, archived.deletionId);
    // Only a member with a history is expected back under its old ID.
    if (archived.memberId)
        QCOMPARE(member, archived.memberId);
    // The archive rows are unchanged after the restore.
    QCOMPARE(reg.rows(QStringLiteral("select * from Deletions")), archive);
    QCOMPARE(reg.scalar(QStringLiteral("select LastName from KivMaster where ID = %1").arg(member))
                 .toString(),
             QStringLiteral("Quinn"));
    // The history holds the restore of the member, tied to the archive row, and nothing about
    // the archive row itself.
    QCOMPARE(
        reg.scalar(QStringLiteral("select count(*) from History where TableName = 'Deletions'"))
            .toInt(),
        0);
    const std::vector<History::Entry> entries =
        History::ofRecord(dm, QStringLiteral("KivMaster"), member);
    QVERIFY(!entries.empty());
    // The first entry returned is the restore, tied to the archive row's id.
    QCOMPARE(entries.front().action, History::Action::Restore);
    QCOMPARE(entries.front().archiveId, qint64(archived.deletionId));
    QCOMPARE(Membership::broughtBackOn(dm, archived.deletionId), RestoredAt);
}

void ArchiveRestoreTest::secondRestoreIsRefusedSayingWhen_data()
{
    restoreKeepsTheArchiveRow_data();
}

void ArchiveRestoreTest::secondRestoreIsRefusedSayingWhen()
{
    QFETCH(Archiving, archiving);
    const FixedClock clock;
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const Archived archived = archiving(dm, reg);
    const int member = Membership::restoreMember(dm, archived.deletionId);
    // Gone again meanwhile, so that nothing but the archive row's past can refuse the restore.
    reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(member));
    const auto before = everything(reg);
    const QString said =
        QStringLiteral("Quinn Patrick was brought back on 03/07/2025; nothing was changed");
    // Both the question and the restore itself must refuse, each with the same message.
    for (const std::function<void()>& attempt :
         {std::function<void()>([&] { Membership::restorationOf(dm, archived.deletionId); }),
          std::function<void()>([&] { Membership::restoreMember(dm, archived.deletionId); })}) {
        try {
            attempt();
            QFAIL("a row whose member was brought back once must be refused");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), said);
        }
    }
    // A refused attempt changes none of the three tables.
    QCOMPARE(everything(reg), before);
}

void ArchiveRestoreTest::onlyRestoredRowsAreBroughtBack()
{
    const FixedClock clock;
    TestRegister reg;
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const Archived restored = archivedWithHistory(dm, reg);
    const Archived kept = archivedBeforeTheHistory(dm, reg);
    const Membership::Restoration asked = Membership::restorationOf(dm, restored.deletionId);
    QCOMPARE(asked.name, QStringLiteral("Quinn Patrick"));
    QCOMPARE(asked.memberId, qint64(restored.memberId));
    // A row archived before the history has no member id to give, so 0 comes back.
    QCOMPARE(Membership::restorationOf(dm, kept.deletionId).memberId, qint64(0));
    // Nothing counts as brought back until a restore has run.
    QVERIFY(Membership::broughtBackRows(dm).isEmpty());

    Membership::restoreMember(dm, restored.deletionId);
    const QHash<int, QDateTime> rows = Membership::broughtBackRows(dm);
    // Only the restored row is listed, with the fixed restore time.
    QCOMPARE(rows.keys(), QList<int>{restored.deletionId});
    QCOMPARE(rows.value(restored.deletionId), RestoredAt);
}

QTEST_GUILESS_MAIN(ArchiveRestoreTest)
#include "tst_archiverestore.moc"
