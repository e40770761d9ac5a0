/*
 * Checks the emails command, which prints the addresses of a chosen group of members, against a
 * register of four members built fresh for each test. Fixture fixes the clock, writes the settings
 * and adds the members, and its destructor releases the clock and removes the settings, so each
 * test builds one before calling runAdminWith. Usable addresses go to standard output and unusable
 * ones are named on standard error. Bad arguments are refused with an exit code and a message.
 */
#include "AdminRun.h"
#include "TestRegister.h"

#include "Clock.h"

#include <QTest>

namespace {
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

struct Fixture
{
    // Members are added out of name order, Cole first and Baker last, so sorted output shows the
    // program sorts. Cole's company and address begin with = and +, which the CSV output marks.
    // Dunn's address is the unusable one. Cole and Abel get Cards 1, and the marked group expects
    // exactly their two addresses.
    Fixture()
    {
        Clock::setFixed(Now);
        reg.writeSettings();
        cole = member(QStringLiteral("Cole"), QStringLiteral("Cora"), QStringLiteral("=Hose"), 1,
                      QStringLiteral("+cora@example.org"));
        abel = member(QStringLiteral("Abel"), QStringLiteral("Ann"), QStringLiteral("Engine"), 1,
                      QStringLiteral("ann@example.org"));
        dunn = member(QStringLiteral("Dunn"), QStringLiteral("Dan"), QStringLiteral("Engine"), 0,
                      QStringLiteral("dan(at)example.org"));
        baker = member(QStringLiteral("Baker"), QStringLiteral("Bob"), QStringLiteral("Engine"), 0,
                       QStringLiteral("bob@example.net"));
    }
    ~Fixture()
    {
        Clock::release();
        TestRegister::removeSettings();
    }
    int member(const QString& last, const QString& first, const QString& company, int cards,
               const QString& email) const
    {
        return reg.addMember(last, first,
                             {{QStringLiteral("Joined"), QStringLiteral("1998-04-01T00:00:00")},
                              {QStringLiteral("Company"), company},
                              {QStringLiteral("Status"), QStringLiteral("Active")},
                              {QStringLiteral("Cards"), cards},
                              {QStringLiteral("EmailAddress"), email}});
    }
    // Returns the output only on exit code 0; otherwise it warns with the arguments and stderr and
    // returns an empty string, so a failed step shows as a mismatch with its reason in the log.
    // Stderr of a successful run is dropped.
    QString done(const QStringList& arguments) const
    {
        const AdminRun step = runAdminWith(arguments);
        if (step.code != 0)
            qWarning("%s: %s", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(step.err));
        return step.code == 0 ? step.out : QString();
    }
    // Builds the exact stderr line for a member without a usable address, e.g. "No usable address:
    // Dunn, Dan (member 3)\n" when Dunn's number is 3.
    QString noAddress(int member, const QString& name) const
    {
        return QStringLiteral("No usable address: %1 (member %2)\n").arg(name).arg(member);
    }

    TestRegister reg;
    int cole = 0, abel = 0, dunn = 0, baker = 0;
};
} // namespace

class AdminGroupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theGroupsAddressesInNameOrder();
    void theGroupAsCsv();
    void theMembersOwingDues();
    void refusals_data();
    void refusals();
};

void AdminGroupsTest::theGroupsAddressesInNameOrder()
{
    Fixture f;
    // Dunn belongs to Engine but has no usable address, so he appears only on stderr, and Abel and
    // Baker come out in name order.
    const AdminRun company = runAdminWith({"emails", "--group", "company:Engine"});
    QCOMPARE(company.code, 0);
    QCOMPARE(company.out, QStringLiteral("ann@example.org\nbob@example.net\n"));
    QCOMPARE(company.err, f.noAddress(f.dunn, QStringLiteral("Dunn, Dan")));

    // --comma joins the addresses on one line. done() drops stderr, so Dunn's notice is not
    // checked in these calls. The members group lists Dunn before Cole, yet only Cole's address
    // comes out.
    QCOMPARE(f.done({"emails", "--group", "all", "--comma"}),
             QStringLiteral("ann@example.org, bob@example.net, +cora@example.org\n"));
    QCOMPARE(f.done({"emails", "--group", "marked"}),
             QStringLiteral("ann@example.org\n+cora@example.org\n"));
    QCOMPARE(f.done({"emails", "--group", QStringLiteral("members:%1,%2").arg(f.dunn).arg(f.cole)}),
             QStringLiteral("+cora@example.org\n"));

    // A group with no members is no error: exit code 0 and both streams empty.
    const AdminRun nobody = runAdminWith({"emails", "--group", "company:Rescue"});
    QCOMPARE(nobody.code, 0);
    QCOMPARE(nobody.out, QString());
    QCOMPARE(nobody.err, QString());
}

void AdminGroupsTest::theGroupAsCsv()
{
    Fixture f;
    const QString header = QStringLiteral("member,last name,first name,company,email,usable\r\n");
    // QString::arg fills the lowest-numbered placeholders, so the three calls replace %1 to %3 and
    // leave %5 in Cole's row. The default output puts an apostrophe there, before = and +, and
    // --raw puts nothing. Rows come in name order although the group lists Dunn first, Dunn
    // appears with usable "no", and each line ends in CRLF.
    const QString rows =
        QStringLiteral("%1,\"Abel\",\"Ann\",\"Engine\",\"ann@example.org\",yes\r\n"
                       "%2,\"Cole\",\"Cora\",\"%5=Hose\",\"%5+cora@example.org\",yes\r\n"
                       "%3,\"Dunn\",\"Dan\",\"Engine\",\"dan(at)example.org\",no\r\n")
            .arg(f.abel)
            .arg(f.cole)
            .arg(f.dunn);
    const QString group = QStringLiteral("members:%1,%2,%3").arg(f.dunn).arg(f.cole).arg(f.abel);
    QCOMPARE(f.done({"emails", "--group", group, "--csv"}),
             header + QString(rows).replace(QStringLiteral("%5"), QStringLiteral("'")));
    QCOMPARE(f.done({"emails", "--group", group, "--csv", "--raw"}),
             header + QString(rows).remove(QStringLiteral("%5")));
}

void AdminGroupsTest::theMembersOwingDues()
{
    Fixture f;
    // Sets the rate for the year at 30 and records Abel's and Cole's payments through done(), so
    // any failing step fails the test. Of the two still owing, Baker's address is printed and Dunn
    // is named on stderr.
    QVERIFY(!f.done({"dues", "rate", "2025", "30"}).isEmpty());
    for (const int paid : {f.abel, f.cole})
        QVERIFY(
            !f.done({"dues", "pay", QString::number(paid), "2025", "30", "--date", "2025-03-01"})
                 .isEmpty());
    const AdminRun owing = runAdminWith({"emails", "--group", "owing-dues:2025"});
    QCOMPARE(owing.code, 0);
    QCOMPARE(owing.out, QStringLiteral("bob@example.net\n"));
    QCOMPARE(owing.err, f.noAddress(f.dunn, QStringLiteral("Dunn, Dan")));
}

void AdminGroupsTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    // Malformed arguments give exit code 2, while an assessment number that parses but names
    // nothing gives 1. Each expected text only has to be contained in stderr.
    QTest::newRow("no group") << QStringList{"emails"} << 2
                              << "emails needs --group GROUP (see kivaro-admin emails --help)";
    QTest::newRow("not a group")
        << QStringList{"emails", "--group", "engine"} << 2
        << "emails --group: \"engine\" is not a group: give all, marked, company:CODE, "
           "members:ID,ID,..., owing-dues:YEAR or owing-assessment:ID";
    QTest::newRow("not a year") << QStringList{"emails", "--group", "owing-dues:last"} << 2
                                << "\"owing-dues:last\" is not a group";
    QTest::newRow("no such assessment")
        << QStringList{"emails", "--group", "owing-assessment:42"} << 1 << "42";
    QTest::newRow("csv and comma") << QStringList{"emails", "--group", "all", "--csv", "--comma"}
                                   << 2 << "--csv and --comma do not go together";
}

void AdminGroupsTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, words);
    // The Fixture gives the command a working register, so each refusal comes from the arguments
    // alone, and nothing may reach stdout.
    Fixture f;
    const AdminRun refused = runAdminWith(arguments);
    QCOMPARE(refused.code, code);
    QCOMPARE(refused.out, QString());
    QVERIFY2(refused.err.contains(words), qPrintable(refused.err));
}

QTEST_GUILESS_MAIN(AdminGroupsTest)
#include "tst_admin_groups.moc"
