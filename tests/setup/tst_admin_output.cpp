#include "AdminRun.h"
#include "Clock.h"
#include "RegisterSettings.h"
#include "TestRegister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What kivaro-admin prints, word for word: the help of every command, and the answers of a few
// commands on the demo register. Each transcript under the fixtures is a run of sections:
//   $ ARGUMENTS      (split on spaces; DIR stands for the test's own folder, FIXTURES for the
//                    transcripts' folder)
//   what it prints, until
//   ! stderr         (optional: what it says as an error, until)
//   ! exit N
// In the output, the folders' paths are written DIR and FIXTURES, the settings' place SETTINGS, and
// the writer the history names WHO.
namespace {
struct Section
{
    QString arguments;
    QString out;
    QString err;
    int code = -1;
};

QList<Section> sectionsOf(const QString& transcript)
{
    QList<Section> sections;
    QString* into = nullptr;
    const QStringList lines = transcript.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("$ "))) {
            sections.append({line.mid(2), {}, {}, -1});
            into = &sections.last().out;
        } else if (line == QLatin1String("! stderr") && into) {
            into = &sections.last().err;
        } else if (line.startsWith(QLatin1String("! exit ")) && into) {
            sections.last().code = line.mid(7).toInt();
            into = nullptr;
        } else if (into) {
            *into += line + QLatin1Char('\n');
        }
    }
    return sections;
}

QString transcriptNamed(const QString& name)
{
    QFile file(QStringLiteral(KIVARO_ADMIN_OUTPUT_FIXTURES "/%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}
} // namespace

class AdminOutputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestRegister::settingsAreTheTestsOwn(),
                 "run through ctest, which gives the test settings of its own");
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    }
    void cleanupTestCase() { Clock::release(); }

    void printsAsBefore_data();
    void printsAsBefore();
    void versionIsTheProgramsOwn();
};

void AdminOutputTest::printsAsBefore_data()
{
    QTest::addColumn<QString>("transcript");
    QTest::newRow("help") << "help";
    QTest::newRow("demo register") << "demo";
}

void AdminOutputTest::printsAsBefore()
{
    QFETCH(QString, transcript);
    TestRegister::removeSettings();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString fixtures = QStringLiteral(KIVARO_ADMIN_OUTPUT_FIXTURES);
    const QList<Section> sections = sectionsOf(transcriptNamed(transcript));
    QVERIFY(!sections.isEmpty());
    for (const Section& section : sections) {
        QVERIFY2(section.code >= 0, qPrintable(section.arguments + ": no exit code written"));
        QStringList arguments = section.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        arguments.replaceInStrings(QStringLiteral("DIR"), root);
        arguments.replaceInStrings(QStringLiteral("FIXTURES"), fixtures);
        const AdminRun run = runAdminWith(arguments);
        const auto masked = [&root, &fixtures](QString text) {
            return text.replace(RegisterSettings::location(), QStringLiteral("SETTINGS"))
                .replace(QDir::toNativeSeparators(root), QStringLiteral("DIR"))
                .replace(QDir::toNativeSeparators(fixtures), QStringLiteral("FIXTURES"))
                .replace(QStringLiteral(",\"%1\",").arg(TestRegister::expectedWriter()),
                         QStringLiteral(",\"WHO\","));
        };
        const QByteArray what = section.arguments.toUtf8();
        QVERIFY2(masked(run.out) == section.out,
                 (what + ", printed:\n" + masked(run.out).toUtf8()).constData());
        QVERIFY2(masked(run.err) == section.err,
                 (what + ", said:\n" + masked(run.err).toUtf8()).constData());
        QVERIFY2(run.code == section.code,
                 (what + ", exit " + QByteArray::number(run.code)).constData());
    }
    TestRegister::removeSettings();
}

// The version the tool was built as, printed like any other answer.
void AdminOutputTest::versionIsTheProgramsOwn()
{
    const AdminRun run = runAdminWith({QStringLiteral("--version")});
    QCOMPARE(run.out, QStringLiteral("kivaro-admin " KIVARO_VERSION "\n"));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
}

QTEST_GUILESS_MAIN(AdminOutputTest)
#include "tst_admin_output.moc"
