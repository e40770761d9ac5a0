#include "DatabaseError.h"
#include "Membership.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QTest>

namespace {
int addNonMember(const TestRegister& reg, const QString& zip)
{
    return reg.insert(QStringLiteral("NonMembers"),
                      {{QStringLiteral("Last"), QStringLiteral("Núñez")},
                       {QStringLiteral("First"), QStringLiteral("Ana")},
                       {QStringLiteral("Address"), QStringLiteral("4 Elm Road")},
                       {QStringLiteral("Town"), QStringLiteral("Port Ellery")},
                       {QStringLiteral("State"), QStringLiteral("NY")},
                       {QStringLiteral("Zip"), zip},
                       {QStringLiteral("Company"), QStringLiteral("Hose")}});
}

QString refusal(TDM& dm, int nonMemberId)
{
    try {
        Membership::joinAsMember(dm, nonMemberId, QDate(2025, 12, 14));
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}
} // namespace

// A non-member who joins becomes a member in one step, or nothing changes.
class MembershipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joiningMovesTheRow();
    void refusalLeavesBothRegisters_data();
    void refusalLeavesBothRegisters();
};

void MembershipTest::joiningMovesTheRow()
{
    TestRegister reg;
    reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    const int nonMember = addNonMember(reg, QStringLiteral("11700"));
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const int member = Membership::joinAsMember(dm, nonMember, QDate(2025, 12, 14));
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from NonMembers")).toInt(), 0);
    const QList<QVariantMap> rows =
        reg.rows(QStringLiteral("select * from KivMaster where ID = %1").arg(member));
    QCOMPARE(rows.size(), 1);
    const QVariantMap& row = rows.first();
    QCOMPARE(row.value(QStringLiteral("LastName")).toString(), QStringLiteral("Núñez"));
    QCOMPARE(row.value(QStringLiteral("Firstname")).toString(), QStringLiteral("Ana"));
    QCOMPARE(row.value(QStringLiteral("Address")).toString(), QStringLiteral("4 Elm Road"));
    QCOMPARE(row.value(QStringLiteral("Town")).toString(), QStringLiteral("Port Ellery"));
    QCOMPARE(row.value(QStringLiteral("State")).toString(), QStringLiteral("NY"));
    QCOMPARE(row.value(QStringLiteral("Zip")).toString(), QStringLiteral("11700"));
    // The rest as a member saved right after "Add" has it.
    for (const char* date : {"DOB", "Joined", "JoinKiv"})
        QCOMPARE(row.value(QLatin1String(date)).toString(), QStringLiteral("2025-12-14T00:00:00"));
    for (const char* text : {"Company", "Status", "MemberNumber", "Relation", "KivLast", "Phone",
                             "EmailAddress", "GeneralNotes"})
        QCOMPARE(row.value(QLatin1String(text)), QVariant(QString()));
    QCOMPARE(row.value(QStringLiteral("CheckNumber")).toInt(), 0);
    QCOMPARE(row.value(QStringLiteral("Cards")).toInt(), 0);
}

void MembershipTest::refusalLeavesBothRegisters_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("named");
    // The non-members' ZIP column is wider than the members'.
    QTest::newRow("ZIP too long for a member") << "11700-1234-567" << true << "Zip longer than 12";
    QTest::newRow("non-member gone meanwhile") << "11700" << false << "no longer in the register";
}

void MembershipTest::refusalLeavesBothRegisters()
{
    QFETCH(QString, zip);
    QFETCH(bool, present);
    QFETCH(QString, named);
    TestRegister reg;
    reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    int nonMember = addNonMember(reg, zip);
    if (!present) {
        reg.exec(QStringLiteral("delete from NonMembers"));
        nonMember += 1;
    }
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    const QString message = refusal(dm, nonMember);
    QVERIFY2(message.contains(named), qPrintable(message));
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from NonMembers")).toInt(),
             present ? 1 : 0);
}

QTEST_GUILESS_MAIN(MembershipTest)
#include "tst_membership.moc"
