/*
 * Qt Test cases for the deleted-members window. Each test builds a Fixture over a fresh register,
 * then seeds Deletions rows with archive or moves a member there with removeWithHistory, and opens
 * the window to drive its list, boxes and buttons. Results are read back from the list lines, the
 * seven boxes, the dialogs the fixture recorded and the reports caught by RecordingPresenter. The
 * register's tables are also read, snapshotted with everything to show that nothing was written.
 * Restore tests check the brought-back mark on the line and in its label.
 */
#include "ErrorHandler.h"
#include "History.h"
#include "Membership.h"
#include "PageText.h"
#include "RecordingPresenter.h"
#include "RecordState.h"
#include "RegisterFixture.h"
#include "uDeletedMembers.h"

#include <QLabel>

using Fixture = RegisterFixture<TfrmDeletions>;

namespace {
// Inserts one archive row in which only the names and the town vary; the address, zip, dates,
// company and reason are fixed, so tests compare those boxes with constants. It returns the new
// row's identifier from reg.insert.
int archive(const TestRegister& reg, const QString& last, const QString& first,
            const QString& town = QStringLiteral("Dunvey"))
{
    return reg.insert(QStringLiteral("Deletions"),
                      {{QStringLiteral("Lastname"), last},
                       {QStringLiteral("firstname"), first},
                       {QStringLiteral("lastaddress"), QStringLiteral("4 Mill Ln")},
                       {QStringLiteral("LastTown"), town},
                       {QStringLiteral("laststate"), QStringLiteral("NY")},
                       {QStringLiteral("lastzip"), QStringLiteral("11990-0001")},
                       {QStringLiteral("datejoin"), QStringLiteral("1990-04-02T00:00:00")},
                       {QStringLiteral("lastcomp"), QStringLiteral("Hose")},
                       {QStringLiteral("joinkiv"), QStringLiteral("1998-03-01T00:00:00")},
                       {QStringLiteral("Reason"), QStringLiteral("Moved away")},
                       {QStringLiteral("DateDeleted"), QStringLiteral("2024-11-05T14:30:12")}});
}

QList<QVariantMap> everything(const TestRegister& reg)
{
    // Rows of five tables taken together; two snapshots differ whenever any of those tables was
    // written.
    QList<QVariantMap> rows;
    for (const char* table : {"Deletions", "KivMaster", "NonMembers", "Documents", "History"})
        rows << reg.rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    return rows;
}

// A member removed as the main window removes one: the archive row, then the member's whole row
// in the history with it. Returns the archive row's identifier.
int removeWithHistory(Fixture& f, int memberId)
{
    // The data module must be started before RecordState::read, which reads through *f.dm.
    f.startDataModule();
    const QVariantMap row =
        RecordState::read(*f.dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), memberId);
    // The archive row goes in before the member is deleted and before the history is written,
    // because recordRemoval is given its identifier.
    const int deletionId = archive(f.reg, row.value(QStringLiteral("LastName")).toString(),
                                   row.value(QStringLiteral("Firstname")).toString());
    f.reg.exec(QStringLiteral("delete from KivMaster where ID = %1").arg(memberId));
    // The history rows are written inside one data-module transaction.
    f.dm->inTransaction([&] {
        History::recordRemoval(*f.dm, QStringLiteral("KivMaster"), memberId, row, deletionId);
    });
    return deletionId;
}

// Suffix a brought-back line carries after its names; tests append it to the line they expect.
const QString BroughtBackMark = QStringLiteral(" - brought back 03/07/2025");

QString broughtBackShown(const Fixture& f)
{
    // Text of the label for the selected row's brought-back mark; the tests expect it empty for an
    // unmarked row and straight after a restore clears the boxes.
    return f.template get<QLabel>("sLabelBroughtBack")->text();
}
} // namespace

class DeletedMembersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsArchiveInNameOrder();
    void emptyArchive();
    void selectingShowsArchivedFields();
    void keyboardSelectionLoadsRow();
    void listsMemberRemovedJustBeforeOpening();
    void startUpInstanceStaysHidden();
    void typingIsNeverWritten();
    void printShowsArchiveAsItIsNow();
    void printOfEmptyArchiveHasNoRows();
    void missingTableIsShownAndWindowGoesOn();
    void restoreAsksFirstAndKeepsTheArchiveRow_data();
    void restoreAsksFirstAndKeepsTheArchiveRow();
    void secondRestoreIsRefusedSayingWhen();
    void broughtBackRowsAreMarked();
    void othersRestoreIsMarked();
};

void DeletedMembersTest::listsArchiveInNameOrder()
{
    Fixture f;
    const int smith = archive(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    const int again = archive(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    // Empty names make a line of the identifier and two spaces, and that line sorts before every
    // name.
    const int nameless = archive(f.reg, QString(QLatin1String("")), QString(QLatin1String("")));
    f.open();
    QCOMPARE(f.window->windowTitle(),
             QStringLiteral("Olvarin Software Dunvey FC Kivaro Deleted Members"));
    // Equal names keep identifier order, so the Smith row inserted first comes before its twin.
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1  ").arg(nameless),
                                     QStringLiteral("%1 Adams Zed").arg(adams),
                                     QStringLiteral("%1 Smith John").arg(smith),
                                     QStringLiteral("%1 Smith John").arg(again)}));
    // No row is selected at opening, so all seven boxes are empty.
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QVERIFY(f.button("BtnPrint")->isEnabled());
    QVERIFY(f.button("BtnClose")->isEnabled());
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DeletedMembersTest::emptyArchive()
{
    Fixture f;
    f.open();
    QCOMPARE(f.list()->count(), 0);
    // The click falls on the empty viewport with no line under it, so no row is chosen and the
    // identifier stays 0.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(f.window->currentDeletionID(), 0);
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DeletedMembersTest::selectingShowsArchivedFields()
{
    Fixture f;
    const int smith = archive(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    const int adams =
        archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"), QStringLiteral("Hopewell"));
    f.open();
    f.select(adams);
    QCOMPARE(f.window->currentDeletionID(), adams);
    QCOMPARE(f.boxes(),
             QStringList({"Adams", "Zed", "4 Mill Ln", "Hopewell", "NY", "11990-0001", "Hose"}));
    // Selecting a row moves focus to the last-name box; QTRY_COMPARE retries until focus gets
    // there.
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    // The join dates, the reason and the moment of deletion are printed, not shown here.
    QCOMPARE(f.window->template findChildren<QLineEdit*>().size(), 7);
    f.select(smith);
    QCOMPARE(f.window->currentDeletionID(), smith);
    QCOMPARE(f.boxes().mid(0, 4), QStringList({"Smith", "John", "4 Mill Ln", "Dunvey"}));
}

void DeletedMembersTest::keyboardSelectionLoadsRow()
{
    Fixture f;
    const int smith = archive(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.open();
    f.list()->setFocus();
    // Adams sorts first, so End selects Smith. The list gets focus back before each key because a
    // selection moves focus to the last-name box.
    QTest::keyClick(f.list(), Qt::Key_End);
    QCOMPARE(f.window->currentDeletionID(), smith);
    QCOMPARE(f.boxes().first(), QStringLiteral("Smith"));
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_Up);
    QCOMPARE(f.window->currentDeletionID(), adams);
    QCOMPARE(f.boxes().first(), QStringLiteral("Adams"));
}

void DeletedMembersTest::listsMemberRemovedJustBeforeOpening()
{
    Fixture f;
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.startDataModule();
    // Built before the Baker row exists; the opened window still lists Baker, so opening reads the
    // archive again rather than reusing that earlier read.
    TfrmDeletions startUpInstance;
    const int removed = archive(f.reg, QStringLiteral("Baker"), QStringLiteral("Ann"));
    f.open();
    QCOMPARE(f.lines(), QStringList({QStringLiteral("%1 Adams Zed").arg(adams),
                                     QStringLiteral("%1 Baker Ann").arg(removed)}));
    f.select(removed);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Baker"));
    // The data module's query holds both rows, so it was read again as well.
    QCOMPARE(DM->FDDeletedMembers.recordCount(), 2);
}

void DeletedMembersTest::startUpInstanceStaysHidden()
{
    Fixture f;
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.startDataModule();
    // Built without show, the window stays hidden yet is already a top-level widget with its list
    // filled, and no dialog appears.
    TfrmDeletions startUpInstance;
    QCoreApplication::processEvents();
    QVERIFY(!startUpInstance.isVisible());
    QVERIFY(QApplication::topLevelWidgets().contains(&startUpInstance));
    const auto* list = startUpInstance.findChild<QListWidget*>(QStringLiteral("LBMembers"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("%1 Adams Zed").arg(adams));
    QCOMPARE(DM->FDDeletedMembers.recordCount(), 1);
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DeletedMembersTest::typingIsNeverWritten()
{
    Fixture f;
    const int smith = archive(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    // Snapshot taken before opening; typing, selecting and Close must leave every table equal to
    // it.
    const QList<QVariantMap> before = everything(f.reg);
    f.open();
    f.select(smith);
    const QStringList typed = {"Smythe", "Jon", "5 Mill Ln", "Hopewell", "CT", "06001", "Bay"};
    // All seven boxes change, yet Close below asks nothing and writes nothing.
    f.type(typed);
    QCOMPARE(f.boxes(), typed);
    f.click("BtnClose");
    QVERIFY(!f.window->isVisible());
    QCOMPARE(everything(f.reg), before);

    // A new opening starts with empty boxes, and a click loads the row as stored.
    f.open();
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    // Selecting another row and then coming back loads Smith from the register, not the earlier
    // typed text.
    f.select(adams);
    f.select(smith);
    QCOMPARE(f.boxes().first(), QStringLiteral("Smith"));
    QCOMPARE(everything(f.reg), before);
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DeletedMembersTest::printShowsArchiveAsItIsNow()
{
    Fixture f;
    RecordingPresenter* printed = RecordingPresenter::install();
    const int baker = archive(f.reg, QStringLiteral("Baker"), QStringLiteral("Ann"));
    f.open();
    f.select(baker);
    // Written behind the window's back: the printout reads the archive again.
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    f.click("BtnPrint");

    QCOMPARE(printed->presented.size(), size_t(1));
    QVERIFY(printed->problems.empty());
    const report::PreparedReport& latest = printed->presented.front();
    QCOMPARE(latest.name, QStringLiteral("frxDeleted"));
    // The report orders rows by name, Adams before Baker, whatever order they were archived in.
    QCOMPARE(pagetext::textsOf(latest, QStringLiteral("identifier")),
             QStringList({QString::number(adams), QString::number(baker)}));
    QCOMPARE(pagetext::textsOf(latest, QStringLiteral("last name")),
             QStringList({QStringLiteral("Adams"), QStringLiteral("Baker")}));
    QCOMPARE(pagetext::textsOf(latest, QStringLiteral("reason")),
             QStringList(2, QStringLiteral("Moved away")));
    // The window itself does not change.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Baker Ann").arg(baker)});
    QCOMPARE(f.boxes().first(), QStringLiteral("Baker"));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DeletedMembersTest::printOfEmptyArchiveHasNoRows()
{
    Fixture f;
    RecordingPresenter* printed = RecordingPresenter::install();
    f.open();
    f.click("BtnPrint");
    QCOMPARE(printed->presented.size(), size_t(1));
    QVERIFY(printed->problems.empty());
    QVERIFY(pagetext::textsOf(printed->presented.front(), QStringLiteral("identifier")).isEmpty());
    // An empty archive still yields one report, with no identifier texts and a total of zero
    // records.
    QCOMPARE(pagetext::textsOf(printed->presented.front(), QStringLiteral("total")),
             QStringList{QStringLiteral("TOTAL RECORDS: 0")});
}

// Reading a row reaches the general error handler at the handler's edge; nothing
// unwinds into Qt (it would reach this test function and fail it). A list that cannot be read is
// said, and the window stays open.
void DeletedMembersTest::missingTableIsShownAndWindowGoesOn()
{
    Fixture f;
    const int smith = archive(f.reg, QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    // The table is dropped after the list was filled, so only reading the selected row fails.
    f.reg.exec(QStringLiteral("DROP TABLE Deletions"));
    f.select(smith);
    const QStringList errors = f.dialogs->textsOf(QStringLiteral("error"));
    // Exactly one error dialog, carrying the engine's missing-table text.
    QCOMPARE(errors.size(), 1);
    for (const QString& error : errors)
        QVERIFY2(error.contains(TestRegister::missingTableText(QStringLiteral("deletions")),
                                Qt::CaseInsensitive),
                 qPrintable(error));
    QVERIFY(f.window->isVisible());

    f.dialogs->clear();
    // A fresh opening over the damaged register gives one inform message with the error prefix,
    // shows an empty list and stays open.
    f.open();
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("Kivaro Error: ")),
             qPrintable(messages.first()));
    QCOMPARE(f.list()->count(), 0);
}

void DeletedMembersTest::restoreAsksFirstAndKeepsTheArchiveRow_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void DeletedMembersTest::restoreAsksFirstAndKeepsTheArchiveRow()
{
    QFETCH(bool, answer);
    Fixture f;
    const int quinn = f.reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const int deletionId = removeWithHistory(f, quinn);
    const QList<QVariantMap> archived = f.reg.rows(QStringLiteral("select * from Deletions"));
    const QList<QVariantMap> before = everything(f.reg);
    f.open();
    f.select(deletionId);
    // The fixture's dialogs answer the next confirmation with this row's value.
    f.dialogs->answers = {answer};
    f.click("BtnRestore");
    // The confirmation names the archived member and the member ID they would get back.
    QCOMPARE(f.dialogs->texts(),
             QStringList{QStringLiteral("Bring back Quinn Patrick as member %1?").arg(quinn)});
    // Either way the archive rows stay unchanged; a restore never removes or edits them.
    QCOMPARE(f.reg.rows(QStringLiteral("select * from Deletions")), archived);
    QCOMPARE(f.window->restoredAny(), answer);
    if (!answer) {
        // Declined: no table changes, and the row stays listed and current.
        QCOMPARE(everything(f.reg), before);
        QCOMPARE(f.lines(), QStringList{QStringLiteral("%1 Quinn Patrick").arg(deletionId)});
        QCOMPARE(f.window->currentDeletionID(), deletionId);
        return;
    }
    // Accepted: the member row is back under its old ID.
    QCOMPARE(f.reg.scalar(QStringLiteral("select LastName from KivMaster where ID = %1").arg(quinn))
                 .toString(),
             QStringLiteral("Quinn"));
    QCOMPARE(f.lines(),
             QStringList{QStringLiteral("%1 Quinn Patrick").arg(deletionId) + BroughtBackMark});
    // After a restore the boxes are cleared, and the label stays empty until the row is selected
    // again.
    QCOMPARE(f.boxes(), QStringList(7, QString()));
    QCOMPARE(broughtBackShown(f), QString());
    f.select(deletionId);
    QCOMPARE(broughtBackShown(f), QStringLiteral("Brought back 03/07/2025"));
}

void DeletedMembersTest::secondRestoreIsRefusedSayingWhen()
{
    Fixture f;
    const int quinn = f.reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const int deletionId = removeWithHistory(f, quinn);
    f.open();
    f.select(deletionId);
    // The first restore is accepted; the tables after it are the baseline for the refused second
    // attempt.
    f.dialogs->answers = {true};
    f.click("BtnRestore");
    const QList<QVariantMap> restored = everything(f.reg);
    f.dialogs->clear();
    f.select(deletionId);
    f.dialogs->answers = {true};
    f.click("BtnRestore");
    // The second restore answers with an inform message telling when the member came back, and
    // asks for no confirmation.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro Error: Quinn Patrick was brought back on "
                                        "03/07/2025; nothing was changed")});
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("confirm")), QStringList());
    QCOMPARE(everything(f.reg), restored);
    QCOMPARE(f.window->currentDeletionID(), deletionId);
}

// The mark follows the names on the line; the identifier still leads it, and the printout of the
// archive is the same as before.
void DeletedMembersTest::broughtBackRowsAreMarked()
{
    Fixture f;
    RecordingPresenter* printed = RecordingPresenter::install();
    const int quinn = f.reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const int deletionId = removeWithHistory(f, quinn);
    const int adams = archive(f.reg, QStringLiteral("Adams"), QStringLiteral("Zed"));
    // Restored before the window opens, so the mark can only come from what the window reads from
    // the register.
    Membership::restoreMember(*f.dm, deletionId);
    f.open();
    QCOMPARE(f.lines(),
             QStringList({QStringLiteral("%1 Adams Zed").arg(adams),
                          QStringLiteral("%1 Quinn Patrick").arg(deletionId) + BroughtBackMark}));
    f.select(deletionId);
    QCOMPARE(f.window->currentDeletionID(), deletionId);
    QCOMPARE(f.boxes().mid(0, 2), QStringList({"Quinn", "Patrick"}));
    QCOMPARE(broughtBackShown(f), QStringLiteral("Brought back 03/07/2025"));
    f.select(adams);
    QCOMPARE(broughtBackShown(f), QString());
    // The mark stays off every other control.
    const QRect place = f.get("sLabelBroughtBack")->geometry();
    // Each direct child except the label is checked against the label's rectangle, and a failure
    // names the control that overlaps.
    for (QWidget* other : f.window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other->objectName() != QLatin1String("sLabelBroughtBack"))
            QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));

    // The printout lists Adams and then the restored row, by last name, the same as for an
    // unrestored row.
    f.click("BtnPrint");
    QCOMPARE(printed->presented.size(), size_t(1));
    const report::PreparedReport& report = printed->presented.front();
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("identifier")),
             QStringList({QString::number(adams), QString::number(deletionId)}));
    QCOMPARE(pagetext::textsOf(report, QStringLiteral("last name")),
             QStringList({QStringLiteral("Adams"), QStringLiteral("Quinn")}));
    QVERIFY(f.dialogs->shown.isEmpty());
}

// Another copy of the program brings a member back: the archive is not written, the mark shows.
void DeletedMembersTest::othersRestoreIsMarked()
{
    Fixture f;
    const int quinn = f.reg.addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
    const int deletionId = removeWithHistory(f, quinn);
    f.open();
    f.select(deletionId);
    // A second data module on the same register stands in for the other copy of the program.
    TDM other;
    other.OnCreate(f.reg.settingsReader());
    Membership::restoreMember(other, deletionId);
    // The window must pick up the change on its own; QTRY retries for up to 20000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(
        f.lines(),
        QStringList{QStringLiteral("%1 Quinn Patrick").arg(deletionId) + BroughtBackMark}, 20000);
    // Picking up the change keeps the same row current and selected.
    QCOMPARE(f.window->currentDeletionID(), deletionId);
    QCOMPARE(selectedLineId(*f.list()), std::optional<int>(deletionId));
    QCOMPARE(broughtBackShown(f), QStringLiteral("Brought back 03/07/2025"));
}

int main(int argc, char** argv)
{
    // The application object is made before the test object and the widgets its tests create.
    KivaroApplication app(argc, argv);
    DeletedMembersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deletedmembers.moc"
