/*
 * Tests the collect window for one assessment through the Collecting fixture, which adds four
 * members, creates an assessment called for one of them and opens TfrmCollectAssessment on it.
 * Tests tick lines, type check numbers and search text into the window's named widgets, press
 * BtnRecord or BtnClose, then read back both the list and the AssessmentShares table.
 * paidElsewhere writes to the register behind the window's back, so tests can check that the
 * window refreshes and that a stale record is refused. Ticks and check numbers are expected to
 * belong to member ids, surviving filtering, refreshes and refused records.
 */
#include "AssessmentFixture.h"
#include "uCollectAssessment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace assessmenttest;

namespace {
// Adams, Gray and Zane called for Quinn's death, the Collect window over them.
struct Collecting : Fixture<TfrmCollectAssessment>
{
    // Members are initialised in declaration order, so Zane, Gray and Adams exist before Quinn and
    // the assessment; the list is still expected in name order.
    int zane = member(QStringLiteral("Zane"), QStringLiteral("Amy"));
    // Only Gray gets a Company value here, which the find test later matches with "ladder".
    int gray = member(QStringLiteral("Gray"), QStringLiteral("Gus"),
                      {{QStringLiteral("Company"), QStringLiteral("Ladder 3")}});
    int adams = member(QStringLiteral("Adams"), QStringLiteral("Bob"));
    // Declared after the three members so that calledFor already sees every one of them.
    Assessments::Assessment assessment =
        calledFor(member(QStringLiteral("Quinn"), QStringLiteral("Pat")));

    // The constructor body runs after all fields are initialised, so the window opens on a
    // finished assessment.
    Collecting() { open(assessment.id); }

    void giveCheckNumber(int memberId, const QString& number) const
    {
        // Selecting the member's line first ties the typed number to that member.
        list()->setCurrentItem(lineOf(memberId));
        // keyClicks appends to whatever the field holds, so a second call for the same member
        // would lengthen the number.
        QTest::keyClicks(get<QLineEdit>("sEdtCheckNumber"), number);
    }
    void find(const QString& text) const
    {
        // Cleared first because keyClicks would append to the old search text.
        get<QLineEdit>("sEdtFind")->clear();
        QTest::keyClicks(get<QLineEdit>("sEdtFind"), text);
    }
    // "LAST METHOD [CHECK] DAY" of every share paid, in name order.
    QStringList paidShares() const
    {
        QStringList paid;
        // Only shares with PaidOn set are listed, joined to member names and ordered by last name;
        // an empty check number gives [], as in "Adams check [] DAY".
        for (const QVariantMap& row :
             reg.rows(QStringLiteral("select m.LastName, s.Method, s.CheckNumber, s.PaidOn from "
                                     "AssessmentShares s join KivMaster m on m.ID = s.MemberID "
                                     "where s.PaidOn is not null order by m.LastName")))
            paid << QStringLiteral("%1 %2 [%3] %4")
                        .arg(row.value(QStringLiteral("LastName")).toString(),
                             row.value(QStringLiteral("Method")).toString(),
                             row.value(QStringLiteral("CheckNumber")).toString(),
                             row.value(QStringLiteral("PaidOn"))
                                 .toDateTime()
                                 .date()
                                 .toString(Qt::ISODate));
        return paid;
    }
    // Another copy of the program records the member's share.
    void paidElsewhere(int memberId) const
    {
        // A fixed cash payment written straight to the table, so the window's own data is stale
        // until it refreshes.
        reg.exec(QStringLiteral("update AssessmentShares set PaidOn = '2026-06-02T00:00:00', "
                                "Method = 'cash' where MemberID = %1")
                     .arg(memberId));
    }
};
} // namespace

class CollectAssessmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void owingMembersAreListedInNameOrder();
    void recordWritesEveryTickedMember();
    void refusalForOneWritesNoneAndKeepsTicks();
    void findBoxKeepsTicksAndCheckNumbers();
    void listFollowsOthersKeepingTicks();
    void leavingWithTicksAsksFirst_data();
    void leavingWithTicksAsksFirst();
};

void CollectAssessmentTest::owingMembersAreListedInNameOrder()
{
    Collecting f;
    // The title carries the claim number, share and due date of the assessment the fixture made.
    QCOMPARE(f.window->windowTitle(),
             QStringLiteral("Kivaro Collect Assessment: claim %1, share 2.00, due 05/20/2026")
                 .arg(f.assessment.claimNumber));
    // Lines read "id Last, First (Company)" in last-name order, not the order the members were
    // created.
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams, Bob (Engine 1)").arg(f.adams),
                                     QStringLiteral("%1 Gray, Gus (Ladder 3)").arg(f.gray),
                                     QStringLiteral("%1 Zane, Amy (Engine 1)").arg(f.zane)}));
    QCOMPARE(f.get<QLabel>("sLabelTicked")->text(), QStringLiteral("0 of 3 ticked"));
    QCOMPARE(f.ticked(), QList<int>());
}

void CollectAssessmentTest::recordWritesEveryTickedMember()
{
    Collecting f;
    f.tick(f.zane);
    f.tick(f.adams);
    f.giveCheckNumber(f.zane, QStringLiteral("2207"));
    QCOMPARE(f.get<QLabel>("sLabelTicked")->text(), QStringLiteral("2 of 3 ticked"));
    f.get<QLineEdit>("sEdtPaidOn")->setText(QStringLiteral("06/01/2026"));
    // The method was never chosen, so "check" in the result comes from the combo's starting value.
    f.click("BtnRecord");
    // No dialog at all may appear; if any does, its texts are printed joined by |.
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
    QCOMPARE(f.paidShares(), QStringList({QStringLiteral("Adams check [] 2026-06-01"),
                                          QStringLiteral("Zane check [2207] 2026-06-01")}));
    // Recorded members leave the list, and both counters then count only what remains.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Gray, Gus (Ladder 3)").arg(f.gray)});
    QCOMPARE(f.get<QLabel>("sLabelRecorded")->text(), QStringLiteral("Shares recorded: 2."));
    QCOMPARE(f.get<QLabel>("sLabelTicked")->text(), QStringLiteral("0 of 1 ticked"));
}

// Zane's share is recorded at another table while the list still shows her: Adams, recorded
// before her in the same transaction, is not written either, and the ticks stay to be put right.
void CollectAssessmentTest::refusalForOneWritesNoneAndKeepsTicks()
{
    Collecting f;
    f.tick(f.adams);
    f.tick(f.zane);
    f.giveCheckNumber(f.adams, QStringLiteral("101"));
    f.get<QComboBox>("cbMethod")->setCurrentText(QStringLiteral("transfer"));
    // Zane is paid behind the window after being ticked, so recording her must fail.
    f.paidElsewhere(f.zane);
    f.click("BtnRecord");
    const QStringList told = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(told.first()));
    // The refusal message must name Zane's id so the user knows which line to fix.
    QVERIFY2(told.first().contains(QString::number(f.zane)), qPrintable(told.first()));
    // Only the outside payment exists: Adams, written earlier in the same transaction, was rolled
    // back with her.
    QCOMPARE(f.paidShares(), QStringList{QStringLiteral("Zane cash [] 2026-06-02")});
    QCOMPARE(f.ticked(), QList<int>({f.adams, f.zane}));
    f.list()->setCurrentItem(f.lineOf(f.adams));
    QCOMPARE(f.get<QLineEdit>("sEdtCheckNumber")->text(), QStringLiteral("101"));

    // Unticking Zane lets the retry write Adams alone, keeping the transfer method and check
    // number typed before the refusal.
    f.tick(f.zane, false);
    f.click("BtnRecord");
    QCOMPARE(f.paidShares(), QStringList({QStringLiteral("Adams transfer [101] 2026-06-15"),
                                          QStringLiteral("Zane cash [] 2026-06-02")}));
}

void CollectAssessmentTest::findBoxKeepsTicksAndCheckNumbers()
{
    Collecting f;
    f.tick(f.adams);
    f.giveCheckNumber(f.adams, QStringLiteral("101"));
    // The filter matches company text regardless of case: "ladder" finds Ladder 3.
    f.find(QStringLiteral("ladder"));
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Gray, Gus (Ladder 3)").arg(f.gray)});
    f.tick(f.gray);
    f.find(QStringLiteral("engine"));
    // ticked() reports only visible lines, so Gray's tick is hidden under the "engine" filter but
    // not lost.
    QCOMPARE(f.ticked(), QList<int>{f.adams});
    f.get<QLineEdit>("sEdtFind")->clear();
    QCOMPARE(f.ticked(), QList<int>({f.adams, f.gray}));
    // Once the filter is cleared, the count covers all three members again.
    QCOMPARE(f.get<QLabel>("sLabelTicked")->text(), QStringLiteral("2 of 3 ticked"));
    f.list()->setCurrentItem(f.lineOf(f.adams));
    QCOMPARE(f.get<QLineEdit>("sEdtCheckNumber")->text(), QStringLiteral("101"));
    f.list()->setCurrentItem(f.lineOf(f.zane));
    // A member never given a number shows an empty field, so numbers do not leak between lines.
    QCOMPARE(f.get<QLineEdit>("sEdtCheckNumber")->text(), QString());
}

// Gray pays at another table: her line goes, the others' ticks and check numbers stay.
void CollectAssessmentTest::listFollowsOthersKeepingTicks()
{
    Collecting f;
    f.tick(f.adams);
    f.tick(f.gray);
    f.giveCheckNumber(f.adams, QStringLiteral("101"));
    f.paidElsewhere(f.gray);
    // The window refreshes by itself; QTRY polls for up to ShowsWithin until Gray's line is gone.
    QTRY_COMPARE_WITH_TIMEOUT(f.lines().size(), 2, ShowsWithin);
    QCOMPARE(f.ticked(), QList<int>{f.adams});
    // The selection stays on Adams through the refresh.
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(f.adams));
    QCOMPARE(f.get<QLineEdit>("sEdtCheckNumber")->text(), QStringLiteral("101"));
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
}

void CollectAssessmentTest::leavingWithTicksAsksFirst_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("left");

    // Columns: whether to tick a line first, the queued yes/no answers, how many questions are
    // expected, and whether the window ends up closed.
    QTest::newRow("nothing ticked leaves at once") << false << QList<bool>() << 0 << true;
    QTest::newRow("ticked, stays on No") << true << QList<bool>{false} << 1 << false;
    QTest::newRow("ticked, leaves on Yes") << true << QList<bool>{true} << 1 << true;
}

void CollectAssessmentTest::leavingWithTicksAsksFirst()
{
    QFETCH(bool, tick);
    QFETCH(QList<bool>, answers);
    QFETCH(int, asked);
    QFETCH(bool, left);

    Collecting f;
    if (tick)
        f.tick(f.zane);
    f.dialogs->answers = answers;
    f.click("BtnClose");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNo")).size(), asked);
    QCOMPARE(f.window->isVisible(), !left);
    // Leaving, by either answer, never records a share.
    QCOMPARE(f.paidShares(), QStringList());
}

QTEST_MAIN(CollectAssessmentTest)
#include "tst_collectassessment.moc"
