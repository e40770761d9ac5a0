/*
 * Tests the admin program's init and demo commands, its usage errors and its help. Each test runs
 * the admin with a list of arguments, checks the exit code and the standard output and error text,
 * then looks at the files under a temporary directory and at the settings the run wrote. Settings
 * are read back through QSettings in the user scope the application uses. Register contents are
 * checked by opening a TDM module from those settings and counting rows with SQL. init() clears
 * the test settings before every test function and data row, so no case sees a DataPath left by
 * another.
 */
#include "AdminCommands.h"
#include "AdminRun.h"
#include "Dues.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <set>

namespace {
// Reads one value as a string from the user-scope native settings store under the application's
// organisation and name; a missing key gives an empty string.
QString setting(const QString& name)
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"))
        .value(name)
        .toString();
}

// Adapts setting() to the reader that TDM::OnCreate takes; the first argument is ignored, so every
// lookup goes by name alone.
TDM::SettingReader fromSettings()
{
    return [](const QString&, const QString& name) { return setting(name); };
}

// Settings hold paths with the platform's separators, so expected paths are converted before
// comparing; on Windows "/" becomes "\".
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A count from the demo register through the program's own statement class.
int count(TDM& dm, const QString& sql)
{
    // Reuses the module's action query, so each call replaces the statement before it; the SQL
    // must name its result column n, because the value is read from that field of the current row
    // after open.
    dm.FDActionQuery.setSql(sql);
    dm.FDActionQuery.open();
    return int(dm.FDActionQuery.field(QStringLiteral("n")).asInteger());
}

// Every table's rows, with the documents' folder left out so that two registers compare.
QMap<QString, QList<QVariantMap>> contentsWithoutFolders(const QString& databaseFile)
{
    // Document_Name holds a full path inside the register's own Documents folder, so two registers
    // made in different directories differ there; keeping only the file name, e.g.
    // "/tmp/a/Documents/x.pdf" -> "x.pdf", lets them compare equal.
    auto contents = registerContents(databaseFile);
    for (QVariantMap& row : contents[QStringLiteral("Documents")])
        row[QStringLiteral("Document_Name")] =
            QFileInfo(row.value(QStringLiteral("Document_Name")).toString()).fileName();
    return contents;
}
} // namespace

class AdminInitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every test writes and deletes settings, so the run stops here unless the settings
        // location belongs to the tests.
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
    }
    // Runs before each test function and each data row, so every case starts with no settings
    // file; refusesToReplace relies on this to decide from its settingsExist column alone.
    void init() { TestRegister::removeSettings(); }
    void cleanupTestCase() { TestRegister::removeSettings(); }

    void initCreatesRegisterFoldersAndSettings();
    void refusesToReplace_data();
    void refusesToReplace();
    void forceReplacesOnlyTheSettings();
    void badArgumentIsOneLineAndExitCodeTwo_data();
    void badArgumentIsOneLineAndExitCodeTwo();
    void everyCommandHasHelp();
    void demoRegisterShowsEveryFeature();
    void demoIsTheSameEveryTime();
    void executableRefusesBadArgumentAndCreates();
};

// The register root, "new register", is not created beforehand. init must create it with Database,
// Documents, Reports and Backups, exit 0 with nothing on stderr, and store absolute native paths
// to the database and to the three folders.
void AdminInitTest::initCreatesRegisterFoldersAndSettings()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("new register"));
    const AdminRun run = runAdminWith({QStringLiteral("init"), root});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    const QString database = root + QStringLiteral("/Database/Kivaro.sqlite");
    QVERIFY(QFileInfo(database).isFile());
    for (const char* folder : {"Documents", "Reports", "Backups"})
        QVERIFY2(QFileInfo(root + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);
    QCOMPARE(setting(QStringLiteral("DataPath")), native(database));
    QCOMPARE(setting(QStringLiteral("Documents")), native(root + QStringLiteral("/Documents")));
    QCOMPARE(setting(QStringLiteral("Reports")), native(root + QStringLiteral("/Reports")));
    QCOMPARE(setting(QStringLiteral("Backups")), native(root + QStringLiteral("/Backups")));
    QVERIFY(QFileInfo(setting(QStringLiteral("DataPath"))).isAbsolute());

    // Opens the new register the way the application does, from the settings just written; the
    // master table must be open and empty.
    TDM dm;
    dm.OnCreate(fromSettings());
    QVERIFY(dm.FDTblMaster.active());
    QCOMPARE(count(dm, QStringLiteral("select count(*) as n from KivMaster")), 0);
    // Only the database file may be left in the Database folder after init.
    QCOMPARE(entriesUnder(root + QStringLiteral("/Database")),
             QStringList{QStringLiteral("Kivaro.sqlite")});
}

void AdminInitTest::refusesToReplace_data()
{
    // Each row gives the command, whether --force is passed, what exists beforehand, and text the
    // error must contain. An existing database is refused even with --force; existing settings
    // without --force are refused with a hint that names --force.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("databaseExists");
    QTest::addColumn<bool>("settingsExist");
    QTest::addColumn<QString>("message");
    QTest::newRow("init over a database")
        << "init" << false << true << false << "never overwritten";
    QTest::newRow("init over a database, forced")
        << "init" << true << true << false << "never overwritten";
    QTest::newRow("demo over a database, forced")
        << "demo" << true << true << true << "never overwritten";
    QTest::newRow("init with settings") << "init" << false << false << true << "--force";
    QTest::newRow("demo with settings") << "demo" << false << false << true << "--force";
}

void AdminInitTest::refusesToReplace()
{
    QFETCH(QString, command);
    QFETCH(bool, force);
    QFETCH(bool, databaseExists);
    QFETCH(bool, settingsExist);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Database/Kivaro.sqlite"));
    if (databaseExists)
        writeFile(database, "the only copy of the register");
    if (settingsExist)
        writeFile(TestRegister::settingsFile(), "[General]\nDataPath=/elsewhere/Kivaro.sqlite\n");
    // Snapshots taken before the run. After a refusal (exit code 1), the directory listing, the
    // database bytes and the settings bytes must all be unchanged, so a refused command may create
    // nothing, not even part of the tree.
    const QStringList before = entriesUnder(dir.path());
    const QByteArray settingsBefore = readFile(TestRegister::settingsFile());

    QStringList arguments{command};
    if (force)
        arguments << QStringLiteral("--force");
    // DIR is appended last, after the optional --force, e.g. {"demo", "--force", DIR}.
    const AdminRun run = runAdminWith(arguments << dir.path());
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(entriesUnder(dir.path()), before);
    if (databaseExists)
        QCOMPARE(readFile(database), QByteArray("the only copy of the register"));
    QCOMPARE(readFile(TestRegister::settingsFile()), settingsBefore);
}

void AdminInitTest::forceReplacesOnlyTheSettings()
{
    QTemporaryDir dir;
    // Only settings exist here, so --force lets init go ahead, and DataPath must then point at the
    // new database instead of the old value.
    writeFile(TestRegister::settingsFile(), "[General]\nDataPath=/elsewhere/Kivaro.sqlite\n");
    const AdminRun run =
        runAdminWith({QStringLiteral("init"), QStringLiteral("--force"), dir.path()});
    QCOMPARE(run.code, 0);
    QCOMPARE(setting(QStringLiteral("DataPath")),
             native(dir.filePath(QStringLiteral("Database/Kivaro.sqlite"))));
}

void AdminInitTest::badArgumentIsOneLineAndExitCodeTwo_data()
{
    // Usage errors. Each message is a fragment that the one-line error must contain, e.g. "--keep"
    // when the count is 0 and the quoted "ten" when it is not a number.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{} << "no command";
    QTest::newRow("unknown command")
        << QStringList{"frobnicate"} << "unknown command \"frobnicate\"";
    QTest::newRow("no DIR") << QStringList{"init"} << "init needs DIR";
    QTest::newRow("two DIRs") << QStringList{"demo", "a", "b"} << "unexpected argument \"b\"";
    QTest::newRow("empty DIR") << QStringList{"init", ""} << "DIR is empty";
    QTest::newRow("unknown option") << QStringList{"init", "--overwrite", "x"} << "overwrite";
    QTest::newRow("keep zero") << QStringList{"backup", "--keep", "0"} << "--keep";
    QTest::newRow("keep a word") << QStringList{"backup", "--keep=ten"} << "\"ten\"";
    QTest::newRow("no Access file")
        << QStringList{"import-access", "/no/such/Old.accdb", "x"} << "does not exist";
    // The Access file given is the test binary itself, which exists, so the existence check passes
    // and the error has to come from --documents-from given on its own.
    QTest::newRow("documents-from alone")
        << QStringList{"import-access", "--documents-from", "C:\\Docs",
                       QCoreApplication::applicationFilePath(), "x"}
        << "together";
    QTest::newRow("no backup") << QStringList{"restore", "/no/such/backup"} << "does not exist";
    QTest::newRow("check takes nothing") << QStringList{"check", "now"} << "unexpected argument";
}

void AdminInitTest::badArgumentIsOneLineAndExitCodeTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const AdminRun run = runAdminWith(arguments);
    // Usage errors exit with 2, apart from the 1 of refused replacements. Nothing goes to stdout,
    // and stderr is exactly one prefixed line ending in a newline. No settings file may be
    // written.
    QCOMPARE(run.code, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("kivaro-admin: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY(run.err.endsWith(QLatin1Char('\n')));
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
}

void AdminInitTest::everyCommandHasHelp()
{
    const AdminRun overview = runAdminWith({QStringLiteral("--help")});
    QCOMPARE(overview.code, 0);
    for (const AdminCommand& command : adminCommands()) {
        // Each command must appear in the top-level help indented by two spaces; its own help must
        // start with a usage line naming it and mention every argument and the first name of each
        // option.
        QVERIFY2(overview.out.contains(QStringLiteral("  ") + command.name),
                 qPrintable(command.name));
        // A command of two words ("dues pay") is typed as two arguments.
        const AdminRun help = runAdminWith(command.name.split(QLatin1Char(' ')) +
                                           QStringList{QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: kivaro-admin ") + command.name),
                 qPrintable(help.out));
        for (const QString& argument : command.arguments)
            QVERIFY2(help.out.contains(argument), qPrintable(help.out));
        for (const QCommandLineOption& option : command.options)
            QVERIFY2(help.out.contains(QStringLiteral("--") + option.names().first()),
                     qPrintable(help.out));
    }
}

void AdminInitTest::demoRegisterShowsEveryFeature()
{
    QTemporaryDir dir;
    // demo builds a sample register. The checks below each require rows for a case the application
    // handles; the member total is a range (55 to 65) and not an exact number.
    const AdminRun run = runAdminWith({QStringLiteral("demo"), dir.path()});
    QCOMPARE(run.code, 0);
    TDM dm;
    dm.OnCreate(fromSettings());

    const int members = count(dm, QStringLiteral("select count(*) as n from KivMaster"));
    QVERIFY2(members >= 55 && members <= 65, qPrintable(QString::number(members)));
    // At least three members in each of the six companies, and exactly one member outside them.
    for (const char* code : {"Engine", "Hooks", "Hose", "Salvage", "Rescue", "Bay"})
        QVERIFY2(
            count(dm, QStringLiteral("select count(*) as n from KivMaster where Company = '%1'")
                          .arg(QLatin1String(code))) >= 3,
            code);
    QCOMPARE(count(dm, QStringLiteral("select count(*) as n from KivMaster where Company not in "
                                      "('Engine','Hooks','Hose','Salvage','Rescue','Bay')")),
             1);
    QVERIFY(count(dm, QStringLiteral(
                          "select count(*) as n from KivMaster where Relation = '****'")) >= 2);
    QCOMPARE(
        count(dm, QStringLiteral("select count(*) as n from KivMaster where Relation is null")), 1);
    QVERIFY(count(dm, QStringLiteral("select count(*) as n from KivMaster where Cards = 1")) >= 3);
    QCOMPARE(
        count(dm, QStringLiteral(
                      "select count(*) as n from KivMaster where Cards = 1 and Relation = '****'")),
        0);
    QVERIFY(
        count(dm,
              QStringLiteral(
                  "select count(*) as n from KivMaster where Cards = 0 and Relation <> '****'")) >=
        3);
    QVERIFY(count(dm, QStringLiteral(
                          "select count(*) as n from KivMaster where JoinKiv is null")) >= 2);
    QCOMPARE(count(dm, QStringLiteral(
                           "select count(*) as n from KivMaster where LastName = 'Van Dyke'")),
             1);
    QCOMPARE(count(dm, QStringLiteral("select count(*) as n from KivMaster where Firstname = ''")),
             1);
    // A <> comparison is not true for a null Relation, so the one member with a null Relation is
    // outside this check as well as the '****' rows.
    QCOMPARE(
        count(dm, QStringLiteral("select count(*) as n from KivMaster where Relation <> '****' "
                                 "and (KivLast is null or KivFirst is null)")),
        0);
    // Exactly one Certificate value is shared by exactly two members.
    QCOMPARE(
        count(dm, QStringLiteral(
                      "select count(*) as n from (select Certificate from KivMaster "
                      "where Certificate is not null group by Certificate having count(*) = 2)")),
        1);
    QVERIFY(count(dm, QStringLiteral(
                          "select count(*) as n from KivMaster where Certificate is null")) >= 1);
    // count(zip) skips null zips; some zips must start with "11" and some must not, so the zip
    // condition splits the members.
    const int zip11 =
        count(dm, QStringLiteral("select count(zip) as n from KivMaster where left(zip,2) = '11'"));
    QVERIFY(zip11 > 0 && zip11 < members);
    QVERIFY(count(dm, QStringLiteral("select count(*) as n from NonMembers")) >= 3);
    QVERIFY(count(dm, QStringLiteral("select count(*) as n from Deletions")) >= 2);

    dm.FDGetDocuments.setSql(QStringLiteral("select * from Documents"));
    dm.FDGetDocuments.open();
    QVERIFY(dm.FDGetDocuments.recordCount() >= 1);
    for (; !dm.FDGetDocuments.eof(); dm.FDGetDocuments.next()) {
        const QString file = dm.FDGetDocuments.field(QStringLiteral("Document_Name")).asString();
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        // QFileInfo gives forward slashes, so the stored Documents folder is converted before
        // comparing; every document must be a file directly inside it.
        QCOMPARE(QFileInfo(file).absolutePath(), QDir::fromNativeSeparators(Permissions.Documents));
    }

    // The dues ledger shows every kind of year.
    std::set<Dues::State> states;
    // The set must equal the four states exactly, so a state that is missing or an extra state
    // fails the comparison.
    Dues::forEachMemberYears(dm, Dues::nextYear(), [&](const Dues::MemberYears& member) {
        for (const Dues::YearState& year : member.years)
            states.insert(year.state);
    });
    QCOMPARE(states, (std::set<Dues::State>{Dues::State::Paid, Dues::State::PartPaid,
                                            Dues::State::Owed, Dues::State::Exempt}));

    // The member list as the main window fills it.
    dm.FDGetMembers.setSql(
        QStringLiteral("Select ID, LastName, FirstName, Year(JoinKiv) as YearJoin, "
                       "cards from kivmaster order by lastname,firstname"));
    // The row count must equal the earlier member total, so this query, with its Year() call and
    // ordering, leaves out no member.
    dm.FDGetMembers.open();
    QCOMPARE(dm.FDGetMembers.recordCount(), members);
}

void AdminInitTest::demoIsTheSameEveryTime()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // Both runs share one settings store, and the first run has already written it; without
    // --force the second demo would be refused, as in refusesToReplace.
    QCOMPARE(runAdminWith({QStringLiteral("demo"), first.path()}).code, 0);
    QCOMPARE(runAdminWith({QStringLiteral("demo"), QStringLiteral("--force"), second.path()}).code,
             0);
    // Apart from document folders, the two registers must have equal table rows and identical file
    // trees, so the demo data cannot depend on when or where it is built.
    QCOMPARE(contentsWithoutFolders(second.filePath(QStringLiteral("Database/Kivaro.sqlite"))),
             contentsWithoutFolders(first.filePath(QStringLiteral("Database/Kivaro.sqlite"))));
    QCOMPARE(entriesUnder(second.path()), entriesUnder(first.path()));
}

void AdminInitTest::executableRefusesBadArgumentAndCreates()
{
    QProcess bad;
    // Starts the built executable as a separate process with a 30-second limit; the whole stderr
    // text for a missing DIR is checked exactly, including the pointer to the command's help.
    bad.start(QStringLiteral(KIVARO_ADMIN_EXECUTABLE), {QStringLiteral("init")});
    QVERIFY(bad.waitForFinished(30000));
    QCOMPARE(bad.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(bad.readAllStandardError()),
             QStringLiteral("kivaro-admin: init needs DIR (see kivaro-admin init --help)\n"));

    QTemporaryDir dir;
    QProcess good;
    // A valid run of the same executable must create the database and store its native path as
    // DataPath.
    good.start(QStringLiteral(KIVARO_ADMIN_EXECUTABLE), {QStringLiteral("init"), dir.path()});
    QVERIFY(good.waitForFinished(30000));
    QCOMPARE(good.exitCode(), 0);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Database/Kivaro.sqlite"))).isFile());
    QCOMPARE(setting(QStringLiteral("DataPath")),
             native(dir.filePath(QStringLiteral("Database/Kivaro.sqlite"))));
}

// Provides a main with a non-GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(AdminInitTest)
#include "tst_admin_init.moc"
