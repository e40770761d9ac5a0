/*
 * Tests the membership operations against a scratch register. Taking over a non-member deletes her
 * row and records the removal in History. Setting a member's card mark writes the Cards column and
 * logs each change. Each test builds a TestRegister, opens a TDM on its settings, and reads the
 * row as loaded. It then calls Membership with that snapshot. When the row was changed or deleted
 * in the register after the snapshot was read, the call throws DatabaseError, and whatever the
 * surrounding transaction wrote is rolled back.
 */
#include "DatabaseError.h"
#include "History.h"
#include "Membership.h"
#include "RecordState.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QTest>

namespace {
// Table names as the register spells them; count() splices these into its SQL unquoted.
const QString Members = QStringLiteral("KivMaster");
const QString NonMembers = QStringLiteral("NonMembers");

// Inserts one non-member straight into the register, before any TDM opens it, and returns the new
// ID.
int addNonMember(const TestRegister& reg)
{
    return reg.insert(NonMembers, {{QStringLiteral("Last"), QStringLiteral("Núñez")},
                                   {QStringLiteral("First"), QStringLiteral("Ana")},
                                   {QStringLiteral("Zip"), QStringLiteral("11700")}});
}

// This is the row snapshot that Membership compares against the register to tell whether someone
// else changed it.
QVariantMap rowOf(TDM& dm, const QString& table, int id)
{
    return RecordState::read(dm, table, QStringLiteral("ID"), id);
}

int count(const TestRegister& reg, const QString& table)
{
    return reg.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}
} // namespace

// A non-member who joins leaves her register with the new member's own Save; one member's card
// mark is set or cleared alone, with its history, never over someone else's change.
class MembershipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takingOverRemovesTheNonMemberWithHistory();
    void takingOverRefusesAChangedNonMember_data();
    void takingOverRefusesAChangedNonMember();
    void cardMarkIsSetAndClearedWithHistory();
    void cardMarkRefusesAChangedMember();
};

void MembershipTest::takingOverRemovesTheNonMemberWithHistory()
{
    TestRegister reg;
    const int nonMember = addNonMember(reg);
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    // The snapshot is read through dm after OnCreate, so it matches the row exactly as stored.
    const QVariantMap loaded = rowOf(dm, NonMembers, nonMember);
    dm.inTransaction([&] { Membership::takeOverNonMember(dm, nonMember, loaded); });
    // Success is judged twice: the row is gone, and History kept a Remove entry whose before value
    // is the deleted surname.
    QCOMPARE(count(reg, NonMembers), 0);
    const std::vector<History::Entry> entries = History::ofRecord(dm, NonMembers, nonMember);
    QVERIFY(std::any_of(entries.cbegin(), entries.cend(), [](const History::Entry& e) {
        return e.action == History::Action::Remove && e.column == QLatin1String("Last") &&
               e.before.toString() == QStringLiteral("Núñez");
    }));
}

void MembershipTest::takingOverRefusesAChangedNonMember_data()
{
    QTest::addColumn<QString>("meanwhile");
    // Both an update of another column and a deletion after the snapshot must count as a change.
    QTest::newRow("changed") << "update NonMembers set Town = 'Dunvey'";
    QTest::newRow("removed") << "delete from NonMembers";
}

// The member's insert in the same transaction goes back with the refusal.
void MembershipTest::takingOverRefusesAChangedNonMember()
{
    QFETCH(QString, meanwhile);
    TestRegister reg;
    const int nonMember = addNonMember(reg);
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const QVariantMap loaded = rowOf(dm, NonMembers, nonMember);
    // The change goes through reg's own connection, not dm, as another program would make it.
    reg.exec(meanwhile);
    // Counted after the change: 0 for the removed row and 1 for the changed one, and the refusal
    // must leave that number as it is.
    const int nonMembersLeft = count(reg, NonMembers);
    try {
        dm.inTransaction([&] {
            Statement insert(dm.FDConnection,
                             QStringLiteral("Insert into KivMaster (LastName) values ('Núñez')"));
            // The insert runs before the check that fails, so only a rollback of the whole
            // transaction can undo it.
            insert.execute();
            Membership::takeOverNonMember(dm, nonMember, loaded);
        });
        QFAIL("a non-member changed meanwhile must be refused");
    } catch (const DatabaseError& e) {
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(count(reg, Members), 0);
    QCOMPARE(count(reg, NonMembers), nonMembersLeft);
}

void MembershipTest::cardMarkIsSetAndClearedWithHistory()
{
    TestRegister reg;
    const int member = reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    // A second, unmarked member checks that markedMemberCount counts only the marked row.
    reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    QVariantMap loaded = rowOf(dm, Members, member);
    // The returned row becomes the snapshot for the clearing call below, since the stored row now
    // holds Cards 1.
    loaded = Membership::setCardMark(dm, member, true, loaded);
    QCOMPARE(loaded.value(QStringLiteral("Cards")).toInt(), 1);
    QCOMPARE(Membership::markedMemberCount(dm), 1);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster where Cards <> 0")).toInt(),
             1);
    Membership::setCardMark(dm, member, false, loaded);
    QCOMPARE(Membership::markedMemberCount(dm), 0);
    const std::vector<History::Entry> entries = History::ofRecord(dm, Members, member);
    QStringList changes;
    for (const History::Entry& e : entries)
        if (e.action == History::Action::Change)
            changes << e.column + QLatin1Char(':') + e.before.toString() + QLatin1Char('>') +
                           e.after.toString();
    // History lists the newest change first: the clear (1>0) comes before the set (0>1).
    QCOMPARE(changes, QStringList({"Cards:1>0", "Cards:0>1"}));
}

void MembershipTest::cardMarkRefusesAChangedMember()
{
    TestRegister reg;
    const int member = reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const QVariantMap loaded = rowOf(dm, Members, member);
    // Even a change to a column other than Cards makes the snapshot stale.
    reg.exec(QStringLiteral("update KivMaster set Town = 'Dunvey'"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Membership::setCardMark(dm, member, true, loaded));
    // The refused call left no card mark behind.
    QCOMPARE(Membership::markedMemberCount(dm), 0);
}

QTEST_GUILESS_MAIN(MembershipTest)
#include "tst_membership.moc"
