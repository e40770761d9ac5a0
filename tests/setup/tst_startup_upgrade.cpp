/*
 * Tests what start-up does with a register whose schema version is not the program's own. Each
 * test prepares a register and installs ScriptedDialogs with its answers or passwords. It then
 * calls `openRegisterAtStartUp` with a settings reader and checks the dialog texts that were
 * shown, whether the register opened, the schema version, the rows, and any backup folders. Tests
 * about a register file skip on a server. `cleanup` removes the test settings after every test.
 */
#include "AdminRun.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"

#include "RegisterCheck.h"
#include "RegisterLocation.h"
#include "RegisterOpening.h"
#include "Schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The section argument is ignored. Any name other than DataPath, Reports or Backups gets the
// Documents path.
TDM::SettingReader readerOf(const TPermissions& settings)
{
    return [settings](const QString&, const QString& name) {
        if (name == QLatin1String("DataPath"))
            return settings.DataPath;
        if (name == QLatin1String("Reports"))
            return settings.Reports;
        if (name == QLatin1String("Backups"))
            return settings.Backups;
        return settings.Documents;
    };
}

// Each subfolder of the Backups folder counts as one backup.
QStringList backupFolders(const TPermissions& settings)
{
    return QDir(QDir::fromNativeSeparators(settings.Backups))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}
} // namespace

// What the program does at start-up with a register of another version than its own.
class StartUpUpgradeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Refuses to run without settings of its own, since the tests write and remove them.
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void cleanup() { TestRegister::removeSettings(); }

    void yesUpgradesAfterABackupThenOpens_data();
    void yesUpgradesAfterABackupThenOpens();
    void noLeavesTheRegisterClosedAndUnchanged();
    void failedUpgradeIsShownAndLeavesTheRegisterClosed();
    void newerRegisterIsRefusedSayingSo();
    void olderVersionIsUpgradedOnTheAnswer_data();
    void olderVersionIsUpgradedOnTheAnswer();
    void serverPasswordIsAskedThroughTheDialogs();
};

void StartUpUpgradeTest::yesUpgradesAfterABackupThenOpens_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("the first register") << 0;
    // Version 0 and version 3 are both upgraded directly to the current version.
    QTest::newRow("version 3, before the claims") << 3;
}

void StartUpUpgradeTest::yesUpgradesAfterABackupThenOpens()
{
    QFETCH(int, version);
    if (TestRegister::onServer())
        QSKIP("a register file's own case");
    QTemporaryDir dir;
    const TPermissions settings = writeOlderRegister(dir.path(), version);
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    // A snapshot of all rows is taken at the old version. The upgraded file and the backup must
    // both still hold exactly these rows.
    const auto before = everyRowOf(file, version);
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {true};

    TDM dm;
    openRegisterAtStartUp(dm, readerOf(settings));
    // Exactly one confirmation is shown, naming the register path and its old version.
    QCOMPARE(script->textsOf(QStringLiteral("confirm")),
             QStringList{QStringLiteral("The register %1 was made by an older Kivaro (version %2). "
                                        "Upgrade it now? A checked backup is made first.")
                             .arg(settings.DataPath)
                             .arg(version)});
    QVERIFY(dm.isOpen());
    QCOMPARE(schemaVersionOf(file), Schema::CurrentVersion);
    QCOMPARE(everyRowOf(file, version), before);
    const QStringList backups = backupFolders(settings);
    QCOMPARE(backups.size(), 1);
    // The backup is a folder holding a copy of the register file under its fixed name.
    const QString backup = QDir::fromNativeSeparators(settings.Backups) + QLatin1Char('/') +
                           backups.first() + QStringLiteral("/Kivaro.sqlite");
    // The backup keeps the old version, so it is a copy made before the upgrade.
    QCOMPARE(schemaVersionOf(backup), version);
    QCOMPARE(everyRowOf(backup, version), before);
}

void StartUpUpgradeTest::noLeavesTheRegisterClosedAndUnchanged()
{
    if (TestRegister::onServer())
        QSKIP("a register file's own case");
    QTemporaryDir dir;
    const TPermissions settings = writeOlderRegister(dir.path());
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    const QByteArray bytes = readFile(file);
    ScriptedDialogs* script = ScriptedDialogs::install();
    // Answering no must show no error, leave the register closed, leave the file byte for byte as
    // it was, and make no backup folder.
    script->answers = {false};

    TDM dm;
    openRegisterAtStartUp(dm, readerOf(settings));
    QCOMPARE(script->textsOf(QStringLiteral("confirm")).size(), 1);
    QCOMPARE(script->textsOf(QStringLiteral("error")), QStringList());
    QVERIFY(!dm.isOpen());
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(backupFolders(settings), QStringList());
}

void StartUpUpgradeTest::failedUpgradeIsShownAndLeavesTheRegisterClosed()
{
    if (TestRegister::onServer())
        QSKIP("a register file's own case");
    QTemporaryDir dir;
    TPermissions settings = writeOlderRegister(dir.path());
    // No backup can be written into a file: the upgrade must not go ahead without one.
    settings.Backups = QDir::toNativeSeparators(dir.filePath(QStringLiteral("a-file")));
    // A plain file stands where the Backups folder should be.
    writeFile(dir.filePath(QStringLiteral("a-file")), "not a folder");
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    const QByteArray bytes = readFile(file);
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {true};

    TDM dm;
    // Opening is run through runGuarded here. Success is judged afterwards by the single error
    // shown, the closed register and the unchanged bytes.
    runGuarded([&] { openRegisterAtStartUp(dm, readerOf(settings)); });
    QCOMPARE(script->textsOf(QStringLiteral("error")).size(), 1);
    QVERIFY(!dm.isOpen());
    QCOMPARE(readFile(file), bytes);
    // The register is still at version 0, the version writeOlderRegister gives by default here.
    QCOMPARE(schemaVersionOf(file), 0);
}

void StartUpUpgradeTest::newerRegisterIsRefusedSayingSo()
{
    if (TestRegister::onServer())
        QSKIP("a register file's own case");
    TestRegister reg;
    // Setting the SQLite user_version to 99 marks the file as made by a newer version than the
    // program's own.
    reg.exec(QStringLiteral("PRAGMA user_version = 99"));
    const QByteArray bytes = readFile(reg.databasePath());
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {true};

    TDM dm;
    runGuarded([&] { openRegisterAtStartUp(dm, reg.settingsReader()); });
    // No upgrade question is asked. Only an error naming version 99 is shown, and the file stays
    // unchanged.
    QCOMPARE(script->textsOf(QStringLiteral("confirm")), QStringList());
    const QStringList errors = script->textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("of a newer Kivaro (version 99")),
             qPrintable(errors.first()));
    QVERIFY(!dm.isOpen());
    QCOMPARE(readFile(reg.databasePath()), bytes);
}

void StartUpUpgradeTest::olderVersionIsUpgradedOnTheAnswer_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("yes");
    // Versions 1 and 3 are each tried with a yes and a no, giving four rows.
    for (int version : {1, 3}) {
        QTest::addRow("version %d, yes", version) << version << true;
        QTest::addRow("version %d, no", version) << version << false;
    }
}

// A register made before the dues ledger or before the claims, of either kind: the question says
// how the kind is upgraded, and the answer is done.
void StartUpUpgradeTest::olderVersionIsUpgradedOnTheAnswer()
{
    QFETCH(int, version);
    QFETCH(bool, yes);
    TestRegister reg;
    reg.addMember(QStringLiteral("Abel"), QStringLiteral("Ann"));
    reg.makeOlderVersion(version);
    const QString backups = reg.root() + QStringLiteral("/Backups");
    const TDM::SettingReader settings = reg.settingsReader();
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {yes};

    TDM dm;
    runGuarded([&] {
        openRegisterAtStartUp(dm, [&](const QString& section, const QString& name) {
            // Only Backups is redirected, to a folder under the register's root; every other
            // setting comes from the register's own reader.
            return name == QLatin1String("Backups") ? backups : settings(section, name);
        });
    });
    const QStringList asked = script->textsOf(QStringLiteral("confirm"));
    QCOMPARE(asked.size(), 1);
    // The question's wording depends on the register's kind: a server register is upgraded in one
    // transaction, a file register after a checked backup.
    QVERIFY2(asked.first().contains(TestRegister::onServer()
                                        ? QStringLiteral("The server does it in one transaction")
                                        : QStringLiteral("A checked backup is made first")),
             qPrintable(asked.first()));
    QCOMPARE(script->textsOf(QStringLiteral("error")), QStringList());
    QCOMPARE(dm.isOpen(), yes);
    // A yes brings the register to the current version; a no leaves its version unchanged.
    QCOMPARE(reg.schemaVersion(), yes ? Schema::CurrentVersion : version);
    QCOMPARE(reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 1);
}

// The program's password box is what the server's request for a password reaches.
void StartUpUpgradeTest::serverPasswordIsAskedThroughTheDialogs()
{
    if (!TestRegister::onServer())
        QSKIP("a register file asks for no password");
    // This test needs a server role that has a password. Without one it is skipped.
    const QString role = qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD_ROLE");
    if (role.isEmpty())
        QSKIP("the test server has no password role (scripts/pg-cluster.sh makes one)");
    TestRegister reg;
    const QString user = RegisterLocation(TestRegister::serverAddress()).userName();
    // The user in the address is swapped for the password role, so connecting makes the server ask
    // for that role's password.
    const QString address = reg.databasePath().replace(QStringLiteral("//%1@").arg(user),
                                                       QStringLiteral("//%1@").arg(role));
    // Guards against an address in which the user was not found, which would leave nothing to
    // swap.
    QVERIFY(address != reg.databasePath());
    ScriptedDialogs* script = ScriptedDialogs::install();
    // Gives the scripted password box the password that the server should receive.
    script->passwords = {qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD")};

    TDM dm;
    runGuarded([&] { openRegisterAtStartUp(dm, TestRegister::settingsNaming(address)); });
    const QStringList asked = script->textsOf(QStringLiteral("password"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("asks for a password")),
             qPrintable(asked.first()));
    QCOMPARE(script->textsOf(QStringLiteral("error")), QStringList());
    QVERIFY(dm.isOpen());
    // After opening, the connection holds no stored password.
    QVERIFY(dm.FDConnection.database().password().isEmpty());
}

QTEST_MAIN(StartUpUpgradeTest)
#include "tst_startup_upgrade.moc"
