/*
 * Drives the main window through MainFormFixture: its start-up state, the sort orders of its list,
 * loading a member into the boxes, the documents grid and the status-bar clock. It also covers
 * starts with missing settings or a damaged register, buttons that open modal windows or a report,
 * and tab order around radio groups. Most tests seed members through TestRegister, open the window
 * and act on widgets found by object name. They then compare list lines, box texts, recordButtons
 * and the dialogs the fixture recorded. main builds a KivaroApplication before handing the test
 * object to QTest::qExec.
 */
#include "ErrorHandler.h"
#include "MainFormFixture.h"
#include "PageText.h"
#include "RecordingPresenter.h"

#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QStatusBar>
#include <QTimer>

namespace {
// Builds the column map for one member. A null joinKiv leaves JoinKiv out, so that member has no
// join date, and cards is stored as 1 or 0.
QVariantMap member(const char* joinKiv, const char* company, const char* zip, int certificate,
                   bool cards = false)
{
    QVariantMap columns{{QStringLiteral("Company"), QLatin1String(company)},
                        {QStringLiteral("Zip"), QLatin1String(zip)},
                        {QStringLiteral("Certificate"), certificate},
                        {QStringLiteral("Cards"), cards ? 1 : 0}};
    if (joinKiv)
        columns.insert(QStringLiteral("JoinKiv"), QLatin1String(joinKiv));
    return columns;
}

// Five members whose every sort key gives a different order.
void addFiveMembers(const TestRegister& reg)
{
    reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                  member("1998-03-01T00:00:00", "Hose", "11990", 30, true));
    reg.addMember(QStringLiteral("Brown"), QStringLiteral("Ann"),
                  member(nullptr, "Engine", "12000", 10));
    reg.addMember(QStringLiteral("Smith"), QString(QLatin1String("")),
                  member("1998-06-01T00:00:00", "Rescue", "10500", 50));
    reg.addMember(QStringLiteral("Van Dyke"), QStringLiteral("Peter"),
                  member("2001-01-01T00:00:00", "Bay", "11000", 20, true));
    reg.addMember(QStringLiteral("Adams"), QStringLiteral("Zed"),
                  member("1899-12-30T00:00:00", "Salvage", "13000", 40));
}

// Turns the visible list into member ids, in display order, by passing each line to listLineId;
// sortOrders compares these with its expected orders.
QList<int> listedIds(const MainFormFixture& f)
{
    QList<int> ids;
    for (const QString& line : f.lines())
        ids << listLineId(line);
    return ids;
}

// recordButtons while no member is loaded: only the fourth of the six is true. Shown is its exact
// opposite, the state while a member is loaded or being added.
const QList<bool> Idle = {false, false, false, true, false, false};
const QList<bool> Shown = {true, true, true, false, true, true};

// Both the status bar and every button that needs a register must show this exact text when none
// is open; the wrapped hint label is compared after simplified().
const QString NoRegisterOpen =
    QStringLiteral("No register is open. Make one with: kivaro-admin init FOLDER \u2014 or "
                   "kivaro-admin demo FOLDER to try Kivaro");

// The program's start on a machine without settings, as after installing it.
void startWithoutSettings(MainFormFixture& f)
{
    // Settings are removed before the TDM is created, so its OnCreate, which reads through
    // GetRegistryValue, finds none; the window is then built and shown as at any start.
    TestRegister::removeSettings();
    f.dm = std::make_unique<TDM>();
    DM = f.dm.get();
    runGuarded([&] { f.dm->OnCreate(GetRegistryValue); });
    f.window = std::make_unique<TfrmMainForm>();
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
}

// Collects the text of every QLabel under the status bar, so a test can look for a panel without
// knowing its position.
QStringList statusPanels(const MainFormFixture& f)
{
    QStringList texts;
    for (QLabel* label : f.get<QStatusBar>("StatusBar")->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}
} // namespace

class MainFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startShowsVersionListAndIdleState();
    void emptyRegisterStartsIdle();
    void sortOrders_data();
    void sortOrders();
    void keyboardSelectionLoadsMember();
    void loadingFillsEveryBox();
    void emptyColumnsShowEmptyBoxes();
    void reSortKeepsMemberLoaded();
    void documentsAreListedAndCounted();
    void clockText_data();
    void clockText();
    void timerShowsClockFromFixedNow();
    void missingSettingsStillOpenWindow();
    void failedStartSaysHowToMakeARegister_data();
    void failedStartSaysHowToMakeARegister();
    void registerButtonsSayNoRegisterIsOpen_data();
    void registerButtonsSayNoRegisterIsOpen();
    void handlersOnDamagedRegisterShowTheError_data();
    void handlersOnDamagedRegisterShowTheError();
    void buttonsOpenModalWindows_data();
    void buttonsOpenModalWindows();
    void duplicatesPrintsCertificateOrderAsItIsNow();
    void radioGroupsTakeTheirTabPlaces_data();
    void radioGroupsTakeTheirTabPlaces();
};

void MainFormTest::startShowsVersionListAndIdleState()
{
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Olvarin Software Dunvey FC Kivaro "));
    // Each line is the id, the names and the join year, with "True - " in front when Cards is set.
    // Adams, whose JoinKiv is 1899-12-30, shows no year, the same as Brown, who has none.
    QCOMPARE(f.lines(),
             QStringList({QStringLiteral("5 Adams Zed"), QStringLiteral("2 Brown Ann"),
                          QStringLiteral("3 Smith 1998"), QStringLiteral("True - 1 Smith John1998"),
                          QStringLiteral("True - 4 Van Dyke Peter2001")}));
    // Two of the five members have Cards set, so the count is 2.
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));
    QVERIFY(f.list()->selectedItems().isEmpty());
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 0"));
    QCOMPARE(f.recordButtons(), Idle);
    QVERIFY(!f.get("MemberPanel")->isEnabled());
    QVERIFY(!f.get("KivPanel")->isEnabled());
    QCOMPARE(f.window->currentMemberID(), 0);
    QCOMPARE(f.get<RadioGroup>("RG")->itemIndex(), 0);
    // RGNames starts with no item chosen.
    QCOMPARE(f.get<RadioGroup>("RGNames")->itemIndex(), -1);
    // The version is looked for among all panels, and the joined panel texts are printed if it is
    // missing.
    const QStringList panels = statusPanels(f);
    QVERIFY2(panels.contains(QStringLiteral("Version 1.0.3.1")),
             qPrintable(panels.join(QLatin1Char('|'))));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void MainFormTest::emptyRegisterStartsIdle()
{
    MainFormFixture f;
    f.open();
    QCOMPARE(f.list()->count(), 0);
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("0"));
    QCOMPARE(f.recordButtons(), Idle);
}

// Expected ids for each sort item, derived from addFiveMembers. By name: Adams 5, Brown 2, the
// first-nameless Smith 3, Smith John 1, Van Dyke 4. By company: Bay, Engine, Hose, Rescue, Salvage
// give 4, 2, 1, 3, 5. By zip, 10500 up to 13000 gives 3, 4, 1, 2, 5. Brown has no JoinKiv and
// still leads the Date Joined order, ahead of Adams's 1899 date.
void MainFormTest::sortOrders_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("Name") << 0 << QList<int>{5, 2, 3, 1, 4};
    QTest::newRow("Date Joined") << 1 << QList<int>{2, 5, 1, 3, 4};
    QTest::newRow("Company") << 2 << QList<int>{4, 2, 1, 3, 5};
    QTest::newRow("Zip Code") << 3 << QList<int>{3, 4, 1, 2, 5};
    QTest::newRow("Certificate #") << 4 << QList<int>{2, 4, 1, 5, 3};
}

void MainFormTest::sortOrders()
{
    QFETCH(int, item);
    QFETCH(QList<int>, ids);
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    auto* group = f.get<RadioGroup>("RG");
    group->item(item == 0 ? 4 : 0)->click(); // leave the item first so that choosing it is a change
    group->item(item)->click();
    QCOMPARE(listedIds(f), ids);
    // Re-sorting changes only the order; the card count stays 2.
    QCOMPARE(f.edit("edtCardCount")->text(), QStringLiteral("2"));
}

void MainFormTest::keyboardSelectionLoadsMember()
{
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    f.list()->setFocus();
    f.list()->setCurrentRow(2); // 3 Smith 1998
    // The member is reached by a key press rather than a click, so keyboard movement alone must
    // load it.
    QTest::keyClick(f.list(), Qt::Key_Down);
    QCOMPARE(f.window->currentMemberID(), 1); // "True - 1 Smith John1998": the third piece
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smith"));
    QCOMPARE(f.edit("sedtFirstName")->text(), QStringLiteral("John"));
    QCOMPARE(f.recordButtons(), Shown);
    QVERIFY(f.get("MemberPanel")->isEnabled());
    QVERIFY(f.get("KivPanel")->isEnabled());
    // Loading moves the focus to the last-name box with the cursor at the end, so the typed x is
    // appended.
    QTRY_COMPARE(QApplication::focusWidget(), f.edit("sedtLastName"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smithx"));

    // The x is an unsaved edit; the scripted No answers the three-way question that leaving it may
    // raise, so the selection goes on.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
    f.select(4); // Van Dyke: the blank inside the name does not disturb the identifier
    QCOMPARE(f.window->currentMemberID(), 4);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Van Dyke"));
}

void MainFormTest::loadingFillsEveryBox()
{
    MainFormFixture f;
    const QVariantMap columns{{QStringLiteral("Address"), QStringLiteral("1 Main St")},
                              {QStringLiteral("Town"), QStringLiteral("Dunvey")},
                              {QStringLiteral("State"), QStringLiteral("NY")},
                              {QStringLiteral("Zip"), QStringLiteral("11990")},
                              {QStringLiteral("Company"), QStringLiteral("Hooks")},
                              {QStringLiteral("Status"), QStringLiteral("Active")},
                              {QStringLiteral("DOB"), QStringLiteral("1960-02-29T00:00:00")},
                              {QStringLiteral("Joined"), QStringLiteral("1980-05-01T00:00:00")},
                              {QStringLiteral("JoinKiv"), QStringLiteral("1985-07-04T00:00:00")},
                              {QStringLiteral("MemberNumber"), QStringLiteral("M-17")},
                              {QStringLiteral("Relation"), QStringLiteral("Wife")},
                              {QStringLiteral("CheckNumber"), 1500},
                              {QStringLiteral("KivLast"), QStringLiteral("Doe")},
                              {QStringLiteral("KivFirst"), QStringLiteral("Jane")},
                              {QStringLiteral("KivAddress"), QStringLiteral("2 Elm St")},
                              {QStringLiteral("KivTown"), QStringLiteral("Elmira")},
                              {QStringLiteral("KivState"), QStringLiteral("PA")},
                              {QStringLiteral("KivZip"), QStringLiteral("16901")},
                              {QStringLiteral("Phone"), QStringLiteral("555-0101")},
                              {QStringLiteral("EmailAddress"), QStringLiteral("j@example.org")},
                              {QStringLiteral("GeneralNotes"), QStringLiteral("Paid 2024")}};
    const int id = f.reg.addMember(QStringLiteral("Doe"), QStringLiteral("John"), columns);
    f.open();
    f.select(id);
    // Dates come back as MM/DD/YYYY, so 1960-02-29 shows as 02/29/1960, and the integer
    // CheckNumber 1500 shows as its digits. Box names are used exactly as the form spells them.
    const std::pair<const char*, QString> expected[] = {{"sedtLastName", "Doe"},
                                                        {"sedtFirstName", "John"},
                                                        {"sedtAddress", "1 Main St"},
                                                        {"sEdtTown", "Dunvey"},
                                                        {"sedtState", "NY"},
                                                        {"sedtZipCode", "11990"},
                                                        {"sEdtCompany", "Hooks"},
                                                        {"sEdtStatus", "Active"},
                                                        {"sedtDOB", "02/29/1960"},
                                                        {"sEdtJoinedDFD", "05/01/1980"},
                                                        {"sedtDJK", "07/04/1985"},
                                                        {"sEdtMemberNumber", "M-17"},
                                                        {"sEdtRelation", "Wife"},
                                                        {"sEdtCheckNumber", "1500"},
                                                        {"sedtKivLastName", "Doe"},
                                                        {"sedtKivFIrstName", "Jane"},
                                                        {"sedtKivAddress", "2 Elm St"},
                                                        {"sEdtKivTown", "Elmira"},
                                                        {"sEdtKivState", "PA"},
                                                        {"sEdtKivZipCode", "16901"},
                                                        {"sedtKivTelephone", "555-0101"},
                                                        {"sedtEmail", "j@example.org"},
                                                        {"sEdtNotes", "Paid 2024"}};
    for (const auto& [box, text] : expected)
        QCOMPARE(f.edit(box)->text(), text);
}

void MainFormTest::emptyColumnsShowEmptyBoxes()
{
    MainFormFixture f;
    const int id =
        f.reg.addMember(QStringLiteral("Brown"), QStringLiteral("Ann"),
                        {{QStringLiteral("DOB"), QStringLiteral("1899-12-30T00:00:00")}});
    f.open();
    // The box is given "0" first, so the check below proves that loading a member without a
    // CheckNumber empties it rather than leaving the old text.
    f.edit("sEdtCheckNumber")->setText(QStringLiteral("0"));
    f.select(id);
    QCOMPARE(f.edit("sEdtCheckNumber")->text(), QString());
    // A DOB of 1899-12-30 and the absent Joined and JoinKiv all show as empty date boxes.
    for (const char* box : {"sedtDOB", "sEdtJoinedDFD", "sedtDJK"})
        QCOMPARE(f.date(box)->text(), QString());
    // Without a join date the list line has no year.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("1 Brown Ann")});
}

void MainFormTest::reSortKeepsMemberLoaded()
{
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    f.select(3);
    // Changing the sort rebuilds the list and drops the selection, yet the loaded member, its
    // boxes and the record buttons stay.
    f.get<RadioGroup>("RG")->item(3)->click();
    QVERIFY(f.list()->selectedItems().isEmpty());
    QCOMPARE(f.window->currentMemberID(), 3);
    QCOMPARE(f.edit("sedtLastName")->text(), QStringLiteral("Smith"));
    QCOMPARE(f.recordButtons(), Shown);
}

void MainFormTest::documentsAreListedAndCounted()
{
    MainFormFixture f;
    addFiveMembers(f.reg);
    // Member 4 gets two documents and member 1 gets one, so the count proves that only the
    // selected member's rows are read.
    for (const char* name : {"/docs/a.pdf", "/docs/b.pdf"})
        f.reg.insert(
            QStringLiteral("Documents"),
            {{QStringLiteral("ID"), 4}, {QStringLiteral("Document_Name"), QLatin1String(name)}});
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), 1},
                  {QStringLiteral("Document_Name"), QStringLiteral("/docs/c.pdf")}});
    f.open();
    f.select(4);
    auto* grid = f.get<QTableView>("rDBDocumentGrid");
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 2"));
    QVERIFY(grid->isEnabled());
    QCOMPARE(grid->model()->rowCount(), 2);
    // Column 0 is DocumentID and column 2 is Document_Name; row 1 holds the second document
    // inserted for member 4.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DocumentID"));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Document_Name"));
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("/docs/b.pdf"));
    // The name fills what the grid leaves, on one line, and its tip shows the whole path.
    QVERIFY(grid->horizontalHeader()->stretchLastSection());
    QVERIFY(!grid->wordWrap());
    // With the last section stretched, the name column's right edge meets the viewport's width
    // exactly.
    QCOMPARE(grid->columnViewportPosition(2) + grid->columnWidth(2), grid->viewport()->width());
    QCOMPARE(grid->model()->index(1, 2).data(Qt::ToolTipRole).toString(),
             QStringLiteral("/docs/b.pdf"));
    // Member 2 has no documents: the grid empties but stays enabled, whereas Cancel in the
    // member-editing tests disables it.
    f.select(2);
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 0"));
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(grid->isEnabled());
    QCOMPARE(f.recordButtons(), Shown);
}

// The 12-hour time is hh:mm:ss with lower-case am or pm: 21:05:02 gives 09:05:02 pm, 00:00:09
// gives 12:00:09 am, and 12:30:00 gives 12:30:00 pm. The date stays month/day/year in every
// locale. de_DE changes only the date separator to a dot, while fi_FI also uses dots in the time.
void MainFormTest::clockText_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("evening") << QDateTime(QDate(2025, 3, 7), QTime(21, 5, 2)) << "en_US"
                             << "Date/Time: 03/07/2025 - 09:05:02 pm";
    QTest::newRow("midnight") << QDateTime(QDate(2025, 12, 31), QTime(0, 0, 9)) << "en_US"
                              << "Date/Time: 12/31/2025 - 12:00:09 am";
    QTest::newRow("noon") << QDateTime(QDate(2026, 1, 2), QTime(12, 30, 0)) << "en_US"
                          << "Date/Time: 01/02/2026 - 12:30:00 pm";
    QTest::newRow("dotted separators") << QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)) << "de_DE"
                                       << "Date/Time: 03.07.2025 - 09:05:02 am";
    QTest::newRow("C locale") << QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)) << "C"
                              << "Date/Time: 03/07/2025 - 09:05:02 am";
    QTest::newRow("finnish time") << QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)) << "fi_FI"
                                  << "Date/Time: 03.07.2025 - 09.05.02 am";
}

void MainFormTest::clockText()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // clockText is static, so it is checked without a window, with the same moment passed as both
    // of its times.
    QCOMPARE(TfrmMainForm::clockText(now, now, QLocale(locale)), text);
}

void MainFormTest::timerShowsClockFromFixedNow()
{
    MainFormFixture f;
    f.open();
    QLabel* clock = nullptr;
    // The clock is taken to be the status-bar label whose text does not start with Version.
    for (QLabel* label : f.get<QStatusBar>("StatusBar")->findChildren<QLabel*>())
        if (!label->text().startsWith(QLatin1String("Version")))
            clock = label;
    QVERIFY(clock);
    QCOMPARE(clock->text(), QString()); // empty until the first tick
    // The expected text comes from MainFormFixture::fixedNow, the moment the window's clock is
    // given; the first tick has up to three seconds to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(clock->text(),
                              TfrmMainForm::clockText(MainFormFixture::fixedNow(),
                                                      MainFormFixture::fixedNow(),
                                                      QLocale::system()),
                              3000);
}

void MainFormTest::missingSettingsStillOpenWindow()
{
    MainFormFixture f;
    startWithoutSettings(f);
    // Starting without settings brings exactly four prompts with the same text.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("informOkCancel")),
             QStringList(4, QStringLiteral("Key not found! Call SUPPORT!")));
    const QStringList errors = f.dialogs->textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1); // connecting; with no register the window reads nothing
    QVERIFY2(errors.first().contains(QStringLiteral("N/A")), qPrintable(errors.first()));
    // The window still opens, empty, and can be closed.
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.list()->count(), 0);
    QVERIFY(f.button("BtnClose")->isEnabled());
}

void MainFormTest::failedStartSaysHowToMakeARegister_data()
{
    // The three faults are removed settings, a deleted register file, and a KivMaster trigger the
    // program did not create; the file case is skipped on a server.
    QTest::addColumn<QString>("fault");
    QTest::newRow("no settings") << "settings";
    QTest::newRow("no register file") << "file";
    QTest::newRow("register not as Kivaro made it") << "trigger";
}

void MainFormTest::failedStartSaysHowToMakeARegister()
{
    QFETCH(QString, fault);
    MainFormFixture f;
    f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.reg.writeSettings();
    // A member and the settings are written first, so each fault is the only thing wrong.
    if (fault == QLatin1String("settings"))
        TestRegister::removeSettings();
    else if (fault == QLatin1String("file") && TestRegister::onServer())
        QSKIP("a register on a server has no file to lose");
    else if (fault == QLatin1String("file"))
        QVERIFY(QFile::remove(f.reg.databasePath()));
    else if (TestRegister::onServer())
        f.reg.exec(QStringLiteral("CREATE TRIGGER wipe AFTER DELETE ON KivMaster FOR EACH "
                                  "STATEMENT EXECUTE FUNCTION kivaro_announce()"));
    else
        f.reg.exec(QStringLiteral("CREATE TRIGGER wipe AFTER DELETE ON KivMaster BEGIN DELETE "
                                  "FROM Documents; END"));
    // The TDM is created here rather than through open(), so the failing OnCreate can be watched;
    // it must show exactly one error.
    f.dm = std::make_unique<TDM>();
    DM = f.dm.get();
    runGuarded([&] { f.dm->OnCreate(GetRegistryValue); });
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")).size(), 1);
    f.window = std::make_unique<TfrmMainForm>();
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Showing the window must not add a second error to the one from OnCreate.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")).size(), 1);
    // Nothing can be typed for a write.
    QVERIFY(!f.get("MemberPanel")->isEnabled());
    QVERIFY(!f.get("KivPanel")->isEnabled());
    QVERIFY(f.button("BtnClose")->isEnabled());
    const QStringList panels = statusPanels(f);
    // The version panel carries the hint after " - ".
    QVERIFY2(panels.contains(QStringLiteral("Version 1.0.3.1 - ") + NoRegisterOpen),
             qPrintable(panels.join(QLatin1Char('|'))));
    // The empty list says it too, in lines of its own.
    QCOMPARE(f.list()->count(), 0);
    auto* hint = f.get<QLabel>("sLabelNoRegister");
    QVERIFY(hint->isVisible());
    // The hint is a child of the list's viewport and lies wholly inside it, so it shows within the
    // empty list.
    QCOMPARE(hint->parentWidget(), f.list()->viewport());
    QCOMPARE(hint->text().simplified(), NoRegisterOpen);
    QVERIFY(f.list()->viewport()->rect().contains(hint->geometry()));
    // With no register, Save only informs, with the same hint.
    f.click("BtnSave");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList(NoRegisterOpen));
    // Esc has nothing to cancel, and closing has nothing to keep: neither asks anything.
    f.dialogs->shown.clear();
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QVERIFY(f.window->close());
    QCOMPARE(f.dialogs->shown.size(), qsizetype(0));
}

void MainFormTest::registerButtonsSayNoRegisterIsOpen_data()
{
    QTest::addColumn<QString>("button");
    // Each row is named by the button's caption and carries the button's object name.
    const std::pair<const char*, const char*> buttons[] = {
        {"Add", "BtnAdd"},
        {"Save", "BtnSave"},
        {"Cancel", "BtnCancel"},
        {"Delete", "BtnDelete"},
        {"Print Report", "BtnPrint"},
        {"Duplicate Certificate Numbers", "BtnDuplicates"},
        {"Check All 11990", "Btn11990"},
        {"Non Members", "BtnNonMembers"},
        {"Check All Names", "BtnAllNames"},
        {"Cancel All Names", "BtnCancelNames"},
        {"View Deleted Names", "ViewDeleteButton"},
        {"Add Document", "BtnAddDocument"},
        {"Remove Document", "BtnRemoveDocument"},
        {"History", "BtnHistory"},
        {"Dues", "BtnDues"},
        {"Collect Dues", "BtnCollectDues"}};
    for (const auto& [caption, name] : buttons)
        QTest::newRow(caption) << QString::fromLatin1(name);
}

// At the first start every button that needs a register says so, and does nothing else: no
// window opens, no other message shows, the boxes stay locked.
void MainFormTest::registerButtonsSayNoRegisterIsOpen()
{
    QFETCH(QString, button);
    MainFormFixture f;
    startWithoutSettings(f);
    f.dialogs->shown.clear();
    QString opened;
    // The zero-time timer fires once an event loop runs, which happens inside any modal window the
    // click opens. It records that window's class and closes it so the click can return; opened
    // stays empty when no window appeared.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    f.click(button.toLatin1().constData());
    QCOMPARE(opened, QString());
    // Exactly one message is shown, the inform hint, and nothing else.
    QCOMPARE(f.dialogs->shown.size(), qsizetype(1));
    QCOMPARE(f.dialogs->shown.first().kind, QStringLiteral("inform"));
    QCOMPARE(f.dialogs->shown.first().text, NoRegisterOpen);
    QVERIFY(!f.get("MemberPanel")->isEnabled());
    QVERIFY(!f.get("KivPanel")->isEnabled());
    QCOMPARE(f.list()->count(), 0);
}

void MainFormTest::handlersOnDamagedRegisterShowTheError_data()
{
    // Each action is paired with the dialog kind its error arrives as: selection and the two
    // report buttons use error, and the others use inform.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind"); // how the error reaches the user
    QTest::newRow("select a member") << "select"
                                     << "error";
    QTest::newRow("Check All 11990") << "Btn11990"
                                     << "error";
    QTest::newRow("Duplicate Certificate Numbers") << "BtnDuplicates"
                                                   << "error";
    QTest::newRow("Index By") << "RG"
                              << "inform";
    QTest::newRow("Check All Names") << "BtnAllNames"
                                     << "inform";
    QTest::newRow("Add") << "BtnAdd"
                         << "inform";
}

// Whatever a handler lets escape reaches the general error handler at the handler's edge;
// nothing unwinds into Qt (it would reach this test function and fail it).
void MainFormTest::handlersOnDamagedRegisterShowTheError()
{
    QFETCH(QString, action);
    QFETCH(QString, kind);
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    // The lines are kept before the table is dropped, because afterwards the register can no
    // longer supply them.
    const QStringList listed = f.lines();
    // Dropping KivMaster after the window has loaded makes every later read fail;
    // TestRegister::missingTableText gives the wording the backend in use reports.
    f.reg.exec(QStringLiteral("DROP TABLE KivMaster"));
    // The member is selected by the first listed id, read from the kept lines.
    if (action == QLatin1String("select"))
        f.select(listLineId(listed.first()));
    else if (action == QLatin1String("RG"))
        f.get<RadioGroup>("RG")->item(3)->click();
    else
        f.click(action.toLatin1().constData());
    QVERIFY(!f.dialogs->shown.isEmpty());
    // Every dialog shown must be of the expected kind and carry the missing-table text, matched
    // without regard to case.
    for (const ScriptedDialogs::Shown& shown : std::as_const(f.dialogs->shown)) {
        QCOMPARE(shown.kind, kind);
        QVERIFY2(shown.text.contains(TestRegister::missingTableText(QStringLiteral("KivMaster")),
                                     Qt::CaseInsensitive),
                 qPrintable(shown.text));
    }
    QVERIFY(f.window->isVisible());
    // The list on view stays as it was.
    QCOMPARE(f.lines(), listed);
}

void MainFormTest::buttonsOpenModalWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("Non Members") << "BtnNonMembers"
                                 << "TfrmNonMembers";
    QTest::newRow("View Deleted Names") << "ViewDeleteButton"
                                        << "TfrmDeletions";
    QTest::newRow("Print Report") << "BtnPrint"
                                  << "TfrmPrintReports";
}

void MainFormTest::buttonsOpenModalWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    // The Deletions row is added after the window opened, so the deletions window has to read it
    // itself.
    f.reg.insert(QStringLiteral("Deletions"),
                 {{QStringLiteral("Lastname"), QStringLiteral("Gone")},
                  {QStringLiteral("firstname"), QStringLiteral("Gary")}});
    QString seen;
    QStringList listed;
    // Runs inside the modal window's event loop. It records the window's class and, when the
    // window has an LBMembers list, that list's lines, then closes the window so the click
    // returns.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen = QString::fromLatin1(modal->metaObject()->className());
        if (auto* list = modal->findChild<QListWidget*>(QStringLiteral("LBMembers")))
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
        modal->close();
    });
    f.click(button.toLatin1().constData());
    QCOMPARE(seen, windowClass);
    // Only the deletions window is checked for the archived name, which must appear on exactly one
    // line.
    if (button == QLatin1String("ViewDeleteButton"))
        QVERIFY2(listed.filter(QStringLiteral("Gone Gary")).size() == 1,
                 qPrintable(listed.join(QLatin1Char('|'))));
    // After the modal window closes, none remains open and the main window is idle.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.recordButtons(), Idle);
}

void MainFormTest::duplicatesPrintsCertificateOrderAsItIsNow()
{
    MainFormFixture f;
    // The presenter is installed before the window opens, and it records each report instead of
    // showing it.
    RecordingPresenter* printed = RecordingPresenter::install();
    addFiveMembers(f.reg);
    f.open();
    f.click("BtnDuplicates");
    // Adams's certificate changes from 40 to 20 between the two prints.
    f.reg.exec(QStringLiteral("update KivMaster set Certificate = 20 where LastName = 'Adams'"));
    f.click("BtnDuplicates");
    QCOMPARE(printed->presented.size(), size_t(2));
    QCOMPARE(printed->presented.front().name, QStringLiteral("frxDuplicates"));
    QCOMPARE(pagetext::textsOf(printed->presented.front(), QStringLiteral("certificate")),
             QStringList({"10", "20", "30", "40", "50"}));
    // The second report reads the register again: 10, 20, 20, 30, 50 in certificate order, with no
    // dialog shown.
    QCOMPARE(pagetext::textsOf(printed->presented.back(), QStringLiteral("certificate")),
             QStringList({"10", "20", "20", "30", "50"}));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void MainFormTest::radioGroupsTakeTheirTabPlaces_data()
{
    // Each row names where tabbing starts, the radio group that must come next, and the control
    // that must follow that group.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("after");
    QTest::newRow("Index By after the list") << "LBMembers"
                                             << "RG"
                                             << "BtnAdd";
    QTest::newRow("Names Selected after the count") << "edtCardCount"
                                                    << "RGNames"
                                                    << "sedtLastName";
}

void MainFormTest::radioGroupsTakeTheirTabPlaces()
{
    QFETCH(QString, from);
    QFETCH(QString, group);
    QFETCH(QString, after);
    MainFormFixture f;
    addFiveMembers(f.reg);
    f.open();
    f.click("BtnAdd"); // the member boxes take the focus only while their panel is enabled
    QWidget* start = f.get(from.toLatin1().constData());
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);
    // One Tab from the start must land on one of the group's items, recognised by the focused
    // widget's parent.
    QTest::keyClick(start, Qt::Key_Tab);
    QWidget* inGroup = QApplication::focusWidget();
    QVERIFY(inGroup);
    QCOMPARE(inGroup->parentWidget(), f.get(group.toLatin1().constData()));
    // The rest of the group's items follow; then the control after it.
    auto* radios = f.get(group.toLatin1().constData());
    QWidget* last = inGroup;
    // The walk follows the focus chain while it stays among the group's children; the widget after
    // the last of them must be the expected next control.
    for (QWidget* w = inGroup->nextInFocusChain(); w->parentWidget() == radios;
         w = w->nextInFocusChain())
        last = w;
    QCOMPARE(last->nextInFocusChain(), f.get(after.toLatin1().constData()));
}

int main(int argc, char** argv)
{
    // The application object is built before any widget, and qExec then runs the private slots in
    // the order they are declared.
    KivaroApplication app(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
