#include "AdminRun.h"
#include "TestRegister.h"

#include "Clock.h"
#include "Membership.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

// The tables a claim's commands write, and the members' that Record Death changes.
const QStringList WrittenTables{"Claims",      "ClaimMembers",  "ClaimDocuments",
                                "ClaimPayees", "ClaimPayments", "ClaimRules",
                                "KivMaster",   "Deletions",     "History"};

struct Fixture
{
    Fixture()
    {
        Clock::setFixed(Now);
        reg.writeSettings();
        ann = reg.addMember(QStringLiteral("Abel"), QStringLiteral("Ann"),
                            {{QStringLiteral("Joined"), QStringLiteral("1998-04-01T00:00:00")},
                             {QStringLiteral("JoinKiv"), QStringLiteral("2001-02-01T00:00:00")},
                             {QStringLiteral("DOB"), QStringLiteral("1950-01-01T00:00:00")},
                             {QStringLiteral("Company"), QStringLiteral("Engine")},
                             {QStringLiteral("KivFirst"), QStringLiteral("Beth")},
                             {QStringLiteral("KivLast"), QStringLiteral("Abel")},
                             {QStringLiteral("KivAddress"), QStringLiteral("1 Elm Street")},
                             {QStringLiteral("Relation"), QStringLiteral("Daughter")}});
        bob = reg.addMember(QStringLiteral("Baker"), QStringLiteral("Bob"),
                            {{QStringLiteral("Joined"), QStringLiteral("2005-03-01T00:00:00")},
                             {QStringLiteral("JoinKiv"), QStringLiteral("2005-03-01T00:00:00")},
                             {QStringLiteral("Company"), QStringLiteral("=Hose")},
                             {QStringLiteral("KivFirst"), QStringLiteral("Cora")},
                             {QStringLiteral("KivLast"), QStringLiteral("Baker")}});
    }
    ~Fixture()
    {
        Clock::release();
        TestRegister::removeSettings();
    }
    AdminRun run(QStringList arguments) const
    {
        arguments.replaceInStrings(QStringLiteral("ANN"), QString::number(ann));
        arguments.replaceInStrings(QStringLiteral("BOB"), QString::number(bob));
        return runAdminWith(QStringList{QStringLiteral("claim")} + arguments);
    }
    // Runs a step that must succeed.
    QString done(const QStringList& arguments) const
    {
        const AdminRun step = run(arguments);
        if (step.code != 0)
            qWarning("%s: %s", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(step.err));
        return step.code == 0 ? step.out : QString();
    }
    // Ann's claim, 2026-001, with its documents in and under review, at a fixed 1,000.00.
    void annUnderReview() const
    {
        done({"rules", "--set", "AmountMethod=fixed", "--set", "FixedAmount=1000.00"});
        done({"open", "ANN", "--died", "2026-05-01", "--cause", "natural"});
        done({"document", "2026-001", "death-certificate", "--received", "2026-05-10"});
        done({"document", "2026-001", "claimant-statement", "--received", "2026-05-12"});
        done({"review", "2026-001"});
    }
    QString scalar(const QString& sql) const { return reg.scalar(sql).toString(); }
    qint64 number(const QString& sql) const { return reg.scalar(sql).toLongLong(); }
    // Every row of the tables the commands write, to tell that a refusal wrote nothing.
    QMap<QString, QList<QVariantMap>> written() const
    {
        QMap<QString, QList<QVariantMap>> rows;
        for (const QString& table : WrittenTables)
            rows.insert(table, reg.rows(QStringLiteral("select * from %1 order by 1").arg(table)));
        return rows;
    }

    TestRegister reg;
    int ann = 0;
    int bob = 0;
};

QStringList csvLines(const QString& out)
{
    return out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

class AdminClaimsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A command reading an option it does not take only warns; that is a fault here.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QCommandLineParser"))); }

    void claimRunsItsWholeLife();
    void showPrintsEveryField();
    void letterIsWritten();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void badCommandLinesTouchNothing_data();
    void badCommandLinesTouchNothing();
    void listIsCsvNewestFirst();
    void rulesAreShownAndSetAllOrNone();
    void countedDateFollowsTheRule();
    void helpListsEveryCommand();
};

void AdminClaimsTest::claimRunsItsWholeLife()
{
    Fixture f;
    QVERIFY(f.done({"rules", "--set", "AmountMethod=fixed", "--set", "FixedAmount=1000.00"})
                .contains(QStringLiteral("FixedAmount=1000.00\n")));

    const QString opened = f.done({"open", "ANN", "--died", "2026-05-01", "--cause", "natural",
                                   "--place", "Home", "--reported-by", "Chief Doe"});
    QVERIFY2(opened.startsWith(QStringLiteral("Opened claim 2026-001 for Ann Abel (member %1), who "
                                              "died on 2026-05-01.\n")
                                   .arg(f.ann)),
             qPrintable(opened));
    QVERIFY2(opened.endsWith(QStringLiteral(
                 "Documents outstanding: Death certificate, Claimant's statement.\n")),
             qPrintable(opened));
    QCOMPARE(f.number(QStringLiteral("select count(*) from KivMaster where ID = %1").arg(f.ann)),
             qint64(0));
    QCOMPARE(f.scalar(QStringLiteral("select Reason from Deletions")),
             QStringLiteral("Deceased 05/01/2026"));

    QVERIFY(f.done({"document", "2026-001", "death-certificate", "--received", "2026-05-10"})
                .endsWith(QStringLiteral("Documents outstanding: Claimant's statement.\n")));
    QVERIFY(f.done({"document", "2026-001", "claimant-statement", "--received", "2026-05-12"})
                .endsWith(QStringLiteral("No documents outstanding.\n")));

    const QString reviewed = f.done({"review", "2026-001"});
    QVERIFY2(reviewed.startsWith(QStringLiteral("Claim 2026-001 is now Under review.\n")),
             qPrintable(reviewed));
    QVERIFY2(!reviewed.contains(QStringLiteral("not met")), qPrintable(reviewed));
    QVERIFY2(reviewed.contains(QStringLiteral("  Waiting period: met")), qPrintable(reviewed));
    QVERIFY2(reviewed.contains(QStringLiteral("  Amount: 1,000.00")), qPrintable(reviewed));
    QVERIFY2(reviewed.endsWith(QStringLiteral("Payable: 1,000.00\n")), qPrintable(reviewed));

    QCOMPARE(
        f.done({"decide", "2026-001", "approve", "--meeting", "2026-06-01", "--minute", "M-12"}),
        QStringLiteral("Claim 2026-001 is now Approved.\nPayable: 1,000.00\n"));
    QCOMPARE(f.done({"pay", "2026-001", "--payee", "Beth Abel", "--role", "beneficiary", "--amount",
                     "400", "--check", "1044", "--voucher", "V-1", "--approvers",
                     "Carl Chair;Dora Purse", "--paid-on", "2026-06-10"}),
             QStringLiteral("Paid 400.00 to Beth Abel on claim 2026-001; 600.00 still payable.\n"));
    QCOMPARE(f.done({"pay", "2026-001", "--payee", "Beth Abel", "--role", "beneficiary", "--amount",
                     "600.00", "--method", "transfer"}),
             QStringLiteral("Paid 600.00 to Beth Abel on claim 2026-001; 0.00 still payable.\n"
                            "Claim 2026-001 is now Paid.\n"));
    QCOMPARE(f.done({"close", "2026-001"}), QStringLiteral("Claim 2026-001 is now Closed.\n"));

    QCOMPARE(f.scalar(QStringLiteral("select State from Claims")), QStringLiteral("closed"));
    QCOMPARE(f.number(QStringLiteral("select PayableCents from Claims")), qint64(100000));
    QCOMPARE(f.number(QStringLiteral("select sum(AmountCents) from ClaimPayments")),
             qint64(100000));
    QCOMPARE(f.scalar(QStringLiteral("select MinuteRef from Claims")), QStringLiteral("M-12"));
    QCOMPARE(f.scalar(QStringLiteral("select Approver2 from ClaimPayments where CheckNumber = "
                                     "'1044'")),
             QStringLiteral("Dora Purse"));
    QCOMPARE(f.scalar(QStringLiteral("select Method from ClaimPayments where AmountCents = 60000")),
             QStringLiteral("transfer"));

    QCOMPARE(f.done({"reopen", "2026-001", "--reason", "New evidence"}),
             QStringLiteral("Claim 2026-001 is now Under review.\n"));
    QCOMPARE(f.scalar(QStringLiteral("select StateReason from Claims")),
             QStringLiteral("New evidence"));
}

void AdminClaimsTest::showPrintsEveryField()
{
    Fixture f;
    f.annUnderReview();
    f.done({"decide", "2026-001", "compromise", "--amount", "750.50", "--reason", "Late dues",
            "--meeting", "2026-06-01"});
    f.done({"pay", "2026-001", "--payee", "Beth Abel", "--role", "beneficiary", "--amount", "100",
            "--check", "1044", "--approvers", "Carl Chair;Dora Purse", "--paid-on", "2026-06-10"});
    const AdminRun shown = f.run({"show", "2026-001"});
    QCOMPARE(shown.code, 0);
    const QStringList lines = shown.out.split(QLatin1Char('\n'));
    for (const QString& line :
         {QStringLiteral("Claim:                  2026-001"),
          QStringLiteral("State:                  Compromised"),
          QStringLiteral("Member:                 Ann Abel (member %1)").arg(f.ann),
          QStringLiteral("Date of death:          2026-05-01"),
          QStringLiteral("Cause:                  Natural"),
          QStringLiteral("Confirmed by:           Death certificate"),
          QStringLiteral("Reported on:            2026-06-15"),
          QStringLiteral("Computed:               1,000.00"),
          QStringLiteral("Override:               750.50"),
          QStringLiteral("Payable:                750.50"),
          QStringLiteral("Paid:                   100.00"),
          QStringLiteral("Decision reason:        Late dues"),
          QStringLiteral("Meeting date:           2026-06-01"),
          QStringLiteral("  ID:                   %1").arg(f.ann),
          QStringLiteral("  LastName:             Abel"),
          QStringLiteral("  Joined:               1998-04-01"),
          QStringLiteral("  DOB:                  1950-01-01"),
          QStringLiteral("  Company:              Engine"),
          QStringLiteral("  Name:                 Beth Abel"),
          QStringLiteral("  Address:              1 Elm Street"),
          QStringLiteral("  Relation:             Daughter"),
          QStringLiteral("  Beth Abel (Beneficiary), 1 Elm Street"),
          QStringLiteral("  Death certificate (required): received 2026-05-10"),
          QStringLiteral("  Claimant's statement (required): received 2026-05-12"),
          QStringLiteral("  2026-06-10  100.00 to Beth Abel (Beneficiary) by check, check 1044, "
                         "approved by Carl Chair and Dora Purse"),
          QStringLiteral("  Years of membership: 28, counted from Date Joined Kivaro (Joined) "
                         "1998-04-01")})
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\nin:\n") + shown.out));
    // Every column of the member's row, in the register's order.
    QVERIFY2(shown.out.contains(QStringLiteral("  EmailAddress:")), qPrintable(shown.out));
}

void AdminClaimsTest::letterIsWritten()
{
    Fixture f;
    f.annUnderReview();
    f.done({"decide", "2026-001", "approve"});
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("award.pdf"));
    const AdminRun written = f.run({"letter", "2026-001", "award", path, "--paper", "a4"});
    QCOMPARE(written.err, QString());
    QCOMPARE(written.code, 0);
    QVERIFY2(written.out.startsWith(QStringLiteral("Wrote the award letter of claim 2026-001 (")),
             qPrintable(written.out));
    QVERIFY(readFile(path).startsWith("%PDF"));

    const AdminRun refused = f.run({"letter", "2026-001", "award", path, "--paper", "legal"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("legal")), qPrintable(refused.err));
    const AdminRun unknown = f.run({"letter", "2026-001", "postcard", path});
    QCOMPARE(unknown.code, 1);
    QVERIFY2(unknown.err.contains(QStringLiteral("postcard")), qPrintable(unknown.err));
}

void AdminClaimsTest::refusalsWriteNothing_data()
{
    // Ann's claim 2026-001 is Approved at 1,000.00 with 400.00 paid; Bob has no claim.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("death in the future")
        << QStringList{"open", "BOB", "--died", "2026-06-16", "--cause", "natural"}
        << QStringList{"06/16/2026", "in the future"};
    QTest::newRow("death before joining")
        << QStringList{"open", "BOB", "--died", "2004-12-31", "--cause", "accident"}
        << QStringList{"12/31/2004", "joined"};
    QTest::newRow("second claim for a member")
        << QStringList{"open", "ANN", "--died", "2026-05-01", "--cause", "natural"}
        << QStringList{"2026-001"};
    QTest::newRow("no such member")
        << QStringList{"open", "9999", "--died", "2026-05-01", "--cause", "natural"}
        << QStringList{"9999"};
    QTest::newRow("unknown cause")
        << QStringList{"open", "BOB", "--died", "2026-05-01", "--cause", "fire"}
        << QStringList{"fire"};
    QTest::newRow("payment above what is payable")
        << QStringList{"pay",    "2026-001",    "--payee",  "Beth Abel",
                       "--role", "beneficiary", "--amount", "600.01"}
        << QStringList{"600.01", "600.00"};
    QTest::newRow("three decimals") << QStringList{"pay",    "2026-001",    "--payee",  "Beth Abel",
                                                   "--role", "beneficiary", "--amount", "12.345"}
                                    << QStringList{"12.345"};
    QTest::newRow("negative amount")
        << QStringList{"pay",    "2026-001",    "--payee",  "Beth Abel",
                       "--role", "beneficiary", "--amount", "-5"}
        << QStringList{"-5"};
    QTest::newRow("unknown role") << QStringList{"pay",    "2026-001", "--payee",  "Beth Abel",
                                                 "--role", "cousin",   "--amount", "5"}
                                  << QStringList{"cousin"};
    QTest::newRow("close what the state forbids")
        << QStringList{"close", "2026-001"} << QStringList{"Approved"};
    QTest::newRow("reopen what the state forbids")
        << QStringList{"reopen", "2026-001", "--reason", "Again"} << QStringList{"Approved"};
    QTest::newRow("decide what the state forbids")
        << QStringList{"decide", "2026-001", "deny", "--reason", "Late"} << QStringList{"Approved"};
    QTest::newRow("unknown claim")
        << QStringList{"document", "2026-999", "death-certificate", "--received", "2026-05-10"}
        << QStringList{"2026-999"};
    QTest::newRow("unknown document kind")
        << QStringList{"document", "2026-001", "photo", "--received", "2026-05-10"}
        << QStringList{"photo"};
    QTest::newRow("unknown rule setting")
        << QStringList{"rules", "--set", "Frobnicate=1"} << QStringList{"Frobnicate"};
    QTest::newRow("rules all or none")
        << QStringList{"rules", "--set", "FixedAmount=2000.00", "--set", "WaitingMonths=six"}
        << QStringList{"six"};
    QTest::newRow("rules all or none, a value too long to keep")
        << QStringList{"rules", "--set", "FixedAmount=2000.00", "--set",
                       "AssociationName=" + QString(1001, QLatin1Char('x'))}
        << QStringList{"AssociationName"};
}

void AdminClaimsTest::refusalsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, named);
    Fixture f;
    f.annUnderReview();
    f.done({"decide", "2026-001", "approve"});
    f.done({"pay", "2026-001", "--payee", "Beth Abel", "--role", "beneficiary", "--amount", "400"});
    if (QTest::currentDataTag() == QLatin1String("second claim for a member")) {
        TDM dm;
        dm.OnCreate(f.reg.settingsReader());
        Membership::restoreMember(dm, f.reg
                                          .scalar(QStringLiteral("select max(id) from "
                                                                 "Deletions"))
                                          .toInt());
    }
    const auto before = f.written();

    const AdminRun refused = f.run(arguments);
    QCOMPARE(refused.out, QString());
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.startsWith(QStringLiteral("kivaro-admin: ")), qPrintable(refused.err));
    for (const QString& name : std::as_const(named))
        QVERIFY2(refused.err.contains(name), qPrintable(refused.err));
    QCOMPARE(f.written(), before);
}

void AdminClaimsTest::badCommandLinesTouchNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("no date of death")
        << QStringList{"open", "BOB", "--cause", "natural"}
        << "claim open needs --died DATE (see kivaro-admin claim open --help)";
    QTest::newRow("no cause") << QStringList{"open", "BOB", "--died", "2026-05-01"}
                              << "claim open needs --cause CAUSE";
    QTest::newRow("no day received") << QStringList{"document", "2026-001", "death-certificate"}
                                     << "claim document needs --received DATE";
    QTest::newRow("unknown decision")
        << QStringList{"decide", "2026-001", "postpone"}
        << "claim decide: the decision is approve, deny or compromise, not \"postpone\"";
    QTest::newRow("amount with approve")
        << QStringList{"decide", "2026-001", "approve", "--amount", "5"}
        << "claim decide: --amount goes with compromise only";
    QTest::newRow("payment without a role")
        << QStringList{"pay", "2026-001", "--payee", "Beth Abel", "--amount", "5"}
        << "claim pay needs --role ROLE";
    QTest::newRow("three approvers")
        << QStringList{"pay",         "2026-001", "--payee", "Beth Abel",   "--role",
                       "beneficiary", "--amount", "5",       "--approvers", "A;B;C"}
        << "--approvers takes two names";
    QTest::newRow("void without a reason")
        << QStringList{"void", "2026-001"} << "claim void needs --reason TEXT";
    QTest::newRow("setting without a value")
        << QStringList{"rules", "--set", "WaitingMonths"}
        << "claim rules: --set needs NAME=VALUE, not \"WaitingMonths\"";
    QTest::newRow("no claim number") << QStringList{"show"} << "claim show needs NUMBER";
    QTest::newRow("no command") << QStringList{}
                                << "claim needs one of open, list, show, document, review, "
                                   "decide, pay, void, reopen, close, letter, rules";
}

void AdminClaimsTest::badCommandLinesTouchNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    Fixture f;
    f.annUnderReview();
    const auto before = f.written();
    const AdminRun refused = f.run(arguments);
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains(said), qPrintable(refused.err));
    QCOMPARE(f.written(), before);
}

void AdminClaimsTest::listIsCsvNewestFirst()
{
    Fixture f;
    f.done({"rules", "--set", "AmountMethod=fixed", "--set", "FixedAmount=1000.00"});
    f.done({"open", "BOB", "--died", "2025-12-20", "--cause", "accident", "--reported-on",
            "2025-12-30"});
    f.done({"open", "ANN", "--died", "2026-05-01", "--cause", "natural"});
    const QString header =
        QStringLiteral("number,last name,first name,company,date of death,state,payable,paid");
    const QString annLine =
        QStringLiteral("2026-001,Abel,Ann,Engine,2026-05-01,reported,0.00,0.00");

    QCOMPARE(
        csvLines(f.done({"list"})),
        (QStringList{header, annLine, "2025-001,Baker,Bob,'=Hose,2025-12-20,reported,0.00,0.00"}));
    QCOMPARE(csvLines(f.done({"list", "--year", "2025", "--raw"})),
             (QStringList{header, "2025-001,Baker,Bob,=Hose,2025-12-20,reported,0.00,0.00"}));
    f.done({"void", "2025-001", "--reason", "Reported in error"});
    QCOMPARE(csvLines(f.done({"list", "--state", "reported"})), (QStringList{header, annLine}));
    QCOMPARE(csvLines(f.done({"list", "--year", "2024"})), QStringList{header});
}

void AdminClaimsTest::rulesAreShownAndSetAllOrNone()
{
    Fixture f;
    const auto namesOf = [](const QString& out) {
        QStringList names;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << line.section(QLatin1Char('='), 0, 0);
        return names;
    };
    const QStringList order{"AmountMethod",       "FixedAmount",         "Schedule",
                            "LineOfDutyAmount",   "WaitingMonths",       "AccidentWaives",
                            "LineOfDutyWaives",   "MostYearsOwing",      "NoMemberRelations",
                            "RequiredDocuments",  "DocumentMonths",      "AssociationName",
                            "AssociationAddress", "MembershipCountsFrom", "AssessmentShare",
                            "AssessmentDays", "AssessmentCap", "StandingDays", "CallTogether"};
    QCOMPARE(namesOf(f.done({"rules"})), order);

    const QString set =
        f.done({"rules", "--set", "WaitingMonths=6", "--set", "AssociationName=Elm Fire Relief",
                "--set", "Schedule=0=1000.00;5=3500.00"});
    QCOMPARE(namesOf(set), order);
    for (const QString& line :
         {QStringLiteral("WaitingMonths=6\n"), QStringLiteral("AssociationName=Elm Fire Relief\n"),
          QStringLiteral("Schedule=0=1000.00;5=3500.00\n")})
        QVERIFY2(set.contains(line), qPrintable(set));
    QCOMPARE(f.done({"rules"}), set);
    // Each setting written is one rule row, recorded in the change history.
    QCOMPARE(f.number(QStringLiteral("select count(distinct RecordID) from History where "
                                     "TableName = 'ClaimRules'")),
             qint64(3));
}

void AdminClaimsTest::countedDateFollowsTheRule()
{
    Fixture f;
    f.done({"rules", "--set", "AmountMethod=fixed", "--set", "FixedAmount=1000.00", "--set",
            "MembershipCountsFrom=JoinKiv"});
    f.done({"open", "ANN", "--died", "2026-05-01", "--cause", "natural"});
    const QString shown = f.done({"show", "2026-001"});
    QVERIFY2(shown.contains(QStringLiteral("  Years of membership: 25, counted from Joined DFD "
                                           "(JoinKiv) 2001-02-01\n")),
             qPrintable(shown));
}

void AdminClaimsTest::helpListsEveryCommand()
{
    const AdminRun group = runAdminWith({QStringLiteral("claim"), QStringLiteral("--help")});
    QCOMPARE(group.code, 0);
    QVERIFY(group.out.startsWith(
        QStringLiteral("Usage: kivaro-admin claim COMMAND [options] [arguments]\n")));
    const AdminRun overview = runAdminWith({QStringLiteral("--help")});
    for (const QString& command :
         {QStringLiteral("claim open MEMBER_ID"), QStringLiteral("claim list"),
          QStringLiteral("claim show NUMBER"), QStringLiteral("claim document NUMBER KIND"),
          QStringLiteral("claim review NUMBER"), QStringLiteral("claim decide NUMBER DECISION"),
          QStringLiteral("claim pay NUMBER"), QStringLiteral("claim void NUMBER"),
          QStringLiteral("claim reopen NUMBER"), QStringLiteral("claim close NUMBER"),
          QStringLiteral("claim letter NUMBER LETTER OUT.pdf"), QStringLiteral("claim rules")}) {
        QVERIFY2(group.out.contains(QStringLiteral("  ") + command + QLatin1Char(' ')),
                 qPrintable(command));
        QVERIFY2(overview.out.contains(QStringLiteral("  ") + command + QLatin1Char(' ')),
                 qPrintable(command));
        const AdminRun help = runAdminWith(command.section(QLatin1Char(' '), 0, 1).split(' ') +
                                           QStringList{QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: kivaro-admin ") +
                                     command.section(QLatin1Char(' '), 0, 1)),
                 qPrintable(help.out));
    }
}

QTEST_MAIN(AdminClaimsTest)
#include "tst_admin_claims.moc"
