/*
 * Tests the dues ledger: reading typed money, years, dates and payment methods, working out each
 * year's state from rates, a join date and payments, and writing payments, rates and dues-free
 * statuses with their history. Most tests build a Fixture, which pins the clock at Now and
 * prepares a TestRegister. They add members through it, call the Dues functions, and compare what
 * comes back, the payment row count and the history row count. Refusals are caught by refusal()
 * and checked by their message text. shown() renders year states as one string that can be
 * compared.
 */
#include "ClaimRules.h"
#include "Clock.h"
#include "Dues.h"
#include "History.h"
#include "Membership.h"
#include "RecordState.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QTest>

using Dues::Cents;

namespace {
// The clock stands in mid-2026: next year, the last a payment may be for, is 2027.
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

// Years as "2023 paid; 2024 part-paid 1500; ...": the state and, where owed, what is missing.
QString shown(const std::vector<Dues::YearState>& states)
{
    // Example: a paid 2025 and a 2026 missing 1501 give "2025 paid; 2026 part-paid 1501". Only
    // years where owes() holds get the number, so paid and exempt years end at their state name.
    QStringList years;
    for (const Dues::YearState& state : states)
        years << QStringLiteral("%1 %2%3")
                     .arg(state.year)
                     .arg(Dues::stateName(state.state))
                     .arg(state.owes() ? QStringLiteral(" %1").arg(qint64(state.missing))
                                       : QString());
    // An empty vector joins to an empty string, which is what the rows without any years expect.
    return years.join(QStringLiteral("; "));
}

// Each test's own register and clock. The constructor pins Clock at Now before creating, and the
// destructor releases it when the test's scope ends.
struct Fixture
{
    Fixture()
    {
        // The clock is set first, so the pinned day is already in force when OnCreate runs.
        Clock::setFixed(Now);
        dm.OnCreate(reg.settingsReader());
    }
    // Releasing here puts the clock back even when a failed QCOMPARE returns early from the test,
    // because the Fixture is a local that unwinds with it.
    ~Fixture() { Clock::release(); }
    // joined: the date her dues years count from, Joined (as the MembershipCountsFrom claim rule
    // has it by default).
    int member(const QString& last, const QString& first, const QString& joined,
               const QString& status = QStringLiteral("Active"),
               const QString& company = QStringLiteral("Engine"))
    {
        // Every member gets a Status and a Company besides the date. The default Active is not one
        // of the starting dues-free statuses (Life, Exempt), so she owes unless a test passes one
        // of those.
        return reg.addMember(last, first,
                             {{QStringLiteral("Joined"), joined},
                              {QStringLiteral("Status"), status},
                              {QStringLiteral("Company"), company}});
    }
    // Both counts are read straight from the tables, not through Dues, so a refused write is
    // checked against the rows actually present.
    int payments() const
    {
        return reg.scalar(QStringLiteral("select count(*) from DuesPayments")).toInt();
    }
    int historyEntries() const
    {
        return reg.scalar(QStringLiteral("select count(*) from History")).toInt();
    }
    // What the main window's removal writes: the archive row, the member's whole row, the removal.
    int archive(int memberId)
    {
        qint64 archiveId = 0;
        // All four steps run inside one inTransaction call. The row is read before the Delete
        // because recordRemoval at the end needs the member's values, which are gone from
        // KivMaster afterwards.
        dm.inTransaction([&] {
            const QVariantMap row =
                RecordState::read(dm, QStringLiteral("KivMaster"), QStringLiteral("ID"), memberId);
            dm.FDActionQuery.setSql(
                QStringLiteral("Insert into Deletions (lastname) values (:Param1)"));
            dm.FDActionQuery.bindText(QStringLiteral("Param1"),
                                      row.value(QStringLiteral("LastName")).toString());
            dm.FDActionQuery.execute();
            // lastInsertId is taken right after the Deletions insert, before the Delete reuses
            // FDActionQuery. That way it is the archive row's identifier that goes to
            // recordRemoval and to the caller.
            archiveId = dm.FDActionQuery.lastInsertId();
            dm.FDActionQuery.setSql(QStringLiteral("Delete from KivMaster where ID = :Param1"));
            dm.FDActionQuery.bindInteger(QStringLiteral("Param1"), memberId);
            dm.FDActionQuery.execute();
            History::recordRemoval(dm, QStringLiteral("KivMaster"), memberId, row, archiveId);
        });
        // The caller passes this identifier to Membership::restoreMember to bring the member back.
        return int(archiveId);
    }

    // Both members are built before the constructor body runs, and that body gives OnCreate reg's
    // settings reader. dm is declared after reg, so it is destroyed first.
    TestRegister reg;
    TDM dm;
};

// With amount left empty, the tests expect the ledger to record what is still missing for that
// year, and to refuse when nothing is missing. paidOn and method stay at NewPayment's defaults,
// which the tests find to be today and check.
Dues::NewPayment payment(int member, int year, std::optional<Cents> amount = std::nullopt)
{
    Dues::NewPayment made;
    made.memberId = member;
    made.year = year;
    made.amount = amount;
    return made;
}

// Runs call and returns the message of the DuesError it throws, or "(not refused)" when it returns
// normally, so a call that should have been refused fails the contains() checks on that text.
// Exceptions of other types pass through uncaught.
template <typename Call> QString refusal(Call call)
{
    try {
        call();
    } catch (const Dues::DuesError& e) {
        return e.message();
    }
    return QStringLiteral("(not refused)");
}

// The payments given one at a time: each one's outcome as "recorded" or its refusal, then how
// many were refused when any was.
QStringList outcomesOf(TDM& dm, const std::vector<Dues::NewPayment>& payments)
{
    QStringList outcomes;
    // given counts the payments the source lambda has handed out. Once it equals the vector's size
    // the lambda returns nullopt, which ends the input.
    size_t given = 0;
    try {
        // The second lambda receives one Outcome per payment, in the order given, so outcomes
        // lines up with payments by index.
        Dues::addPayments(
            dm,
            [&]() -> std::optional<Dues::NewPayment> {
                if (given == payments.size())
                    return std::nullopt;
                return payments.at(given++);
            },
            [&](const Dues::Outcome& outcome) {
                outcomes << (outcome.recorded ? QStringLiteral("recorded") : outcome.refusal);
            });
    } catch (const Dues::PaymentsRefused& e) {
        // PaymentsRefused is caught after every outcome has been appended, so its count lands as
        // the last entry. With four payments and two refused, the list has five entries, ending "2
        // refused".
        outcomes << QStringLiteral("%1 refused").arg(e.count());
    }
    return outcomes;
}

} // namespace

// Each slot runs as one test. A slot ending in _data fills the table that QFETCH reads in the slot
// of the same name without the suffix, once per row.
class DuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearStates_data();
    void yearStates();
    void moneyIsReadExactlyOrRefused_data();
    void moneyIsReadExactlyOrRefused();
    void badYearsDatesAndMethodsAreRefused_data();
    void badYearsDatesAndMethodsAreRefused();

    void memberYearsComeFromTheRegister();
    void addPaymentDefaultsToWhatIsMissingAndToday();
    void morePaidThanMissingIsRecordedAndSaid();
    void paymentToAnUnknownOrArchivedMemberWritesNothing();
    void removePaymentIsRecordedInTheHistory();
    void collectWritesEveryMemberOrNone();
    void severalPaymentsAreAllOrNone();
    void sumsAreExactAtAnySize();
    void amountsFromBeforeTheLargestAreSummedExactly();
    void archivedMembersPaymentsComeBackWithHer();
    void owedArrearsAndReceiptsLists();
    void memberYearsAreReadOneAtATimeWithTheLastDayPaid();
    void ratesAndStatusesAreKeptWithTheirHistory();
    void theFirstYearCountsFromTheDateTheRuleNames();
};

// Each row gives rates and payments as text, the join year (0 for none), whether her status owes
// nothing, and the expected shown() text. The last year counted is 2026.
void DuesTest::yearStates_data()
{
    QTest::addColumn<QString>("rates"); // "year=cents,..."
    QTest::addColumn<int>("joined");
    QTest::addColumn<bool>("owesNothing");
    QTest::addColumn<QString>("paid"); // "year=cents,..."
    QTest::addColumn<QString>("expected");

    // With no rate there are no years at all, so even a payment yields an empty result.
    QTest::newRow("no rate") << "" << 2020 << false << "2024=2500"
                             << "";
    // Years start at the later of the join year and the first rate's year: joined 2019 and first
    // rate 2024 give 2024 to 2026.
    QTest::newRow("nothing paid, from the first rate")
        << "2024=2500" << 2019 << false << ""
        << "2024 owed 2500; 2025 owed 2500; 2026 owed 2500";
    // 0 counts as no join date, so the years start at the first rate, 2025.
    QTest::newRow("no join date") << "2025=2500" << 0 << false << ""
                                  << "2025 owed 2500; 2026 owed 2500";
    // Joined 2025 after a 2023 rate, so the years start at 2025, not 2023.
    QTest::newRow("joined mid-range") << "2023=2500" << 2025 << false << "2025=2500"
                                      << "2025 paid; 2026 owed 2500";
    // Joined 2027, after the last year 2026, so no year is listed.
    QTest::newRow("joined after the last year") << "2023=2500" << 2027 << false << ""
                                                << "";
    // A rate holds until the next one. 2025 uses 2024's 2500, while 2026 at 3000 with 2500 paid is
    // part-paid with 500 missing.
    QTest::newRow("rate changes, the old rate paid")
        << "2024=2500,2026=3000" << 2020 << false << "2024=2500,2025=2500,2026=2500"
        << "2024 paid; 2025 paid; 2026 part-paid 500";
    // Each payment counts towards its own year: 2025 has 1000 of 2500, so 1500 is missing, and
    // 2026 has 999, so 1501 is missing.
    QTest::newRow("part payments add up") << "2025=2500" << 2020 << false << "2025=1000,2026=999"
                                          << "2025 part-paid 1500; 2026 part-paid 1501";
    // 6000 paid for 2024 at 2500 leaves 3500. That pays 2025 and carries 1000 into 2026, leaving
    // 1500 missing.
    QTest::newRow("paid ahead counts towards the next years")
        << "2024=2500" << 2020 << false << "2024=6000"
        << "2024 paid; 2025 paid; 2026 part-paid 1500";
    // With owesNothing set every year is exempt, and the 1000 paid does not change that.
    QTest::newRow("exempt status") << "2024=2500" << 2020 << true << "2024=1000"
                                   << "2024 exempt; 2025 exempt; 2026 exempt";
}

void DuesTest::yearStates()
{
    QFETCH(QString, rates);
    QFETCH(int, joined);
    QFETCH(bool, owesNothing);
    QFETCH(QString, paid);
    QFETCH(QString, expected);
    // parsed turns "2024=2500,2026=3000" into {2024: 2500, 2026: 3000}. SkipEmptyParts makes the
    // empty string an empty map, and a repeated year keeps its last value.
    const auto parsed = [](const QString& pairs) {
        std::map<int, Dues::Total> values;
        for (const QString& pair : pairs.split(QLatin1Char(','), Qt::SkipEmptyParts))
            values[pair.section(QLatin1Char('='), 0, 0).toInt()] =
                pair.section(QLatin1Char('='), 1).toLongLong();
        return values;
    };
    // Rates hold Cents while payments stay as Total, so each rate is converted on the way in.
    Dues::Rates rateOf;
    for (const auto& [year, cents] : parsed(rates))
        rateOf[year] = Cents(cents);
    // 2026 is passed as the last year, so these rows stop at 2026 rather than at next year.
    QCOMPARE(shown(Dues::yearStates(rateOf, joined, owesNothing, parsed(paid), 2026)), expected);
}

// A cents value of 0 marks a refused row. In that case reason is a part of the message that must
// appear alongside the typed text in double quotes.
void DuesTest::moneyIsReadExactlyOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents"); // 0: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("whole") << "25" << qint64(2500) << "";
    QTest::newRow("one decimal") << "25.5" << qint64(2550) << "";
    // A dollar sign and thousands commas are accepted, whereas "12,34" below is refused as not an
    // amount of money.
    QTest::newRow("dollar sign and thousands") << "$1,025.07" << qint64(102507) << "";
    QTest::newRow("a cent") << "0.01" << qint64(1) << "";
    // Zero parses but is refused as not above zero, so 0 can serve as the refused marker in this
    // table.
    QTest::newRow("zero") << "0.00" << qint64(0) << "is not above zero";
    QTest::newRow("negative") << "-5" << qint64(0) << "is not above zero";
    QTest::newRow("three decimals") << "12.345" << qint64(0) << "more than two decimals";
    QTest::newRow("not money") << "12,34" << qint64(0) << "is not an amount of money";
    QTest::newRow("empty") << "" << qint64(0) << "is not an amount of money";
    QTest::newRow("leading zeros") << "007.50" << qint64(750) << "";
    // Leading zeros, however many, do not push the value past the largest: 25 digits before the
    // point still read as 750 cents.
    QTest::newRow("many leading zeros") << "0000000000000000000000007.50" << qint64(750) << "";
    // The largest accepted amount is 100000000 cents. One cent more is refused with a message
    // naming $1000000.00.
    QTest::newRow("the largest") << "$1,000,000.00" << qint64(100000000) << "";
    QTest::newRow("a cent above the largest")
        << "1000000.01" << qint64(0) << "is above $1000000.00, the largest the ledger takes";
    // A value one cent past the largest 64-bit count of cents gets the same above-the-largest
    // refusal rather than a wrong reading.
    QTest::newRow("far above the largest")
        << "92233720368547758.08" << qint64(0) << "is above $1000000.00";
}

void DuesTest::moneyIsReadExactlyOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    QFETCH(QString, reason);
    // Each accepted amount is also formatted and read back, checking that formatAmount's text
    // parses to the same cents.
    if (cents) {
        QCOMPARE(Dues::parseAmount(typed), cents);
        QCOMPARE(Dues::parseAmount(Dues::formatAmount(cents)), cents);
        return;
    }
    // The message must quote the typed text exactly as given, in double quotes, as well as contain
    // the reason.
    const QString message = refusal([&] { Dues::parseAmount(typed); });
    QVERIFY2(message.contains(QLatin1Char('"') + typed + QLatin1Char('"')) &&
                 message.contains(reason),
             qPrintable(message));
}

// Rows name which parser to call, the text typed, and a part of the expected message. Next year is
// 2027 because the test sets the clock to Now.
void DuesTest::badYearsDatesAndMethodsAreRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("year before 1900") << "year"
                                      << "1899"
                                      << "The year 1899 is before 1900";
    QTest::newRow("year after next year") << "year"
                                          << "2028"
                                          << "The year 2028 is after next year (2027)";
    QTest::newRow("year not a year") << "year"
                                     << "20x6"
                                     << "\"20x6\" is not a year";
    QTest::newRow("date not a day") << "date"
                                    << "2025-02-30"
                                    << "\"2025-02-30\" is not a date";
    QTest::newRow("date in another form") << "date"
                                          << "03/14/2025"
                                          << "\"03/14/2025\" is not a date";
    QTest::newRow("method") << "method"
                            << "card"
                            << "\"card\" is not check, cash or transfer";
    // Dates that parse but fall outside 1900 to next year are refused with the date shown without
    // quotes, unlike text that is not a date at all.
    QTest::newRow("date in the year 1")
        << "date"
        << "0001-01-01"
        << "0001-01-01 is not in a year from 1900 to next year (2027)";
    QTest::newRow("date in 9999") << "date"
                                  << "9999-12-31"
                                  << "9999-12-31 is not in a year from 1900 to next year (2027)";
    QTest::newRow("date after next year") << "date"
                                          << "2028-01-01"
                                          << "2028-01-01 is not in a year from 1900";
    // A 1000-character method is quoted only up to its first 40 characters, followed by an
    // ellipsis and the full length in characters.
    QTest::newRow("a long value is quoted in part")
        << "method" << QString(1000, QLatin1Char('x'))
        << QLatin1Char('"') + QString(40, QLatin1Char('x')) +
               QStringLiteral("\"\u2026 (1000 characters) is not check");
}

void DuesTest::badYearsDatesAndMethodsAreRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    // There is no Fixture here, so the clock is set and released by hand around the parse that
    // reads next year from it.
    Clock::setFixed(Now);
    const QString message = refusal([&] {
        if (what == QLatin1String("year"))
            Dues::parseYear(typed);
        else if (what == QLatin1String("date"))
            Dues::parseDate(typed);
        else
            Dues::parseMethod(typed);
    });
    Clock::release();
    QVERIFY2(message.contains(reason), qPrintable(message));
}

// Ann joined in 2025 under a rate from 2024, so her years run 2025 through 2027: yearsOf counts up
// to next year, unlike the 2026 passed in the table test.
void DuesTest::memberYearsComeFromTheRegister()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2025-04-01T00:00:00"));
    const int bob = f.member(QStringLiteral("Baker"), QStringLiteral("Bob"),
                             QStringLiteral("2010-01-01T00:00:00"), QStringLiteral("LIFE"));
    Dues::setRate(f.dm, 2024, 2500);
    // 1000 of 2500 for 2025 leaves 1500 missing, and the later years are owed in full.
    Dues::addPayment(f.dm, payment(ann, 2025, 1000));
    QCOMPARE(shown(Dues::yearsOf(f.dm, ann)),
             QStringLiteral("2025 part-paid 1500; 2026 owed 2500; 2027 owed 2500"));
    // The statuses that owe nothing are matched whatever their case.
    QCOMPARE(shown(Dues::yearsOf(f.dm, bob)),
             QStringLiteral("2024 exempt; 2025 exempt; 2026 exempt; 2027 exempt"));
    // 2023 is before she joined, and yearOf gives it as paid with nothing missing rather than
    // refusing the year.
    const Dues::YearState before = Dues::yearOf(f.dm, ann, 2023);
    QCOMPARE(before.state, Dues::State::Paid);
    QCOMPARE(before.missing, Cents(0));
}

void DuesTest::addPaymentDefaultsToWhatIsMissingAndToday()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    Dues::setRate(f.dm, 2026, 3075);
    Dues::addPayment(f.dm, payment(ann, 2026, 1000));
    // The count is taken after the first payment, so the difference below covers only the second
    // payment's entries.
    const int entries = f.historyEntries();
    // Rate 3075 with 1000 already paid leaves 2075, which is what a payment without an amount
    // records.
    const Dues::Recorded recorded = Dues::addPayment(f.dm, payment(ann, 2026));
    QCOMPARE(recorded.amount, Cents(2075));
    QVERIFY(recorded.notice.isEmpty());
    const std::vector<Dues::Payment> payments = Dues::paymentsOf(f.dm, ann, 2026);
    QCOMPARE(payments.size(), size_t(2));
    QCOMPARE(payments.back().id, recorded.paymentId);
    QCOMPARE(payments.back().amount, Cents(2075));
    // With no paidOn or method given, the ledger uses the pinned clock's day and check.
    QCOMPARE(payments.back().paidOn, Now.date());
    QCOMPARE(payments.back().method, Dues::Method::Check);
    QCOMPARE(Dues::yearOf(f.dm, ann, 2026).state, Dues::State::Paid);
    // The payment's columns, each an addition under the payment's identifier.
    std::vector<History::Entry> history =
        History::ofRecord(f.dm, QStringLiteral("DuesPayments"), recorded.paymentId);
    // Every history row the payment wrote belongs to this record, so the growth in the count
    // equals the record's entries.
    QCOMPARE(f.historyEntries() - entries, int(history.size()));
    QMap<QString, QString> added;
    for (const History::Entry& entry : history) {
        QCOMPARE(entry.action, History::Action::Add);
        QCOMPARE(entry.who, TestRegister::expectedWriter());
        // There is one Add entry per column, keyed by column name with the new value as text.
        // PaidOn is stored as a date-time at midnight.
        added.insert(entry.column, entry.after.toString());
    }
    QCOMPARE(added, (QMap<QString, QString>{{"MemberID", QString::number(ann)},
                                            {"DuesYear", "2026"},
                                            {"AmountCents", "2075"},
                                            {"PaidOn", "2026-06-15T00:00:00"},
                                            {"Method", "check"}}));
    // Nothing is missing any more: no amount to default to.
    const QString message = refusal([&] { Dues::addPayment(f.dm, payment(ann, 2026)); });
    // The refusal writes nothing, so the count stays at the two recorded payments.
    QVERIFY2(message.contains(QStringLiteral("owes nothing for 2026")), qPrintable(message));
    QCOMPARE(f.payments(), 2);
}

void DuesTest::morePaidThanMissingIsRecordedAndSaid()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    Dues::setRate(f.dm, 2026, 2500);
    Dues::NewPayment ahead = payment(ann, 2026, 6000);
    ahead.paidOn = QDate(2026, 2, 1);
    ahead.method = Dues::Method::Transfer;
    // 6000 against 2500 missing is 3500 extra, and the notice reports the amounts in dollars,
    // $35.00 and $25.00.
    const Dues::Recorded recorded = Dues::addPayment(f.dm, ahead);
    QCOMPARE(recorded.amount, Cents(6000));
    QVERIFY2(recorded.notice.contains(QStringLiteral("$35.00 more than the $25.00 missing")) &&
                 recorded.notice.contains(QStringLiteral("paid ahead")),
             qPrintable(recorded.notice));
    // The extra pays 2027 in full at the carried 2500 and leaves 1000 ahead on it. The years end
    // at 2027, so that 1000 sits on the last year.
    QCOMPARE(shown(Dues::yearsOf(f.dm, ann)), QStringLiteral("2026 paid; 2027 paid"));
    QCOMPARE(Dues::yearsOf(f.dm, ann).back().ahead, Cents(1000));
}

void DuesTest::paymentToAnUnknownOrArchivedMemberWritesNothing()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    Dues::setRate(f.dm, 2025, 2500);
    // Archiving removes her row from KivMaster. Each refusal below must leave both the payment
    // count and the history count unchanged.
    f.archive(ann);
    const int entries = f.historyEntries();
    const QString archived = refusal([&] { Dues::addPayment(f.dm, payment(ann, 2025, 2500)); });
    QVERIFY2(archived.contains(QStringLiteral("member %1 (Abel, Ann) is archived").arg(ann)),
             qPrintable(archived));
    // 9999 is an ID that no member added here has.
    const QString unknown = refusal([&] { Dues::addPayment(f.dm, payment(9999, 2025, 2500)); });
    QVERIFY2(unknown.contains(QStringLiteral("no member 9999")), qPrintable(unknown));
    // Only the year is required in this message, since Ann is also archived.
    const QString year = refusal([&] { Dues::addPayment(f.dm, payment(ann, 1899, 2500)); });
    QVERIFY2(year.contains(QStringLiteral("1899")), qPrintable(year));
    QCOMPARE(f.payments(), 0);
    QCOMPARE(f.historyEntries(), entries);
}

void DuesTest::removePaymentIsRecordedInTheHistory()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    Dues::setRate(f.dm, 2025, 2500);
    // With no amount, 2500 is recorded. The check number and note are set so the test can see them
    // kept in the history.
    Dues::NewPayment paid = payment(ann, 2025);
    paid.checkNumber = QStringLiteral("1044");
    paid.note = QStringLiteral("at the meeting");
    const qint64 id = Dues::addPayment(f.dm, paid).paymentId;
    Dues::removePayment(f.dm, id);
    QCOMPARE(f.payments(), 0);
    QMap<QString, QString> removed;
    // Remove entries keep the value each column had before the removal, collected here by column.
    for (const History::Entry& entry : History::ofRecord(f.dm, QStringLiteral("DuesPayments"), id))
        if (entry.action == History::Action::Remove)
            removed.insert(entry.column, entry.before.toString());
    QCOMPARE(removed.value(QStringLiteral("CheckNumber")), QStringLiteral("1044"));
    QCOMPARE(removed.value(QStringLiteral("Note")), QStringLiteral("at the meeting"));
    QCOMPARE(removed.value(QStringLiteral("AmountCents")), QStringLiteral("2500"));
    QCOMPARE(removed.value(QStringLiteral("MemberID")), QString::number(ann));
    // Removing the same id again is refused, because the payment is gone.
    const QString again = refusal([&] { Dues::removePayment(f.dm, id); });
    QVERIFY2(again.contains(QStringLiteral("no longer in the ledger")), qPrintable(again));
}

void DuesTest::collectWritesEveryMemberOrNone()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    const int bob = f.member(QStringLiteral("Baker"), QStringLiteral("Bob"),
                             QStringLiteral("2020-04-01T00:00:00"));
    const int cy = f.member(QStringLiteral("Cole"), QStringLiteral("Cy"),
                            QStringLiteral("2020-04-01T00:00:00"), QStringLiteral("Exempt"));
    // Bob pays 500 first, so he has 2000 missing when he is collected.
    Dues::setRate(f.dm, 2026, 2500);
    Dues::addPayment(f.dm, payment(bob, 2026, 500));
    const int entries = f.historyEntries();
    // Cy owes nothing: the whole collection is refused, Ann's payment before hers included.
    const QString message = refusal([&] {
        Dues::collect(f.dm, 2026, Dues::Method::Check, QDate(2026, 3, 2),
                      {{ann, QStringLiteral("201")}, {cy, QString()}});
    });
    QVERIFY2(message.contains(QStringLiteral("%1 (Cole, Cy) owes nothing for 2026").arg(cy)),
             qPrintable(message));
    // Only Bob's earlier payment remains and no history was added, so nothing from the refused
    // collection was written.
    QCOMPARE(f.payments(), 1);
    QCOMPARE(f.historyEntries(), entries);

    // collect returns one payment identifier per member written. It gives each member the missing
    // amount, the method, the day and the check number paired with her.
    const std::vector<qint64> written =
        Dues::collect(f.dm, 2026, Dues::Method::Check, QDate(2026, 3, 2),
                      {{ann, QStringLiteral("201")}, {bob, {}}});
    QCOMPARE(written.size(), size_t(2));
    const std::vector<Dues::Payment> anns = Dues::paymentsOf(f.dm, ann, 2026);
    QCOMPARE(anns.size(), size_t(1));
    QCOMPARE(anns.front().amount, Cents(2500));
    QCOMPARE(anns.front().checkNumber, QStringLiteral("201"));
    QCOMPARE(anns.front().paidOn, QDate(2026, 3, 2));
    // Bob had paid part: the full payment is what was missing.
    QCOMPARE(Dues::paymentsOf(f.dm, bob, 2026).back().amount, Cents(2000));
    QCOMPARE(Dues::yearOf(f.dm, bob, 2026).state, Dues::State::Paid);
    // Once both are paid nobody owes for 2026, and Cy, being exempt, is not listed either.
    QVERIFY(Dues::owedIn(f.dm, 2026).empty());
}

void DuesTest::severalPaymentsAreAllOrNone()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    Dues::setRate(f.dm, 2026, 2500);
    // 4242 is no member and 2031 is after next year. 2027 is allowed, since next year is 2027.
    const QStringList refused =
        outcomesOf(f.dm, {payment(ann, 2026, 2500), payment(4242, 2026, 100),
                          payment(ann, 2027, 100), payment(ann, 2031, 100)});
    // Every payment gets an outcome, the valid ones "recorded", and then the refusal count closes
    // the list.
    QCOMPARE(refused.size(), 5);
    QCOMPARE(refused.at(0), QStringLiteral("recorded"));
    QVERIFY2(refused.at(1).contains(QStringLiteral("4242")), qPrintable(refused.at(1)));
    QCOMPARE(refused.at(2), QStringLiteral("recorded"));
    QVERIFY2(refused.at(3).contains(QStringLiteral("2031")), qPrintable(refused.at(3)));
    QCOMPARE(refused.at(4), QStringLiteral("2 refused"));
    // Yet nothing is written: one refusal among them keeps the two valid payments out as well.
    QCOMPARE(f.payments(), 0);
    // Given without the bad ones, the same two payments are written.
    QCOMPARE(outcomesOf(f.dm, {payment(ann, 2026, 2500), payment(ann, 2027, 100)}),
             (QStringList{"recorded", "recorded"}));
    QCOMPARE(f.payments(), 2);
}

void DuesTest::sumsAreExactAtAnySize()
{
    // The largest payment for ten years of a million members.
    QCOMPARE(Dues::formatAmount(Dues::Total(Dues::LargestAmount) * 1'000'000 * 10),
             QStringLiteral("10000000000000.00"));
    // Amounts far above the largest, as a register written before it may hold.
    const Dues::Total stored = std::numeric_limits<Cents>::max();
    // stored * 4 + 1 is past the range of Cents, so Total must hold it without wrapping. The
    // expected text is four times the largest Cents plus one cent, in dollars.
    QCOMPARE(Dues::formatAmount(stored * 4 + 1), QStringLiteral("368934881474191032.29"));
    // A negative total keeps its minus sign in front of the dollars.
    QCOMPARE(Dues::formatAmount(-stored * 4), QStringLiteral("-368934881474191032.28"));
    // Under a dollar, the cents are padded to two digits after "0.".
    QCOMPARE(Dues::formatAmount(5), QStringLiteral("0.05"));
    // The rate is the largest Cents for 2025, three times that is paid, and there is no join year,
    // so the years run from 2025 to the last year, 2027.
    const std::vector<Dues::YearState> states = Dues::yearStates(
        {{2025, std::numeric_limits<Cents>::max()}}, 0, false, {{2025, stored * 3}}, 2027);
    QCOMPARE(states.size(), size_t(3));
    // 2025 takes one rate and leaves two ahead, which 2026 receives as carried. 2027 uses the last
    // one, leaving nothing ahead.
    QCOMPARE(states.at(0).ahead, stored * 2);
    QCOMPARE(states.at(1).carried, stored * 2);
    QCOMPARE(states.at(2).state, Dues::State::Paid);
    QCOMPARE(states.at(2).ahead, Dues::Total(0));
}

void DuesTest::amountsFromBeforeTheLargestAreSummedExactly()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    const int ben = f.member(QStringLiteral("Baker"), QStringLiteral("Ben"),
                             QStringLiteral("2020-04-01T00:00:00"));
    const Cents stored = std::numeric_limits<Cents>::max();
    // reg.insert writes rows straight to the tables, outside the ledger's own limits, so a rate
    // and payments of the largest Cents can be stored.
    f.reg.insert(QStringLiteral("DuesRates"),
                 {{QStringLiteral("DuesYear"), 2025}, {QStringLiteral("AmountCents"), stored}});
    for (int i = 0; i < 2; ++i)
        f.reg.insert(QStringLiteral("DuesPayments"),
                     {{QStringLiteral("MemberID"), ann},
                      {QStringLiteral("DuesYear"), 2025},
                      {QStringLiteral("AmountCents"), stored},
                      {QStringLiteral("PaidOn"), QStringLiteral("2025-03-01T00:00:00")},
                      {QStringLiteral("Method"), QStringLiteral("check")}});

    // Ann has two such payments for 2025. 2025 is paid with one rate ahead, 2026 is paid by the
    // carry, and 2027 has one rate missing.
    const std::vector<Dues::YearState> years = Dues::yearsOf(f.dm, ann);
    QCOMPARE(years.size(), size_t(3));
    QCOMPARE(years.at(0).paid, Dues::Total(stored) * 2);
    QCOMPARE(years.at(1).state, Dues::State::Paid);
    QCOMPARE(years.at(2).missing, Dues::Total(stored));
    // The arrears up to 2027 give Ann's one missing rate first, then Ben, who paid nothing: three
    // years at the stored rate, shown as 276701161105643274.21.
    Dues::ArrearsReader arrears(f.dm, 2027);
    QCOMPARE(arrears.next()->owed, Dues::Total(stored));
    const std::optional<Dues::MemberDues> bens = arrears.next();
    QCOMPARE(bens->memberId, ben);
    QCOMPARE(Dues::formatAmount(bens->owed), QStringLiteral("276701161105643274.21"));

    // What the ledger writes stays at or below the largest.
    QVERIFY(refusal([&] {
                Dues::setRate(f.dm, 2026, Dues::LargestAmount + 1);
            }).contains(QStringLiteral("The rate $1000000.01 is above $1000000.00")));
    QVERIFY(refusal([&] {
                Dues::addPayment(f.dm, payment(ben, 2026, Dues::LargestAmount + 1));
            }).contains(QStringLiteral("is above $1000000.00")));
    // With no amount, the default is Ben's missing 2026 share, which is the stored 2025 rate
    // carried on. It too is refused for being above the largest.
    QVERIFY(refusal([&] {
                Dues::addPayment(f.dm, payment(ben, 2026));
            }).contains(QStringLiteral("The amount $92233720368547758.07 is above")));
    // Only Ann's two inserted rows remain after the refusals.
    QCOMPARE(f.payments(), 2);
    // Once 2026 has its own rate at the largest, the default payment is that rate and is accepted.
    Dues::setRate(f.dm, 2026, Dues::LargestAmount);
    QCOMPARE(Dues::addPayment(f.dm, payment(ben, 2026)).amount, Dues::LargestAmount);
}

void DuesTest::archivedMembersPaymentsComeBackWithHer()
{
    Fixture f;
    const int ann = f.member(QStringLiteral("Abel"), QStringLiteral("Ann"),
                             QStringLiteral("2020-04-01T00:00:00"));
    Dues::setRate(f.dm, 2026, 2500);
    const qint64 paid = Dues::addPayment(f.dm, payment(ann, 2026)).paymentId;
    // Archiving keeps her payment row, so the count stays at 1.
    const int archiveId = f.archive(ann);
    QCOMPARE(f.payments(), 1);
    // While she is archived, owedIn for 2026 lists nobody.
    QVERIFY(Dues::owedIn(f.dm, 2026).empty());
    // restoreMember brings her back under the same ID, and paymentsOf finds the same payment id
    // again, so the year still reads as paid.
    QCOMPARE(Membership::restoreMember(f.dm, archiveId), ann);
    const std::vector<Dues::Payment> payments = Dues::paymentsOf(f.dm, ann);
    QCOMPARE(payments.size(), size_t(1));
    QCOMPARE(payments.front().id, paid);
    QCOMPARE(Dues::yearOf(f.dm, ann, 2026).state, Dues::State::Paid);
}

void DuesTest::owedArrearsAndReceiptsLists()
{
    Fixture f;
    // Two members share the last name Abbot in different case and in different companies. Lou has
    // the dues-free Life status.
    const int zed = f.member(QStringLiteral("Zorn"), QStringLiteral("Zed"),
                             QStringLiteral("2020-04-01T00:00:00"), QStringLiteral("Active"),
                             QStringLiteral("Engine"));
    const int amy = f.member(QStringLiteral("abbot"), QStringLiteral("Amy"),
                             QStringLiteral("2026-01-10T00:00:00"), QStringLiteral("Active"),
                             QStringLiteral("Hose"));
    const int ben = f.member(QStringLiteral("Abbot"), QStringLiteral("Ben"),
                             QStringLiteral("2020-04-01T00:00:00"), QStringLiteral("Active"),
                             QStringLiteral("Engine"));
    f.member(QStringLiteral("Life"), QStringLiteral("Lou"), QStringLiteral("2020-04-01T00:00:00"),
             QStringLiteral("Life"));
    Dues::setRate(f.dm, 2025, 2000);
    Dues::setRate(f.dm, 2026, 2500);
    // Ben pays 2025 in full in cash on 2025-03-01, and Zed pays 1000 of 2026's 2500 on 2026-01-05.
    // Those two days bound the receipts range below.
    Dues::NewPayment bens = payment(ben, 2025, 2000);
    bens.paidOn = QDate(2025, 3, 1);
    bens.method = Dues::Method::Cash;
    Dues::addPayment(f.dm, bens);
    Dues::NewPayment zeds = payment(zed, 2026, 1000);
    zeds.paidOn = QDate(2026, 1, 5);
    Dues::addPayment(f.dm, zeds);

    QStringList owing;
    for (const Dues::MemberDues& dues : Dues::owedIn(f.dm, 2026))
        owing
            << QStringLiteral("%1 %2 %3").arg(dues.lastName, dues.firstName).arg(qint64(dues.owed));
    // Amy and Ben each owe 2500 for 2026, Zed owes 1500, and Lou is absent. Lowercase "abbot Amy"
    // comes before "Abbot Ben", so the order is not by character codes alone.
    QCOMPARE(owing, (QStringList{"abbot Amy 2500", "Abbot Ben 2500", "Zorn Zed 1500"}));

    // Each line holds the company, the last name, the owed years joined by "+" and the total owed
    // up to the given year.
    const auto arrearsUpTo = [&](int year) {
        QStringList arrears;
        Dues::ArrearsReader reader(f.dm, year);
        while (const std::optional<Dues::MemberDues> dues = reader.next()) {
            QStringList years;
            for (const Dues::YearState& owed : dues->owedYears)
                years << QString::number(owed.year);
            arrears << QStringLiteral("%1 %2 %3 %4")
                           .arg(dues->company, dues->lastName, years.join(QLatin1Char('+')))
                           .arg(qint64(dues->owed));
        }
        return arrears;
    };
    // Lines are grouped by company, Engine before Hose. Zed owes all of 2025's 2000 plus 1500 for
    // 2026, so 3500.
    QCOMPARE(arrearsUpTo(2026), (QStringList{"Engine Abbot 2026 2500", "Engine Zorn 2025+2026 3500",
                                             "Hose abbot 2026 2500"}));
    // Up to 2025 only Zed owes: Ben paid that year and Amy joined in 2026.
    QCOMPARE(arrearsUpTo(2025).size(), 1);
    // No rate exists before 2025, so up to 2020 nobody owes.
    QCOMPARE(arrearsUpTo(2020), QStringList());
    Q_UNUSED(amy);

    // Both end days are included. The range from 2025-03-01 to 2026-01-05 finds both payments,
    // oldest first, and shrinking it by a day at each end finds none.
    const std::vector<Dues::Payment> received =
        Dues::paymentsBetween(f.dm, QDate(2025, 3, 1), QDate(2026, 1, 5));
    QCOMPARE(received.size(), size_t(2));
    QCOMPARE(received.front().lastName, QStringLiteral("Abbot"));
    QCOMPARE(received.front().method, Dues::Method::Cash);
    QCOMPARE(received.back().memberId, zed);
    QCOMPARE(Dues::paymentsBetween(f.dm, QDate(2025, 3, 2), QDate(2026, 1, 4)).size(), size_t(0));
}

void DuesTest::ratesAndStatusesAreKeptWithTheirHistory()
{
    Fixture f;
    // A new register starts with Life and Exempt as the statuses that owe nothing.
    QCOMPARE(Dues::duesFreeStatuses(f.dm), (QStringList{"Life", "Exempt"}));
    Dues::setRate(f.dm, 2026, 2500);
    // Setting 2026 again changes the one rate row rather than adding another, and its history
    // shows the change from 2500 to 2750.
    Dues::setRate(f.dm, 2026, 2750);
    QCOMPARE(Dues::rates(f.dm), (Dues::Rates{{2026, 2750}}));
    const qint64 rateId = f.reg.scalar(QStringLiteral("select RateID from DuesRates")).toLongLong();
    const std::vector<History::Entry> rateHistory =
        History::ofRecord(f.dm, QStringLiteral("DuesRates"), rateId);
    QCOMPARE(rateHistory.front().action, History::Action::Change);
    QCOMPARE(rateHistory.front().before.toString(), QStringLiteral("2500"));
    QCOMPARE(rateHistory.front().after.toString(), QStringLiteral("2750"));

    // Statuses are compared without regard to case: "honorary" is refused as already present, and
    // "LIFE" removes "Life".
    Dues::addDuesFreeStatus(f.dm, QStringLiteral("Honorary"));
    QVERIFY(refusal([&] {
                Dues::addDuesFreeStatus(f.dm, QStringLiteral("honorary"));
            }).contains(QStringLiteral("already owes no dues")));
    Dues::removeDuesFreeStatus(f.dm, QStringLiteral("LIFE"));
    // Honorary is appended after the remaining Exempt.
    QCOMPARE(Dues::duesFreeStatuses(f.dm), (QStringList{"Exempt", "Honorary"}));
    QVERIFY(refusal([&] {
                Dues::removeDuesFreeStatus(f.dm, QStringLiteral("Life"));
            }).contains(QStringLiteral("\"Life\" is not one that owes no dues")));
    const int lou = f.member(QStringLiteral("Life"), QStringLiteral("Lou"),
                             QStringLiteral("2020-04-01T00:00:00"), QStringLiteral("Life"));
    // With Life no longer dues-free, Lou owes for 2026.
    QCOMPARE(Dues::yearOf(f.dm, lou, 2026).state, Dues::State::Owed);
}

void DuesTest::memberYearsAreReadOneAtATimeWithTheLastDayPaid()
{
    Fixture f;
    const int zed = f.member(QStringLiteral("Zorn"), QStringLiteral("Zed"),
                             QStringLiteral("2020-04-01T00:00:00"));
    f.member(QStringLiteral("Life"), QStringLiteral("Lou"), QStringLiteral("2020-04-01T00:00:00"),
             QStringLiteral("Life"));
    f.member(QStringLiteral("Abbot"), QStringLiteral("Ben"), QStringLiteral("2026-01-10T00:00:00"));
    // Only 2025 has a rate, 2000, and it holds for 2026 too.
    Dues::setRate(f.dm, 2025, 2000);
    // Recorded later but paid earlier: the year's day is the latest day paid, not the last
    // recorded.
    for (const QDate& day : {QDate(2026, 3, 1), QDate(2026, 1, 5)}) {
        Dues::NewPayment part = payment(zed, 2026, 1000);
        part.paidOn = day;
        Dues::addPayment(f.dm, part);
    }
    // Zed pays 500 of 2025's 2000, leaving 1500. 2026's two payments of 1000 each make that year
    // paid.
    Dues::NewPayment zeds2025 = payment(zed, 2025, 500);
    zeds2025.paidOn = QDate(2025, 7, 4);
    Dues::addPayment(f.dm, zeds2025);

    // Each line is the last name, the shown() years and each year's last day paid. A year with no
    // payment gets no day.
    const auto line = [](const Dues::MemberYears& member) {
        QStringList days;
        for (const auto& [year, day] : member.lastPaidOn)
            days << QStringLiteral("%1 on %2").arg(year).arg(day.toString(Qt::ISODate));
        return QStringLiteral("%1: %2 | %3")
            .arg(member.lastName, shown(member.years), days.join(QStringLiteral(", ")));
    };
    // Members come in last-name order, with Lou, who is exempt, included. Ben joined in 2026, so
    // he has only 2026.
    const QStringList expected{"Abbot: 2026 owed 2000 | ", "Life: 2025 exempt; 2026 exempt | ",
                               "Zorn: 2025 part-paid 1500; 2026 paid | 2025 on 2025-07-04, 2026 on "
                               "2026-03-01"};
    QStringList read;
    Dues::MemberYearsReader reader(f.dm, 2026);
    while (const std::optional<Dues::MemberYears> member = reader.next())
        read << line(*member);
    QCOMPARE(read, expected);
    // Once exhausted, the reader keeps returning nothing.
    QVERIFY(!reader.next());

    QStringList visited;
    // forEachMemberYears must visit the same members in the same order as the reader.
    Dues::forEachMemberYears(f.dm, 2026,
                             [&](const Dues::MemberYears& member) { visited << line(member); });
    QCOMPARE(visited, expected);
}

void DuesTest::theFirstYearCountsFromTheDateTheRuleNames()
{
    Fixture f;
    // Ann has both dates. Bob has only JoinKiv, so under the default Joined rule he has no date to
    // count from.
    const int ann = f.reg.addMember(QStringLiteral("Abel"), QStringLiteral("Ann"),
                                    {{QStringLiteral("Joined"), "2025-04-01T00:00:00"},
                                     {QStringLiteral("JoinKiv"), "2023-09-01T00:00:00"}});
    const int bob = f.reg.addMember(QStringLiteral("Baker"), QStringLiteral("Bob"),
                                    {{QStringLiteral("JoinKiv"), "2026-02-01T00:00:00"}});
    // One rate from 2020 covers every year up to next year.
    Dues::setRate(f.dm, 2020, 2500);
    // What each way of reading the ledger gives: her years, their first, the date counted from
    // and who owes for 2025.
    const auto ledger = [&] {
        QStringList read;
        // This walk stops at 2026 while yearsOf runs to next year, 2027, so "Abel alone" has one
        // year more.
        Dues::forEachMemberYears(f.dm, 2026, [&](const Dues::MemberYears& member) {
            read << QStringLiteral("%1 from %2: %3")
                        .arg(member.lastName, member.countedFrom.toString(Qt::ISODate),
                             shown(member.years));
        });
        read << QStringLiteral("Abel alone: %1; in 2024: %2")
                    .arg(shown(Dues::yearsOf(f.dm, ann)),
                         Dues::stateName(Dues::yearOf(f.dm, ann, 2024).state));
        for (const Dues::MemberDues& owing : Dues::owedIn(f.dm, 2025))
            read << QStringLiteral("owes for 2025: %1").arg(owing.lastName);
        return read;
    };
    // Under Joined, Bob has no counted date and owes from the first rate, 2020. Ann's 2024, before
    // her 2025 start, reads as paid, and both owe for 2025.
    QCOMPARE(ledger(), (QStringList{"Abel from 2025-04-01: 2025 owed 2500; 2026 owed 2500",
                                    "Baker from : 2020 owed 2500; 2021 owed 2500; 2022 owed "
                                    "2500; 2023 owed 2500; 2024 owed 2500; 2025 owed 2500; 2026 "
                                    "owed 2500",
                                    "Abel alone: 2025 owed 2500; 2026 owed 2500; 2027 owed 2500; "
                                    "in 2024: paid",
                                    "owes for 2025: Abel", "owes for 2025: Baker"}));

    // Another user's change of the rules reaches what shows the ledger.
    QVERIFY(Dues::changedBy({QStringLiteral("claimrules")}));
    QVERIFY(!Dues::changedBy({QStringLiteral("LetterTemplates")}));
    // Counting from JoinKiv instead puts Ann at 2023-09-01 and Bob at 2026-02-01. Bob then no
    // longer owes for 2025, and Ann's 2024 becomes owed.
    Claims::setRule(f.dm, QStringLiteral("MembershipCountsFrom"), QStringLiteral("JoinKiv"));
    QCOMPARE(ledger(),
             (QStringList{"Abel from 2023-09-01: 2023 owed 2500; 2024 owed 2500; 2025 owed 2500; "
                          "2026 owed 2500",
                          "Baker from 2026-02-01: 2026 owed 2500",
                          "Abel alone: 2023 owed 2500; 2024 owed 2500; 2025 owed 2500; 2026 owed "
                          "2500; 2027 owed 2500; in 2024: owed",
                          "owes for 2025: Abel"}));
    // A payment asks the same: nothing is owed for a year before the counted one.
    QCOMPARE(refusal([&] { Dues::addPayment(f.dm, payment(bob, 2025)); }),
             QStringLiteral("The member %1 owes nothing for 2025; give the amount to record a "
                            "payment all the same")
                 .arg(bob));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, which is enough because no test here
// shows a window.
QTEST_GUILESS_MAIN(DuesTest)
#include "tst_duesledger.moc"
