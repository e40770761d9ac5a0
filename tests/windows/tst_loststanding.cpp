/*
 * Checks that the main window's lost-standing line and its Reinstate button appear together, and
 * only while a member with a lapsed stored Status is loaded. StandingFixture seeds one Active and
 * one Lapsed member before opening the window. Each test then drives selection, the Reinstate
 * window, or a reinstatement made through a second TDM.
 */
#include "Assessments.h"
#include "ClaimsFixture.h"
#include "uReinstate.h"

#include <QComboBox>
#include <QLabel>

using namespace claimstest;

namespace {
// Another user's change shows "within a few seconds"; the wait only bounds a failing test.
constexpr int ShowsWithin = 20000;

// Adams is active; Baker lost her standing.
struct StandingFixture : MainFormFixture
{
    // Member ids returned by addMember; they stay zero until the constructor fills them.
    int adams = 0, baker = 0;

    // Status is written straight into KivMaster before open(), so the window's first read already
    // sees both standings.
    StandingFixture()
    {
        adams = addMember(reg, QStringLiteral("Adams"), QStringLiteral("Al"));
        baker = addMember(reg, QStringLiteral("Baker"), QStringLiteral("Bo"));
        reg.exec(QStringLiteral("update KivMaster set Status = 'Active' where ID = %1").arg(adams));
        reg.exec(QStringLiteral("update KivMaster set Status = 'Lapsed' where ID = %1").arg(baker));
        open();
    }

    // Stops the whole run through qFatal when the label and the button differ in visibility, so
    // every check of the line also checks the button.
    bool lostStandingShown() const
    {
        const bool label = get<QLabel>("sLabelLostStanding")->isVisible();
        const bool reinstate = button("BtnReinstate")->isVisible();
        if (label != reinstate)
            qFatal("the line and its button disagree");
        return label;
    }
    // Reads the stored Status rather than the box, so a test can tell what was written from what
    // is shown.
    QString status(int id) const
    {
        return reg.scalar(QStringLiteral("select Status from KivMaster where ID = %1").arg(id))
            .toString();
    }
};
} // namespace

class LostStandingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownOnlyForAMemberWhoLostIt();
    void hiddenAfterReinstate();
    void hiddenWhenAnotherUserReinstates();
};

void LostStandingTest::shownOnlyForAMemberWhoLostIt()
{
    StandingFixture f;
    QVERIFY(!f.lostStandingShown());
    f.select(f.baker);
    QCOMPARE(f.edit("sEdtStatus")->text(), QStringLiteral("Lapsed"));
    QVERIFY(f.lostStandingShown());
    QCOMPARE(f.get<QLabel>("sLabelLostStanding")->text(), QStringLiteral("Lost standing"));
    f.select(f.adams);
    QVERIFY(!f.lostStandingShown());
    f.select(f.baker);
    QVERIFY(f.lostStandingShown());
    // Cancel unloads the member, and the line must go with it.
    f.click("BtnCancel");
    QVERIFY(!f.lostStandingShown());
}

// Reinstate asks the status and the reason; the member is then shown as she is stored.
void LostStandingTest::hiddenAfterReinstate()
{
    StandingFixture f;
    f.select(f.baker);
    // The handler is registered before the click that opens TfrmReinstate; it chooses Active,
    // types a reason and confirms inside that window.
    whenShown<TfrmReinstate>([](TfrmReinstate& window) {
        in<QComboBox>(window, "cbStatus")->setCurrentText(QStringLiteral("Active"));
        typeInto(window, "sEdtReason", QStringLiteral("Paid at the board meeting"));
        clickIn(window, "BtnReinstate");
    });
    f.click("BtnReinstate");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    QCOMPARE(f.status(f.baker), QStringLiteral("Active"));
    QCOMPARE(f.edit("sEdtStatus")->text(), QStringLiteral("Active"));
    QVERIFY(!f.lostStandingShown());
}

void LostStandingTest::hiddenWhenAnotherUserReinstates()
{
    StandingFixture f;
    f.select(f.baker);
    QVERIFY(f.lostStandingShown());
    // A second TDM, built from the same settings reader, writes as another user would; the open
    // window has to notice the change on its own.
    TDM other;
    other.OnCreate(f.reg.settingsReader());
    Assessments::reinstate(other, f.baker, QStringLiteral("Active"),
                           QStringLiteral("Paid at the board meeting"));
    // Polls until the line disappears, for at most ShowsWithin milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT(!f.lostStandingShown(), ShowsWithin);
    QCOMPARE(f.edit("sEdtStatus")->text(), QStringLiteral("Active"));
}

QTEST_MAIN(LostStandingTest)
#include "tst_loststanding.moc"
