/*
 * Qt Test cases for recording a member's death and for the windows around it. They cover the main
 * form's Record Death button, the refusals of the Record Death dialog, the prompt about unsaved
 * typing, Delete archiving the same way, opening a claim from the deleted-members window, and the
 * dues window's counted-from label. Each case builds a fixture over a test register, where `f.reg`
 * reads and writes rows and `f.dm` is the data module. `f.dialogs` records every shown message by
 * kind and hands out the scripted answers. `whenShown` or a zero timer drives each modal dialog,
 * because the click that opens it does not return until the dialog closes.
 */
#include "ClaimsFixture.h"
#include "Membership.h"
#include "RecordState.h"
#include "uDeletedMembers.h"
#include "uDues.h"
#include "uRecordDeath.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

using namespace claimstest;

namespace {
// The table text is spliced straight into the query, so callers can add a where clause after the
// name, as the KivMaster check after the death does.
int count(const TestRegister& reg, const QString& table)
{
    return reg.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// Fills the Record Death dialog and presses OK; the dialog stays open when OK is refused.
void fillAndOk(TfrmRecordDeath& dialog, const QString& died, const QString& place)
{
    typeInto(dialog, "sEdtDied", died);
    typeInto(dialog, "sEdtPlace", place);
    // The cause is chosen by the display text that `Claims::causeText` gives for Accident, and the
    // claim then stores it as "accident".
    auto* cause = in<QComboBox>(dialog, "cbCause");
    cause->setCurrentIndex(cause->findText(Claims::causeText(Claims::Cause::Accident)));
    typeInto(dialog, "sEdtReportedBy", QStringLiteral("Chief Olsen"));
    // OK is pressed only after every field is filled, so validation sees the whole form.
    clickIn(dialog, "BtnOk");
}
} // namespace

// Each slot with a `_data` twin runs once for every row added in that twin, reading the row with
// `QFETCH`.
class RecordDeathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordDeathRemovesMemberAndOpensClaim();
    void refusedDeathKeepsDialogAndText_data();
    void refusedDeathKeepsDialogAndText();
    void recordDeathWantsMemberOnView();
    void typedChangesSettledFirst_data();
    void typedChangesSettledFirst();
    void deleteArchivesAsRecordDeathDoes();
    void openClaimFromDeletedMembers_data();
    void openClaimFromDeletedMembers();
    void duesWindowSaysCountedDate_data();
    void duesWindowSaysCountedDate();
};

// OK removes the member into the archive as Delete does, with the death as the reason, and opens
// the claim with her as she was.
void RecordDeathTest::recordDeathRemovesMemberAndOpensClaim()
{
    MainFormFixture f;
    const int id = addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    const int other = addMember(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    f.select(id);
    // This starts true, so the check below also fails if the dialog never opens and the callback
    // never runs.
    bool beneficiaryShown = true;
    // The callback is registered before the click because the dialog opens inside the click.
    whenShown<TfrmRecordDeath>([&](TfrmRecordDeath& dialog) {
        // For a member still on the register, the beneficiary box stays hidden; the
        // deleted-members case below expects it only for an archive row without history.
        beneficiaryShown = in<QGroupBox>(dialog, "BeneficiaryBox")->isVisible();
        fillAndOk(dialog, QStringLiteral("02/20/2025"), QStringLiteral("Elmira"));
    });
    f.click("BtnRecordDeath");
    QVERIFY(!beneficiaryShown);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro: Claim 2025-001 is open for John Smith, who is "
                                        "now among the deleted members.")});
    // The where clause travels through `count` as part of the table text.
    QCOMPARE(count(f.reg, QStringLiteral("KivMaster where ID = %1").arg(id)), 0);
    const QList<QVariantMap> archived = f.reg.rows(QStringLiteral("select * from Deletions"));
    QCOMPARE(archived.size(), 1);
    QCOMPARE(archived.first().value(QStringLiteral("Reason")).toString(),
             QStringLiteral("Deceased 02/20/2025"));
    QCOMPARE(archived.first().value(QStringLiteral("Lastname")).toString(),
             QStringLiteral("Smith"));
    const int archive = f.reg.scalar(QStringLiteral("select ID from Deletions")).toInt();
    // The archive row is linked back to the member's original ID through the removal history.
    QCOMPARE(Membership::removedMemberOf(*f.dm, archive), qint64(id));
    const QList<QVariantMap> claims = f.reg.rows(
        QStringLiteral("select ClaimNumber, MemberID, Cause, PlaceOfDeath, ReportedBy, State "
                       "from Claims"));
    QCOMPARE(claims.size(), 1);
    QCOMPARE(claims.first().value(QStringLiteral("ClaimNumber")).toString(),
             QStringLiteral("2025-001"));
    QCOMPARE(claims.first().value(QStringLiteral("MemberID")).toInt(), id);
    QCOMPARE(claims.first().value(QStringLiteral("Cause")).toString(), QStringLiteral("accident"));
    QCOMPARE(claims.first().value(QStringLiteral("PlaceOfDeath")).toString(),
             QStringLiteral("Elmira"));
    QCOMPARE(claims.first().value(QStringLiteral("ReportedBy")).toString(),
             QStringLiteral("Chief Olsen"));
    // The claim's copy of the member keeps the beneficiary as stored on the member row; the dialog
    // typed none here.
    QCOMPARE(f.reg.scalar(QStringLiteral("select KivFirst from ClaimMembers")).toString(),
             QStringLiteral("Mary"));
    // Only the other member remains in the list.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Adams Zed1998").arg(other)});
    // After the death the view is emptied: no current member and blank boxes.
    QCOMPARE(f.window->currentMemberID(), 0);
    QCOMPARE(f.edit("sedtLastName")->text(), QString());
}

void RecordDeathTest::refusedDeathKeepsDialogAndText_data()
{
    QTest::addColumn<QString>("died");
    // Only a substring is matched, because the full messages carry more text than the row gives.
    QTest::addColumn<QString>("refusal"); // a part of the message
    // The rows cover a date past the fixture's today, one before the member joined, a day that
    // does not exist, and an empty box.
    QTest::newRow("in the future") << "03/08/2025"
                                   << "03/08/2025 is in the future";
    QTest::newRow("before joining") << "12/31/2009"
                                    << "(Date Joined Kivaro)";
    QTest::newRow("no such day") << "02/30/2025"
                                 << "Kivaro Error: Date of Death \"02/30/2025\" is not a date";
    QTest::newRow("no date") << ""
                             << "Kivaro Error: Date of Death \"\" is not a date";
}

// A refusal is shown; the dialog stays open with everything typed, and nothing is written.
void RecordDeathTest::refusedDeathKeepsDialogAndText()
{
    QFETCH(QString, died);
    QFETCH(QString, refusal);
    MainFormFixture f;
    const int id = addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    bool stayed = false;
    QString diedAfter, placeAfter;
    whenShown<TfrmRecordDeath>([&](TfrmRecordDeath& dialog) {
        fillAndOk(dialog, died, QStringLiteral("Elmira"));
        // This is read right after OK, so it shows whether the refusal left the dialog open.
        stayed = dialog.isVisible();
        diedAfter = in<QLineEdit>(dialog, "sEdtDied")->text();
        placeAfter = in<QLineEdit>(dialog, "sEdtPlace")->text();
        // Cancel closes the dialog, letting the click on the main form return.
        clickIn(dialog, "BtnCancel");
    });
    f.click("BtnRecordDeath");
    QVERIFY(stayed);
    QCOMPARE(diedAfter, died);
    QCOMPARE(placeAfter, QStringLiteral("Elmira"));
    const QStringList shown = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(shown.size(), 1);
    // On failure the actual message is printed, so a changed wording is easy to see.
    QVERIFY2(shown.first().startsWith(QLatin1String("Kivaro Error: ")) &&
                 shown.first().contains(refusal),
             qPrintable(shown.first()));
    // The member row is still in place, nothing is archived, no claim exists, and the member stays
    // selected.
    QCOMPARE(count(f.reg, QStringLiteral("KivMaster")), 1);
    QCOMPARE(count(f.reg, QStringLiteral("Deletions")), 0);
    QCOMPARE(count(f.reg, QStringLiteral("Claims")), 0);
    QCOMPARE(f.window->currentMemberID(), id);
}

void RecordDeathTest::recordDeathWantsMemberOnView()
{
    MainFormFixture f;
    addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    QWidget* modal = nullptr;
    // The zero timer fires once an event loop runs. If any modal dialog opened, it is recorded and
    // closed so the test cannot hang.
    QTimer::singleShot(0, [&] {
        modal = QApplication::activeModalWidget();
        if (modal)
            modal->close();
    });
    f.click("BtnRecordDeath");
    // With no member selected the click returns without a modal loop, so this wait lets the
    // pending timer fire before `modal` is checked.
    QTest::qWait(0);
    QCOMPARE(modal, nullptr);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{
                 QStringLiteral("Warning: You must select a MEMBER prior to recording a death!")});
}

void RecordDeathTest::typedChangesSettledFirst_data()
{
    // This holds a `Dialogs::Answer` as an int and is cast back when it is handed to the prompt.
    QTest::addColumn<int>("answer"); // Dialogs::Answer
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("storedTown");
    QTest::addColumn<QString>("boxTown"); // after the dialog was cancelled
    // Yes stores the typed town before the dialog opens. No drops it, and the box reloads the
    // stored blank. Cancel keeps the typing unsaved and never opens the dialog.
    QTest::newRow("saved first") << int(Dialogs::Answer::Yes) << true << "Elmira"
                                 << "Elmira";
    QTest::newRow("let go") << int(Dialogs::Answer::No) << true << ""
                            << "";
    QTest::newRow("stay") << int(Dialogs::Answer::Cancel) << false << ""
                          << "Elmira";
}

// What was typed for the member is settled before her death is recorded: the dialog works on
// the member as stored.
void RecordDeathTest::typedChangesSettledFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, dialogShown);
    QFETCH(QString, storedTown);
    QFETCH(QString, boxTown);
    MainFormFixture f;
    const int id = addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    f.edit("sEdtTown")->setText(QStringLiteral("Elmira"));
    // This scripts the single answer to the yes/no/cancel prompt that unsaved typing raises.
    f.dialogs->threeWayAnswers = {Dialogs::Answer(answer)};
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // `qobject_cast` gives null when the active modal widget is not the Record Death dialog,
        // so `shown` stays false in the Cancel row.
        if (auto* dialog = qobject_cast<TfrmRecordDeath*>(QApplication::activeModalWidget())) {
            shown = true;
            clickIn(*dialog, "BtnCancel");
        }
    });
    f.click("BtnRecordDeath");
    QTest::qWait(0);
    // Every row must see exactly one prompt.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")).size(), 1);
    QCOMPARE(shown, dialogShown);
    QCOMPARE(f.reg.scalar(QStringLiteral("select Town from KivMaster")).toString(), storedTown);
    QCOMPARE(f.window->currentMemberID(), id);
    QCOMPARE(f.edit("sEdtTown")->text(), boxTown);
    // No claim is opened: the dialog was either cancelled or never shown.
    QCOMPARE(count(f.reg, QStringLiteral("Claims")), 0);
}

// Delete and Record Death archive alike: the archive row from the boxes, the removal in the
// history with the member as she was stored, so that she can be brought back whole.
void RecordDeathTest::deleteArchivesAsRecordDeathDoes()
{
    MainFormFixture f;
    const int id = addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    // This snapshot of the stored row is taken before any typing, to compare against after the
    // restore.
    const QVariantMap stored =
        RecordState::read(*f.dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
    f.select(id);
    // The typed town reaches the archive row but not the history, as the two checks below show.
    f.edit("sEdtTown")->setText(QStringLiteral("Typed Town"));
    f.edit("sDeleteReason")->setText(QStringLiteral("Moved away"));
    // This confirms the delete question.
    f.dialogs->answers = {true};
    f.click("BtnDelete");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    const int archive = f.reg.scalar(QStringLiteral("select ID from Deletions")).toInt();
    QCOMPARE(f.reg.scalar(QStringLiteral("select LastTown from Deletions")).toString(),
             QStringLiteral("Typed Town"));
    QCOMPARE(Membership::removedMemberOf(*f.dm, archive), qint64(id));
    // Restoring gives back the same ID and a row equal to the snapshot, so the history kept the
    // stored member, not the typed boxes.
    QCOMPARE(Membership::restoreMember(*f.dm, archive), id);
    QCOMPARE(RecordState::read(*f.dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id),
             stored);
}

void RecordDeathTest::openClaimFromDeletedMembers_data()
{
    // True removes the member through `archiveAndRemove`, which keeps a history. False inserts a
    // bare Deletions row that has no history behind it.
    QTest::addColumn<bool>("withHistory");
    QTest::addColumn<QString>("beneficiary"); // as the claim keeps her
    QTest::newRow("removed with Delete") << true << "Mary Smith";
    QTest::newRow("removed before the history") << false << "Ruth Doe";
}

// Open Claim takes the member as the removal's history keeps her, or the archive row with the
// beneficiary typed in; the archive row stays.
void RecordDeathTest::openClaimFromDeletedMembers()
{
    QFETCH(bool, withHistory);
    QFETCH(QString, beneficiary);
    WindowFixture<TfrmDeletions> f;
    f.startDataModule();
    if (withHistory) {
        const int id = addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
        // The read and the archive run in one transaction on the data module.
        f.dm->inTransaction([&] {
            const QVariantMap row =
                RecordState::read(*f.dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), id);
            Membership::archiveAndRemove(*f.dm, id, row, QStringLiteral("Moved away"));
        });
    } else {
        f.reg.insert(QStringLiteral("Deletions"),
                     {{QStringLiteral("firstname"), QStringLiteral("John")},
                      {QStringLiteral("Lastname"), QStringLiteral("Smith")},
                      {QStringLiteral("datejoin"), QStringLiteral("2010-01-01T00:00:00")},
                      {QStringLiteral("lastcomp"), QStringLiteral("Engine 2")},
                      {QStringLiteral("Reason"), QStringLiteral("Deceased")},
                      {QStringLiteral("DateDeleted"), QStringLiteral("2020-01-01T00:00:00")}});
    }
    const int archive = f.reg.scalar(QStringLiteral("select ID from Deletions")).toInt();
    f.open();
    f.list()->setCurrentRow(0);
    bool beneficiaryShown = !withHistory;
    whenShown<TfrmRecordDeath>([&](TfrmRecordDeath& dialog) {
        beneficiaryShown = in<QGroupBox>(dialog, "BeneficiaryBox")->isVisible();
        // A bare archive row has no beneficiary, so the dialog asks for one, and the names typed
        // here become the claim's beneficiary in the second row.
        if (beneficiaryShown) {
            typeInto(dialog, "sedtKivLastName", QStringLiteral("Doe"));
            typeInto(dialog, "sedtKivFirstName", QStringLiteral("Ruth"));
            typeInto(dialog, "sEdtKivRelation", QStringLiteral("Daughter"));
        }
        fillAndOk(dialog, QStringLiteral("02/20/2025"), QStringLiteral("Elmira"));
    });
    f.click("BtnOpenClaim");
    QCOMPARE(beneficiaryShown, !withHistory);
    // The message has no clause about moving her to the deleted members, because she was already
    // archived.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro: Claim 2025-001 is open for John Smith.")});
    const Claims::Claim claim = Claims::claimByNumber(*f.dm, QStringLiteral("2025-001"));
    QCOMPARE(claim.beneficiaryName(), beneficiary);
    QCOMPARE(claim.dateOfDeath, QDate(2025, 2, 20));
    // Opening the claim leaves the archive row in place.
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select count(*) from Deletions where ID = %1").arg(archive))
            .toInt(),
        1);
}

void RecordDeathTest::duesWindowSaysCountedDate_data()
{
    // An empty value leaves the rule untouched, so the register's default applies.
    QTest::addColumn<QString>("countsFrom"); // the rule's value; empty: as a new register has it
    QTest::addColumn<QString>("line");
    QTest::newRow("default") << ""
                             << "The years count from \"Date Joined Kivaro\": 01/01/2010";
    QTest::newRow("Joined DFD") << "JoinKiv"
                                << "The years count from \"Joined DFD\": 03/01/1998";
}

void RecordDeathTest::duesWindowSaysCountedDate()
{
    QFETCH(QString, countsFrom);
    QFETCH(QString, line);
    MainFormFixture f;
    const int id = addMember(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    // The data module is started before `setRule`, which writes through `f.dm`.
    f.startDataModule();
    if (!countsFrom.isEmpty())
        Claims::setRule(*f.dm, QStringLiteral("MembershipCountsFrom"), countsFrom);
    // The dues window is built directly for the member, without opening the main form, and its
    // label names the date the years count from.
    TfrmDues dues(id, QStringLiteral("Member Smith John"));
    dues.show();
    QCOMPARE(in<QLabel>(dues, "sLabelCountsFrom")->text(), line);
}

// `QTEST_MAIN` supplies `main`. The moc include is needed because the `Q_OBJECT` class is declared
// in this .cpp.
QTEST_MAIN(RecordDeathTest)
#include "tst_recorddeath.moc"
