/*
 * Tests Groups parsing, naming and member selection against one register built once for the whole
 * run. Register fixes the clock, sets the claim rules and the 2025 dues rate, adds eight members
 * with chosen companies, card marks, dues and mail addresses, then records a death, approves its
 * claim and calls an assessment with one share paid. Each group is checked against a hand-written
 * SQL selection over the same tables in the same name order, so membersOf must match it row for
 * row. Other tests cover how the mail list is split, how group text reads back, and which texts
 * are refused.
 */
#include "Assessments.h"
#include "Claims.h"
#include "Clock.h"
#include "DateValue.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "MemberGroups.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <algorithm>
#include <memory>
#include <QTest>

using namespace Groups;

namespace {
// The fixed instant given to Clock, so every date-dependent rule sees the same day on each run.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

QString day(int year, int month, int dayOfMonth)
{
    // Takes the date-only part of DateValue's ISO format, its first ten characters, and adds a
    // midnight time to form a stored date-time text.
    return QDate(year, month, dayOfMonth).toString(DateValue::isoFormat().left(10)) +
           QStringLiteral("T00:00:00");
}

// A small register: two companies, name ties broken by the member number, card marks, dues paid,
// part-paid and unpaid for 2025, a non-member, and an assessment with one share paid.
struct Register
{
    Register()
    {
        // The clock is fixed before the register opens and before any payment, claim or assessment
        // is written, so every date they take comes from Now.
        Clock::setFixed(Now);
        dm.OnCreate(reg.settingsReader());
        // Assessment rules are set before calledAssessment runs, since the assessment it calls
        // depends on them.
        Claims::setRules(dm, {{QStringLiteral("AmountMethod"), QStringLiteral("assessment")},
                              {QStringLiteral("AssessmentShare"), QStringLiteral("2.00")}});
        // 3000 is the full 2025 rate, which the owing-dues SQL compares with summed AmountCents.
        // Worked case: a member who paid 1000 owes, one who paid 3000 does not, and one with no
        // payment owes.
        Dues::setRate(dm, 2025, 3000);
        member(QStringLiteral("Young"), QStringLiteral("Al"), QStringLiteral("Engine"), true, 3000,
               QStringLiteral("al@example.org"));
        member(QStringLiteral("Baker"), QStringLiteral("Sue"), QStringLiteral("Ladder"), false, 0,
               QStringLiteral("sue at example.org"));
        member(QStringLiteral("Adams"), QStringLiteral("Tom"), QStringLiteral("Engine"), false,
               1000, {});
        // Same last and first name as the Ladder member, added later and so given a higher number;
        // theGroupsAreNotEmpty relies on that order to check the ID tie-break.
        member(QStringLiteral("Baker"), QStringLiteral("Sue"), QStringLiteral("Engine"), true, 3000,
               QStringLiteral(" sue@example.net "));
        member(QStringLiteral("Baker"), QStringLiteral("Ann"), QStringLiteral("Ladder"), true, 0,
               QStringLiteral("ann@example.com"));
        member(QStringLiteral("Cole"), QStringLiteral("Kim"), QStringLiteral("Engine"), false, 3000,
               QStringLiteral("kim@example.com"), QStringLiteral("****"));
        member(QStringLiteral("Nash"), QStringLiteral("Lee"), QStringLiteral("Ladder"), false, 3000,
               {});
        // Joined after 2025: owes nothing for it.
        member(QStringLiteral("Dunn"), QStringLiteral("Jo"), QStringLiteral("Engine"), true, 0,
               QStringLiteral("jo@example.com"), QStringLiteral("Wife"), day(2026, 2, 1));
        assessmentId = calledAssessment();
        // Pays one member's share, so owing-assessment selects fewer members than everyone.
        Assessments::pay(dm, assessmentId, ids.value(QStringLiteral("Al Young Engine")),
                         Dues::Method::Cash, QDate(2026, 6, 1));
    }
    // Releases the fixed clock so that code running after the tests sees real time again.
    ~Register() { Clock::release(); }

    void member(const QString& last, const QString& first, const QString& company, bool cards,
                Dues::Total paid2025, const QString& email,
                const QString& relation = QStringLiteral("Wife"),
                const QString& joined = day(1990, 5, 1))
    {
        // Every member is Active; joined defaults to a 1990 date, which is before 2025.
        const int id = reg.addMember(last, first,
                                     {{QStringLiteral("Joined"), joined},
                                      {QStringLiteral("Company"), company},
                                      {QStringLiteral("Status"), QStringLiteral("Active")},
                                      {QStringLiteral("Relation"), relation},
                                      {QStringLiteral("Cards"), cards ? 1 : 0},
                                      {QStringLiteral("EmailAddress"), email}});
        // The key is "First Last Company", which tells the two members with the same name apart by
        // company.
        ids.insert(first + QLatin1Char(' ') + last + QLatin1Char(' ') + company, id);
        // Only a positive amount records a payment, so 0 leaves the member with nothing paid for
        // 2025.
        if (paid2025 > 0) {
            Dues::NewPayment payment;
            payment.memberId = id;
            payment.year = 2025;
            payment.amount = paid2025;
            payment.paidOn = QDate(2025, 3, 1);
            Dues::addPayment(dm, payment);
        }
    }
    qint64 calledAssessment()
    {
        // This member is added outside member(), so it has no key in ids. After the death it no
        // longer counts among everyone.
        const int dying = reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Max"),
                                        {{QStringLiteral("Joined"), day(1980, 1, 1)}});
        Dues::NewPayment dues;
        dues.memberId = dying;
        dues.year = 2025;
        dues.paidOn = QDate(2025, 3, 1);
        Dues::addPayment(dm, dues);
        Claims::Death death;
        death.died = QDate(2026, 5, 1);
        death.reportedOn = death.died;
        Claims::Claim claim = Claims::recordDeath(dm, dying, death);
        // Both documents are received and the claim is reviewed before it is approved, the order
        // this path needs before an assessment can be called.
        Claims::receiveDocument(dm, claim.id, Claims::DocumentKind::DeathCertificate, death.died);
        Claims::receiveDocument(dm, claim.id, Claims::DocumentKind::ClaimantStatement, death.died);
        claim = Claims::act(dm, claim, Claims::Action::Review);
        claim = Claims::act(dm, claim, Claims::Action::Approve);
        return Assessments::call(dm, claim.id, QDate(2026, 5, 20), QDate(2026, 5, 10)).id;
    }
    // The member numbers the SQL selects, in its order.
    std::vector<qint64> selected(const QString& sql) const
    {
        // Each query selects a single column, so first() of a row is the member number.
        std::vector<qint64> found;
        for (const QVariantMap& row : reg.rows(sql))
            found.push_back(row.first().toLongLong());
        return found;
    }

    TestRegister reg;
    TDM dm;
    QMap<QString, int> ids; // by "First Last Company"
    qint64 assessmentId = 0;
};

// Shared by every test: it is created in initTestCase and destroyed in cleanupTestCase. The data
// functions dereference it too, which works because initTestCase runs before any of them. No test
// may change the register.
std::unique_ptr<Register> theRegister;

// The order membersOf is expected to use: by name, with the member number breaking ties between
// equal names.
const QString NameOrder = QStringLiteral(" order by LastName, Firstname, ID");
} // namespace

class MemberGroupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void eachGroupIsItsSelection_data();
    void eachGroupIsItsSelection();
    void theGroupsAreNotEmpty();
    void anAssessmentThatDoesNotExistIsRefused();
    void theMailListSplitsTheGroupByItsAddresses();
    void namesReadBack_data();
    void namesReadBack();
    void refusals_data();
    void refusals();
};

void MemberGroupsTest::initTestCase()
{
    theRegister = std::make_unique<Register>();
}

void MemberGroupsTest::cleanupTestCase()
{
    theRegister.reset();
}

void MemberGroupsTest::eachGroupIsItsSelection_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("where");
    const Register& r = *theRegister;
    const QString assessment = QString::number(r.assessmentId);
    // 999999 is not on the register; the SQL simply finds nothing for it, so membersOf must skip
    // it too rather than fail.
    const QString listed = QStringLiteral("%1,%2,%3,999999")
                               .arg(r.ids.value(QStringLiteral("Al Young Engine")))
                               .arg(r.ids.value(QStringLiteral("Kim Cole Engine")))
                               .arg(r.ids.value(QStringLiteral("Tom Adams Engine")));
    QTest::newRow("everyone, non-members too") << QStringLiteral("all") << QString();
    QTest::newRow("card-marked") << QStringLiteral("marked") << QStringLiteral("where Cards = 1");
    QTest::newRow("one company") << QStringLiteral("company:Ladder")
                                 << QStringLiteral("where Company = 'Ladder'");
    QTest::newRow("a company no one has")
        << QStringLiteral("company:Rescue") << QStringLiteral("where Company = 'Rescue'");
    QTest::newRow("listed, one not on the register")
        << QStringLiteral("members:") + listed << QStringLiteral("where ID in (%1)").arg(listed);
    QTest::newRow("owing dues")
        << QStringLiteral("owing-dues:2025")
        << QStringLiteral("where Joined < '2026-01-01' and coalesce((select sum(p.AmountCents) "
                          "from DuesPayments p where p.MemberID = KivMaster.ID and p.DuesYear = "
                          "2025), 0) < 3000");
    // No rate was set for 2024, so no one can owe dues for it and the expected selection is empty.
    QTest::newRow("owing dues before any rate")
        << QStringLiteral("owing-dues:2024") << QStringLiteral("where 1 = 0");
    QTest::newRow("owing an assessment")
        << QStringLiteral("owing-assessment:") + assessment
        << QStringLiteral("where ID in (select s.MemberID from AssessmentShares s where "
                          "s.AssessmentID = %1 and s.PaidOn is null)")
               .arg(assessment);
}

void MemberGroupsTest::eachGroupIsItsSelection()
{
    QFETCH(QString, group);
    QFETCH(QString, where);
    Register& r = *theRegister;
    const std::vector<qint64> expected =
        r.selected(QStringLiteral("select ID from KivMaster ") + where + NameOrder);
    // The two lists are compared in order, so both the members chosen and the name order must
    // match.
    QCOMPARE(membersOf(r.dm, parseGroup(group)), expected);
}

// So that the comparisons above are not between two empty lists, nor of everyone each time.
void MemberGroupsTest::theGroupsAreNotEmpty()
{
    Register& r = *theRegister;
    const std::size_t everyone = membersOf(r.dm, Group::everyone()).size();
    // Eight members are added by the Register constructor.
    QCOMPARE(everyone, std::size_t(8)); // the deceased member left the register
    for (const Group& group : {Group::cardMarked(), Group::ofCompany(QStringLiteral("Ladder")),
                               Group::owingDues(2025), Group::owingAssessment(r.assessmentId)}) {
        const std::size_t count = membersOf(r.dm, group).size();
        // Strictly more than one and fewer than everyone, so each group really narrows the
        // register.
        QVERIFY2(count > 1 && count < everyone, qPrintable(groupName(group)));
    }
    // The two of the same name in the order of their numbers.
    const std::vector<qint64> all = membersOf(r.dm, Group::everyone());
    const auto ladderSue =
        std::find(all.begin(), all.end(), r.ids.value(QStringLiteral("Sue Baker Ladder")));
    QVERIFY(ladderSue != all.end() && ladderSue + 1 != all.end());
    QCOMPARE(*(ladderSue + 1), qint64(r.ids.value(QStringLiteral("Sue Baker Engine"))));
}

void MemberGroupsTest::anAssessmentThatDoesNotExistIsRefused()
{
    Register& r = *theRegister;
    // A number one hundred past the real assessment does not exist, and asking for it must throw
    // rather than give an empty group.
    QVERIFY_THROWS_EXCEPTION(Assessments::AssessmentError,
                             membersOf(r.dm, Group::owingAssessment(r.assessmentId + 100)));
}

void MemberGroupsTest::theMailListSplitsTheGroupByItsAddresses()
{
    Register& r = *theRegister;
    // Worked case: the Ladder Sue's address has no @ sign, so she lands in without, while the
    // Engine Sue's padded address comes back trimmed. Tom and Lee have no address at all, and each
    // list keeps name order.
    const Assessments::MailList list = mailOf(r.dm, Group::everyone());
    QStringList addressed, without;
    for (const Assessments::MailLine& line : list.addressed)
        addressed << line.firstName + QLatin1Char(' ') + line.lastName + QLatin1Char(' ') +
                         line.email;
    for (const Assessments::MailLine& line : list.without)
        without << line.firstName + QLatin1Char(' ') + line.lastName;
    QCOMPARE(addressed, QStringList({QStringLiteral("Ann Baker ann@example.com"),
                                     QStringLiteral("Sue Baker sue@example.net"),
                                     QStringLiteral("Kim Cole kim@example.com"),
                                     QStringLiteral("Jo Dunn jo@example.com"),
                                     QStringLiteral("Al Young al@example.org")}));
    QCOMPARE(without, QStringList({QStringLiteral("Tom Adams"), QStringLiteral("Sue Baker"),
                                   QStringLiteral("Lee Nash")}));
    // Of the three Ladder members, only Ann has a usable address: Sue's lacks the @ sign and Lee's
    // is empty.
    QCOMPARE(
        Assessments::addressesText(mailOf(r.dm, Group::ofCompany(QStringLiteral("Ladder"))), true),
        QStringLiteral("ann@example.com"));
}

void MemberGroupsTest::namesReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    // Each text must come back unchanged from groupName after parsing, and describe must give the
    // words shown. No database is used, so numbers such as 12 and 7 need not exist.
    QTest::newRow("all") << "all"
                         << "Everyone on the register";
    QTest::newRow("marked") << "marked"
                            << "Card-marked members";
    QTest::newRow("company") << "company:Engine 2"
                             << "Members of company Engine 2";
    QTest::newRow("members") << "members:12,3"
                             << "The 2 member(s) found";
    QTest::newRow("owing dues") << "owing-dues:2025"
                                << "Members owing dues for 2025";
    QTest::newRow("owing assessment") << "owing-assessment:7"
                                      << "Members owing a share of assessment 7";
}

void MemberGroupsTest::namesReadBack()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    const Group group = parseGroup(text);
    QCOMPARE(groupName(group), text);
    QCOMPARE(describe(group), words);
}

void MemberGroupsTest::refusals_data()
{
    QTest::addColumn<QString>("text");
    // Each text differs from an accepted form in one way: case, added spaces, an empty or
    // malformed value, a sign, a zero, a five-digit year, a fraction, or an unknown prefix.
    for (const char* text :
         {"", "everyone", "ALL", " all", "company:", "company: ", "members:", "members:1,,2",
          "members:1,x", "members:0", "owing-dues:", "owing-dues:abc", "owing-dues:-5",
          "owing-dues:+2025", "owing-dues:20250", "owing-assessment:0", "owing-assessment:1.5",
          "owing-assessment: 3", "owing:3"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void MemberGroupsTest::refusals()
{
    QFETCH(QString, text);
    try {
        parseGroup(text);
        QFAIL("not refused");
    } catch (const GroupError& e) {
        // The message must quote the refused text exactly, then list the accepted forms so a user
        // can correct it.
        QVERIFY2(e.message().startsWith(QLatin1Char('"') + text + QStringLiteral("\" is not")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("company:CODE")) &&
                     e.message().contains(QStringLiteral("owing-dues:YEAR")) &&
                     e.message().contains(QStringLiteral("owing-assessment:ID")),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(MemberGroupsTest)
#include "tst_membergroups.moc"
