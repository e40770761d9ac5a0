#include "AdminRun.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"

#include "RegisterCheck.h"
#include "RegisterOpening.h"
#include "Schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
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
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    void cleanup() { TestRegister::removeSettings(); }

    void yesUpgradesAfterABackupThenOpens();
    void noLeavesTheRegisterClosedAndUnchanged();
    void failedUpgradeIsShownAndLeavesTheRegisterClosed();
    void newerRegisterIsRefusedSayingSo();
};

void StartUpUpgradeTest::yesUpgradesAfterABackupThenOpens()
{
    QTemporaryDir dir;
    const TPermissions settings = writeOlderRegister(dir.path());
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    const auto before = registerContents(file);
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {true};

    TDM dm;
    openRegisterAtStartUp(dm, readerOf(settings));
    QCOMPARE(script->textsOf(QStringLiteral("confirm")),
             QStringList{QStringLiteral("The register %1 was made by an older Kivaro (version 0). "
                                        "Upgrade it now? A checked backup is made first.")
                             .arg(settings.DataPath)});
    QVERIFY(dm.isOpen());
    QCOMPARE(schemaVersionOf(file), Schema::CurrentVersion);
    QCOMPARE(registerContents(file), before);
    const QStringList backups = backupFolders(settings);
    QCOMPARE(backups.size(), 1);
    const QString backup = QDir::fromNativeSeparators(settings.Backups) + QLatin1Char('/') +
                           backups.first() + QStringLiteral("/Kivaro.sqlite");
    QCOMPARE(schemaVersionOf(backup), 0);
    QCOMPARE(registerContents(backup), before);
}

void StartUpUpgradeTest::noLeavesTheRegisterClosedAndUnchanged()
{
    QTemporaryDir dir;
    const TPermissions settings = writeOlderRegister(dir.path());
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    const QByteArray bytes = readFile(file);
    ScriptedDialogs* script = ScriptedDialogs::install();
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
    QTemporaryDir dir;
    TPermissions settings = writeOlderRegister(dir.path());
    // No backup can be written into a file: the upgrade must not go ahead without one.
    settings.Backups = QDir::toNativeSeparators(dir.filePath(QStringLiteral("a-file")));
    writeFile(dir.filePath(QStringLiteral("a-file")), "not a folder");
    const QString file = QDir::fromNativeSeparators(settings.DataPath);
    const QByteArray bytes = readFile(file);
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {true};

    TDM dm;
    runGuarded([&] { openRegisterAtStartUp(dm, readerOf(settings)); });
    QCOMPARE(script->textsOf(QStringLiteral("error")).size(), 1);
    QVERIFY(!dm.isOpen());
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(schemaVersionOf(file), 0);
}

void StartUpUpgradeTest::newerRegisterIsRefusedSayingSo()
{
    TestRegister reg;
    reg.exec(QStringLiteral("PRAGMA user_version = 99"));
    const QByteArray bytes = readFile(reg.databasePath());
    ScriptedDialogs* script = ScriptedDialogs::install();
    script->answers = {true};

    TDM dm;
    runGuarded([&] { openRegisterAtStartUp(dm, reg.settingsReader()); });
    QCOMPARE(script->textsOf(QStringLiteral("confirm")), QStringList());
    const QStringList errors = script->textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("of a newer Kivaro (version 99")),
             qPrintable(errors.first()));
    QVERIFY(!dm.isOpen());
    QCOMPARE(readFile(reg.databasePath()), bytes);
}

QTEST_MAIN(StartUpUpgradeTest)
#include "tst_startup_upgrade.moc"
