/*
 * Tests the admin tool's assessment commands by running it on a test register and checking its
 * exit code, its output and the rows it writes. Fixture fixes the clock, writes the settings and
 * adds three active members. Its run() swaps the capitalised placeholders in a command line for
 * real identifiers before running the tool. done() runs a step that must succeed, and call() saves
 * the new assessment's number so later commands can name it as ASSESSMENT. written() takes a
 * snapshot of every table the commands touch, so a refused command can be shown to have written
 * nothing.
 */
#include "AdminRun.h"
#include "TestRegister.h"

#include "Clock.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The fixed "today" for every command: 2026-06-15 is the closing date in the listing, and anything
// later counts as the future.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

// The tables the assessment commands write, and those a call reads, to tell that a refusal wrote
// nothing.
const QStringList WrittenTables{"Assessments", "AssessmentShares", "Claims",
                                "ClaimRules",  "KivMaster",        "History"};

// Each test makes its own Fixture, and its destructor frees the clock and removes the settings, so
// no state carries over to the next test.
struct Fixture
{
    Fixture()
    {
        // Set first, so every date the tool stamps while the fixture exists is Now.
        Clock::setFixed(Now);
        // Written before any member is added or any command runs.
        reg.writeSettings();
        ann = member(QStringLiteral("Abel"), QStringLiteral("Ann"), QStringLiteral("Engine"));
        bob = member(QStringLiteral("Baker"), QStringLiteral("Bob"), QStringLiteral("Engine"));
        // The company begins with '=', so the tests can check that the CSV output puts an
        // apostrophe before it unless --raw is given.
        cora = member(QStringLiteral("Cole"), QStringLiteral("Cora"), QStringLiteral("=Hose"));
    }
    ~Fixture()
    {
        Clock::release();
        TestRegister::removeSettings();
    }
    // Adds an active member born in 1950 who joined on the given date (1998-04-01 by default) and
    // returns the new member's ID.
    int member(const QString& last, const QString& first, const QString& company,
               const QString& joined = QStringLiteral("1998-04-01T00:00:00")) const
    {
        return reg.addMember(last, first,
                             {{QStringLiteral("Joined"), joined},
                              {QStringLiteral("JoinKiv"), joined},
                              {QStringLiteral("DOB"), QStringLiteral("1950-01-01T00:00:00")},
                              {QStringLiteral("Company"), company},
                              {QStringLiteral("Status"), QStringLiteral("Active")}});
    }
    // The command line with the members' and the assessment's identifiers in place of their names.
    AdminRun run(QStringList arguments) const
    {
        // The swap works on substrings in every argument, so any argument that contains one of
        // these capitalised words is changed too.
        arguments.replaceInStrings(QStringLiteral("ANN"), QString::number(ann));
        arguments.replaceInStrings(QStringLiteral("BOB"), QString::number(bob));
        arguments.replaceInStrings(QStringLiteral("CORA"), QString::number(cora));
        // ASSESSMENT stays empty until call() has matched a number.
        arguments.replaceInStrings(QStringLiteral("ASSESSMENT"), assessment);
        return runAdminWith(arguments);
    }
    // Runs a step that must succeed.
    QString done(const QStringList& arguments) const
    {
        // On failure it logs the command and its error output, then returns an empty string so the
        // test's own comparison fails.
        const AdminRun step = run(arguments);
        if (step.code != 0)
            qWarning("%s: %s", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(step.err));
        return step.code == 0 ? step.out : QString();
    }
    // The deceased's claim, approved, its benefit raised by a share of 2.00 a member.
    void approvedClaim(const QString& member, const QString& number) const
    {
        // The rules are set on every call: assessment amounts with a share of 2.00, which are what
        // the later amounts and messages depend on.
        done({"claim", "rules", "--set", "AmountMethod=assessment", "--set",
              "AssessmentShare=2.00"});
        // The number passed in is the one the caller expects open to assign; it is not read back
        // from the tool's output.
        done({"claim", "open", member, "--died", "2026-05-01", "--cause", "natural"});
        done({"claim", "document", number, "death-certificate", "--received", "2026-05-10"});
        done({"claim", "document", number, "claimant-statement", "--received", "2026-05-12"});
        // Both documents are recorded before the review, and the review comes before the approval.
        done({"claim", "review", number});
        done({"claim", "decide", number, "approve"});
    }
    // Calls the assessment of the claim and keeps its number for ASSESSMENT; the call's words.
    QString call(const QStringList& more)
    {
        const QString said = done(QStringList{"assessment", "call"} + more);
        // If the call failed, done() returned an empty string, so the match fails and assessment
        // becomes empty.
        assessment = QRegularExpression(QStringLiteral("^Called assessment (\\d+) "))
                         .match(said)
                         .captured(1);
        return said;
    }
    QString status(int member) const
    {
        // Reads the member's status straight from the register, so it never depends on the tool's
        // output.
        return reg.scalar(QStringLiteral("select Status from KivMaster where ID = %1").arg(member))
            .toString();
    }
    QMap<QString, QList<QVariantMap>> written() const
    {
        QMap<QString, QList<QVariantMap>> rows;
        // Sorting each table by its first column makes the snapshot independent of the order the
        // database returns rows in.
        for (const QString& table : WrittenTables)
            rows.insert(table, reg.rows(QStringLiteral("select * from %1 order by 1").arg(table)));
        return rows;
    }

    TestRegister reg;
    int ann = 0;
    int bob = 0;
    int cora = 0;
    QString assessment;
};

// Output lines end in CRLF; dropping empty parts means the final line break adds no empty line.
QStringList csvLines(const QString& out)
{
    return out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

// Each slot builds its own Fixture, so tests share no register.
class AdminAssessmentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A command reading an option it does not take only warns; that is a fault here.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QCommandLineParser"))); }

    void callCollectAndClose();
    void importIsAllOrNone();
    void refusalsLeaveTheRegisterUnchanged_data();
    void refusalsLeaveTheRegisterUnchanged();
    void lapseListsUntilApplied();
    void helpListsEveryCommand();
};

// Ann has died, and Dan joins on 2026-06-12, after the call on 2026-06-10. That leaves Bob and
// Cora owing a share of 2.00 each. Bob pays and Cora doesn't, so 1 of 2 shares is paid and 2.00 is
// collected.
void AdminAssessmentsTest::callCollectAndClose()
{
    Fixture f;
    f.approvedClaim(QStringLiteral("ANN"), QStringLiteral("2026-001"));
    // Joined after the call: owes nothing for it.
    f.member(QStringLiteral("Dunn"), QStringLiteral("Dan"), QStringLiteral("Engine"),
             QStringLiteral("2026-06-12T00:00:00"));

    // Dan joined two days after this call date, which is why the message says 2 members.
    const QString called = f.call({"2026-001", "--due", "2026-07-15", "--called-on", "2026-06-10"});
    QVERIFY2(QRegularExpression(QStringLiteral("^Called assessment \\d+ for claim 2026-001 on "
                                               "2026-06-10: 2 member\\(s\\), a share of 2.00 "
                                               "each, due 2026-07-15.\n$"))
                 .match(called)
                 .hasMatch(),
             qPrintable(called));

    // The default output shows Cora's company as '=Hose, with the apostrophe in front.
    const QString owingHeader = QStringLiteral("member,last name,first name,company,share");
    const QString coraOwing = QStringLiteral("%1,Cole,Cora,'=Hose,2.00").arg(f.cora);
    QCOMPARE(csvLines(f.done({"assessment", "owing", "ASSESSMENT"})),
             (QStringList{owingHeader, QStringLiteral("%1,Baker,Bob,Engine,2.00").arg(f.bob),
                          coraOwing}));

    // After Bob pays in cash, only Cora's share is still owing.
    QCOMPARE(f.done({"assessment", "pay", "ASSESSMENT", "BOB", "--method", "cash", "--date",
                     "2026-06-12"}),
             QStringLiteral("Recorded the share of member %1 on assessment %2, paid 2026-06-12 by "
                            "cash.\nAssessment %2: 1 share(s) still owing.\n")
                 .arg(f.bob)
                 .arg(f.assessment));
    // With --raw, the company comes out exactly as stored, "=Hose".
    QCOMPARE(csvLines(f.done({"assessment", "owing", "ASSESSMENT", "--raw"})),
             (QStringList{owingHeader, QStringLiteral("%1,Cole,Cora,=Hose,2.00").arg(f.cora)}));

    const QString listHeader = QStringLiteral(
        "assessment,claim,called on,due,share,called,paid,owing,collected,closed on");
    // Columns: called 2, paid 1, owing 1, collected 2.00, and closed on still empty.
    QCOMPARE(csvLines(f.done({"assessment", "list", "--claim", "2026-001"})),
             (QStringList{listHeader,
                          f.assessment + QStringLiteral(",2026-001,2026-06-10,2026-07-15,2.00,2,"
                                                        "1,1,2.00,")}));

    // Closing stamps today's date, 2026-06-15, which then shows in the last column of the listing.
    QCOMPARE(f.done({"assessment", "close", "ASSESSMENT"}),
             QStringLiteral("Closed the collection of assessment %1 (claim 2026-001): 1 of 2 "
                            "shares paid, 2.00 collected; the benefit is 2.00.\n")
                 .arg(f.assessment));
    QCOMPARE(csvLines(f.done({"assessment", "list"})).last(),
             f.assessment + QStringLiteral(",2026-001,2026-06-10,2026-07-15,2.00,2,1,1,2.00,"
                                           "2026-06-15"));
}

// An import with any bad row is refused whole; a fully good file records every payment.
void AdminAssessmentsTest::importIsAllOrNone()
{
    Fixture f;
    f.approvedClaim(QStringLiteral("ANN"), QStringLiteral("2026-001"));
    f.call({"2026-001", "--due", "2026-07-15"});
    const auto before = f.written();
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shares.csv"));
    const QByteArray bob = QByteArray::number(f.bob);
    const QByteArray cora = QByteArray::number(f.cora);
    writeFile(file, "member,date,method,check,amount\r\n" + bob + ",2026-06-15,check,101,\r\n" +
                        cora + ",2026-06-15,cash,,1.00\r\n" + "9999,2026-06-15,,,\r\n" + cora +
                        ",2026-06-31,,,\r\n");
    const AdminRun refused = f.run({"assessment", "import", "ASSESSMENT", file});
    QCOMPARE(refused.code, 1);
    QCOMPARE(refused.out, QString());
    for (const QString& named :
         {QStringLiteral("3 rows were refused"), QStringLiteral("line 3: "), QStringLiteral("1.00"),
          QStringLiteral("line 4: "), QStringLiteral("9999"), QStringLiteral("line 5: "),
          QStringLiteral("2026-06-31")})
        QVERIFY2(refused.err.contains(named),
                 qPrintable(named + QStringLiteral(" in ") + refused.err));
    // The valid row must not be reported, so only the three bad lines are named.
    QVERIFY2(!refused.err.contains(QStringLiteral("line 2")), qPrintable(refused.err));
    // Bob's valid row was not recorded either; the tables match the snapshot exactly.
    QCOMPARE(f.written(), before);

    // This file has no amount column and a transfer with an empty check number, and both shares
    // are paid in full.
    writeFile(file, "member,date,method,check\r\n" + bob + ",2026-06-15,check,101\r\n" + cora +
                        ",2026-06-15,transfer,\r\n");
    QCOMPARE(f.done({"assessment", "import", "ASSESSMENT", file}),
             QStringLiteral("Imported 2 payments from %1.\nAssessment %2: 0 share(s) still "
                            "owing.\n")
                 .arg(QDir::toNativeSeparators(file), f.assessment));
    // Only the header is left, since nothing is owing.
    QCOMPARE(csvLines(f.done({"assessment", "owing", "ASSESSMENT"})).size(), 1);
}

// Every row names a command the tool must refuse. The test checks that stdout is empty, the exit
// code is 1, and the error output contains each listed word.
void AdminAssessmentsTest::refusalsLeaveTheRegisterUnchanged_data()
{
    // Ann's claim 2026-001 is approved and called, a share of 2.00, nothing paid; Eve's claim
    // 2026-002 is only reported. first: a step taken before, whose writes are not compared.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("named");
    // No earlier step for the rows that use it.
    const QStringList none;
    QTest::newRow("claim not approved")
        << none << QStringList{"assessment", "call", "2026-002", "--due", "2026-07-15"}
        << QStringList{"2026-002", "Reported"};
    QTest::newRow("wrong method") << QStringList{"claim", "rules",
                                                 "--set", "AmountMethod=fixed",
                                                 "--set", "FixedAmount=1000.00"}
                                  << QStringList{"assessment", "call", "2026-001", "--due",
                                                 "2026-07-15"}
                                  << QStringList{"fixed"};
    QTest::newRow("unknown claim")
        << none << QStringList{"assessment", "call", "2026-999", "--due", "2026-07-15"}
        << QStringList{"2026-999"};
    // Paying 1.00 against a share of 2.00 is refused, and both amounts appear in the message.
    QTest::newRow("part payment") << none << QStringList{"assessment", "pay",      "ASSESSMENT",
                                                         "BOB",        "--amount", "1.00"}
                                  << QStringList{"1.00", "2.00"};
    QTest::newRow("overpayment") << none << QStringList{"assessment", "pay",      "ASSESSMENT",
                                                        "BOB",        "--amount", "2.01"}
                                 << QStringList{"2.01", "2.00"};
    // The earlier step pays Bob's share, so the second payment for him must be refused.
    QTest::newRow("paid twice") << QStringList{"assessment", "pay", "ASSESSMENT", "BOB"}
                                << QStringList{"assessment", "pay", "ASSESSMENT", "BOB"}
                                << QStringList{};
    QTest::newRow("unknown member")
        << none << QStringList{"assessment", "pay", "ASSESSMENT", "9999"} << QStringList{"9999"};
    QTest::newRow("bad date") << none << QStringList{"assessment", "pay",    "ASSESSMENT",
                                                     "BOB",        "--date", "2026-02-30"}
                              << QStringList{"2026-02-30"};
    // The clock says 2026-06-15, so 2026-06-16 lies in the future; the message shows the date as
    // 06/16/2026.
    QTest::newRow("paid in the future")
        << none << QStringList{"assessment", "pay", "ASSESSMENT", "BOB", "--date", "2026-06-16"}
        << QStringList{"06/16/2026"};
    QTest::newRow("bad method") << none << QStringList{"assessment", "pay",      "ASSESSMENT",
                                                       "BOB",        "--method", "barter"}
                                << QStringList{"barter"};
    QTest::newRow("unknown assessment")
        << none << QStringList{"assessment", "owing", "x7"} << QStringList{"x7"};
    // The collection is closed first, and then a payment against it is refused.
    QTest::newRow("closed collection")
        << QStringList{"assessment", "close", "ASSESSMENT"}
        << QStringList{"assessment", "pay", "ASSESSMENT", "BOB"} << QStringList{};
    // Bob is still in standing, so a reinstatement has nothing to undo and is refused.
    QTest::newRow("reinstate a member in standing")
        << none
        << QStringList{"assessment", "reinstate", "BOB", "--status", "Active", "--reason", "Paid"}
        << QStringList{};
}

// The setup has Ann's claim approved and called, plus Eve's claim opened but never reviewed. The
// row's first step runs after that, and only then is the snapshot taken.
void AdminAssessmentsTest::refusalsLeaveTheRegisterUnchanged()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, named);
    Fixture f;
    f.member(QStringLiteral("Evans"), QStringLiteral("Eve"), QStringLiteral("Hose"));
    f.approvedClaim(QStringLiteral("ANN"), QStringLiteral("2026-001"));
    f.call({"2026-001", "--due", "2026-07-15"});
    // Eve is added by the test, not the fixture, so her ID is looked up by her last name.
    const int eve = f.reg
                        .scalar(QStringLiteral("select ID from KivMaster where LastName = "
                                               "'Evans'"))
                        .toInt();
    // This claim is only opened, which leaves it "Reported"; with Ann's claim 2026-001 already
    // open, it becomes 2026-002.
    f.done({"claim", "open", QString::number(eve), "--died", "2026-05-20", "--cause", "natural"});
    if (!first.isEmpty())
        f.done(first);
    // The snapshot comes after the first step, so only the refused command's writes are compared.
    const auto before = f.written();

    const AdminRun refused = f.run(arguments);
    QCOMPARE(refused.out, QString());
    QCOMPARE(refused.code, 1);
    // Every refusal message starts with the tool's name.
    QVERIFY2(refused.err.startsWith(QStringLiteral("kivaro-admin: ")), qPrintable(refused.err));
    for (const QString& name : std::as_const(named))
        QVERIFY2(refused.err.contains(name), qPrintable(refused.err));
    QCOMPARE(f.written(), before);
}

// Bob pays and Cora doesn't. Lapse first only lists the members behind. With --apply and a reason
// it changes Cora's status, and reinstate gives it back.
void AdminAssessmentsTest::lapseListsUntilApplied()
{
    Fixture f;
    f.done({"claim", "rules", "--set", "StandingDays=30"});
    f.approvedClaim(QStringLiteral("ANN"), QStringLiteral("2026-001"));
    f.call({"2026-001", "--due", "2026-07-15"});
    f.done({"assessment", "pay", "ASSESSMENT", "BOB", "--date", "2026-06-15"});
    // 2026-09-01 is later than both the due date 2026-07-15 and the reminder 2026-07-20 plus the
    // 30 standing days set above (2026-08-19).
    Clock::setFixed(QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
    f.done({"assessment", "remind", "ASSESSMENT", "--on", "2026-07-20"});

    const QStringList listed{QStringLiteral("member,last name,first name,company,owing"),
                             QStringLiteral("%1,Cole,Cora,'=Hose,2.00").arg(f.cora)};
    // Without --apply, the command only lists Cora and her 2.00 and changes no status.
    QCOMPARE(csvLines(f.done({"assessment", "lapse", "ASSESSMENT"})), listed);
    QCOMPARE(f.status(f.cora), QStringLiteral("Active"));
    // --apply without --reason exits with 2 instead of the 1 of other refusals, and Cora stays
    // Active.
    const AdminRun noReason = f.run({"assessment", "lapse", "ASSESSMENT", "--apply"});
    QCOMPARE(noReason.code, 2);
    QCOMPARE(f.status(f.cora), QStringLiteral("Active"));

    // Only Cora lapses; Bob paid, so he keeps his standing.
    QCOMPARE(
        f.done({"assessment", "lapse", "ASSESSMENT", "--apply", "--reason", "Assessment unpaid"}),
        QStringLiteral("Member %1 (Cora Cole) lost standing.\n1 member(s) lost standing; "
                       "their status is now Lapsed.\n")
            .arg(f.cora));
    QCOMPARE(f.status(f.cora), QStringLiteral("Lapsed"));
    QCOMPARE(f.status(f.bob), QStringLiteral("Active"));

    // Reinstating Cora sets the status given with --status.
    QCOMPARE(
        f.done({"assessment", "reinstate", "CORA", "--status", "Active", "--reason", "Paid late"}),
        QStringLiteral("Member %1 is reinstated; the status is now Active.\n").arg(f.cora));
    QCOMPARE(f.status(f.cora), QStringLiteral("Active"));
}

// Checks that both the group help and the overall help list each assessment command. Each
// command's own help must also start with its usage line.
void AdminAssessmentsTest::helpListsEveryCommand()
{
    const AdminRun group = runAdminWith({QStringLiteral("assessment"), QStringLiteral("--help")});
    QCOMPARE(group.code, 0);
    QVERIFY(group.out.startsWith(
        QStringLiteral("Usage: kivaro-admin assessment COMMAND [options] [arguments]\n")));
    const AdminRun overview = runAdminWith({QStringLiteral("--help")});
    for (const QString& command :
         {QStringLiteral("assessment call CLAIM"), QStringLiteral("assessment list"),
          QStringLiteral("assessment owing ASSESSMENT_ID"),
          QStringLiteral("assessment pay ASSESSMENT_ID MEMBER_ID"),
          QStringLiteral("assessment import ASSESSMENT_ID FILE.csv"),
          QStringLiteral("assessment remind ASSESSMENT_ID"),
          QStringLiteral("assessment lapse ASSESSMENT_ID"),
          QStringLiteral("assessment reinstate MEMBER_ID"),
          QStringLiteral("assessment close ASSESSMENT_ID")}) {
        // Two leading spaces and a space after the command mark a listed entry, so "assessment
        // pay" cannot match inside a longer word.
        QVERIFY2(group.out.contains(QStringLiteral("  ") + command + QLatin1Char(' ')),
                 qPrintable(command));
        QVERIFY2(overview.out.contains(QStringLiteral("  ") + command + QLatin1Char(' ')),
                 qPrintable(command));
        // section(0, 1) keeps the first two words; for example, "assessment pay ASSESSMENT_ID
        // MEMBER_ID" becomes "assessment pay", which is run with --help.
        const AdminRun help = runAdminWith(command.section(QLatin1Char(' '), 0, 1).split(' ') +
                                           QStringList{QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: kivaro-admin ") +
                                     command.section(QLatin1Char(' '), 0, 1)),
                 qPrintable(help.out));
    }
}

QTEST_MAIN(AdminAssessmentsTest)
#include "tst_admin_assessments.moc"
