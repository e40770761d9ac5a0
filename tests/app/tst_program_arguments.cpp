/*
 * Checks how the program treats its command line, in two ways. In process, it builds an argv and
 * calls informationAsked, which returns text only when help or the version is asked for. As a
 * separate process, it starts the built executable with every display variable removed, so the
 * program must print and end with 0 without opening a window. Each check is data-driven: a _data
 * slot fills named rows and QTest runs the matching slot once per row.
 */
#include "ProgramRun.h"

#include <QProcess>
#include <QTest>

// The program reads no command line but its help and its version, which it prints and ends on,
// before it needs a display.
class ProgramArgumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersHelpAndVersion_data();
    void answersHelpAndVersion();
    void installedProgramPrintsAndEnds_data();
    void installedProgramPrintsAndEnds();
};

void ProgramArgumentsTest::answersHelpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("begins"); // empty: nothing is printed, the program starts
    const QString help = QStringLiteral("Usage: kivaro [--help | --version]\n");
    const QString version = QStringLiteral("kivaro " KIVARO_VERSION "\n");
    QTest::newRow("no argument") << QStringList() << QString();
    QTest::newRow("--help") << QStringList{"--help"} << help;
    QTest::newRow("-h") << QStringList{"-h"} << help;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    // Help wins even when --version comes first in the list.
    QTest::newRow("help before the version") << QStringList{"--version", "--help"} << help;
    QTest::newRow("an unknown argument is ignored") << QStringList{"--frobnicate"} << QString();
    // A plain argument before the option does not stop the option from being seen.
    QTest::newRow("among ignored ones") << QStringList{"register.sqlite", "--version"} << version;
    // Only an exact option matches, so a file name that begins like an option is passed over and
    // nothing is printed.
    QTest::newRow("a file named like an option is no option")
        << QStringList{"--version.txt"} << QString();
}

void ProgramArgumentsTest::answersHelpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, begins);
    // The program name comes first so the arguments start at index 1, as in a real main.
    QList<QByteArray> texts{"kivaro"};
    for (const QString& argument : arguments)
        texts << argument.toLocal8Bit();
    // argv holds pointers into texts, which stays unchanged and alive until informationAsked
    // returns.
    std::vector<const char*> argv;
    for (const QByteArray& text : texts)
        argv.push_back(text.constData());
    const std::optional<QString> printed = informationAsked(int(argv.size()), argv.data());
    QCOMPARE(printed.has_value(), !begins.isEmpty());
    if (printed)
        QVERIFY2(printed->startsWith(begins), qPrintable(*printed));
}

void ProgramArgumentsTest::installedProgramPrintsAndEnds_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("lines"); // among what it prints
    QTest::newRow("--version") << "--version" << QStringList{"kivaro " KIVARO_VERSION};
    QTest::newRow("--help") << "--help"
                            << QStringList{"Usage: kivaro [--help | --version]",
                                           "  kivaro-admin init FOLDER    an empty register under "
                                           "FOLDER",
                                           "  --version      Show the version."};
}

// Run as a user runs it, with no display to open a window on: it prints, and ends with 0.
void ProgramArgumentsTest::installedProgramPrintsAndEnds()
{
    QFETCH(QString, option);
    QFETCH(QStringList, lines);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed, a program that needed a display before answering could not end with 0
    // and an empty standard error.
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(display));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KIVARO_EXECUTABLE), {option});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    QVERIFY(program.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    for (const QString& line : lines)
        QVERIFY2(out.split(QLatin1Char('\n')).contains(line), qPrintable(out));
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
}

// This main makes a non-GUI application, so the in-process rows run without any display.
QTEST_GUILESS_MAIN(ProgramArgumentsTest)
#include "tst_program_arguments.moc"
