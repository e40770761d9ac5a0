/*
 * Runs the kivaro-admin executable as a child process in an environment like a bare terminal.
 * Desktop variables are removed, and home, config and temp folders point into throwaway
 * directories. Each row runs its commands in order; each must exit 0 with nothing on stderr, and
 * the temp folder must be empty at the end.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// kivaro-admin run the way an administrator runs it over ssh or on a text console: no desktop
// session, hence no runtime folder, no display and no platform chosen.
class AdminTerminalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsNothingButItsAnswer_data();
    void printsNothingButItsAnswer();
};

// Registers the list type so it can be a QTest data column.
Q_DECLARE_METATYPE(QList<QStringList>)

void AdminTerminalTest::printsNothingButItsAnswer_data()
{
    QTest::addColumn<QList<QStringList>>("commands");
    QTest::newRow("help") << QList<QStringList>{{"--help"}};
    // "@" stands for the throwaway home folder and is replaced before the run.
    QTest::newRow("init") << QList<QStringList>{{"init", "@/register"}};
    QTest::newRow("report after init")
        << QList<QStringList>{{"init", "@/register"}, {"report", "frxReportData", "@/list.pdf"}};
}

void AdminTerminalTest::printsNothingButItsAnswer()
{
    QFETCH(QList<QStringList>, commands);
    QTemporaryDir home;
    QTemporaryDir temp;
    QProcessEnvironment terminal = QProcessEnvironment::systemEnvironment();
    // Without these variables the child sees no runtime folder, display or chosen platform, as in
    // an ssh session.
    for (const char* name : {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        terminal.remove(QString::fromLatin1(name));
    terminal.insert(QStringLiteral("HOME"), home.path());
    terminal.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    terminal.insert(QStringLiteral("TMPDIR"), temp.path());

    // Taken by value so that replaceInStrings edits a copy. All commands of a row share one home,
    // so report finds the register that init made there.
    for (QStringList arguments : commands) {
        arguments.replaceInStrings(QStringLiteral("@"), home.path());
        QProcess admin;
        admin.setProcessEnvironment(terminal);
        admin.start(QStringLiteral(KIVARO_ADMIN_EXECUTABLE), arguments);
        // Waits up to 60 seconds for each command.
        QVERIFY(admin.waitForFinished(60000));
        const QByteArray err = admin.readAllStandardError();
        // The child's stderr serves as the failure message when the exit code is not zero.
        QVERIFY2(admin.exitCode() == 0, err.constData());
        QCOMPARE(QString::fromLocal8Bit(err), QString());
    }
    // Whatever the run needed for itself went with it.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(AdminTerminalTest)
#include "tst_admin_terminal.moc"
