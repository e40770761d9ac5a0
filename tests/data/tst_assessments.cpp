/*
 * Tests the assessment cycle for an approved death claim: calling members in good standing to pay
 * one share each, taking payments singly, in batches and by import, reminding those who owe,
 * taking standing away and reinstating it, and deriving the benefit from what was collected. Each
 * test builds a Fixture, which pins the clock and sets the claim rules so that assessment is the
 * amount method with a 2.00 share, or the Called fixture, which adds one member of each kind and
 * an approved claim. Refusals are checked against snapshots from everything() taken before and
 * after, so a refused call must leave every watched table, History included, unchanged.
 */
#include "Assessments.h"
#include "Claims.h"
#include "Clock.h"
#include "DateValue.h"
#include "DuesPayments.h"
#include "DuesTerms.h"
#include "History.h"
#include "Membership.h"
#include "RecordState.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QTest>

using namespace Assessments;

namespace {
// Fixed moment the clock is pinned to, so anything that reads today's date gets the same answer in
// every run.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));
// The call date and the later due date that Called::called uses; the reminder test relies on the
// due date coming ten days after the call.
const QDate CalledOn(2026, 5, 10);
const QDate DueOn(2026, 5, 20);

// Builds the text given to date columns such as Joined: the date part of DateValue's ISO format
// (its first ten characters) followed by a midnight time.
QString day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).toString(DateValue::isoFormat().left(10)) +
           QStringLiteral("T00:00:00");
}

struct Fixture
{
    // The clock is fixed before anything else runs, so every later write sees Now. The rules make
    // assessment the amount method with a 2.00 share and a 10-day StandingDays, and the 2025 dues
    // rate is 3000, which members made by member() pay unless told otherwise.
    Fixture()
    {
        Clock::setFixed(Now);
        dm.OnCreate(reg.settingsReader());
        Claims::setRules(dm, {{QStringLiteral("AmountMethod"), QStringLiteral("assessment")},
                              {QStringLiteral("AssessmentShare"), QStringLiteral("2.00")},
                              {QStringLiteral("StandingDays"), QStringLiteral("10")}});
        Dues::setRate(dm, 2025, 3000);
    }
    // Releases the clock so the fixed time does not carry into anything run after this fixture.
    ~Fixture() { Clock::release(); }

    // A member who joined long ago and paid her 2025 dues unless told otherwise.
    int member(const QString& last, const QVariantMap& more = {}, bool paid = true)
    {
        // Defaults describe a long-standing active regular member; any key in more replaces the
        // default, because QVariantMap::insert overwrites an existing key.
        QVariantMap columns{{QStringLiteral("Joined"), day(1990, 5, 1)},
                            {QStringLiteral("Company"), QStringLiteral("Engine 1")},
                            {QStringLiteral("Status"), QStringLiteral("Active")},
                            {QStringLiteral("Relation"), QStringLiteral("Wife")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        const int id = reg.addMember(last, QStringLiteral("Pat"), columns);
        // Paying 2025 leaves the member owing no dues before the call year; members made with paid
        // false are left owing and the tests expect them not to be called.
        if (paid) {
            Dues::NewPayment payment;
            payment.memberId = id;
            payment.year = 2025;
            payment.paidOn = QDate(2025, 3, 1);
            Dues::addPayment(dm, payment);
        }
        return id;
    }
    // The death of a member of long standing, approved.
    Claims::Claim approvedClaim(const QString& last, const QDate& died = QDate(2026, 5, 1))
    {
        // The death is reported on the day it happened, and both documents arrive that day, so the
        // documents rule is met well inside its deadline.
        Claims::Death death;
        death.died = died;
        death.reportedOn = died;
        Claims::Claim claim = Claims::recordDeath(dm, member(last), death);
        Claims::receiveDocument(dm, claim.id, Claims::DocumentKind::DeathCertificate, died);
        Claims::receiveDocument(dm, claim.id, Claims::DocumentKind::ClaimantStatement, died);
        // Review must come before Approve: approval is only a step from the under-review state, so
        // acting Approve on a freshly reported claim would be refused.
        claim = Claims::act(dm, claim, Claims::Action::Review);
        return Claims::act(dm, claim, Claims::Action::Approve);
    }
    // Last names of the shares still owed, in the order sharesOwing returns them; the tests expect
    // last-name order (Adams before Gray, though Gray was added first).
    QStringList owing(qint64 assessmentId)
    {
        QStringList names;
        for (const Share& share : sharesOwing(dm, assessmentId))
            names << share.lastName;
        return names;
    }
    QString status(int id) const
    {
        // Reads the Status column straight from the table so the test sees what was stored, not a
        // cached value.
        return reg.scalar(QStringLiteral("select Status from KivMaster where ID = %1").arg(id))
            .toString();
    }
    // Snapshot of every row of the five tables an assessment can touch; equal snapshots before and
    // after a refused call prove it wrote nothing, not even a History row.
    QList<QList<QVariantMap>> everything() const
    {
        QList<QList<QVariantMap>> tables;
        for (const char* table :
             {"KivMaster", "Claims", "Assessments", "AssessmentShares", "History"})
            tables << reg.rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        return tables;
    }

    // Declared before dm, so it is constructed first and destroyed last.
    TestRegister reg;
    TDM dm;
};

// The usual register: two members called, and one of each kind that is not.
struct Called : Fixture
{
    // Of the eight members added, the tests expect only Gray and Adams to be called: Baker joined
    // after the call date, Cole's relation marks no regular member, Dunn owes 2025 dues, Evans is
    // removed, Ford has already lost standing, and the member whose death the claim records is not
    // called for it.
    Called()
    {
        gray = member(QStringLiteral("Gray"));
        adams = member(QStringLiteral("Adams"));
        member(QStringLiteral("Baker"), {{QStringLiteral("Joined"), day(2026, 5, 12)}}, false);
        member(QStringLiteral("Cole"), {{QStringLiteral("Relation"), QStringLiteral("****")}});
        dunn = member(QStringLiteral("Dunn"), {}, false);
        const int evans = member(QStringLiteral("Evans"));
        // The removal runs inside a transaction and is given the record's state as read just
        // before, together with the reason for removal.
        dm.inTransaction([&] {
            Membership::archiveAndRemove(
                dm, evans,
                RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), evans),
                QStringLiteral("Moved"));
        });
        member(QStringLiteral("Ford"), {{QStringLiteral("Status"), lostStandingStatus()}});
        claim = approvedClaim(QStringLiteral("Quinn"));
    }
    // Calls the assessment for the fixture's claim with the shared call and due dates; calling it
    // twice is the "second call" refusal case.
    Assessment called() { return call(dm, claim.id, DueOn, CalledOn); }

    int gray = 0, adams = 0, dunn = 0;
    Claims::Claim claim;
};

// Passes only when write throws AssessmentError whose message contains words; returning normally
// fails the test, and any other exception propagates out of this helper.
void expectRefusal(const std::function<void()>& write, const QString& words)
{
    try {
        write();
        QFAIL("not refused");
    } catch (const AssessmentError& e) {
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
    }
}
} // namespace

class AssessmentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMembersInGoodStandingAreCalled();
    void callRefusalsWriteNothing_data();
    void callRefusalsWriteNothing();
    void aShareIsPaidWhole_data();
    void aShareIsPaidWhole();
    void collectionIsAllOrNone();
    void importIsAllOrNoneNamingTheRefusedLines();
    void standingIsLostOnlyWhenApplied();
    void reinstatementIsAStatusChangeBack();
    void theBenefitIsTheCollectionUpToTheCap_data();
    void theBenefitIsTheCollectionUpToTheCap();
};

void AssessmentsTest::theMembersInGoodStandingAreCalled()
{
    Called f;
    const Assessment a = f.called();
    // Two members in good standing are called, so two shares are owed and calledCount matches.
    QCOMPARE(f.owing(a.id), QStringList({"Adams", "Gray"}));
    QCOMPARE(a.calledCount, 2);
    // 200 cents is the AssessmentShare rule of 2.00 set in the fixture.
    QCOMPARE(a.share, Cents(200));
    QCOMPARE(a.calledOn, CalledOn);
    QCOMPARE(a.dueOn, DueOn);
    QCOMPARE(a.claimNumber, f.claim.number);
    // Calling must leave at least one History entry for the new assessment row.
    QVERIFY(!History::ofRecord(f.dm, QStringLiteral("Assessments"), a.id).empty());
}

void AssessmentsTest::callRefusalsWriteNothing_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("words");
    // The first column selects how callRefusalsWriteNothing spoils the call; the second is text
    // the refusal message must contain.
    QTest::newRow("a fixed amount") << "fixed"
                                    << "not assessment";
    QTest::newRow("a claim not approved") << "void"
                                          << "Void";
    QTest::newRow("a second call") << "second"
                                   << "already";
    QTest::newRow("a due date before the call") << "due"
                                                << "before the call date";
}

void AssessmentsTest::callRefusalsWriteNothing()
{
    QFETCH(QString, refusal);
    QFETCH(QString, words);
    Called f;
    QDate due = DueOn;
    // Each refusal kind changes just one condition: the amount method, a prior call, a due date
    // one day before the call date, or a voided claim.
    if (refusal == QLatin1String("fixed"))
        Claims::setRule(f.dm, QStringLiteral("AmountMethod"), QStringLiteral("fixed"));
    if (refusal == QLatin1String("second"))
        f.called();
    if (refusal == QLatin1String("due"))
        due = CalledOn.addDays(-1);
    if (refusal == QLatin1String("void")) {
        Claims::Decision voided;
        voided.reason = QStringLiteral("in error");
        const Claims::Claim claim = Claims::act(f.dm, f.claim, Claims::Action::Void, voided);
        // For a voided claim the message is expected to name the claim's state as stateText shows
        // it, so the words come from the voided claim rather than being fixed.
        words = Claims::stateText(claim.state);
    }
    // Taken after the setup above, so writes made while preparing the refusal (the void, the first
    // call, the rule change) are not counted against it.
    const auto before = f.everything();
    expectRefusal([&] { call(f.dm, f.claim.id, due, CalledOn); }, words);
    QCOMPARE(f.everything(), before);
}

void AssessmentsTest::aShareIsPaidWhole_data()
{
    QTest::addColumn<Cents>("amount");
    QTest::addColumn<bool>("paid");
    // Only the exact share of 200 is accepted; paying less or more is refused rather than recorded
    // as part or credit.
    QTest::newRow("the share") << Cents(200) << true;
    QTest::newRow("part-paid") << Cents(150) << false;
    QTest::newRow("overpaid") << Cents(250) << false;
}

void AssessmentsTest::aShareIsPaidWhole()
{
    QFETCH(Cents, amount);
    QFETCH(bool, paid);
    Called f;
    const Assessment a = f.called();
    const auto before = f.everything();
    try {
        pay(f.dm, a.id, f.gray, Method::Check, QDate(2026, 5, 15), QStringLiteral("101"), amount);
        QVERIFY(paid);
        QCOMPARE(f.owing(a.id), QStringList({"Adams"}));
        // Collected is the sum of paid shares: one share of 200 after Gray's payment.
        QCOMPARE(assessmentById(f.dm, a.id).collected, Total(200));
    } catch (const AssessmentError& e) {
        QVERIFY2(!paid, qPrintable(e.message()));
        // A refused payment is expected to name both the amount offered and the 2.00 share.
        QVERIFY2(e.message().contains(Dues::formatAmount(amount)) &&
                     e.message().contains(QStringLiteral("2.00")),
                 qPrintable(e.message()));
        QCOMPARE(f.everything(), before);
    }
}

void AssessmentsTest::collectionIsAllOrNone()
{
    Called f;
    const Assessment a = f.called();
    // Gray pays by cash first, so the batch below holds one member who has already paid.
    pay(f.dm, a.id, f.gray, Method::Cash, QDate(2026, 5, 12));
    const auto before = f.everything();
    // The batch is all or none: Gray's earlier payment refuses the whole batch, so Adams's line in
    // it is not written either.
    expectRefusal(
        [&] {
            collect(f.dm, a.id, Method::Check, QDate(2026, 5, 15),
                    {{f.adams, QStringLiteral("7")}, {f.gray, {}}});
        },
        QStringLiteral("member %1 paid the share on 05/12/2026 already").arg(f.gray));
    QCOMPARE(f.everything(), before);
    // With Gray left out, the batch for Adams alone is taken and nothing more is owed.
    collect(f.dm, a.id, Method::Check, QDate(2026, 5, 15), {{f.adams, QStringLiteral("7")}});
    QVERIFY(f.owing(a.id).isEmpty());
    QVERIFY(collectionDone(f.dm, a.id));
    const std::vector<Share> shares = sharesOf(f.dm, a.id);
    // The test expects Adams's share first in sharesOf, carrying the batch's check number and
    // method.
    QCOMPARE(shares.front().checkNumber, QStringLiteral("7"));
    QCOMPARE(shares.front().method, std::optional<Method>(Method::Check));
}

void AssessmentsTest::importIsAllOrNoneNamingTheRefusedLines()
{
    Called f;
    const Assessment a = f.called();
    // Three lines: Adams pays correctly, Dunn was never called, and Gray offers 1.00 against a
    // 2.00 share, so two lines are refused.
    const std::vector<ImportedPayment> lines{
        {f.adams, {}, QDate(2026, 5, 14), Method::Check, QStringLiteral("12")},
        {f.dunn, {}, QDate(2026, 5, 14), Method::Cash, {}},
        {f.gray, Cents(100), QDate(2026, 5, 14), Method::Cash, {}}};
    size_t at = 0;
    QStringList told;
    const auto before = f.everything();
    try {
        // The reader lambda hands out one line per call and returns nullopt once all have been
        // read, which ends the import.
        importPayments(
            f.dm, a.id,
            [&]() -> std::optional<ImportedPayment> {
                if (at == lines.size())
                    return std::nullopt;
                return lines[at++];
            },
            [&](const ImportOutcome& outcome) {
                // Every line is reported through the callback, paid or refused, before the import
                // throws.
                told << (outcome.paid ? QStringLiteral("paid") : outcome.refusal);
            });
        QFAIL("not refused");
    } catch (const ImportRefused& e) {
        // The exception counts the refused lines: Dunn's and Gray's.
        QCOMPARE(e.count(), qint64(2));
    }
    QCOMPARE(told.size(), 3);
    QCOMPARE(told.at(0), QStringLiteral("paid"));
    QVERIFY2(told.at(1).contains(QStringLiteral("member %1 was not called").arg(f.dunn)),
             qPrintable(told.at(1)));
    QVERIFY2(told.at(2).contains(QStringLiteral("1.00")), qPrintable(told.at(2)));
    // Although Adams's line was reported as paid, one refusal leaves the whole import unwritten.
    QCOMPARE(f.everything(), before);
}

void AssessmentsTest::standingIsLostOnlyWhenApplied()
{
    Called f;
    const Assessment a = f.called();
    pay(f.dm, a.id, f.adams, Method::Cash, QDate(2026, 5, 12));
    // A reminder dated on the due date itself is refused; it must come after the due date.
    expectRefusal([&] { remind(f.dm, a.id, DueOn); }, QStringLiteral("not after the due date"));
    remind(f.dm, a.id, QDate(2026, 5, 25));
    // With the reminder on the 25th and StandingDays at 10, nobody loses standing on the 3rd of
    // the next month and Gray does on the 4th, ten days after the reminder; Adams paid and is not
    // listed.
    QVERIFY(membersLosingStanding(f.dm, a.id, QDate(2026, 6, 3)).empty());
    const std::vector<Losing> losing = membersLosingStanding(f.dm, a.id, QDate(2026, 6, 4));
    QCOMPARE(losing.size(), size_t(1));
    QCOMPARE(losing.front().memberId, qint64(f.gray));
    // Being listed as losing standing changes nothing on the record until loseStanding is applied.
    QCOMPARE(f.status(f.gray), QStringLiteral("Active"));

    loseStanding(f.dm, {f.gray}, QStringLiteral("Assessment unpaid"));
    QCOMPARE(f.status(f.gray), lostStandingStatus());
    QVERIFY(hasLostStanding(f.dm, f.gray));
    QStringList history;
    for (const History::Entry& e : History::ofRecord(f.dm, QStringLiteral("KivMaster"), f.gray))
        history << e.column + QLatin1Char('=') + e.after.toString();
    // The test expects the status change to be kept in the record's History as Status=Lapsed with
    // its StatusReason.
    QVERIFY2(history.contains(QStringLiteral("Status=Lapsed")), qPrintable(history.join(", ")));
    QVERIFY2(history.contains(QStringLiteral("StatusReason=Assessment unpaid")),
             qPrintable(history.join(", ")));

    // Lapsed, she is not called for the next death; Baker, who joined after the first call, is.
    close(f.dm, a.id);
    // The first assessment is closed before the next claim, and a new member, Hill, joins in time
    // to be called.
    f.member(QStringLiteral("Hill"));
    const Claims::Claim next = f.approvedClaim(QStringLiteral("Ross"), QDate(2026, 6, 1));
    const Assessment second = call(f.dm, next.id, QDate(2026, 6, 30), QDate(2026, 6, 10));
    // The second call leaves out Gray, who lapsed, and includes Baker, who had not joined by the
    // first call date.
    QCOMPARE(f.owing(second.id), QStringList({"Adams", "Baker", "Hill"}));
}

void AssessmentsTest::reinstatementIsAStatusChangeBack()
{
    Called f;
    const auto before = f.everything();
    // Each refusal below must leave the register untouched; the snapshot is compared once all
    // three have been tried.
    expectRefusal(
        [&] { reinstate(f.dm, f.gray, QStringLiteral("Active"), QStringLiteral("paid")); },
        QStringLiteral("has not lost standing"));
    expectRefusal(
        [&] {
            // Naming the same member twice in one call is refused as losing standing already.
            loseStanding(f.dm, {f.gray, f.gray}, QStringLiteral("unpaid"));
        },
        QStringLiteral("lost standing already"));
    // A reason of only white space counts as no reason.
    expectRefusal([&] { loseStanding(f.dm, {f.gray}, QStringLiteral(" ")); },
                  QStringLiteral("needs a reason"));
    QCOMPARE(f.everything(), before);
    loseStanding(f.dm, {f.gray}, QStringLiteral("unpaid"));
    reinstate(f.dm, f.gray, QStringLiteral("Active"), QStringLiteral("Board, 06/12/2026"));
    QCOMPARE(f.status(f.gray), QStringLiteral("Active"));
    // The test expects the first History entry of the member's record to carry the reinstatement
    // reason as its after value.
    QCOMPARE(History::ofRecord(f.dm, QStringLiteral("KivMaster"), f.gray).front().after.toString(),
             QStringLiteral("Board, 06/12/2026"));
}

void AssessmentsTest::theBenefitIsTheCollectionUpToTheCap_data()
{
    QTest::addColumn<QString>("cap");
    QTest::addColumn<Cents>("benefit");
    // Two shares of 2.00 collect 400; a cap of 3.00 limits the benefit to 300, while a cap of 5.00
    // or no cap leaves it at 400.
    QTest::newRow("no cap") << QString() << Cents(400);
    QTest::newRow("a cap below the collection") << "3.00" << Cents(300);
    QTest::newRow("a cap above it") << "5.00" << Cents(400);
}

void AssessmentsTest::theBenefitIsTheCollectionUpToTheCap()
{
    QFETCH(QString, cap);
    QFETCH(Cents, benefit);
    Called f;
    Claims::setRule(f.dm, QStringLiteral("AssessmentCap"), cap);
    const Assessment a = f.called();
    pay(f.dm, a.id, f.adams, Method::Cash, QDate(2026, 5, 12));
    Claims::ClaimPayment payment;
    payment.payeeName = QStringLiteral("Mary Quinn");
    payment.amount = 200;
    const auto before = f.everything();
    try {
        // Paying the claim is refused while the collection is open, and the message counts the
        // shares paid so far.
        Claims::pay(f.dm, f.claim, payment);
        QFAIL("paid while the collection is open");
    } catch (const Claims::ClaimError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("1 of 2 shares paid")),
                 qPrintable(e.message()));
    }
    QCOMPARE(f.everything(), before);

    pay(f.dm, a.id, f.gray, Method::Cash, QDate(2026, 5, 13));
    // Once both shares are paid, the claim's review, benefitOf and the paid claim all agree on the
    // capped benefit.
    QCOMPARE(Claims::reviewOf(f.dm, f.claim).computed, benefit);
    QCOMPARE(benefitOf(f.dm, a.id), benefit);
    payment.amount = benefit;
    const Claims::Claim paid = Claims::pay(f.dm, f.claim, payment);
    QCOMPARE(paid.computed, benefit);
    QCOMPARE(paid.payable, benefit);
    QCOMPARE(paid.state, Claims::State::Paid);
}

QTEST_GUILESS_MAIN(AssessmentsTest)
#include "tst_assessments.moc"
