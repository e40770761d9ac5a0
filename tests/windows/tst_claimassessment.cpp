/*
 * These tests cover the Assessment tab of the claims window. The fixture registers five members,
 * one of them lapsed, and approves a death claim under rules that raise the benefit through an
 * assessment. Each test sets up the database through the Assessments API, opens the window on that
 * claim and checks the tab. The checks cover its figure labels, the buttons it offers at each
 * stage, refusal messages, printouts captured by a RecordingPresenter, and the follow-up dialogs.
 * State is normally written before openOnQuinn, so the tab reads it on opening; two tests check
 * that writes made while the window is open also show.
 */
#include "Assessments.h"
#include "ClaimsFixture.h"
#include "RecordingPresenter.h"
#include "uClaims.h"
#include "uLabelOptions.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

using namespace claimstest;

namespace {
// Another user's change shows "within a few seconds"; the wait only bounds a failing test.
constexpr int ShowsWithin = 20000;

// The order matters: offered() lists buttons in this order, and buttonsOfferWhatCanAct compares
// whole lists.
const char* const AssessmentButtons[] = {
    "BtnCallAssessment",  "BtnCollectAssessment", "BtnCallLetters",
    "BtnReminderLetters", "BtnAssessmentLabels",  "BtnEmailList",
    "BtnRecordReminder",  "BtnLoseStanding",      "BtnCloseCollection"};

// Quinn's death, approved, under rules that raise the benefit by a 2.00 share a member; Adams,
// Baker and Carter are in good standing and Ford lost hers. Today is 03/07/2025.
struct AssessmentFixture : WindowFixture<TfrmClaims>
{
    // The approved claim that openOnQuinn looks for; a test may replace it with another claim to
    // show.
    Claims::Claim quinn;
    int adams = 0, baker = 0, carter = 0;

    // startDataModule must run before setRules and recordDeath, because both work through dm.
    AssessmentFixture()
    {
        adams = addMember(reg, QStringLiteral("Adams"), QStringLiteral("Al"));
        baker = addMember(reg, QStringLiteral("Baker"), QStringLiteral("Bo"));
        carter = addMember(reg, QStringLiteral("Carter"), QStringLiteral("Cy"));
        // Ford is lapsed, and Quinn is the deceased, so only Adams, Baker and Carter are called:
        // three shares.
        const int ford = addMember(reg, QStringLiteral("Ford"), QStringLiteral("Fay"));
        const int q = addMember(reg, QStringLiteral("Quinn"), QStringLiteral("Pat"));
        reg.exec(QStringLiteral("update KivMaster set Status = 'Lapsed' where ID = %1").arg(ford));
        // No where clause, so every member gets the same mailing address and letters and labels
        // have one for each.
        reg.exec(QStringLiteral("update KivMaster set Address = '1 Elm St', Town = 'Dunvey', "
                                "State = 'NY', Zip = '12345'"));
        startDataModule();
        // A share of 2.00 each, a due date 20 days after the call, a benefit capped at 3.00, and
        // 10 days after a reminder before standing can be lost.
        Claims::setRules(*dm, {{QStringLiteral("AmountMethod"), QStringLiteral("assessment")},
                               {QStringLiteral("AssessmentShare"), QStringLiteral("2.00")},
                               {QStringLiteral("AssessmentDays"), QStringLiteral("20")},
                               {QStringLiteral("AssessmentCap"), QStringLiteral("3.00")},
                               {QStringLiteral("StandingDays"), QStringLiteral("10")}});
        quinn = approve(recordDeath(*dm, q, QDate(2025, 2, 1)));
    }

    // Both documents are received, dated the day of death, then the claim is reviewed and
    // approved; each act returns the updated claim, which feeds the next.
    Claims::Claim approve(Claims::Claim claim) const
    {
        for (const Claims::DocumentKind kind :
             {Claims::DocumentKind::DeathCertificate, Claims::DocumentKind::ClaimantStatement})
            Claims::receiveDocument(*dm, claim.id, kind, claim.dateOfDeath);
        claim = Claims::act(*dm, claim, Claims::Action::Review);
        return Claims::act(*dm, claim, Claims::Action::Approve);
    }

    // The window open on Quinn's claim, its Assessment tab shown.
    void openOnQuinn()
    {
        // Opens the window, selects the grid row whose first cell is the claim number, and shows
        // the Assessment tab.
        open();
        QTableWidget* grid = get<QTableWidget>("ClaimsGrid");
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == quinn.number)
                grid->selectRow(row);
        // Fails if no claim, or a different claim, ended up on view.
        QCOMPARE(window->claimOnView() ? window->claimOnView()->number : QString(), quinn.number);
        get<QTabWidget>("tabsClaim")->setCurrentWidget(get<QWidget>("tabAssessment"));
    }

    QString value(const char* key) const
    {
        // Each figure is a label named "sValue" plus the key, for example sValueOwing.
        return get<QLabel>(qPrintable(QStringLiteral("sValue") + QLatin1String(key)))->text();
    }
    QStringList offered() const
    {
        QStringList names;
        // isVisibleTo the window counts a button the tab shows even though the window itself is
        // never shown.
        for (const char* name : AssessmentButtons)
            if (button(name)->isVisibleTo(window.get()) && button(name)->isEnabled())
                names << QLatin1String(name);
        return names;
    }
    qint64 count(const char* table) const
    {
        // The table name is spliced into the SQL.
        return reg.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
            .toLongLong();
    }
    QVariant assessmentColumn(const char* column) const
    {
        // Reads the first row only, so it assumes there is a single assessment.
        return reg.scalar(QStringLiteral("select %1 from Assessments").arg(QLatin1String(column)));
    }
};
} // namespace

class ClaimAssessmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callFromTheTab_data();
    void callFromTheTab();
    void figuresFollowTheCollection();
    void closeCollection();
    void buttonsOfferWhatCanAct_data();
    void buttonsOfferWhatCanAct();
    void refusalsShown_data();
    void refusalsShown();
    void printoutsOfTheAssessment_data();
    void printoutsOfTheAssessment();
    void followUpWindowsOpenOnTheAssessment_data();
    void followUpWindowsOpenOnTheAssessment();
};

// Whether the confirmation of the call is answered yes or no.
void ClaimAssessmentTest::callFromTheTab_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

// The share the rules set and a due date the rules' days away are offered; the call asks first.
void ClaimAssessmentTest::callFromTheTab()
{
    // The offered due date is today plus AssessmentDays, 20 days on.
    QFETCH(bool, confirmed);
    AssessmentFixture f;
    f.openOnQuinn();
    QCOMPARE(f.get<QLabel>("sLabelCallShare")->text(), QStringLiteral("2.00"));
    QCOMPARE(f.edit("sEdtAssessmentDue")->text(), QStringLiteral("03/27/2025"));
    // The figures box stays hidden until an assessment exists.
    QVERIFY(!f.get<QWidget>("AssessmentBox")->isVisibleTo(f.window.get()));
    f.dialogs->answers = {confirmed};
    f.click("BtnCallAssessment");
    const QStringList asked = f.dialogs->textsOf(QStringLiteral("confirm"));
    QCOMPARE(asked.size(), 1);
    // The question names the claim, the share and the due date.
    QVERIFY2(asked.first().contains(f.quinn.number) && asked.first().contains(u"2.00") &&
                 asked.first().contains(u"03/27/2025"),
             qPrintable(asked.first()));
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    if (!confirmed) {
        // A cancelled call writes nothing and leaves the call box in place.
        QCOMPARE(f.count("Assessments"), 0);
        QVERIFY(f.get<QWidget>("CallBox")->isVisibleTo(f.window.get()));
        return;
    }
    // One share each for Adams, Baker and Carter.
    QCOMPARE(f.count("AssessmentShares"), 3);
    QVERIFY(!f.get<QWidget>("CallBox")->isVisibleTo(f.window.get()));
    QCOMPARE(f.value("CalledOn"), QStringLiteral("03/07/2025"));
    QCOMPARE(f.value("DueOn"), QStringLiteral("03/27/2025"));
    QCOMPARE(f.value("Share"), QStringLiteral("2.00"));
    QCOMPARE(f.value("CalledCount"), QStringLiteral("3"));
    // Owing shows the count and the total: 3 × 2.00 = 6.00.
    QCOMPARE(f.value("Owing"), QStringLiteral("3 (6.00)"));
    QCOMPARE(f.value("Collected"), QStringLiteral("0.00"));
    QCOMPARE(f.value("ClosedOn"), QStringLiteral("still open"));
}

// A collection another user records shows by itself, and the rules' amount follows it up to the
// cap.
void ClaimAssessmentTest::figuresFollowTheCollection()
{
    AssessmentFixture f;
    // Called directly with the due date first and the call date second.
    const qint64 id =
        Assessments::call(*f.dm, f.quinn.id, QDate(2025, 3, 27), QDate(2025, 3, 1)).id;
    f.openOnQuinn();
    // Nothing is collected yet, so the benefit is 0.00.
    QCOMPARE(f.value("Benefit"), QStringLiteral("0.00 (up to the cap 3.00)"));
    // A second data module on the same register settings stands in for another user.
    TDM other;
    other.OnCreate(f.reg.settingsReader());
    // Adams pays by check number 101; Carter pays with no number.
    Assessments::collect(other, id, Dues::Method::Check, QDate(2025, 3, 5),
                         {{f.adams, QStringLiteral("101")}, {f.carter, {}}});
    // Waits up to ShowsWithin for the tab to pick up the other module's write without any action
    // in the window.
    QTRY_COMPARE_WITH_TIMEOUT(f.value("PaidCount"), QStringLiteral("2"), ShowsWithin);
    // Baker alone owes 2.00; 2 × 2.00 = 4.00 is collected, and the benefit is min(4.00, 3.00) =
    // 3.00.
    QCOMPARE(f.value("Owing"), QStringLiteral("1 (2.00)"));
    QCOMPARE(f.value("Collected"), QStringLiteral("4.00"));
    QCOMPARE(f.value("Benefit"), QStringLiteral("3.00 (up to the cap 3.00)"));
    const QString figures = f.get<QLabel>("sLabelAmountFigures")->text();
    QVERIFY2(figures.contains(QLatin1String("3.00 (assessment: 4.00 collected, up to the cap")),
             qPrintable(figures));
    QCOMPARE(f.get<QLabel>("sLabelComputed")->text(),
             QStringLiteral("3.00 (the collection so far)"));
}

void ClaimAssessmentTest::closeCollection()
{
    AssessmentFixture f;
    Assessments::call(*f.dm, f.quinn.id, QDate(2025, 3, 27), QDate(2025, 3, 1));
    f.openOnQuinn();
    f.click("BtnCloseCollection"); // unanswered: Cancel
    QVERIFY(f.assessmentColumn("ClosedOn").isNull());
    f.dialogs->answers = {true};
    f.click("BtnCloseCollection");
    // One confirmation per click, two clicks in all.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("confirm")).size(), 2);
    QVERIFY(!f.assessmentColumn("ClosedOn").isNull());
    QCOMPARE(f.value("ClosedOn"), QStringLiteral("03/07/2025"));
    QCOMPARE(f.get<QLabel>("sLabelAssessment")->text(),
             QStringLiteral("The collection for claim %1 was closed on 03/07/2025.")
                 .arg(f.quinn.number));
    // A closed collection cannot be closed again.
    QVERIFY(!f.button("BtnCloseCollection")->isEnabled());
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
}

void ClaimAssessmentTest::buttonsOfferWhatCanAct_data()
{
    // The stage the setup reaches before the window opens.
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("standing"); // the tab's line starts so
    QTest::addColumn<QStringList>("buttons");
    // The buttons that still act once every share is paid or the collection is closed.
    const QStringList mailing{"BtnCallLetters", "BtnAssessmentLabels", "BtnEmailList"};
    QTest::newRow("fixed amount") << "fixed"
                                  << "No assessment can be called: the claim rules' "
                                     "AmountMethod is fixed"
                                  << QStringList();
    // Claim 2025-002 is the second death recorded in that row's setup, still Reported.
    QTest::newRow("not approved") << "reported"
                                  << "No assessment can be called: claim 2025-002 is Reported"
                                  << QStringList();
    QTest::newRow("approved") << "approved"
                              << "No assessment has been called"
                              << QStringList{"BtnCallAssessment"};
    QTest::newRow("before the due date")
        << "called"
        << "The assessment for claim 2025-001 is being collected"
        << QStringList{"BtnCollectAssessment", "BtnCallLetters", "BtnAssessmentLabels",
                       "BtnEmailList", "BtnCloseCollection"};
    // The due date has passed with no reminder yet: reminders and everything else open, but
    // standing cannot be lost.
    QTest::newRow("past the due date")
        << "pastDue"
        << "The assessment"
        << QStringList{"BtnCollectAssessment", "BtnCallLetters", "BtnReminderLetters",
                       "BtnAssessmentLabels",  "BtnEmailList",   "BtnRecordReminder",
                       "BtnCloseCollection"};
    // A reminder 6 days before today is under StandingDays, so BtnLoseStanding stays off.
    QTest::newRow("reminded too recently")
        << "remindedRecently"
        << "The assessment"
        << QStringList{"BtnCollectAssessment", "BtnCallLetters", "BtnReminderLetters",
                       "BtnAssessmentLabels",  "BtnEmailList",   "BtnRecordReminder",
                       "BtnCloseCollection"};
    // A reminder 10 days before today reaches StandingDays and offers BtnLoseStanding.
    QTest::newRow("standing days passed")
        << "reminded"
        << "The assessment"
        << QStringList{"BtnCollectAssessment", "BtnCallLetters",    "BtnReminderLetters",
                       "BtnAssessmentLabels",  "BtnEmailList",      "BtnRecordReminder",
                       "BtnLoseStanding",      "BtnCloseCollection"};
    // With nothing owing, the collect and reminder buttons go away.
    QTest::newRow("every share paid")
        << "allPaid"
        << "The assessment" << mailing + QStringList{"BtnCloseCollection"};
    QTest::newRow("closed") << "closed"
                            << "The collection for claim 2025-001 was closed" << mailing;
}

void ClaimAssessmentTest::buttonsOfferWhatCanAct()
{
    QFETCH(QString, stage);
    QFETCH(QString, standing);
    QFETCH(QStringList, buttons);
    AssessmentFixture f;
    TDM& dm = *f.dm;
    // Takes the call date first and passes it to the API second, after the due date.
    const auto call = [&](const QDate& called, const QDate& due) {
        return Assessments::call(dm, f.quinn.id, due, called).id;
    };
    if (stage == QLatin1String("fixed"))
        Claims::setRule(dm, QStringLiteral("AmountMethod"), QStringLiteral("fixed"));
    if (stage == QLatin1String("reported")) {
        // A second death, not yet reviewed, is the one on view.
        f.quinn = recordDeath(dm, f.baker, QDate(2025, 2, 20));
    }
    if (stage == QLatin1String("called"))
        call(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const QStringList past{"pastDue", "remindedRecently", "reminded", "allPaid", "closed"};
    if (past.contains(stage)) {
        // Every later stage starts from a call whose due date has already passed.
        const qint64 id = call(QDate(2025, 2, 10), QDate(2025, 2, 20));
        if (stage == QLatin1String("remindedRecently"))
            Assessments::remind(dm, id, QDate(2025, 3, 1));
        if (stage == QLatin1String("reminded"))
            Assessments::remind(dm, id, QDate(2025, 2, 25));
        if (stage == QLatin1String("allPaid"))
            Assessments::collect(dm, id, Dues::Method::Cash, QDate(2025, 2, 15),
                                 {{f.adams, {}}, {f.baker, {}}, {f.carter, {}}});
        if (stage == QLatin1String("closed"))
            Assessments::close(dm, id);
    }
    f.openOnQuinn();
    const QString line = f.get<QLabel>("sLabelAssessment")->text();
    QVERIFY2(line.startsWith(standing), qPrintable(line));
    // An exact compare, in AssessmentButtons order.
    QCOMPARE(f.offered(), buttons);
}

void ClaimAssessmentTest::refusalsShown_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("words");
    // The due date typed is earlier than today, the call date.
    QTest::newRow("a due date before the call")
        << "dueBeforeCall"
        << "Kivaro Error: The due date 03/01/2025 is before the call date 03/07/2025";
    // Another claim's open collection blocks a new call.
    QTest::newRow("another death still collected")
        << "anotherOpen"
        << "Kivaro Error: The assessment for claim 2025-002 is still being collected";
    // A reminder dated before the due date is refused.
    QTest::newRow("a reminder before the due date")
        << "earlyReminder"
        << "Kivaro Error: A reminder on 02/15/2025 is not after the due date 02/20/2025";
}

// A refusal is shown through the dialogs and writes nothing; what was typed stays.
void ClaimAssessmentTest::refusalsShown()
{
    QFETCH(QString, refusal);
    QFETCH(QString, words);
    AssessmentFixture f;
    // Baker's death is approved and its assessment called first, so Quinn's call meets an open
    // collection.
    if (refusal == QLatin1String("anotherOpen")) {
        const Claims::Claim other = f.approve(recordDeath(*f.dm, f.baker, QDate(2025, 2, 20)));
        Assessments::call(*f.dm, other.id, QDate(2025, 3, 27), QDate(2025, 3, 1));
    }
    if (refusal == QLatin1String("earlyReminder"))
        Assessments::call(*f.dm, f.quinn.id, QDate(2025, 2, 20), QDate(2025, 2, 10));
    // Counts taken after the setup, so only the refused click could change them.
    const qint64 assessments = f.count("Assessments");
    const qint64 shares = f.count("AssessmentShares");
    f.openOnQuinn();
    f.dialogs->answers = {true};
    const char* box = "sEdtAssessmentDue";
    QString typed = QStringLiteral("03/01/2025");
    if (refusal == QLatin1String("earlyReminder")) {
        box = "sEdtReminderOn";
        typed = QStringLiteral("02/15/2025");
    }
    // anotherOpen types nothing and keeps the offered due date as the text expected to stay.
    if (refusal != QLatin1String("anotherOpen"))
        typeInto(*f.window, box, typed);
    else
        typed = f.edit(box)->text();
    f.click(refusal == QLatin1String("earlyReminder") ? "BtnRecordReminder" : "BtnCallAssessment");
    const QStringList shown = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(words), qPrintable(shown.first()));
    QCOMPARE(f.count("Assessments"), assessments);
    QCOMPARE(f.count("AssessmentShares"), shares);
    if (refusal == QLatin1String("earlyReminder"))
        QVERIFY(f.assessmentColumn("ReminderOn").isNull());
    // The refused value stays in the box for correcting.
    QCOMPARE(f.edit(box)->text(), typed);
}

void ClaimAssessmentTest::printoutsOfTheAssessment_data()
{
    QTest::addColumn<QString>("button");
    // Set in whichever of the two choosers contains it.
    QTest::addColumn<QString>("choice"); // the group or printout chosen first
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("unnamed");
    // Ford is lapsed and never called, so no printout names her.
    const QStringList everyone{"Adams", "Baker", "Carter"};
    QTest::newRow("call letters") << "BtnCallLetters"
                                  << "" << everyone << QStringList{"Ford"};
    // Only Baker still owes, so only Baker gets a reminder.
    QTest::newRow("reminder letters")
        << "BtnReminderLetters"
        << "" << QStringList{"Baker"} << QStringList{"Adams", "Carter"};
    QTest::newRow("labels of the members called")
        << "BtnAssessmentLabels"
        << "Members called" << everyone << QStringList{"Ford"};
    QTest::newRow("labels of the members owing")
        << "BtnAssessmentLabels"
        << "Members owing" << QStringList{"Baker"} << QStringList{"Adams"};
    QTest::newRow("members owing")
        << "BtnPrintAssessment"
        << "MembersOwing" << QStringList{"Baker"} << QStringList{"Adams"};
    QTest::newRow("call register")
        << "BtnPrintAssessment"
        << "AssessmentRegister" << QStringList{"2025-001"} << QStringList();
    // The text the report is expected to contain.
    QTest::newRow("collection by company")
        << "BtnPrintAssessment"
        << "CollectionByCompany" << QStringList{"Engine 2"} << QStringList();
}

// Each printout is of the assessment on view and its members, past the due date with Adams and
// Carter paid.
void ClaimAssessmentTest::printoutsOfTheAssessment()
{
    QFETCH(QString, button);
    QFETCH(QString, choice);
    QFETCH(QStringList, named);
    QFETCH(QStringList, unnamed);
    AssessmentFixture f;
    // The due date has passed, and Adams and Carter have paid, leaving Baker owing.
    const qint64 id =
        Assessments::call(*f.dm, f.quinn.id, QDate(2025, 2, 20), QDate(2025, 2, 10)).id;
    Assessments::collect(*f.dm, id, Dues::Method::Cash, QDate(2025, 2, 15),
                         {{f.adams, {}}, {f.carter, {}}});
    // Installed before the window opens so the printout is captured instead of shown.
    RecordingPresenter* previewed = RecordingPresenter::install();
    f.openOnQuinn();
    // Only the chooser whose items include the choice changes; an empty choice only sets a box if
    // it holds an empty item.
    for (const char* chooser : {"cbAssessmentGroup", "cbAssessmentPrintout"}) {
        auto* box = f.get<QComboBox>(chooser);
        if (box->findText(choice) >= 0)
            box->setCurrentIndex(box->findText(choice));
    }
    bool optionsAsked = false;
    // The labels button first opens the label options; the handler checks that the choice of whom
    // to print is hidden and clicks Print.
    if (button == QLatin1String("BtnAssessmentLabels"))
        whenShown<TfrmLabelOptions>([&](TfrmLabelOptions& ask) {
            optionsAsked = true;
            QVERIFY(!in(ask, "RGWhom")->isVisibleTo(&ask));
            clickIn(ask, "BtnPrint");
        });
    f.click(qPrintable(button));
    QCOMPARE(optionsAsked, button == QLatin1String("BtnAssessmentLabels"));
    // No problems, and exactly one report presented.
    QCOMPARE(previewed->problems.size(), size_t(0));
    QCOMPARE(previewed->presented.size(), size_t(1));
    QStringList texts;
    // Every text on every page is gathered so a name is found wherever it prints.
    for (const report::PreparedPage& page : previewed->presented.front().pages)
        for (const report::PreparedText& text : page.texts)
            texts << text.text;
    const QString all = texts.join(u'\n');
    for (const QString& name : named)
        QVERIFY2(all.contains(name), qPrintable(name));
    for (const QString& name : unnamed)
        QVERIFY2(!all.contains(name), qPrintable(name + QStringLiteral(" in: ") + all));
}

void ClaimAssessmentTest::followUpWindowsOpenOnTheAssessment_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("collect") << "BtnCollectAssessment"
                             << "TfrmCollectAssessment";
    QTest::newRow("e-mail list") << "BtnEmailList"
                                 << "TfrmEmailList";
    QTest::newRow("lose standing") << "BtnLoseStanding"
                                   << "TfrmLoseStanding";
}

// Baker still owes ten days after the reminder: each window opens for the assessment on view,
// and the tab shows the assessment as it stands when it closes.
void ClaimAssessmentTest::followUpWindowsOpenOnTheAssessment()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    AssessmentFixture f;
    // Baker still owes after the call, the payments by Adams and Carter, and the reminder 10 days
    // before today.
    const qint64 id =
        Assessments::call(*f.dm, f.quinn.id, QDate(2025, 2, 20), QDate(2025, 2, 10)).id;
    Assessments::collect(*f.dm, id, Dues::Method::Cash, QDate(2025, 2, 15),
                         {{f.adams, {}}, {f.carter, {}}});
    Assessments::remind(*f.dm, id, QDate(2025, 2, 25));
    f.openOnQuinn();
    QString shown;
    // The handler records which dialog opened, checks that a members list in it holds only Baker,
    // pays Baker behind its back, and rejects it.
    whenShown<QDialog>([&](QDialog& modal) {
        shown = QLatin1String(modal.metaObject()->className());
        if (auto* owing = modal.findChild<QListWidget*>(QStringLiteral("LBMembers")))
            QCOMPARE(owing->count(), 1);
        // Another user's payment meanwhile shows on the tab once the window closes.
        Assessments::pay(*f.dm, id, f.baker, Dues::Method::Cash, QDate(2025, 3, 1));
        modal.done(QDialog::Rejected);
    });
    f.click(qPrintable(button));
    QCOMPARE(shown, window);
    // Except for the e-mail list, the tab must show all three paid once the window closes.
    if (button != QLatin1String("BtnEmailList"))
        QCOMPARE(f.value("PaidCount"), QStringLiteral("3"));
}

// Generates main(), which runs every private slot of ClaimAssessmentTest.
QTEST_MAIN(ClaimAssessmentTest)
#include "tst_claimassessment.moc"
