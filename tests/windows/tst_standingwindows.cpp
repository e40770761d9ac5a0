/*
 * Tests the windows that take standing away, give it back and list the e-mail addresses of members
 * called for an assessment. Each test builds an Owing fixture with three members and an
 * assessment, and Losing adds an optional reminder before opening the lose-standing window. A test
 * drives the controls through the fixture's get, tick and click, and queues answers in
 * dialogs->answers or dialogs->savedFiles before the click that will ask. It then checks the
 * statuses, the reasons kept in the history and the dialogs recorded in dialogs->shown.
 */
#include "AssessmentFixture.h"
#include "History.h"
#include "uEmailList.h"
#include "uLoseStanding.h"
#include "uReinstate.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "RadioGroup.h"

using namespace assessmenttest;

namespace {
// Adams, Gray and Zane called for Quinn's death and still owing.
template <typename Window> struct Owing : Fixture<Window>
{
    // Zane's address has spaces around it and Gray's is not an address at all; the e-mail tests
    // expect Zane's trimmed and Gray listed among those without one.
    int zane =
        this->member(QStringLiteral("Zane"), QStringLiteral("Amy"),
                     {{QStringLiteral("EMailAddress"), QStringLiteral(" zane@example.org ")}});
    int gray = this->member(QStringLiteral("Gray"), QStringLiteral("Gus"),
                            {{QStringLiteral("EMailAddress"), QStringLiteral("gray at home")}});
    int adams = this->member(QStringLiteral("Adams"), QStringLiteral("Bob"),
                             {{QStringLiteral("EMailAddress"), QStringLiteral("bob@adams.net")}});
    // Declared last, so it is initialised after Zane, Gray and Adams exist; the tests expect each
    // of them on it, owing 2.00.
    Assessments::Assessment assessment =
        this->calledFor(this->member(QStringLiteral("Quinn"), QStringLiteral("Pat")));

    // The reasons the history keeps for the member's changes of standing, newest first.
    QStringList reasons(int memberId)
    {
        QStringList kept;
        // Only changes to StatusReason count, so a member who never lost or regained standing
        // yields an empty list.
        for (const History::Entry& entry :
             History::ofRecord(this->dm, QStringLiteral("KivMaster"), memberId))
            if (entry.column == QLatin1String("StatusReason"))
                kept << entry.after.toString();
        return kept;
    }
};

// The Owing members over the lose-standing window.
struct Losing : Owing<TfrmLoseStanding>
{
    // The reminder sent on that day; the window opened after it.
    void remindAndOpen(const QDate& remindedOn)
    {
        // An invalid date, as the "no reminder" row passes, skips the reminder, so the window
        // opens on an assessment never reminded.
        if (remindedOn.isValid())
            Assessments::remind(dm, assessment.id, remindedOn);
        open(assessment.id);
    }
    // Kept in the fixed order Adams, Gray, Zane, so tests can compare statuses by position.
    QStringList statuses() const { return {status(adams), status(gray), status(zane)}; }
};
} // namespace

class StandingWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs each private slot as a test, feeding a slot one row at a time from its _data
    // companion.
    void nobodyLosesStandingIsSaid_data();
    void nobodyLosesStandingIsSaid();
    void standingIsLostOnlyWhenConfirmed();
    void refusedApplyWritesNothing_data();
    void refusedApplyWritesNothing();
    void reinstateWritesStatusAndReason_data();
    void reinstateWritesStatusAndReason();
    void reinstateWithoutReasonIsRefused();
    void emailListShowsTheAddressesBothWays();
    void emailListIsSavedAsCsv();
};

void StandingWindowsTest::nobodyLosesStandingIsSaid_data()
{
    // The reminder date, invalid for none; whether all three pay before the window opens; and a
    // phrase the label must contain.
    QTest::addColumn<QDate>("remindedOn");
    QTest::addColumn<bool>("everyonePays");
    QTest::addColumn<QString>("said");

    QTest::newRow("no reminder") << QDate() << false << "no reminder has been sent yet";
    // Ten days after 06/10/2026 is after today, 06/15/2026.
    QTest::newRow("days not passed")
        << QDate(2026, 6, 10) << false
        << "the reminder was sent on 06/10/2026; a member still owing then loses it from "
           "06/20/2026";
    QTest::newRow("everyone paid")
        << QDate(2026, 5, 25) << true << "every member reminded has paid";
}

void StandingWindowsTest::nobodyLosesStandingIsSaid()
{
    QFETCH(QDate, remindedOn);
    QFETCH(bool, everyonePays);
    QFETCH(QString, said);

    Losing f;
    // All three pay in cash on 06/01/2026, so nobody owes when the window checks the reminder.
    if (everyonePays)
        Assessments::collect(f.dm, f.assessment.id, Dues::Method::Cash, QDate(2026, 6, 1),
                             {{f.adams, {}}, {f.gray, {}}, {f.zane, {}}});
    f.remindAndOpen(remindedOn);
    // With nobody to lose standing the list is empty, the label gives the reason and Apply stays
    // disabled.
    QCOMPARE(f.lines(), QStringList());
    const QString shown = f.get<QLabel>("sLabelNobody")->text();
    QVERIFY2(shown.startsWith(QStringLiteral("Nobody loses standing")), qPrintable(shown));
    QVERIFY2(shown.contains(said), qPrintable(shown));
    QVERIFY(!f.get<QPushButton>("BtnApply")->isEnabled());
}

void StandingWindowsTest::standingIsLostOnlyWhenConfirmed()
{
    Losing f;
    // Ten days after 05/25/2026 is 06/04/2026, before today, 06/15/2026, so all three are listed
    // as owing and each starts ticked.
    f.remindAndOpen(QDate(2026, 5, 25));
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams, Bob (2.00 owing)").arg(f.adams),
                                     QStringLiteral("%1 Gray, Gus (2.00 owing)").arg(f.gray),
                                     QStringLiteral("%1 Zane, Amy (2.00 owing)").arg(f.zane)}));
    QCOMPARE(f.ticked(), QList<int>({f.adams, f.gray, f.zane}));
    QCOMPARE(f.get<QLabel>("sLabelNobody")->text(), QString());

    // Unticking Gray leaves two to lose standing: the confirmation must name that count, and Gray
    // must stay Active with no reason in his history.
    f.tick(f.gray, false);
    QTest::keyClicks(f.get<QLineEdit>("sEdtReason"), QStringLiteral("Unpaid after the reminder"));
    // The single queued answer says yes to the one confirmation.
    f.dialogs->answers = {true};
    f.click("BtnApply");
    const QStringList asked = f.dialogs->textsOf(QStringLiteral("confirm"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("2 member(s)")), qPrintable(asked.first()));
    QCOMPARE(f.statuses(), QStringList({QStringLiteral("Lapsed"), QStringLiteral("Active"),
                                        QStringLiteral("Lapsed")}));
    QCOMPARE(f.reasons(f.adams), QStringList{QStringLiteral("Unpaid after the reminder")});
    QCOMPARE(f.reasons(f.gray), QStringList());
    // Who lost standing is not listed again.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Gray, Gus (2.00 owing)").arg(f.gray)});
    // The count covers Adams and Zane only.
    QCOMPARE(f.get<QLabel>("sLabelApplied")->text(), QStringLiteral("Standing lost: 2."));
}

void StandingWindowsTest::refusedApplyWritesNothing_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("untickAll");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");

    // Each row stops Apply a different way: a cancelled confirmation, a reason of spaces only, or
    // nobody ticked.
    QTest::newRow("cancelled") << "Unpaid" << false << false << "confirm"
                               << "Apply it?";
    QTest::newRow("no reason") << "  " << false << true << "inform"
                               << "Type the reason";
    QTest::newRow("nobody ticked") << "Unpaid" << true << true << "inform"
                                   << "Tick the members";
}

void StandingWindowsTest::refusedApplyWritesNothing()
{
    QFETCH(QString, reason);
    QFETCH(bool, untickAll);
    QFETCH(bool, confirmed);
    QFETCH(QString, kind);
    QFETCH(QString, said);

    Losing f;
    f.remindAndOpen(QDate(2026, 5, 25));
    if (untickAll)
        for (const int id : {f.adams, f.gray, f.zane})
            f.tick(id, false);
    QTest::keyClicks(f.get<QLineEdit>("sEdtReason"), reason);
    f.dialogs->answers = {confirmed};
    f.click("BtnApply");
    // Exactly one dialog: the reason and tick checks refuse before any confirmation is asked, and
    // no refusal changes statuses, reasons or the list.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.dialogs->shown.first().kind, kind);
    QVERIFY2(f.dialogs->shown.first().text.contains(said),
             qPrintable(f.dialogs->shown.first().text));
    QCOMPARE(f.statuses(), QStringList(3, QStringLiteral("Active")));
    QCOMPARE(f.reasons(f.adams), QStringList());
    QCOMPARE(f.lines().size(), 3);
}

void StandingWindowsTest::reinstateWritesStatusAndReason_data()
{
    // The status Gray held before lapsing, a status typed over the offer (empty keeps the offer),
    // the one offered and the one saved.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("after");

    // The status she had before is offered, whatever most members have.
    QTest::newRow("back to Active") << "Active"
                                    << ""
                                    << "Active"
                                    << "Active";
    QTest::newRow("back to Life") << "Life"
                                  << ""
                                  << "Life"
                                  << "Life";
    QTest::newRow("typed") << "Active"
                           << "Honorary"
                           << "Active"
                           << "Honorary";
}

void StandingWindowsTest::reinstateWritesStatusAndReason()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, offered);
    QFETCH(QString, after);

    Owing<TfrmReinstate> f;
    // Young holds Life, so Life is among the statuses in use; Active is held by more members and
    // comes first.
    f.reg.addMember(QStringLiteral("Young"), QStringLiteral("Yves"),
                    {{QStringLiteral("Status"), QStringLiteral("Life")}});
    // Gray's status is set straight in the table, with a bound value, before he loses standing, so
    // the window can offer it back.
    f.reg.exec(QStringLiteral("update KivMaster set Status = :status where ID = %1").arg(f.gray),
               {{QStringLiteral("status"), before}});
    // "Unpaid" is the older reason; after reinstatement the history lists it second, newest first.
    Assessments::loseStanding(f.dm, {f.gray}, QStringLiteral("Unpaid"));
    f.open(f.gray);

    QCOMPARE(f.get<QLabel>("sLabelMember")->text(),
             QStringLiteral("%1 Gray, Gus (status Lapsed)").arg(f.gray));
    auto* status = f.get<QComboBox>("cbStatus");
    QStringList statuses;
    for (int i = 0; i < status->count(); ++i)
        statuses << status->itemText(i);
    // The statuses in use, the most held first; not the one she lost.
    QCOMPARE(statuses, QStringList({QStringLiteral("Active"), QStringLiteral("Life")}));
    QCOMPARE(status->currentText(), offered);

    if (!typed.isEmpty())
        status->setCurrentText(typed);
    QTest::keyClicks(f.get<QLineEdit>("sEdtReason"), QStringLiteral("Paid at the board meeting"));
    f.click("BtnReinstate");
    // No dialog may appear; the joined texts show which one did.
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
    QCOMPARE(f.status(f.gray), after);
    QCOMPARE(f.reasons(f.gray),
             QStringList({QStringLiteral("Paid at the board meeting"), QStringLiteral("Unpaid")}));
    // A successful reinstatement closes the window as accepted.
    QCOMPARE(f.window->result(), int(QDialog::Accepted));
}

void StandingWindowsTest::reinstateWithoutReasonIsRefused()
{
    Owing<TfrmReinstate> f;
    // The reason box is left empty before the click.
    Assessments::loseStanding(f.dm, {f.gray}, QStringLiteral("Unpaid"));
    f.open(f.gray);
    f.click("BtnReinstate");
    const QStringList told = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(told.first()));
    // The refusal writes nothing and leaves the window open.
    QCOMPARE(f.status(f.gray), QStringLiteral("Lapsed"));
    QVERIFY(f.window->isVisible());
}

void StandingWindowsTest::emailListShowsTheAddressesBothWays()
{
    Owing<TfrmEmailList> f;
    f.open(f.assessment.id, false);
    auto* text = f.get<QPlainTextEdit>("memAddresses");
    QVERIFY(text->isReadOnly());
    // Newline-separated by default, Adams before Zane, with Zane's spaces trimmed; Gray's text
    // goes to LBWithout inside angle brackets.
    QCOMPARE(text->toPlainText(), QStringLiteral("bob@adams.net\nzane@example.org"));
    QCOMPARE(f.lines("LBWithout"),
             QStringList{QStringLiteral("%1 Gray, Gus <gray at home>").arg(f.gray)});

    // Item 1 of the separator joins with a comma and space; Copy puts that same text on the
    // clipboard, and item 0 brings the newlines back.
    f.get<RadioGroup>("RGSeparator")->setItemIndex(1);
    QCOMPARE(text->toPlainText(), QStringLiteral("bob@adams.net, zane@example.org"));
    f.click("BtnCopy");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("bob@adams.net, zane@example.org"));

    f.get<RadioGroup>("RGSeparator")->setItemIndex(0);
    QCOMPARE(text->toPlainText(), QStringLiteral("bob@adams.net\nzane@example.org"));
}

// Every member called, the addressed first: a CSV only its owner can read; a cancelled choice
// writes nothing.
void StandingWindowsTest::emailListIsSavedAsCsv()
{
    Owing<TfrmEmailList> f;
    // The folder and the file in it are removed when the test ends.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("emails.csv"));
    f.open(f.assessment.id, false);
    // No saved file is queued, so the save dialog counts as cancelled and nothing is written.
    f.click("BtnSaveCsv");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("chooseSaveFile")).size(), 1);
    QVERIFY(!QFile::exists(path));

    f.dialogs->savedFiles = {path};
    f.click("BtnSaveCsv");
    // The name proposed in the save dialog ends in the assessment's claim number, as in
    // emails-<claim>.csv.
    const QString proposed = f.dialogs->textsOf(QStringLiteral("chooseSaveFile")).last();
    QVERIFY2(proposed.endsWith(QStringLiteral("emails-%1.csv").arg(f.assessment.claimNumber)),
             qPrintable(proposed));
    QVERIFY2(f.dialogs->textsOf(QStringLiteral("inform")).isEmpty(),
             qPrintable(f.dialogs->texts().join('|')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Split on CRLF with empty pieces dropped: a header, then Adams and Zane, who have addresses,
    // then Gray.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("member,")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("%1,").arg(f.adams)), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).contains(QStringLiteral("bob@adams.net")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("%1,").arg(f.zane)), qPrintable(lines.at(2)));
    QVERIFY2(lines.at(3).startsWith(QStringLiteral("%1,").arg(f.gray)), qPrintable(lines.at(3)));
    // No group or other read or write bit may be set.
    QCOMPARE(file.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

// Builds the application and runs the test object's slots, returning the number of failures.
QTEST_MAIN(StandingWindowsTest)
#include "tst_standingwindows.moc"
