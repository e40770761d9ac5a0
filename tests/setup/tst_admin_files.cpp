/*
 * Runs the admin program against throwaway folders and checks what it writes on disk. Every file
 * and folder it creates or overwrites must carry no permission bits for group or others. Running
 * out of disk space must end a backup or export with a clear message and leave nothing partial
 * behind. Creating a register must clear aged partial databases but keep a fresh one. The helpers
 * openToOthers, age and SmallDisk prepare or inspect the file system, while the tests reach the
 * program only through runAdminWith or a QProcess.
 */
#include "AdminRun.h"
#include "TestRegister.h"

#include <filesystem>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The path and everything under it that others than its owner may read, write or enter.
QStringList openToOthers(const QString& path)
{
    // The starting path is listed first, so a too-open root is reported even when it has no
    // entries; Hidden makes dot files count too.
    QStringList paths{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    QStringList open;
    for (const QString& each : paths) {
        struct stat status = {};
        // stat follows symbolic links, and a path it cannot stat is skipped. Mode 0600 & 077 is 0
        // and passes, while 0644 & 077 is 044 and is printed as "path 644" in octal, so a failing
        // comparison with an empty list names each offender.
        if (::stat(QFile::encodeName(each).constData(), &status) == 0 && (status.st_mode & 077))
            open << QStringLiteral("%1 %2").arg(each).arg(status.st_mode & 0777, 0, 8);
    }
    return open;
}

// Sets the modification time two hours back, which the last test uses to make a partial database
// look abandoned rather than still being written.
void age(const QString& path)
{
    std::filesystem::last_write_time(std::filesystem::path(path.toStdString()),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(2));
}

// A small file system of its own that fills up, unmounted again with it.
class SmallDisk
{
public:
    // Mounting needs root, so the constructor records failure in m_mounted instead of failing, and
    // the caller skips the test. The mount point is created first because mount needs an existing
    // directory.
    explicit SmallDisk(const QString& path) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    // MNT_DETACH unmounts lazily, so the unmount goes through even if a file on the small disk is
    // still open.
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};
} // namespace

class AdminFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Each test removes the settings, so the run stops at once unless TestRegister confirms
        // they belong to the test alone.
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
        // Whatever the machine's default, the files must come out owner-only.
        ::umask(022);
    }
    void init() { TestRegister::removeSettings(); }
    void cleanupTestCase() { TestRegister::removeSettings(); }

    void everythingWrittenIsTheOwnersOnly();
    void fullDiskIsSaidAsSuch_data();
    void fullDiskIsSaidAsSuch();
    void creatingRemovesStalePartialDatabasesOnly();
};

void AdminFilesTest::everythingWrittenIsTheOwnersOnly()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("new/register"));
    // The register goes two levels below the temporary folder, so the program also creates "new",
    // which is checked with everything inside it.
    QCOMPARE(runAdminWith({QStringLiteral("demo"), root}).code, 0);
    QCOMPARE(openToOthers(dir.filePath(QStringLiteral("new"))), QStringList());

    // Documents the program attached before, open to everybody.
    const QString documents = root + QStringLiteral("/Documents");
    // In Qt's flags 0x7755 gives group and others read and enter on the folder, and 0x6644 below
    // gives them read on each file, so backup and restore start from open sources.
    QVERIFY(QFile::setPermissions(documents, QFileDevice::Permissions(0x7755)));
    const QStringList attached = QDir(documents).entryList(QDir::Files);
    QVERIFY(!attached.isEmpty());
    for (const QString& file : attached)
        QVERIFY(QFile::setPermissions(QDir(documents).filePath(file),
                                      QFileDevice::Permissions(0x6644)));

    QCOMPARE(runAdminWith({QStringLiteral("backup")}).code, 0);
    const QString backups = root + QStringLiteral("/Backups");
    const QString backup = backups + QLatin1Char('/') +
                           QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
    // Removing the first attached file makes restore write it anew, and its mode is then checked.
    QFile::remove(QDir(documents).filePath(attached.first()));
    QCOMPARE(runAdminWith({QStringLiteral("restore"), backup}).code, 0);
    QCOMPARE(openToOthers(backups), QStringList());
    QCOMPARE(openToOthers(QDir(documents).filePath(attached.first())), QStringList());
    QCOMPARE(openToOthers(root + QStringLiteral("/Database")), QStringList());

    const QString exports = dir.filePath(QStringLiteral("exports/today"));
    QCOMPARE(runAdminWith({QStringLiteral("export-csv"), exports}).code, 0);
    QCOMPARE(openToOthers(dir.filePath(QStringLiteral("exports"))), QStringList());
    // Opening the written export and overwriting it with --force checks that replacing an existing
    // file also narrows its mode, not only creating one.
    QVERIFY(QFile::setPermissions(exports + QStringLiteral("/KivMaster.csv"),
                                  QFileDevice::Permissions(0x6644)));
    QCOMPARE(runAdminWith({QStringLiteral("export-csv"), QStringLiteral("--force"), exports}).code,
             0);
    QCOMPARE(openToOthers(dir.filePath(QStringLiteral("exports"))), QStringList());

    // A printout written over a file that was open to everybody.
    const QString pdf = dir.filePath(QStringLiteral("members.pdf"));
    writeFile(pdf, "last year's list");
    QVERIFY(QFile::setPermissions(pdf, QFileDevice::Permissions(0x6644)));
    QProcess report;
    // The report command runs through QProcess with up to 60 seconds to finish, and its stderr
    // becomes the failure message; the "%PDF" check shows a real PDF replaced the old text.
    report.start(QStringLiteral(KIVARO_ADMIN_EXECUTABLE),
                 {QStringLiteral("report"), QStringLiteral("frxReportData"), pdf});
    QVERIFY(report.waitForFinished(60000));
    QVERIFY2(report.exitCode() == 0, report.readAllStandardError().constData());
    QVERIFY(readFile(pdf).startsWith("%PDF"));
    QCOMPARE(openToOthers(pdf), QStringList());
}

void AdminFilesTest::fullDiskIsSaidAsSuch_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("backup") << "backup";
    QTest::newRow("export-csv") << "export-csv";
}

void AdminFilesTest::fullDiskIsSaidAsSuch()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    // disk is declared after dir, so it is destroyed first and unmounts before the temporary
    // folder is deleted.
    const SmallDisk disk(dir.filePath(QStringLiteral("small")));
    if (!disk.mounted())
        QSKIP("needs to mount a small tmpfs (run as root)");
    // Nearly full before the command starts.
    writeFile(dir.filePath(QStringLiteral("small/filler")), QByteArray(56 * 1024, 'f'));
    // The filler takes 56 KiB of the 64 KiB tmpfs, leaving about 8 KiB. The 300 members below
    // carry 300 × 250 = 75,000 characters of notes alone, so no backup or export of them can fit.
    TestRegister reg;
    // BEGIN and COMMIT put the 300 inserts in one transaction.
    reg.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 300; ++i)
        reg.addMember(QStringLiteral("Member%1").arg(i), QStringLiteral("First"),
                      {{QStringLiteral("GeneralNotes"), QString(250, QLatin1Char('n'))}});
    reg.exec(QStringLiteral("COMMIT"));
    reg.writeSettings();
    const QString target = dir.filePath(QStringLiteral("small/target"));
    QStringList arguments{command};
    // backup takes its destination from the user settings, stored with native separators, while
    // export-csv takes it as an argument. Either way, the error must name it in native form and
    // leave no entries under it.
    if (command == QLatin1String("backup")) {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Olvarin Software"),
                  QStringLiteral("Kivaro"))
            .setValue(QStringLiteral("Backups"), native(target));
    } else {
        arguments << target;
    }

    const AdminRun run = runAdminWith(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("the disk that holds %1").arg(native(target))) &&
                 run.err.contains(QStringLiteral("is full")),
             qPrintable(run.err));
    // Nothing cut off is left behind as if it were whole.
    QCOMPARE(entriesUnder(target), QStringList());
}

void AdminFilesTest::creatingRemovesStalePartialDatabasesOnly()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Database"));
    const QString killed = database + QStringLiteral("/Kivaro.sqlite.Ab12Cd.partial");
    const QString running = database + QStringLiteral("/Kivaro.sqlite.Ef34Gh.partial");
    // killed and its journal are aged two hours and running stays fresh. init must remove the aged
    // pair, report only the partial file's path, and keep the fresh partial next to the new
    // database.
    writeFile(killed, "the half-made register of a killed import");
    writeFile(killed + QStringLiteral("-journal"), "its journal");
    age(killed);
    age(killed + QStringLiteral("-journal"));
    writeFile(running, "an import running right now");

    const AdminRun run = runAdminWith({QStringLiteral("init"), dir.path()});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(
                 QStringLiteral("Removed what an interrupted run left: %1").arg(native(killed))),
             qPrintable(run.out));
    QCOMPARE(entriesUnder(database), (QStringList{QStringLiteral("Kivaro.sqlite"),
                                                  QStringLiteral("Kivaro.sqlite.Ef34Gh.partial")}));
}

QTEST_GUILESS_MAIN(AdminFilesTest)
#include "tst_admin_files.moc"
