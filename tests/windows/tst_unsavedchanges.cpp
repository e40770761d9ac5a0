/*
 * Drives the main window through a MainFormFixture to check three things. Typed changes to the
 * member on view are never dropped without a question. Make Member in the Non Members window only
 * fills the form, and the non-member moves only when that new member is saved. Ctrl+N, Ctrl+S and
 * Esc work. Each test builds its own fixture, so its register starts empty and nothing carries
 * over. Rows go straight into f.reg before f.open() shows the window, f.dialogs records every
 * question and answers Yes/No/Cancel ones from threeWayAnswers, and results are read back from the
 * widgets and with plain SQL.
 */
#include "ErrorHandler.h"
#include "MainFormFixture.h"

#include <QDialog>
#include <QTimer>

namespace {
// The expected state of the six record buttons from recordButtons() when nothing is being added or
// edited; Shown is its exact complement, seen while an add or a Make Member is open.
const QList<bool> Idle = {false, false, false, true, false, false};
const QList<bool> Shown = {true, true, true, false, true, true};

// Quinn is the member edited in the leaving tests; his stored Town "Dunvey" is what leavingAsks
// expects back whenever the answer is not Yes.
int addQuinn(const TestRegister& reg)
{
    return reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"),
                         {{QStringLiteral("Town"), QStringLiteral("Dunvey")},
                          {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")}});
}

// Its Company "Hose Company 2" has 14 characters, more than the 10 a member may hold, so tests
// expecting a successful save type a shorter one first; zip is a parameter so a 13-character value
// can trip the 12-character limit.
int addBaker(const TestRegister& reg, const QString& zip = QStringLiteral("11990"))
{
    return reg.insert(QStringLiteral("NonMembers"),
                      {{QStringLiteral("Last"), QStringLiteral("Baker")},
                       {QStringLiteral("First"), QStringLiteral("Eve")},
                       {QStringLiteral("Address"), QStringLiteral("4 Elm Road")},
                       {QStringLiteral("Town"), QStringLiteral("Port Ellery")},
                       {QStringLiteral("State"), QStringLiteral("NY")},
                       {QStringLiteral("Zip"), zip},
                       {QStringLiteral("Company"), QStringLiteral("Hose Company 2")}});
}

// Reads one member's stored Town, to tell whether a save reached the register.
QString townOf(const TestRegister& reg, int id)
{
    return reg.scalar(QStringLiteral("select Town from KivMaster where ID = %1").arg(id))
        .toString();
}

// The table name is pasted into the SQL, so only literal table names are passed.
int count(const TestRegister& reg, const char* table)
{
    return reg.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
}

// Opens the Non Members window from the main window and presses Make Member on the row given;
// false when the window did not close for it.
bool makeMember(MainFormFixture& f, int nonMember)
{
    // Written by the lambda while f.click below is still running, and read only after that click
    // returns.
    bool handedOver = false;
    // Set before the click so it fires inside the modal Non Members window's event loop once that
    // window shows; with no modal window up the lambda does nothing and makeMember returns false.
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("LBMembers"));
        // Selects the row whose line carries the wanted ID; with no such row the current row stays
        // as it was.
        for (int i = 0; i < list->count(); ++i)
            if (listLineId(list->item(i)->text()) == nonMember)
                list->setCurrentRow(i);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BtnMakeMember")),
                          Qt::LeftButton);
        // The window hiding by itself is the sign that it handed the non-member over.
        handedOver = !modal->isVisible();
        if (!handedOver)
            modal->close();
    });
    f.click("BtnNonMembers");
    return handedOver;
}
} // namespace

// Nothing typed is lost unasked: every way of leaving the member on view asks first; Make Member
// is completed in the main window and moves the non-member only with the member's Save; the
// keys Ctrl+N, Ctrl+S and Esc.
class UnsavedChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leavingAsks_data();
    void leavingAsks();
    void refusedSaveStaysOnTheMember();
    void untypedMemberLeavesWithoutQuestion();
    void addStartsInLastNameAndKeysWork();
    void makeMemberFillsTheBoxesWithoutDates();
    void makeMemberSaveMovesBothTogether();
    void makeMemberCancelLeavesBothRegisters_data();
    void makeMemberCancelLeavesBothRegisters();
    void makeMemberRefusesWhatAMemberCannotHold();
    void makeMemberRefusesANonMemberChangedMeanwhile();
};

// Four ways of leaving times three answers gives twelve rows, each with exactly one queued answer.
void UnsavedChangesTest::leavingAsks_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<Dialogs::Answer>("answer");
    for (const char* way : {"another member", "Close", "window closed", "Make Member"}) {
        QTest::addRow("%s, Yes", way) << way << Dialogs::Answer::Yes;
        QTest::addRow("%s, No", way) << way << Dialogs::Answer::No;
        QTest::addRow("%s, Cancel", way) << way << Dialogs::Answer::Cancel;
    }
}

void UnsavedChangesTest::leavingAsks()
{
    QFETCH(QString, way);
    QFETCH(Dialogs::Answer, answer);
    MainFormFixture f;
    const int quinn = addQuinn(f.reg);
    const int abbott = f.reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    // Baker is added in every row, not only for Make Member, so the NonMembers count below is 1 in
    // every case.
    const int baker = addBaker(f.reg);
    f.open();
    f.select(quinn);
    // The unsaved change that each way of leaving must ask about.
    f.edit("sEdtTown")->setText(QStringLiteral("Elsewhere"));
    f.dialogs->threeWayAnswers = {answer};
    if (way == QLatin1String("another member"))
        f.select(abbott);
    else if (way == QLatin1String("Close"))
        f.click("BtnClose");
    else if (way == QLatin1String("window closed"))
        f.window->close();
    else
        QVERIFY(makeMember(f, baker));
    // Exactly one question, naming the member on view by first and last name, whichever way was
    // taken.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")),
             QStringList({QStringLiteral("Save the changes to Patrick Quinn?")}));
    QCOMPARE(townOf(f.reg, quinn), answer == Dialogs::Answer::Yes ? QStringLiteral("Elsewhere")
                                                                  : QStringLiteral("Dunvey"));
    // Even Make Member with Yes leaves the non-member in place: only Quinn is saved here, and the
    // move waits for the new member's own Save.
    QCOMPARE(count(f.reg, "NonMembers"), 1);
    const bool stays = answer == Dialogs::Answer::Cancel;
    // For the two ways that close the window, Cancel is the only answer that keeps it open.
    if (way == QLatin1String("Close") || way == QLatin1String("window closed")) {
        QCOMPARE(f.window->isVisible(), stays);
        return;
    }
    // Cancel keeps Quinn selected with the typed Town still in its box and not saved.
    if (stays) {
        QCOMPARE(f.window->currentMemberID(), quinn);
        QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elsewhere"));
        QCOMPARE(selectedLineId(*f.list()), std::optional<int>(quinn));
        return;
    }
    if (way == QLatin1String("another member")) {
        QCOMPARE(f.window->currentMemberID(), abbott);
        QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Abbott"));
        QCOMPARE(selectedLineId(*f.list()), std::optional<int>(abbott));
    } else {
        // After Make Member the form holds Baker as a new member not yet in the register, hence ID
        // 0.
        QCOMPARE(f.window->currentMemberID(), 0);
        QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Baker"));
    }
}

// Yes with a save the register refuses: the refusal is shown and the member stays on view with
// what was typed.
void UnsavedChangesTest::refusedSaveStaysOnTheMember()
{
    MainFormFixture f;
    const int quinn = addQuinn(f.reg);
    const int abbott = f.reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    f.open();
    f.select(quinn);
    f.edit("sEdtTown")->setText(QStringLiteral("Elsewhere"));
    // Changing the stored row behind the open form makes the save chosen by Yes fail.
    f.reg.exec(QStringLiteral("update KivMaster set Town = 'Hopewell' where ID = %1").arg(quinn));
    f.dialogs->threeWayAnswers = {Dialogs::Answer::Yes};
    f.select(abbott);
    // The failure is reported once; the row keeps the value written behind the form, and the
    // window stays on Quinn with "Elsewhere" still typed.
    const QStringList said = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(said.first()));
    QCOMPARE(townOf(f.reg, quinn), QStringLiteral("Hopewell"));
    QCOMPARE(f.window->currentMemberID(), quinn);
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elsewhere"));
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(quinn));
}

// Re-sorting, marking and plain moving about never ask.
void UnsavedChangesTest::untypedMemberLeavesWithoutQuestion()
{
    MainFormFixture f;
    const int quinn = addQuinn(f.reg);
    const int abbott = f.reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    f.open();
    // Moving from Quinn to Abbott without typing must pass without a question.
    f.select(quinn);
    f.select(abbott);
    f.edit("sEdtTown")->setText(QStringLiteral("Elsewhere"));
    // With Town typed, the radio group and BtnAllNames change the list but must neither ask nor
    // lose the text.
    f.get<RadioGroup>("RG")->item(2)->click();
    f.click("BtnAllNames");
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elsewhere"));
    // Abbott was added with no Town, so emptying the box returns the form to its stored state and
    // Close has nothing to ask about.
    f.edit("sEdtTown")->setText(QString());
    f.click("BtnClose");
    // Nothing about typed changes; only the reminder that this register was never backed up.
    QCOMPARE(
        f.dialogs->texts(),
        QStringList{QStringLiteral("No backup of the register has been made yet. Make one now?")});
    QVERIFY(!f.window->isVisible());
}

void UnsavedChangesTest::addStartsInLastNameAndKeysWork()
{
    MainFormFixture f;
    f.open();
    // A button's shortcut presses it visibly: the click follows a moment later.
    QTest::keyClick(f.list(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(f.recordButtons(), Shown);
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kane"));
    // Esc abandons the add: buttons back to Idle, the last name box emptied, nothing in KivMaster.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.recordButtons(), Idle);
    QCOMPARE(f.edit("sedtLastName")->text(), QString());
    QCOMPARE(count(f.reg, "KivMaster"), 0);
    QTest::keyClick(f.list(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kane"));
    // Ctrl+S saves the new member; QTRY waits because the shortcut's click comes a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(count(f.reg, "KivMaster"), 1);
    QCOMPARE(f.reg.scalar(QStringLiteral("select LastName from KivMaster")).toString(),
             QStringLiteral("Kane"));
    QTRY_COMPARE(f.recordButtons(), Idle);
    // No question and no message at any point.
    QVERIFY(f.dialogs->shown.isEmpty());
}

void UnsavedChangesTest::makeMemberFillsTheBoxesWithoutDates()
{
    MainFormFixture f;
    const int baker = addBaker(f.reg);
    f.open();
    QVERIFY(makeMember(f, baker));
    // Each box is filled from the non-member row; the dates and member number stay empty because a
    // non-member has none.
    const std::pair<const char*, const char*> boxes[] = {{"sedtLastName", "Baker"},
                                                         {"sedtFirstName", "Eve"},
                                                         {"sedtAddress", "4 Elm Road"},
                                                         {"sEdtTown", "Port Ellery"},
                                                         {"sedtState", "NY"},
                                                         {"sedtZipCode", "11990"},
                                                         {"sEdtCompany", "Hose Company 2"},
                                                         {"sedtDOB", ""},
                                                         {"sEdtJoinedDFD", ""},
                                                         {"sedtDJK", ""},
                                                         {"sEdtMemberNumber", ""}};
    for (const auto& [box, text] : boxes)
        QCOMPARE(f.edit(box)->text(), QLatin1String(text));
    // The form is left in the adding state, with focus on the last name and the person being
    // joined named in sLabelJoining.
    QCOMPARE(f.recordButtons(), Shown);
    QCOMPARE(f.window->currentMemberID(), 0);
    QVERIFY(f.get<QLabel>("sLabelJoining")->text().contains(QLatin1String("Eve Baker")));
    QCOMPARE(f.window->focusWidget(), f.edit("sedtLastName"));
    // Nothing is written before the Save.
    QCOMPARE(count(f.reg, "NonMembers"), 1);
    QCOMPARE(count(f.reg, "KivMaster"), 0);
}

void UnsavedChangesTest::makeMemberSaveMovesBothTogether()
{
    MainFormFixture f;
    const int baker = addBaker(f.reg);
    f.open();
    QVERIFY(makeMember(f, baker));
    // "H2" replaces the 14-character company, which the member's 10-character Company would
    // refuse.
    f.edit("sEdtCompany")->setText(QStringLiteral("H2"));
    f.click("BtnSave");
    QVERIFY2(f.dialogs->textsOf(QStringLiteral("inform")).isEmpty(),
             qPrintable(f.dialogs->textsOf(QStringLiteral("inform")).join('|')));
    // One Save both removes the non-member and writes the member.
    QCOMPARE(count(f.reg, "NonMembers"), 0);
    const QList<QVariantMap> rows = f.reg.rows(QStringLiteral("select * from KivMaster"));
    QCOMPARE(rows.size(), 1);
    const QVariantMap& row = rows.first();
    QCOMPARE(row.value(QStringLiteral("LastName")).toString(), QStringLiteral("Baker"));
    QCOMPARE(row.value(QStringLiteral("Zip")).toString(), QStringLiteral("11990"));
    QCOMPARE(row.value(QStringLiteral("Company")).toString(), QStringLiteral("H2"));
    // The three date columns are null, not empty strings.
    for (const char* date : {"DOB", "Joined", "JoinKiv"})
        QVERIFY2(row.value(QLatin1String(date)).isNull(), date);
    // The non-member's removal is logged in History as a 'remove' on NonMembers.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from History where TableName = "
                                         "'NonMembers' and Action = 'remove'"))
                     .toInt() > 0,
             true);
    QCOMPARE(f.get<QLabel>("sLabelJoining")->text(), QString());
    QCOMPARE(f.recordButtons(), Idle);
}

void UnsavedChangesTest::makeMemberCancelLeavesBothRegisters_data()
{
    QTest::addColumn<QString>("way");
    // Cancel uses BtnCancel; No answers the question put when another member is selected.
    QTest::newRow("Cancel button") << "Cancel";
    QTest::newRow("No to the question") << "No";
}

void UnsavedChangesTest::makeMemberCancelLeavesBothRegisters()
{
    QFETCH(QString, way);
    MainFormFixture f;
    const int quinn = addQuinn(f.reg);
    const int baker = addBaker(f.reg);
    f.open();
    QVERIFY(makeMember(f, baker));
    if (way == QLatin1String("Cancel")) {
        f.click("BtnCancel");
        QVERIFY(f.dialogs->shown.isEmpty());
    } else {
        f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
        f.select(quinn);
        // The question names the person being joined, since the form holds no saved member yet.
        QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNoCancel")),
                 QStringList({QStringLiteral("Save the changes to Eve Baker?")}));
        QCOMPARE(f.window->currentMemberID(), quinn);
    }
    QCOMPARE(count(f.reg, "NonMembers"), 1);
    // KivMaster holds only Quinn in both cases.
    QCOMPARE(count(f.reg, "KivMaster"), 1);
    QCOMPARE(f.get<QLabel>("sLabelJoining")->text(), QString());
    // A later Add is an ordinary new member: nobody leaves the non-members with it.
    if (way == QLatin1String("Cancel")) {
        // A fresh Add after the cancel must not carry the earlier handover: saving Kane adds a
        // member and leaves Baker a non-member.
        f.click("BtnAdd");
        f.edit("sedtLastName")->setText(QStringLiteral("Kane"));
        f.click("BtnSave");
        QCOMPARE(count(f.reg, "NonMembers"), 1);
        QCOMPARE(count(f.reg, "KivMaster"), 2);
    }
}

// The non-members' ZIP and company columns are wider than the members'.
void UnsavedChangesTest::makeMemberRefusesWhatAMemberCannotHold()
{
    MainFormFixture f;
    // "11990-1234-55" has 13 characters, one over the 12 a member's Zip Code holds.
    const int baker = addBaker(f.reg, QStringLiteral("11990-1234-55"));
    f.open();
    QVERIFY(makeMember(f, baker));
    f.click("BtnSave");
    // With both Zip and Company too long, only the Zip is reported on the first Save, and focus
    // goes to its box with the text kept.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList({QStringLiteral("Kivaro Error: Zip Code \"11990-1234-55\" is longer than "
                                         "the 12 characters it may hold; nothing was saved.")}));
    QCOMPARE(f.window->focusWidget(), f.edit("sedtZipCode"));
    QCOMPARE(count(f.reg, "NonMembers"), 1);
    QCOMPARE(count(f.reg, "KivMaster"), 0);
    QCOMPARE(f.edit("sedtZipCode")->text(), QStringLiteral("11990-1234-55"));
    f.edit("sedtZipCode")->setText(QStringLiteral("11990"));
    // Clearing the recorded dialogs lets the next comparison see only the second Save's message.
    f.dialogs->clear();
    f.click("BtnSave");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList({QStringLiteral("Kivaro Error: Company \"Hose Company 2\" is longer than "
                                         "the 10 characters it may hold; nothing was saved.")}));
    QCOMPARE(count(f.reg, "KivMaster"), 0);
}

void UnsavedChangesTest::makeMemberRefusesANonMemberChangedMeanwhile()
{
    MainFormFixture f;
    const int baker = addBaker(f.reg);
    f.open();
    QVERIFY(makeMember(f, baker));
    f.edit("sEdtCompany")->setText(QStringLiteral("H2"));
    // Changing the non-member row after the handover but before the Save makes the Save refuse.
    f.reg.exec(QStringLiteral("update NonMembers set Town = 'Hopewell'"));
    f.click("BtnSave");
    // Exactly one message; neither table changes and the form stays in the adding state with
    // Baker's name.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")).size(), 1);
    QCOMPARE(count(f.reg, "NonMembers"), 1);
    QCOMPARE(count(f.reg, "KivMaster"), 0);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Baker"));
    QCOMPARE(f.recordButtons(), Shown);
}

int main(int argc, char** argv)
{
    // The application object must exist before any widget is built; qExec then runs the private
    // slots in declaration order, each _data slot feeding its test.
    KivaroApplication app(argc, argv);
    UnsavedChangesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unsavedchanges.moc"
