/*
 * Drives the Claims window through its widgets and checks six behaviours: listing and filtering,
 * the action buttons each state allows, a whole claim from review to payment, refused actions,
 * unsaved-change prompts, and refresh after changes made by others. ClaimsFixture seeds three
 * members and their deaths under a fixed-amount rule. bringTo moves a claim to a chosen state
 * through the data layer before the window opens, so each test starts from a known state. Tests
 * then open the window, select a claim by number, fill fields on the right tab and press buttons,
 * checking rows through reg and prompts through the fixture's dialogs.
 */
#include "ClaimsFixture.h"
#include "uClaims.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

using namespace claimstest;

namespace {
// Another user's change shows "within a few seconds"; the wait only bounds a failing test.
constexpr int ShowsWithin = 20000;

// Every action button the window may show, in the order shownActions reports them, so each
// expected list in the tests must follow this order.
const char* const ActionButtons[] = {"BtnAwaitDocuments", "BtnReview",     "BtnApprove",
                                     "BtnDeny",           "BtnCompromise", "BtnPay",
                                     "BtnCloseClaim",     "BtnVoid",       "BtnReopen"};

// Three deaths: Adams reported in 2024, Baker (Rescue Sq) and Carter in 2025. The rules pay a
// fixed 1,000.00.
struct ClaimsFixture : WindowFixture<TfrmClaims>
{
    // These keep the values from construction even after bringTo changes a claim in the database;
    // tests use them for id and number.
    Claims::Claim adams, baker, carter;

    ClaimsFixture()
    {
        const int a = addMember(reg, QStringLiteral("Adams"), QStringLiteral("Al"));
        const int b = addMember(reg, QStringLiteral("Baker"), QStringLiteral("Bo"),
                                QStringLiteral("Rescue Sq"));
        const int c = addMember(reg, QStringLiteral("Carter"), QStringLiteral("Cy"));
        startDataModule();
        Claims::setRule(*dm, QStringLiteral("FixedAmount"), QStringLiteral("1000.00"));
        adams = recordDeath(*dm, a, QDate(2024, 4, 10), QDate(2024, 4, 12));
        baker = recordDeath(*dm, b, QDate(2025, 1, 5));
        carter = recordDeath(*dm, c, QDate(2025, 2, 1));
    }

    QTableWidget* claimsGrid() const { return get<QTableWidget>("ClaimsGrid"); }
    // Claim number of each grid row, taken as the first " | "-separated field of the row's line.
    QStringList numbers() const
    {
        QStringList result;
        for (const QString& line : gridLines(*claimsGrid()))
            result << line.section(QStringLiteral(" | "), 0, 0);
        return result;
    }
    // Selects the row whose first cell holds the number; an unlisted number stops the run with
    // qFatal, since every later check would be meaningless.
    void choose(const QString& number) const
    {
        for (int row = 0; row < claimsGrid()->rowCount(); ++row)
            if (claimsGrid()->item(row, 0)->text() == number) {
                claimsGrid()->selectRow(row);
                return;
            }
        qFatal("claim %s is not listed", qPrintable(number));
    }
    // Names of the action buttons now visible, in ActionButtons order; isVisible is false while
    // the window is hidden, so open must come first.
    QStringList shownActions() const
    {
        QStringList shown;
        for (const char* name : ActionButtons)
            if (button(name)->isVisible())
                shown << QLatin1String(name);
        return shown;
    }
    // Number of the claim shown in the detail pane, or an empty string when none is selected.
    QString onView() const
    {
        return window->claimOnView() ? window->claimOnView()->number : QString();
    }
    // State text as stored, such as "under-review", read from the database rather than the window.
    QString stateOf(const Claims::Claim& claim) const
    {
        return reg
            .scalar(QStringLiteral("select State from Claims where ClaimID = %1").arg(claim.id))
            .toString();
    }
    void type(const char* box, const QString& text) const { typeInto(*window, box, text); }
    // Chooses an item by its visible text and fails the test when findText gives -1 because the
    // box has no such item.
    void chooseIn(const char* box, const QString& text) const
    {
        auto* combo = get<QComboBox>(box);
        combo->setCurrentIndex(combo->findText(text));
        QCOMPARE_NE(combo->currentIndex(), -1);
    }
    // Shows the tab that holds the widget, as the user would before using it.
    void showTabOf(const char* name) const
    {
        auto* tabs = get<QTabWidget>("tabsClaim");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->findChild<QWidget*>(QLatin1String(name)))
                tabs->setCurrentIndex(i);
    }
    // Clicks only after the button's tab is current.
    void press(const char* name) const
    {
        showTabOf(name);
        click(name);
    }
};

// The claim brought into the state through the data layer, as other officers would have.
Claims::Claim bringTo(TDM& dm, Claims::Claim claim, Claims::State state)
{
    using Claims::Action;
    using Claims::State;
    // Marks both required documents received, which Approve needs: refusalShownAndTypedKept shows
    // approval refused while they are outstanding.
    const auto receiveAll = [&] {
        for (const Claims::DocumentKind kind :
             {Claims::DocumentKind::DeathCertificate, Claims::DocumentKind::ClaimantStatement})
            Claims::receiveDocument(dm, claim.id, kind, QDate(2025, 2, 25));
    };
    // Each action replaces claim with the value Claims::act returns, so the next step acts on the
    // updated claim.
    const auto act = [&](Action action, const QString& reason = {},
                         std::optional<Claims::Cents> amount = {}) {
        Claims::Decision decision;
        decision.reason = reason;
        decision.amount = amount;
        claim = Claims::act(dm, claim, action, decision);
    };
    // Pays the remaining balance in one payment; with the fixed rule, payable is 1,000.00 and
    // nothing is paid yet, so this pays 100000 cents.
    const auto payAll = [&] {
        Claims::ClaimPayment payment;
        payment.payeeName = QStringLiteral("Mary Carter");
        payment.amount = claim.payable - claim.paid;
        claim = Claims::pay(dm, claim, payment);
    };
    // Each case takes a short path the state table allows: Paid and Closed pass through Approved,
    // while Denied and Compromised go through UnderReview without receiving documents.
    switch (state) {
    case State::Reported:
        break;
    // DocumentsOutstanding and UnderReview are each one action away from Reported.
    case State::DocumentsOutstanding:
        act(Action::AwaitDocuments);
        break;
    case State::UnderReview:
        act(Action::Review);
        break;
    case State::Approved:
    case State::Paid:
    case State::Closed:
        receiveAll();
        act(Action::Review);
        act(Action::Approve);
        // Approved stops here, Paid adds the payment, and Closed adds the payment and then Close.
        if (state != State::Approved)
            payAll();
        if (state == State::Closed)
            act(Action::Close);
        break;
    case State::Denied:
        act(Action::Review);
        act(Action::Deny, QStringLiteral("Not in good standing"));
        break;
    case State::Compromised:
        act(Action::Review);
        // 50000 cents is 500.00, half the fixed amount.
        act(Action::Compromise, QStringLiteral("Documents late"), 50000);
        break;
    case State::Void:
        // Void works straight from Reported, as the Reported row of the button table allows.
        act(Action::Void, QStringLiteral("Entered twice"));
        break;
    }
    return claim;
}
} // namespace

class ClaimsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsNewestFirst();
    void filtersAndFinds_data();
    void filtersAndFinds();
    void actionButtonsFollowStateTable_data();
    void actionButtonsFollowStateTable();
    void wholeClaimThroughButtons();
    void refusalShownAndTypedKept();
    void leavingTypedChangesAsks_data();
    void leavingTypedChangesAsks();
    void othersChangeSeen_data();
    void othersChangeSeen();
};

// Claims are listed newest number first, and nothing is on view or actionable until a row is
// chosen.
void ClaimsWindowTest::listsNewestFirst()
{
    ClaimsFixture f;
    f.open();
    const QStringList lines = gridLines(*f.claimsGrid());
    QCOMPARE(f.numbers(), (QStringList{QStringLiteral("2025-002"), QStringLiteral("2025-001"),
                                       QStringLiteral("2024-001")}));
    // Only the start of the line is compared, leaving the money columns free; this member was
    // added without a company, and the row shows Engine 2.
    QVERIFY2(lines.first().startsWith(
                 QLatin1String("2025-002 | Carter, Cy | Engine 2 | 02/01/2025 | Reported | ")),
             qPrintable(lines.first()));
    QCOMPARE(f.onView(), QString());
    QCOMPARE(f.shownActions(), QStringList());
    f.choose(QStringLiteral("2025-001"));
    QCOMPARE(f.onView(), QStringLiteral("2025-001"));
    // Detail labels show the chosen member's register data, including values supplied by addMember
    // that the test never passes.
    QCOMPARE(f.get<QLabel>("sValueMemberName")->text(), QStringLiteral("Bo Baker"));
    QCOMPARE(f.get<QLabel>("sValueCompany")->text(), QStringLiteral("Rescue Sq"));
    QCOMPARE(f.get<QLabel>("sValueJoined")->text(), QStringLiteral("01/01/2010"));
    QCOMPARE(f.get<QLabel>("sValueBeneficiaryName")->text(), QStringLiteral("Mary Baker"));
    QCOMPARE(f.get<QLabel>("sValueDateOfDeath")->text(), QStringLiteral("01/05/2025"));
}

void ClaimsWindowTest::filtersAndFinds_data()
{
    QTest::addColumn<int>("year");  // 0: every year
    QTest::addColumn<int>("state"); // -1: every state
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("numbers");
    // -1 is the item data of the state box's every-state entry.
    const int every = -1;
    QTest::newRow("every claim") << 0 << every << ""
                                 << QStringList{"2025-002", "2025-001", "2024-001"};
    QTest::newRow("a year") << 2025 << every << "" << QStringList{"2025-002", "2025-001"};
    QTest::newRow("another year") << 2024 << every << "" << QStringList{"2024-001"};
    QTest::newRow("a state") << 0 << int(Claims::State::UnderReview) << ""
                             << QStringList{"2025-001"};
    QTest::newRow("a year without that state")
        << 2024 << int(Claims::State::UnderReview) << "" << QStringList();
    QTest::newRow("a name") << 0 << every << "carter" << QStringList{"2025-002"};
    // Words match in any order and any case: "sq rescue" finds the company Rescue Sq.
    QTest::newRow("a company") << 0 << every << "sq rescue" << QStringList{"2025-001"};
    QTest::newRow("a number") << 0 << every << "2024-001" << QStringList{"2024-001"};
}

void ClaimsWindowTest::filtersAndFinds()
{
    QFETCH(int, year);
    QFETCH(int, state);
    QFETCH(QString, words);
    QFETCH(QStringList, numbers);
    ClaimsFixture f;
    // The baker claim moves to UnderReview, so the state filter matches one claim and the 2024
    // year none.
    bringTo(*f.dm, f.baker, Claims::State::UnderReview);
    f.open();
    auto* years = f.get<QComboBox>("cbYear");
    // The year box holds an every-year item plus one item per year that has claims.
    QCOMPARE(years->count(), 3); // every year, 2025, 2024
    // Items are found by data, not text: 0 selects every year and -1 every state.
    years->setCurrentIndex(years->findData(year));
    auto* states = f.get<QComboBox>("cbState");
    states->setCurrentIndex(states->findData(state));
    // The find text is typed last, so the final list reflects year, state and words together.
    QTest::keyClicks(f.edit("sEdtFind"), words);
    QCOMPARE(f.numbers(), numbers);
}

void ClaimsWindowTest::actionButtonsFollowStateTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("buttons");
    using S = Claims::State;
    QTest::newRow("Reported") << int(S::Reported)
                              << QStringList{"BtnAwaitDocuments", "BtnReview", "BtnVoid"};
    QTest::newRow("Documents outstanding")
        << int(S::DocumentsOutstanding) << QStringList{"BtnReview", "BtnVoid"};
    QTest::newRow("Under review") << int(S::UnderReview)
                                  << QStringList{"BtnApprove", "BtnDeny", "BtnCompromise",
                                                 "BtnVoid"};
    QTest::newRow("Approved") << int(S::Approved) << QStringList{"BtnPay", "BtnVoid"};
    QTest::newRow("Denied") << int(S::Denied)
                            << QStringList{"BtnCloseClaim", "BtnVoid", "BtnReopen"};
    QTest::newRow("Compromised") << int(S::Compromised) << QStringList{"BtnPay", "BtnVoid"};
    QTest::newRow("Paid") << int(S::Paid) << QStringList{"BtnCloseClaim"};
    QTest::newRow("Closed") << int(S::Closed) << QStringList{"BtnReopen"};
    QTest::newRow("Void") << int(S::Void) << QStringList();
}

// The buttons are the actions the state table allows the claim's state, and only those.
void ClaimsWindowTest::actionButtonsFollowStateTable()
{
    QFETCH(int, state);
    QFETCH(QStringList, buttons);
    ClaimsFixture f;
    const Claims::Claim claim = bringTo(*f.dm, f.carter, Claims::State(state));
    // Checking the returned state guards against a path in bringTo that lands in another state.
    QCOMPARE(int(claim.state), state);
    f.open();
    f.choose(claim.number);
    QCOMPARE(f.shownActions(), buttons);
    // The new-payment box is enabled exactly when Pay is offered.
    QCOMPARE(f.get<QWidget>("NewPaymentBox")->isEnabled(),
             buttons.contains(QStringLiteral("BtnPay")));
}

// A claim from its report to Paid through the window's buttons alone.
void ClaimsWindowTest::wholeClaimThroughButtons()
{
    ClaimsFixture f;
    f.open();
    f.choose(f.carter.number);
    // The documents grid and its controls sit on the tab that holds BtnReceived.
    f.showTabOf("BtnReceived");
    QCOMPARE(gridLines(*f.get<QTableWidget>("DocumentsGrid")),
             (QStringList{"Death certificate | required | outstanding | ",
                          "Claimant's statement | required | outstanding | "}));
    // Each kind gets a received date, and its grid row changes from outstanding to that date.
    for (const QString& kind :
         {QStringLiteral("Death certificate"), QStringLiteral("Claimant's statement")}) {
        f.chooseIn("cbDocumentKind", kind);
        f.type("sEdtReceivedOn", QStringLiteral("02/25/2025"));
        f.click("BtnReceived");
    }
    QCOMPARE(gridLines(*f.get<QTableWidget>("DocumentsGrid")),
             (QStringList{"Death certificate | required | 02/25/2025 | ",
                          "Claimant's statement | required | 02/25/2025 | "}));

    f.press("BtnReview");
    QCOMPARE(f.stateOf(f.carter), QStringLiteral("under-review"));
    // With both documents in, review finds every rule met and the payable equals the fixed amount.
    QCOMPARE(f.get<QLabel>("sLabelOutcome")->text(), QStringLiteral("Every rule is met."));
    QCOMPARE(f.get<QLabel>("sLabelPayable")->text(), QStringLiteral("1,000.00"));

    f.showTabOf("sEdtMinute");
    // The meeting date and minute are typed before Approve, and the minute is stored on the claim.
    f.type("sEdtMeetingDate", QStringLiteral("03/04/2025"));
    f.type("sEdtMinute", QStringLiteral("2025/7"));
    f.press("BtnApprove");
    QCOMPARE(f.stateOf(f.carter), QStringLiteral("approved"));
    QCOMPARE(
        f.reg
            .scalar(
                QStringLiteral("select MinuteRef from Claims where ClaimID = %1").arg(f.carter.id))
            .toString(),
        QStringLiteral("2025/7"));
    QCOMPARE(f.shownActions(), (QStringList{"BtnPay", "BtnVoid"}));

    f.showTabOf("sEdtPayAmount");
    // Two partial payments: 600.00 leaves the claim Approved, and 400.00 brings the paid total to
    // the 1,000.00 payable, which moves it to Paid.
    const std::pair<const char*, const char*> payments[] = {{"600.00", "1001"}, {"400.00", "1002"}};
    for (const auto& [amount, check] : payments) {
        f.get<QComboBox>("cbPayee")->setEditText(QStringLiteral("Mary Carter"));
        f.type("sEdtPayAmount", QLatin1String(amount));
        f.type("sEdtCheckNumber", QLatin1String(check));
        f.type("sEdtApprover1", QStringLiteral("A. Treasurer"));
        f.type("sEdtApprover2", QStringLiteral("B. President"));
        f.click("BtnPay");
        // No message after either payment, so each one was accepted.
        QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
        if (QLatin1String(check) == QLatin1String("1001")) {
            QCOMPARE(f.stateOf(f.carter), QStringLiteral("approved"));
            QCOMPARE(f.get<QLabel>("sLabelPaid")->text(), QStringLiteral("600.00"));
        }
    }
    QCOMPARE(f.stateOf(f.carter), QStringLiteral("paid"));
    // 60000 plus 40000 cents is 100000, equal to PayableCents.
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select sum(AmountCents) from ClaimPayments")).toLongLong(),
        100000);
    QCOMPARE(f.reg
                 .scalar(QStringLiteral("select PayableCents from Claims where ClaimID = %1")
                             .arg(f.carter.id))
                 .toLongLong(),
             100000);
    QCOMPARE(gridLines(*f.get<QTableWidget>("PaymentsGrid")).size(), 2);
    QCOMPARE(f.shownActions(), QStringList{"BtnCloseClaim"});
    // The claim's grid row ends with its state, payable and paid.
    QVERIFY(
        gridLines(*f.claimsGrid()).first().endsWith(QLatin1String("Paid | 1,000.00 | 1,000.00")));
}

// A refused action says why; the claim stays as it was and nothing typed is lost.
void ClaimsWindowTest::refusalShownAndTypedKept()
{
    ClaimsFixture f;
    bringTo(*f.dm, f.carter, Claims::State::UnderReview);
    f.open();
    f.choose(f.carter.number);
    f.showTabOf("sEdtNote");
    f.type("sEdtNote", QStringLiteral("Called the widow"));
    f.showTabOf("sEdtMinute");
    f.type("sEdtMinute", QStringLiteral("2025/7"));
    f.press("BtnApprove"); // the note asks first: Cancel stays with it, and nothing happens
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")),
             QStringList{QStringLiteral("Save the changes to Cy Carter?")});
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    f.dialogs->clear();
    // Answering Yes saves the note before the approval is tried.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::Yes};
    f.press("BtnApprove"); // the documents are outstanding
    const QStringList shown = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(
                 QLatin1String("Kivaro Error: The claim 2025-002 cannot be approved")) &&
                 shown.first().contains(QLatin1String("Documents")),
             qPrintable(shown.first()));
    QCOMPARE(f.stateOf(f.carter), QStringLiteral("under-review"));
    QCOMPARE(f.edit("sEdtMinute")->text(), QStringLiteral("2025/7"));
    QCOMPARE(f.edit("sEdtNote")->text(), QStringLiteral("Called the widow"));
    // The note was saved by the Yes answer even though the approval that followed was refused.
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select Note from Claims where ClaimID = %1").arg(f.carter.id))
            .toString(),
        QStringLiteral("Called the widow"));

    f.dialogs->clear();
    // An amount with three decimals is refused, and the message quotes it as typed.
    f.type("sEdtDecisionAmount", QStringLiteral("500.005"));
    f.type("sEdtReason", QStringLiteral("Documents late"));
    f.press("BtnCompromise");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")).size(), 1);
    QVERIFY2(
        f.dialogs->textsOf(QStringLiteral("inform")).first().contains(QLatin1String("500.005")),
        qPrintable(f.dialogs->textsOf(QStringLiteral("inform")).first()));
    QCOMPARE(f.stateOf(f.carter), QStringLiteral("under-review"));
    // Refused input stays in the fields to be corrected.
    QCOMPARE(f.edit("sEdtDecisionAmount")->text(), QStringLiteral("500.005"));
    QCOMPARE(f.edit("sEdtReason")->text(), QStringLiteral("Documents late"));
}

void ClaimsWindowTest::leavingTypedChangesAsks_data()
{
    QTest::addColumn<int>("answer"); // Dialogs::Answer
    QTest::addColumn<QString>("onView");
    QTest::addColumn<QString>("storedNote");
    QTest::newRow("save") << int(Dialogs::Answer::Yes) << "2025-001"
                          << "Called the widow";
    QTest::newRow("let go") << int(Dialogs::Answer::No) << "2025-001"
                            << "";
    // Cancel keeps the carter claim on view with its typed note, and nothing is saved.
    QTest::newRow("stay") << int(Dialogs::Answer::Cancel) << "2025-002"
                          << "";
}

void ClaimsWindowTest::leavingTypedChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(QString, onView);
    QFETCH(QString, storedNote);
    ClaimsFixture f;
    f.open();
    f.choose(f.carter.number);
    f.type("sEdtNote", QStringLiteral("Called the widow"));
    f.dialogs->threeWayAnswers = {Dialogs::Answer(answer)};
    // Choosing another claim while a note is unsaved prompts once through the three-way dialog.
    f.choose(f.baker.number);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")).size(), 1);
    QCOMPARE(f.onView(), onView);
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select Note from Claims where ClaimID = %1").arg(f.carter.id))
            .toString(),
        storedNote);
    const bool stayed = answer == int(Dialogs::Answer::Cancel);
    // Save and let go both move to the other claim, whose note field is empty; Cancel keeps the
    // typed text.
    QCOMPARE(f.edit("sEdtNote")->text(), stayed ? QStringLiteral("Called the widow") : QString());
    // Row 0 is the newest claim, carter's, and row 1 is baker's.
    QCOMPARE(f.claimsGrid()->selectedItems().first()->row(), stayed ? 0 : 1);
}

void ClaimsWindowTest::othersChangeSeen_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("nothing typed") << false;
    QTest::newRow("a note typed") << true;
}

// Another user's change shows by itself; what was typed stays, and its save is refused rather
// than overwrite the change unseen.
void ClaimsWindowTest::othersChangeSeen()
{
    QFETCH(bool, typed);
    ClaimsFixture f;
    f.open();
    f.choose(f.carter.number);
    if (typed)
        f.type("sEdtNote", QStringLiteral("Mine"));
    // Changes the row directly, bypassing the window, as another user would.
    f.reg.exec(QStringLiteral("update Claims set Note = 'From the chief', State = "
                              "'under-review' where ClaimID = %1")
                   .arg(f.carter.id));
    // Waits up to ShowsWithin milliseconds for the window to pick up the change by itself.
    QTRY_VERIFY_WITH_TIMEOUT(
        gridLines(*f.claimsGrid()).first().contains(QLatin1String("| Under review |")),
        ShowsWithin);
    // With nothing typed, the detail pane reloads too: the note shows the new text and the buttons
    // follow the new state.
    if (!typed) {
        QTRY_COMPARE_WITH_TIMEOUT(f.edit("sEdtNote")->text(), QStringLiteral("From the chief"),
                                  ShowsWithin);
        QTRY_COMPARE(f.shownActions(),
                     (QStringList{"BtnApprove", "BtnDeny", "BtnCompromise", "BtnVoid"}));
        return;
    }
    // The typed text survives the refresh.
    QCOMPARE(f.edit("sEdtNote")->text(), QStringLiteral("Mine"));
    // Saving over a change not yet seen is refused with an error, and the stored note stays the
    // other user's.
    f.click("BtnSaveNote");
    const QStringList shown = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QLatin1String("Kivaro Error: ")), qPrintable(shown.first()));
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select Note from Claims where ClaimID = %1").arg(f.carter.id))
            .toString(),
        QStringLiteral("From the chief"));
    QCOMPARE(f.edit("sEdtNote")->text(), QStringLiteral("Mine"));
}

QTEST_MAIN(ClaimsWindowTest)
#include "tst_claimswindow.moc"
