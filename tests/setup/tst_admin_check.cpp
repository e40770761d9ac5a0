#include "AdminRun.h"
#include "Schema.h"
#include "TestRegister.h"

#include <QSettings>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

// check tells a register it cannot read from a damaged one, and finds what was taken out of the
// change history behind Kivaro's back.
namespace {
void pointSettingsAt(const TestRegister& reg, const QString& dataPath)
{
    reg.writeSettings();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"));
    settings.setValue(QStringLiteral("DataPath"), dataPath);
}

// The statement that makes Kivaro's trigger of that name.
QString creationOfTrigger(const QString& name)
{
    for (const QString& statement : Schema::upgradeStatements(0))
        if (statement.startsWith(QStringLiteral("CREATE TRIGGER \"%1\"").arg(name)))
            return statement;
    return {};
}

void addHistoryEntries(const TestRegister& reg, int count)
{
    for (int i = 0; i < count; ++i)
        reg.insert(QStringLiteral("History"),
                   {{QStringLiteral("ChangedAt"), QStringLiteral("2026-01-02T03:04:05")},
                    {QStringLiteral("ChangedBy"), QStringLiteral("clerk")},
                    {QStringLiteral("TableName"), QStringLiteral("KivMaster")},
                    {QStringLiteral("RecordID"), 1},
                    {QStringLiteral("Action"), QStringLiteral("change")}});
}

// The test server's address for another user, database or host.
QString serverAddressWith(const QString& user, const QString& database, const QString& host = {})
{
    QUrl uri(TestRegister::serverAddress());
    if (!user.isEmpty())
        uri.setUserName(user);
    if (!database.isEmpty())
        uri.setPath(u'/' + database);
    if (!host.isEmpty()) {
        QUrlQuery query(uri);
        query.removeAllQueryItems(QStringLiteral("host"));
        query.addQueryItem(QStringLiteral("host"), host);
        uri.setQuery(query);
    }
    return uri.toString(QUrl::FullyEncoded);
}
} // namespace

class AdminCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removedHistoryEntriesAreNamed_data();
    void removedHistoryEntriesAreNamed();
    void unreadableRegisterIsNotCalledDamaged_data();
    void unreadableRegisterIsNotCalledDamaged();
};

void AdminCheckTest::removedHistoryEntriesAreNamed_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("none") << "" << QStringList{};
    QTest::newRow("in the middle") << "2, 3" << QStringList{"entries 2 to 3"};
    QTest::newRow("the newest") << "6" << QStringList{"entry 6"};
    QTest::newRow("first, middle and newest")
        << "1, 4, 5, 6" << QStringList{"entry 1", "entries 4 to 6"};
}

void AdminCheckTest::removedHistoryEntriesAreNamed()
{
    if (TestRegister::onServer())
        QSKIP("a server's keys skip the numbers of writes rolled back");
    QFETCH(QString, removed);
    QFETCH(QStringList, named);
    TestRegister reg;
    reg.writeSettings();
    addHistoryEntries(reg, 6);
    if (!removed.isEmpty()) {
        const QString guard = QStringLiteral("HistoryIsNeverRemoved");
        reg.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(guard));
        reg.exec(QStringLiteral("DELETE FROM History WHERE HistoryID IN (%1)").arg(removed));
        reg.exec(creationOfTrigger(guard));
    }
    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QCOMPARE(run.code, named.isEmpty() ? 0 : 1);
    const QString heading =
        QStringLiteral("Ranges of change history entries removed outside Kivaro");
    QString listed = heading + QStringLiteral(": ") +
                     (named.isEmpty() ? QStringLiteral("none") : QString::number(named.size())) +
                     u'\n';
    for (const QString& range : std::as_const(named))
        listed += QStringLiteral("  ") + range + u'\n';
    QVERIFY2(run.out.contains(listed), qPrintable(run.out));
}

void AdminCheckTest::unreadableRegisterIsNotCalledDamaged_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("said");
    if (!TestRegister::onServer()) {
        QTest::newRow("no such file") << "file"
                                      << "does not exist";
        return;
    }
    QTest::newRow("unknown database") << "database"
                                      << "does not exist on the server";
    QTest::newRow("no server at the socket") << "host"
                                             << "no PostgreSQL server is running";
    QTest::newRow("no password") << "password"
                                 << "asks for a password";
    QTest::newRow("a table the role may not read") << "privilege"
                                                   << "permission denied";
}

void AdminCheckTest::unreadableRegisterIsNotCalledDamaged()
{
    QFETCH(QString, what);
    QFETCH(QString, said);
    TestRegister reg;
    const QString role = qEnvironmentVariable("KIVARO_TEST_PG_PASSWORD_ROLE");
    QString dataPath;
    if (what == QLatin1String("file")) {
        dataPath = reg.root() + QStringLiteral("/Database/Gone.sqlite");
    } else if (what == QLatin1String("database")) {
        dataPath = serverAddressWith({}, QStringLiteral("kivaro_no_such_database"));
    } else if (what == QLatin1String("host")) {
        dataPath = serverAddressWith({}, {}, reg.root());
    } else if (what == QLatin1String("password")) {
        if (role.isEmpty())
            QSKIP("the test server has no password role (scripts/pg-cluster.sh makes one)");
        QUrl address(reg.databasePath());
        address.setUserName(role);
        dataPath = address.toString(QUrl::FullyEncoded);
    } else {
        // An officer's role that may read every table but one.
        const QString officer = QStringLiteral("kivaro_officer_test");
        const QString schema = reg.scalar(QStringLiteral("select current_schema()")).toString();
        reg.exec(QStringLiteral("grant usage on schema %1 to %2").arg(schema, officer));
        reg.exec(
            QStringLiteral("grant select on all tables in schema %1 to %2").arg(schema, officer));
        reg.exec(QStringLiteral("revoke select on duespayments from %1").arg(officer));
        dataPath = reg.databasePath() + QStringLiteral("%20-crole%3D") + officer;
    }
    pointSettingsAt(reg, dataPath);
    const AdminRun run = runAdminWith({QStringLiteral("check")});
    QVERIFY2(run.code == 2, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Cannot be read: 1\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(said), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("DAMAGED")), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("restore")), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(AdminCheckTest)
#include "tst_admin_check.moc"
