/*
 * Checks a member's card mark in the main window, set and cleared with Space or with the list's
 * context-menu actions. Every change must reach the KivMaster row, add a before>after entry to
 * History and update the card count box. Marking must keep unsaved edits in the boxes. Marking is
 * refused with an error message when the row changed outside the window after it was loaded.
 * Cancelling all names asks for confirmation only when some member is marked.
 */
#include "ErrorHandler.h"
#include "MainFormFixture.h"

#include <QAction>

namespace {
// Adds a member whose Cards column is 1 when marked and 0 otherwise, with a JoinKiv date set.
int addQuinn(const TestRegister& reg, bool marked)
{
    return reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"),
                         {{QStringLiteral("Cards"), marked ? 1 : 0},
                          {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")}});
}

// Reads Cards straight from KivMaster, so the check does not depend on what the window shows.
bool markedInRegister(const TestRegister& reg, int id)
{
    return reg.scalar(QStringLiteral("select Cards from KivMaster where ID = %1").arg(id))
               .toInt() != 0;
}

// Finds an action by object name; findChild returns null when no such action exists.
QAction* action(const MainFormFixture& f, const char* name)
{
    return f.window->findChild<QAction*>(QLatin1String(name));
}

// The Cards entries of the member's history, oldest first, as "before>after".
QStringList cardHistory(const TestRegister& reg, int id)
{
    QStringList entries;
    for (const QVariantMap& row :
         reg.rows(QStringLiteral("select * from History where TableName = 'KivMaster' and "
                                 "RecordID = %1 and ColumnName = 'Cards' order by HistoryID")
                      .arg(id)))
        entries << row.value(QStringLiteral("Before")).toString() + QLatin1Char('>') +
                       row.value(QStringLiteral("After")).toString();
    return entries;
}
} // namespace

// One member's card mark, set and cleared from the list, and the question before all are cleared.
class CardMarksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spaceTogglesTheMarkOfTheMemberOnView();
    void menuOffersWhatTheMemberLacks();
    void markKeepsTypingAndALaterSave();
    void markOfAMemberChangedMeanwhileIsRefused();
    void cancelAllNamesAsksWhenAnyIsMarked_data();
    void cancelAllNamesAsksWhenAnyIsMarked();
};

void CardMarksTest::spaceTogglesTheMarkOfTheMemberOnView()
{
    MainFormFixture f;
    const int abbott = f.reg.addMember(QStringLiteral("Abbott"), QStringLiteral("John"));
    const int quinn = addQuinn(f.reg, false);
    f.open();
    f.select(quinn);
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_Space);
    QVERIFY(markedInRegister(f.reg, quinn));
    QVERIFY(!markedInRegister(f.reg, abbott));
    // A marked member's line gains the "True - " prefix, while Abbott's line stays plain.
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Abbott John").arg(abbott),
                                     QStringLiteral("True - %1 Quinn Patrick1998").arg(quinn)}));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("1"));
    // The toggle must leave Quinn selected and on view, so a second Space toggles the same member
    // back.
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(quinn));
    QCOMPARE(f.window->currentMemberID(), quinn);
    QTest::keyClick(f.list(), Qt::Key_Space);
    QVERIFY(!markedInRegister(f.reg, quinn));
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("0"));
    // Two toggles give two History entries, oldest first: set, then cleared.
    QCOMPARE(cardHistory(f.reg, quinn), QStringList({"0>1", "1>0"}));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void CardMarksTest::menuOffersWhatTheMemberLacks()
{
    MainFormFixture f;
    const int quinn = addQuinn(f.reg, true);
    f.open();
    QAction* mark = action(f, "actMarkCard");
    QAction* clear = action(f, "actClearCard");
    QCOMPARE(f.list()->contextMenuPolicy(), Qt::ActionsContextMenu);
    // With nobody selected, both actions are hidden. Once a member is on view, only the action
    // that would change that member's current mark is shown.
    QVERIFY(!mark->isVisible() && !clear->isVisible()); // nobody on view
    f.select(quinn);
    QCOMPARE(mark->text(), QStringLiteral("Mark for Card"));
    QCOMPARE(clear->text(), QStringLiteral("Clear Card Mark"));
    QVERIFY(!mark->isVisible() && clear->isVisible());
    clear->trigger();
    QVERIFY(!markedInRegister(f.reg, quinn));
    QVERIFY(mark->isVisible() && !clear->isVisible());
    mark->trigger();
    QVERIFY(markedInRegister(f.reg, quinn));
    // Quinn starts marked, so clearing comes first and the history reads "1>0" then "0>1".
    QCOMPARE(cardHistory(f.reg, quinn), QStringList({"1>0", "0>1"}));
}

// Marking keeps the boxes as they are, and the member's later Save is not refused for it.
void CardMarksTest::markKeepsTypingAndALaterSave()
{
    MainFormFixture f;
    const int quinn = addQuinn(f.reg, false);
    f.open();
    f.select(quinn);
    f.edit("sEdtTown")->setText(QStringLiteral("Elsewhere"));
    // Space is pressed while the town box holds unsaved text, which the mark must neither reload
    // nor discard.
    QTest::keyClick(f.list(), Qt::Key_Space);
    QCOMPARE(f.edit("sEdtTown")->text(), QStringLiteral("Elsewhere"));
    f.click("BtnSave");
    // The dialog texts are joined into the failure message, so a refused save shows why it failed.
    QVERIFY2(f.dialogs->shown.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
    QCOMPARE(f.reg.scalar(QStringLiteral("select Town from KivMaster")).toString(),
             QStringLiteral("Elsewhere"));
    QVERIFY(markedInRegister(f.reg, quinn));
}

void CardMarksTest::markOfAMemberChangedMeanwhileIsRefused()
{
    MainFormFixture f;
    const int quinn = addQuinn(f.reg, false);
    f.open();
    f.select(quinn);
    // Changes the row behind the window's back, so the row the window loaded no longer matches the
    // register.
    f.reg.exec(QStringLiteral("update KivMaster set Town = 'Hopewell'"));
    QTest::keyClick(f.list(), Qt::Key_Space);
    const QStringList said = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Kivaro Error: ")), qPrintable(said.first()));
    QVERIFY(!markedInRegister(f.reg, quinn));
    // A refused mark must write neither the Cards value nor any History entry.
    QVERIFY(cardHistory(f.reg, quinn).isEmpty());
}

void CardMarksTest::cancelAllNamesAsksWhenAnyIsMarked_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<bool>("answer");
    QTest::newRow("14 marked, Cancel") << 14 << false;
    QTest::newRow("14 marked, Yes") << 14 << true;
    QTest::newRow("none marked") << 0 << false;
}

void CardMarksTest::cancelAllNamesAsksWhenAnyIsMarked()
{
    QFETCH(int, marked);
    QFETCH(bool, answer);
    MainFormFixture f;
    // Marks the first `marked` of 20 members, so 14 marked leaves 6 unmarked.
    for (int i = 0; i < 20; ++i)
        f.reg.addMember(QStringLiteral("Member%1").arg(i), QStringLiteral("M"),
                        {{QStringLiteral("Cards"), i < marked ? 1 : 0}});
    f.open();
    // Queues the single answer given to the confirmation. With none marked it goes unused, because
    // no question may be asked.
    f.dialogs->answers = {answer};
    f.click("BtnCancelNames");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("confirm")),
             marked ? QStringList({QStringLiteral("This clears the card marks of 14 members. Go "
                                                  "on?")})
                    : QStringList());
    // Yes clears every mark. Cancel, or no question at all, leaves the marked count as it was;
    // with none marked both give 0.
    const int left = answer ? 0 : marked;
    QCOMPARE(f.reg.scalar(QStringLiteral("select sum(Cards) from KivMaster")).toInt(), left);
    QCOMPARE(f.edit("edtCardCount")->text(), QString::number(left));
}

int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    CardMarksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cardmarks.moc"
