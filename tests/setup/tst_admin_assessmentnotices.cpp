/*
 * Tests the admin tool's assessment notices, labels and e-mail list, and checks that claim letters
 * refuse the assessment letter kinds. Each test builds a fresh Fixture. It fixes the clock, adds
 * four members, and drives the tool through claim rules, opening, documents, review, approval and
 * an assessment call, taking the assessment's number from the call's output. Tests write the
 * literal ASSESSMENT on command lines, and run() swaps in that number. init turns matching
 * warnings into failures, and done() warns on any failing step, so a broken fixture fails the test
 * instead of passing quietly.
 */
#include "AdminRun.h"
#include "TestRegister.h"

#include "Clock.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every command sees this fixed time; the assessment's due date of 2026-06-30 comes after it.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

// Ann Abel and Bob Baker with an address and an e-mail address, Cora Cole (of the company
// "=Hose") with neither, called for the death of Dan Dunn; the assessment's number stands for
// ASSESSMENT on the command lines.
struct Fixture
{
    // The clock is fixed before any command runs, and the settings are written before members are
    // added. The literal claim number assumes that the claim opened here is the first numbered in
    // 2026. The claim's rules, documents, review and approval must all come before the assessment
    // call.
    Fixture()
    {
        Clock::setFixed(Now);
        reg.writeSettings();
        ann = member(QStringLiteral("Abel"), QStringLiteral("Ann"), QStringLiteral("Engine"),
                     QStringLiteral("1 Oak Road"), QStringLiteral("ann@abel.example.org"));
        bob = member(QStringLiteral("Baker"), QStringLiteral("Bob"), QStringLiteral("Engine"),
                     QStringLiteral("9 Hill Road"), QStringLiteral("+bob@example.org"));
        cora = member(QStringLiteral("Cole"), QStringLiteral("Cora"), QStringLiteral("=Hose"),
                      QString(), QString());
        const int dunn = member(QStringLiteral("Dunn"), QStringLiteral("Dan"),
                                QStringLiteral("Hose"), QString(), QString());
        const QString number = QStringLiteral("2026-001");
        done({"claim", "rules", "--set", "AmountMethod=assessment", "--set",
              "AssessmentShare=2.00"});
        done(
            {"claim", "open", QString::number(dunn), "--died", "2026-05-01", "--cause", "natural"});
        done({"claim", "document", number, "death-certificate", "--received", "2026-05-10"});
        done({"claim", "document", number, "claimant-statement", "--received", "2026-05-12"});
        done({"claim", "review", number});
        done({"claim", "decide", number, "approve"});
        // If the call fails, done returns empty text, the match fails, and assessment stays empty.
        assessment = QRegularExpression(QStringLiteral("^Called assessment (\\d+) "))
                         .match(done({"assessment", "call", number, "--due", "2026-06-30"}))
                         .captured(1);
    }
    // The clock is released and the settings are removed so that the next test starts from
    // nothing.
    ~Fixture()
    {
        Clock::release();
        TestRegister::removeSettings();
    }
    // A member without a street gets no Address, Town, State or Zip. EmailAddress is always set,
    // to an empty string when none is given.
    int member(const QString& last, const QString& first, const QString& company,
               const QString& street, const QString& email) const
    {
        QVariantMap columns{{QStringLiteral("Joined"), QStringLiteral("1998-04-01T00:00:00")},
                            {QStringLiteral("DOB"), QStringLiteral("1950-01-01T00:00:00")},
                            {QStringLiteral("Company"), company},
                            {QStringLiteral("Status"), QStringLiteral("Active")},
                            {QStringLiteral("EmailAddress"), email}};
        if (!street.isEmpty()) {
            columns.insert(QStringLiteral("Address"), street);
            columns.insert(QStringLiteral("Town"), QStringLiteral("Dunveyholt"));
            columns.insert(QStringLiteral("State"), QStringLiteral("NY"));
            columns.insert(QStringLiteral("Zip"), QStringLiteral("12588"));
        }
        return reg.addMember(last, first, columns);
    }
    AdminRun run(QStringList arguments) const
    {
        // Every argument containing the placeholder is rewritten, including paths.
        arguments.replaceInStrings(QStringLiteral("ASSESSMENT"), assessment);
        return runAdminWith(arguments);
    }
    // On failure the warning contains ": ", which init's pattern turns into a test failure; the
    // caller then gets empty text.
    QString done(const QStringList& arguments) const
    {
        const AdminRun step = run(arguments);
        if (step.code != 0)
            qWarning("%s: %s", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(step.err));
        return step.code == 0 ? step.out : QString();
    }
    // The line expected after each notice run for cora, the member stored without an address.
    QString coraLeftOut() const
    {
        return QStringLiteral("Left out, no address on record: Cole, Cora (member %1)\n").arg(cora);
    }

    TestRegister reg;
    int ann = 0, bob = 0, cora = 0;
    QString assessment;
};
} // namespace

class AdminAssessmentNoticesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A command reading an option it does not take only warns; that is a fault here, and so is a
    // step of the fixture that fails.
    void init()
    {
        // The pattern catches the parser's option warnings and any warning containing ": ", which
        // covers the messages done() writes.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QCommandLineParser|: ")));
    }

    void noticesAreWrittenAndTheLeftOutNamed();
    void labelsOnTheStockChosen_data();
    void labelsOnTheStockChosen();
    void emailsToPasteOrAsCsv();
    void claimLetterRefusesTheAssessmentLetters();
    void helpListsTheCommands();
};

// The page count falls from 3 to 2 after one member pays, and cora is reported as left out both
// times. An unknown paper and an unknown assessment each exit with code 1 and name the problem.
void AdminAssessmentNoticesTest::noticesAreWrittenAndTheLeftOutNamed()
{
    Fixture f;
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("call.pdf"));
    QCOMPARE(f.done({"assessment", "notices", "ASSESSMENT", path, "--paper", "a4"}),
             QStringLiteral("Wrote the assessment call letters of assessment %1 (3 page(s)) to "
                            "%2\n")
                     .arg(f.assessment, QDir::toNativeSeparators(path)) +
                 f.coraLeftOut());
    QVERIFY(QFileInfo(path).size() > 0);

    f.done({"assessment", "pay", "ASSESSMENT", QString::number(f.ann), "--date", "2026-06-15"});
    QCOMPARE(f.done({"assessment", "notices", "ASSESSMENT", path, "--reminder"}),
             QStringLiteral("Wrote the assessment reminder letters of assessment %1 (2 page(s)) "
                            "to %2\n")
                     .arg(f.assessment, QDir::toNativeSeparators(path)) +
                 f.coraLeftOut());

    const AdminRun paper = f.run({"assessment", "notices", "ASSESSMENT", path, "--paper", "a5"});
    QCOMPARE(paper.code, 1);
    QVERIFY2(paper.err.contains(QStringLiteral("The paper \"a5\" is not known")),
             qPrintable(paper.err));
    const AdminRun missing = f.run({"assessment", "notices", "999", path});
    QCOMPARE(missing.code, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("There is no assessment 999")),
             qPrintable(missing.err));
}

// Each row gives the options, the expected exit code, and the output or part of the error. The
// test fills in the ASSESSMENT and PATH placeholders. Bad stock or label numbers exit with 2.
void AdminAssessmentNoticesTest::labelsOnTheStockChosen_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said"); // the output, or a part of the error
    QTest::newRow("a4-21 from 5")
        << QStringList{"--stock", "a4-21", "--first", "5"} << 0
        << "Wrote the labels of assessment ASSESSMENT on a4-21 from label 5 (1 page(s)) to PATH\n";
    QTest::newRow("letter-30 from 30, owing")
        << QStringList{"--stock", "letter-30", "--first", "30", "--owing"} << 0
        << "Wrote the labels of assessment ASSESSMENT on letter-30 from label 30 (2 page(s)) to "
           "PATH\n";
    QTest::newRow("an unknown stock")
        << QStringList{"--stock", "a3-2"} << 2
        << "unknown stock \"a3-2\"; the stocks are kivaro-30, letter-30, a4-21, a4-24, a4-14";
    QTest::newRow("a label past the sheet")
        << QStringList{"--stock", "a4-14", "--first", "15"} << 2
        << "--first must be a number from 1 to 14, the labels of a a4-14 sheet, not \"15\"";
}

void AdminAssessmentNoticesTest::labelsOnTheStockChosen()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, said);
    Fixture f;
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    // The placeholders are filled before comparing, because the number and the path are known only
    // at run time.
    said.replace(QStringLiteral("ASSESSMENT"), f.assessment)
        .replace(QStringLiteral("PATH"), QDir::toNativeSeparators(path));
    const AdminRun labels =
        f.run(QStringList{"assessment", "labels", "ASSESSMENT", path} + options);
    QCOMPARE(labels.code, code);
    if (code == 0) {
        QCOMPARE(labels.out, said);
        QVERIFY(QFileInfo(path).size() > 0);
    } else {
        QVERIFY2(labels.err.contains(said), qPrintable(labels.err));
        // A refused labels command must leave no file behind.
        QVERIFY(!QFileInfo::exists(path));
    }
}

void AdminAssessmentNoticesTest::emailsToPasteOrAsCsv()
{
    Fixture f;
    // Cora has none: she is named apart from the addresses to paste.
    const AdminRun pasted = f.run({"assessment", "emails", "ASSESSMENT"});
    QCOMPARE(pasted.code, 0);
    QCOMPARE(pasted.out, QStringLiteral("ann@abel.example.org\n+bob@example.org\n"));
    QCOMPARE(pasted.err, QStringLiteral("No usable address: Cole, Cora (member %1)\n").arg(f.cora));
    QCOMPARE(f.done({"assessment", "emails", "ASSESSMENT", "--comma"}),
             QStringLiteral("ann@abel.example.org, +bob@example.org\n"));

    f.done({"assessment", "pay", "ASSESSMENT", QString::number(f.ann), "--date", "2026-06-15"});
    const QString header = QStringLiteral("member,last name,first name,company,email,usable\r\n");
    QCOMPARE(f.done({"assessment", "emails", "ASSESSMENT", "--owing", "--csv"}),
             header + QStringLiteral("%1,\"Baker\",\"Bob\",\"Engine\",\"'+bob@example.org\",yes\r\n"
                                     "%2,\"Cole\",\"Cora\",\"'=Hose\",\"\",no\r\n")
                          .arg(f.bob)
                          .arg(f.cora));
    QCOMPARE(f.done({"assessment", "emails", "ASSESSMENT", "--owing", "--csv", "--raw"}),
             header + QStringLiteral("%1,\"Baker\",\"Bob\",\"Engine\",\"+bob@example.org\",yes\r\n"
                                     "%2,\"Cole\",\"Cora\",\"=Hose\",\"\",no\r\n")
                          .arg(f.bob)
                          .arg(f.cora));

    // Asking for both output forms is a usage error and exits with 2.
    const AdminRun both = f.run({"assessment", "emails", "ASSESSMENT", "--csv", "--comma"});
    QCOMPARE(both.code, 2);
    QVERIFY2(both.err.contains(QStringLiteral("--csv and --comma do not go together")),
             qPrintable(both.err));
}

// Each assessment letter kind is refused from a claim with exit code 1, and no file is written.
void AdminAssessmentNoticesTest::claimLetterRefusesTheAssessmentLetters()
{
    Fixture f;
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    for (const char* kind : {"assessment-call", "assessment-reminder"}) {
        const AdminRun letter = f.run({"claim", "letter", "2026-001", kind, path});
        QCOMPARE(letter.code, 1);
        QVERIFY2(letter.err.contains(QStringLiteral("is written to the members an assessment "
                                                    "calls, not from claim 2026-001")),
                 qPrintable(letter.err));
        QVERIFY(!QFileInfo::exists(path));
    }
}

// The group help must list each command indented by two spaces and followed by a space. section(0,
// 1) gives the command words and section(2) gives its arguments, so "assessment notices
// ASSESSMENT_ID OUT.pdf" runs {"assessment", "notices", "--help"}. Its usage line must then end in
// "assessment notices [options] ASSESSMENT_ID OUT.pdf".
void AdminAssessmentNoticesTest::helpListsTheCommands()
{
    const AdminRun group = runAdminWith({QStringLiteral("assessment"), QStringLiteral("--help")});
    QCOMPARE(group.code, 0);
    for (const QString& command : {QStringLiteral("assessment notices ASSESSMENT_ID OUT.pdf"),
                                   QStringLiteral("assessment labels ASSESSMENT_ID OUT.pdf"),
                                   QStringLiteral("assessment emails ASSESSMENT_ID")}) {
        QVERIFY2(group.out.contains(QStringLiteral("  ") + command + QLatin1Char(' ')),
                 qPrintable(command));
        const AdminRun help = runAdminWith(command.section(QLatin1Char(' '), 0, 1).split(' ') +
                                           QStringList{QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: kivaro-admin ") +
                                     command.section(QLatin1Char(' '), 0, 1) +
                                     QStringLiteral(" [options] ") +
                                     command.section(QLatin1Char(' '), 2)),
                 qPrintable(help.out));
    }
}

// QTEST_MAIN provides main(), which builds the application object and runs every private slot of
// the test class.
QTEST_MAIN(AdminAssessmentNoticesTest)
#include "tst_admin_assessmentnotices.moc"
