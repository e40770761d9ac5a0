/*
 * Closes the main window through the fixture and checks the backup offer that follows: whether a
 * yes/no question comes, what a yes makes, and what ends up in the Backups folder under the
 * register root. Each test builds a fresh MainFormFixture, seeds backup folders or documents,
 * queues answers in f.dialogs, closes the window through closeWindow, then compares the recorded
 * dialog texts and folder listings. The helpers read the Backups folder, list entries others may
 * use, and reopen the window as the next start of the program would. The umask set in initTestCase
 * applies to every test, and the clock and files changed in one step of a test carry into its
 * later steps.
 */
#include "AdminRun.h"
#include "ErrorHandler.h"
#include "MainFormFixture.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <sys/stat.h>

namespace {
// The exact question expected when no backup with a register file exists; tests compare it whole,
// so any change to the window's wording must be made here too.
const QString neverMade =
    QStringLiteral("No backup of the register has been made yet. Make one now?");

// The tests expect backups under the fixture register's root; when the Backups setting is pointed
// elsewhere, this folder is simply expected to stay empty.
QString backupsOf(const MainFormFixture& f)
{
    return f.reg.root() + QStringLiteral("/Backups");
}

QStringList backupFolders(const MainFormFixture& f)
{
    // Subfolder names only, without . and ..; a Backups folder that does not exist gives an empty
    // list, which the tests read as no backup made.
    return QDir(backupsOf(f)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The paths under a folder that others than its owner may read, write or enter.
QStringList openToOthers(const QString& folder)
{
    // Collects each path from entriesUnder whose mode has any of the six group or other bits,
    // which 077 masks: 0600 or 0700 passes, while 0644 is listed.
    QStringList open;
    for (const QString& entry : entriesUnder(folder)) {
        const QString path = QDir(folder).filePath(entry);
        struct stat status = {};
        // A path that stat cannot read is skipped rather than listed, so only entries that exist
        // and are open count against the backup.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & 077))
            open << path;
    }
    return open;
}

void closeWindow(MainFormFixture& f)
{
    // QVERIFY inside a helper returns only from the helper, so a caller goes on after a failure
    // here; the failure is still recorded for the test.
    f.window->close();
    QVERIFY(!f.window->isVisible());
}

// A main window opened anew over the fixture's register, as at the next start of the program.
void reopen(MainFormFixture& f)
{
    // The old window is destroyed before the dialog log is cleared, so nothing it shows while
    // closing leaks into the next step; the register and files on disk stay, so anything kept
    // there carries over.
    f.window.reset();
    f.dialogs->clear();
    f.open();
}
} // namespace

// What closing the main window offers when the register's last backup is old or missing.
class CloseBackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With 022, new files are still readable by group and others, so openToOthers only passes if
    // the backup code narrows the modes itself.
    void initTestCase()
    {
        // Whatever the machine's default, a backup must come out owner-only.
        ::umask(022);
    }

    void noBackupAsksAndYesMakesOneAsKivaroAdminDoes();
    void noBackupAnsweredNoCloses();
    void askedOnlyWhenTheNewestBackupIsOld_data();
    void askedOnlyWhenTheNewestBackupIsOld();
    void askedOnceADay();
    void windowThatStaysOpenAsksNothing();
    void failedBackupIsSaidAndTheWindowCloses_data();
    void failedBackupIsSaidAndTheWindowCloses();
    void progressCountsTheDocuments();
};

void CloseBackupTest::noBackupAsksAndYesMakesOneAsKivaroAdminDoes()
{
    // Fixed clock and fresh register for this test alone; the backup folder name below depends on
    // that clock.
    MainFormFixture f;
    f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    writeFile(f.reg.documentsPath() + QStringLiteral("/will.pdf"), "WILL");
    writeFile(f.reg.documentsPath() + QStringLiteral("/2024/card.pdf"), "CARD");
    // Documents are written before open, one of them in a subfolder, so the backup must copy a
    // nested tree.
    f.open();
    // One queued yes answers the close-time question and starts the backup.
    f.dialogs->answers = {true};
    closeWindow(f);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNo")), QStringList{neverMade});
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")), QStringList());
    // Named for the moment, in the Backups folder of the settings.
    QCOMPARE(backupFolders(f), QStringList{QStringLiteral("Kivaro-20250307-210502")});
    const QString made = backupsOf(f) + QStringLiteral("/Kivaro-20250307-210502");
    // The copied register must hold the same contents as the live one read through
    // registerContents.
    QCOMPARE(registerContents(made + QStringLiteral("/Kivaro.sqlite")),
             registerContents(f.reg.databasePath()));
    QCOMPARE(readFile(made + QStringLiteral("/Documents/2024/card.pdf")), QByteArray("CARD"));
    // No entry of the new backup may carry group or other bits, despite the umask allowing them.
    QCOMPARE(openToOthers(made), QStringList());

    // kivaro-admin, at the same moment, writes the same beside it.
    const AdminRun admin = runAdminWith({QStringLiteral("backup")});
    QVERIFY2(admin.code == 0, qPrintable(admin.err));
    // Same moment, same name: the second backup gets a -2 suffix instead of overwriting the first.
    QCOMPARE(backupFolders(f), (QStringList{QStringLiteral("Kivaro-20250307-210502"),
                                            QStringLiteral("Kivaro-20250307-210502-2")}));
    // Both runs must produce identical file lists, so the window and the admin command build
    // backups the same way.
    QCOMPARE(entriesUnder(made),
             entriesUnder(backupsOf(f) + QStringLiteral("/Kivaro-20250307-210502-2")));
}

void CloseBackupTest::noBackupAnsweredNoCloses()
{
    MainFormFixture f;
    f.open();
    // A queued no declines; the window still closes and no backup folder is created.
    f.dialogs->answers = {false};
    closeWindow(f);
    // texts() covers every kind of dialog, so this also proves no error or other message followed
    // the refusal.
    QCOMPARE(f.dialogs->texts(), QStringList{neverMade});
    QCOMPARE(backupFolders(f), QStringList());
}

void CloseBackupTest::askedOnlyWhenTheNewestBackupIsOld_data()
{
    // Backup folders, each with its register file unless marked "no file:"; the test's clock says
    // 7 March 2025, 21:05.
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QString>("question"); // empty: none
    // Age counts whole days from the fixed clock; a backup seven days old still passes silently
    // and one eight days old asks, so the limit lies between them.
    QTest::newRow("3 days") << QStringList{"Kivaro-20250304-090000"} << "";
    QTest::newRow("7 days") << QStringList{"Kivaro-20250228-235959"} << "";
    QTest::newRow("8 days") << QStringList{"Kivaro-20250227-000000"}
                            << "The last backup was made 8 days ago. Make one now?";
    // Only the newest backup decides, and a -2 suffix still counts as a backup, so the age comes
    // from that folder.
    QTest::newRow("12 days, older ones too")
        << QStringList{"Kivaro-20250101-120000", "Kivaro-20250223-120000-2"}
        << "The last backup was made 12 days ago. Make one now?";
    // A folder with a -before-restore suffix counts as the newest backup, so the older plain one
    // raises no question.
    QTest::newRow("kept aside by a restore 3 days ago")
        << QStringList{"Kivaro-20250223-120000", "Kivaro-20250304-090000-before-restore"} << "";
    // A folder name without a timestamp and a timestamped folder lacking its register file are
    // both ignored, so the never-made question comes.
    QTest::newRow("only folders that are no backups")
        << QStringList{"Kivaro-notes", "no file:Kivaro-20250304-090000"} << neverMade;
}

void CloseBackupTest::askedOnlyWhenTheNewestBackupIsOld()
{
    QFETCH(QStringList, backups);
    QFETCH(QString, question);
    MainFormFixture f;
    for (const QString& backup : backups) {
        // The prefix "no file:" is 8 characters, so mid(8) leaves the bare folder name; such
        // folders are made empty, the others get a register file.
        if (backup.startsWith(QLatin1String("no file:")))
            QVERIFY(QDir().mkpath(backupsOf(f) + QLatin1Char('/') + backup.mid(8)));
        else
            writeFile(backupsOf(f) + QLatin1Char('/') + backup + QStringLiteral("/Kivaro.sqlite"),
                      "a backup");
    }
    f.open();
    closeWindow(f);
    QCOMPARE(f.dialogs->texts(), question.isEmpty() ? QStringList() : QStringList{question});
    // Closing must leave the number of seeded folders unchanged, whether or not it asked.
    QCOMPARE(backupFolders(f).size(), backups.size());
}

// Answered or not, the question comes once a day, and the day it came is kept with the user's
// choices, never in the settings.
void CloseBackupTest::askedOnceADay()
{
    MainFormFixture f;
    f.open();
    // Settings bytes taken before the first question, to prove at the end that recording the day
    // asked left them untouched.
    const QByteArray settings = readFile(TestRegister::settingsFile());
    closeWindow(f);
    QCOMPARE(f.dialogs->texts(), QStringList{neverMade});

    // A new window on the same day asks nothing, so the day asked must be kept on disk rather than
    // in the old window.
    reopen(f);
    closeWindow(f);
    QCOMPARE(f.dialogs->texts(), QStringList());

    // Moving the fixed clock one day forward makes the question due again in the next window.
    Clock::setFixed(MainFormFixture::fixedNow().addDays(1));
    reopen(f);
    closeWindow(f);
    QCOMPARE(f.dialogs->texts(), QStringList{neverMade});
    QCOMPARE(readFile(TestRegister::settingsFile()), settings);
    // The day asked lives in the user-choices file that userChoicesFile gives for TDM::KeyPath,
    // which must now exist.
    QVERIFY(QFile::exists(userChoicesFile(TDM::KeyPath)));
}

// Cancel to the question about typed changes keeps the window open, and then nothing more is
// asked; once it closes, the backup is offered.
void CloseBackupTest::windowThatStaysOpenAsksNothing()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    // An unsaved edit to the town field makes closing first ask the three-way question about typed
    // changes.
    f.edit("sEdtTown")->setText(QStringLiteral("Elsewhere"));
    f.dialogs->threeWayAnswers = {Dialogs::Answer::Cancel};
    // close() directly rather than closeWindow, since the window is expected to stay visible here.
    f.window->close();
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNo")), QStringList());

    // Answering No lets the close go ahead; only then does the backup offer come, once.
    f.dialogs->threeWayAnswers = {Dialogs::Answer::No};
    closeWindow(f);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNo")), QStringList{neverMade});
}

void CloseBackupTest::failedBackupIsSaidAndTheWindowCloses_data()
{
    QTest::addColumn<QString>("backups"); // the Backups setting: "file" names a file
    QTest::addColumn<QString>("reason");
    // The test replaces "file" with an ordinary file named a-file under the register root, which
    // the reason then names.
    QTest::newRow("a file") << "file"
                            << "a-file is not a folder";
    // A relative setting is reported with its own text in quotes.
    QTest::newRow("relative") << "Backups"
                              << "The Backups setting \"Backups\" is not a full folder path";
}

void CloseBackupTest::failedBackupIsSaidAndTheWindowCloses()
{
    QFETCH(QString, backups);
    QFETCH(QString, reason);
    MainFormFixture f;
    f.open();
    if (backups == QLatin1String("file")) {
        backups = f.reg.root() + QStringLiteral("/a-file");
        writeFile(backups, "not a folder");
    }
    // Set after open, so this case works only while the backup folder is read at close time rather
    // than when the window opens.
    Permissions.Backups = backups;
    // Yes starts a backup that must fail; the window still closes after the error.
    f.dialogs->answers = {true};
    closeWindow(f);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("yesNo")), QStringList{neverMade});
    const QStringList errors = f.dialogs->textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    // The single error keeps a fixed prefix and contains the reason; the full text is printed if
    // the check fails.
    QVERIFY2(errors.first().startsWith(QLatin1String("Kivaro: No backup was made: ")) &&
                 errors.first().contains(reason),
             qPrintable(errors.first()));
    QCOMPARE(backupFolders(f), QStringList());
}

// A register with many documents: the bar counts them as they are copied.
void CloseBackupTest::progressCountsTheDocuments()
{
    MainFormFixture f;
    // Thirty documents, so the progress dialog has a count to show.
    constexpr int documents = 30;
    for (int i = 0; i < documents; ++i)
        writeFile(f.reg.documentsPath() + QStringLiteral("/scan%1.pdf").arg(i), "SCAN");
    f.open();
    QStringList seen;
    QTimer watcher;
    // A zero-interval timer fires on each pass of the event loop, so it samples the dialog
    // whenever the backup lets events run; if copying never processes events, nothing is seen.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Each visible progress dialog is logged as its maximum followed by its label, such as "30
        // Copying the documents into the backup: 30 of 30".
        for (const QProgressDialog* progress : f.window->findChildren<QProgressDialog*>())
            if (progress->isVisible())
                seen << QStringLiteral("%1 %2").arg(progress->maximum()).arg(progress->labelText());
    });
    watcher.start();
    f.dialogs->answers = {true};
    closeWindow(f);
    // Stopped right after close returns, so no later dialog is sampled.
    watcher.stop();
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")), QStringList());
    // Only the final state is required; on failure every sample is printed, joined by " | ".
    QVERIFY2(seen.contains(QStringLiteral("30 Copying the documents into the backup: 30 of 30")),
             qPrintable(seen.join(QLatin1String(" | "))));
    QCOMPARE(backupFolders(f).size(), 1);
}

int main(int argc, char** argv)
{
    // The program's own application object is built instead of using QTEST_MAIN, and argv then
    // goes to QTest::qExec so test selection options still work.
    KivaroApplication app(argc, argv);
    CloseBackupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closebackup.moc"
