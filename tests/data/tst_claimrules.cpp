/*
 * Tests the claim rules: the stored names and shown texts of each enumerated value and how they
 * parse, the claim state machine, the eligibility rules and amount methods applied to ClaimFacts,
 * money in figures and in words, whole years and months between dates, the settings a Rules value
 * is read from and shown as, letter placeholders and filling, and how rules and letter texts are
 * kept in the register with their History rows. Pure functions are checked on values built by
 * baseFacts, factsWith and rulesWith; register tests use a Fixture that pins the clock and reads
 * tables through TestRegister. The refusal helper turns a ClaimError into its message, so the
 * tests compare the exact wording users see.
 */
#include "ClaimRules.h"
#include "ClaimStates.h"
#include "ClaimValues.h"
#include "Clock.h"
#include "Dues.h"
#include "LetterTemplates.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QTest>

using namespace Claims;

// Registers the types with Qt's meta-type system so they can be columns of QTest data tables and
// read back with QFETCH.
Q_DECLARE_METATYPE(Claims::ClaimFacts)
Q_DECLARE_METATYPE(Claims::State)
Q_DECLARE_METATYPE(Claims::Action)
Q_DECLARE_METATYPE(Letters::Kind)

namespace {
const QDateTime Now(QDate(2026, 6, 15), QTime(10, 30));

// Returns the ClaimError message, or "(not refused)" when the call returns normally, so one
// QCOMPARE checks both whether and how a call is refused; other exceptions propagate.
template <typename Call> QString refusal(Call call)
{
    try {
        call();
    } catch (const ClaimError& e) {
        return e.message();
    }
    return QStringLiteral("(not refused)");
}

// Each value's stored name and shown text read back to the value, in any case; the names all
// differ. The values that do not: listed.
template <typename Value, typename Name, typename Text, typename Parse>
QStringList roundTripFailures(const std::vector<Value>& all, Name name, Text text, Parse parse)
{
    // Each value is tried in four spellings: its stored name, its shown text, the name in upper
    // case, and the text in lower case padded with spaces; any that parse to another value are
    // listed. A parse that throws escapes this helper and fails the test instead of being listed.
    QStringList failures;
    QStringList names;
    for (Value value : all) {
        for (const QString& typed : {name(value), text(value), name(value).toUpper(),
                                     QStringLiteral("  %1 ").arg(text(value).toLower())})
            if (parse(typed) != value)
                failures << typed;
        // Stored names must be unique across the values, so a repeated name is reported as "<name>
        // twice".
        if (names.contains(name(value)))
            failures << QStringLiteral("%1 twice").arg(name(value));
        names << name(value);
    }
    return failures;
}

// A regular member, joined 2020-01-15, died 2026-03-10 of natural causes, owing nothing, with
// the two documents the rules require by default in well before the deadline.
ClaimFacts baseFacts()
{
    // The member was joined six whole years (73 months) at the death, owes nothing, has a relation
    // that marks a regular member, and has both default documents in long before the 12-month
    // deadline, so every default rule is met.
    ClaimFacts facts;
    facts.dateOfDeath = QDate(2026, 3, 10);
    facts.cause = Cause::Natural;
    facts.joined = QDate(2020, 1, 15);
    facts.joinKiv = QDate(2020, 1, 15);
    facts.relation = QStringLiteral("Wife");
    facts.documents = {{DocumentKind::DeathCertificate, QDate(2026, 3, 20)},
                       {DocumentKind::ClaimantStatement, QDate(2026, 4, 2)}};
    facts.today = QDate(2026, 6, 15);
    return facts;
}

// Copies baseFacts and lets the lambda change only what the test case is about.
template <typename Change> ClaimFacts factsWith(Change change)
{
    ClaimFacts facts = baseFacts();
    change(facts);
    return facts;
}

// Splits each "Name=Value" at the first '='; section from field 1 with no end takes the rest of
// the text, so "Schedule=0=1000.00;5=3500.00" keeps "0=1000.00;5=3500.00" as its value, and a
// setting with no '=' gets an empty value.
Rules rulesWith(const QStringList& settings)
{
    Rules rules;
    for (const QString& setting : settings)
        applySetting(rules, setting.section(QLatin1Char('='), 0, 0),
                     setting.section(QLatin1Char('='), 1));
    return rules;
}

struct Fixture
{
    Fixture()
    {
        // The clock is fixed before OnCreate, so anything stamped while the register is set up
        // sees Now.
        Clock::setFixed(Now);
        dm.OnCreate(reg.settingsReader());
    }
    ~Fixture() { Clock::release(); }
    int count(const QString& table) const
    {
        // Number of rows in the table, used to show that a refused write added no rows.
        return reg.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    // "action column: before -> after" of the table's history, oldest first.
    QStringList historyOf(const QString& table) const
    {
        // Ordering by HistoryID gives the order the rows were written in; empty before or after
        // values show as nothing either side of the arrow.
        QStringList entries;
        for (const QVariantMap& row :
             reg.rows(QStringLiteral("select RecordID, Action, ColumnName, Before, After from "
                                     "History where TableName = '%1' order by HistoryID")
                          .arg(table)))
            entries << QStringLiteral("%1 %2 %3: %4 -> %5")
                           .arg(row.value(QStringLiteral("RecordID")).toString(),
                                row.value(QStringLiteral("Action")).toString(),
                                row.value(QStringLiteral("ColumnName")).toString(),
                                row.value(QStringLiteral("Before")).toString(),
                                row.value(QStringLiteral("After")).toString());
        return entries;
    }

    TestRegister reg;
    TDM dm;
};
} // namespace

class ClaimRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyValueReadsBackFromItsNameAndText();
    void valuesAreNamedAsStoredAndShown();
    void anUnknownValueIsRefusedNamingItAndTheValuesAllowed();

    void stateMachine_data();
    void stateMachine();
    void reasonsAreNeededToDenyCompromiseVoidAndReopen();

    void rules_data();
    void rules();
    void everyRuleIsCheckedInItsOrder();
    void amounts_data();
    void amounts();
    void amountsInFiguresAndWords_data();
    void amountsInFiguresAndWords();
    void amountsAtTheLimitsOfATotal();
    void typedAmounts_data();
    void typedAmounts();
    void wholeYearsAndMonths_data();
    void wholeYearsAndMonths();

    void settingsReadBackAsShown();
    void defaultSettings();
    void badSettingsAreRefusedNamingThem_data();
    void badSettingsAreRefusedNamingThem();

    void placeholdersOfEachLetter_data();
    void placeholdersOfEachLetter();
    void unknownPlaceholdersAreNamed_data();
    void unknownPlaceholdersAreNamed();
    void fillReplacesEachPlaceholder();

    void rulesAreKeptInTheRegisterWithTheirHistory();
    void aRefusedRuleWritesNothing();
    void aRegisterWithoutRulesHasTheDefaults();
    void letterTextsAreSavedAndRestoredWithTheirHistory();
    void aLetterTextNamingAnUnknownPlaceholderWritesNothing();
};

void ClaimRulesTest::everyValueReadsBackFromItsNameAndText()
{
    // Each value set must parse back from every spelling, with no stored name used twice.
    QCOMPARE(roundTripFailures(allStates(), stateName, stateText, parseState), QStringList());
    QCOMPARE(roundTripFailures(allActions(), actionName, actionText, parseAction), QStringList());
    QCOMPARE(roundTripFailures(allCauses(), causeName, causeText, parseCause), QStringList());
    QCOMPARE(roundTripFailures(allConfirmations(), confirmationName, confirmationText,
                               parseConfirmation),
             QStringList());
    QCOMPARE(roundTripFailures(allDocumentKinds(), documentName, documentText, parseDocumentKind),
             QStringList());
    QCOMPARE(roundTripFailures(allRoles(), roleName, roleText, parseRole), QStringList());
    // Letters pass kindName as both name and text, so for letters only the stored name and its
    // upper-case and padded lower-case forms are tried.
    QCOMPARE(roundTripFailures(Letters::allKinds(), Letters::kindName, Letters::kindName,
                               Letters::parseKind),
             QStringList());
    // Fixes how many values each set holds, so adding or dropping one forces this test and the
    // state machine table to be revisited.
    QCOMPARE(allStates().size(), size_t(9));
    QCOMPARE(allActions().size(), size_t(9));
    QCOMPARE(allDocumentKinds().size(), size_t(7));
    QCOMPARE(allRoles().size(), size_t(6));
    QCOMPARE(Letters::allKinds().size(), size_t(7));
}

void ClaimRulesTest::valuesAreNamedAsStoredAndShown()
{
    // Stored names are lower case with hyphens; shown texts are sentences, sometimes longer than
    // the name, as with the executor and funeral-home roles.
    const QStringList named{stateName(State::DocumentsOutstanding),
                            stateText(State::UnderReview),
                            actionName(Action::AwaitDocuments),
                            actionText(Action::AwaitDocuments),
                            causeName(Cause::LineOfDuty),
                            causeText(Cause::LineOfDuty),
                            confirmationName(Confirmation::DeathCertificate),
                            documentName(DocumentKind::LettersOfAppointment),
                            documentText(DocumentKind::ClaimantStatement),
                            roleName(PayeeRole::FuneralHome),
                            roleText(PayeeRole::Executor),
                            roleText(PayeeRole::FuneralHome),
                            Letters::kindName(Letters::Kind::Voucher),
                            Letters::kindText(Letters::Kind::Notice)};
    QCOMPARE(
        named,
        (QStringList{"documents-outstanding", "Under review", "await-documents", "Await Documents",
                     "line-of-duty", "Line of duty", "death-certificate", "letters-of-appointment",
                     "Claimant's statement", "funeral-home", "Executor or administrator",
                     "Funeral home by assignment", "voucher", "Death notice"}));
}

void ClaimRulesTest::anUnknownValueIsRefusedNamingItAndTheValuesAllowed()
{
    // The refusal quotes the value typed and lists the stored names allowed, joined with commas
    // and a final "or".
    QCOMPARE(refusal([] { parseCause(QStringLiteral("drowning")); }),
             QStringLiteral("The cause \"drowning\" is not natural, accident or line-of-duty"));
    QCOMPARE(refusal([] { parseRole(QStringLiteral("cousin")); }),
             QStringLiteral("The payee's role \"cousin\" is not beneficiary, alternate, executor, "
                            "guardian, funeral-home or other"));
    // An empty value is refused like any other, quoted as "".
    QCOMPARE(refusal([] { parseState(QString()); }),
             QStringLiteral("The state \"\" is not reported, documents-outstanding, under-review, "
                            "approved, denied, compromised, paid, closed or void"));
    // The letter refusal has its own wording: "is not one of" followed by all names separated by
    // commas, with no "or".
    QCOMPARE(refusal([] { Letters::parseKind(QStringLiteral("thanks")); }),
             QStringLiteral("The letter \"thanks\" is not one of condolence, award, denial, "
                            "voucher, notice, assessment-call, assessment-reminder"));
}

void ClaimRulesTest::stateMachine_data()
{
    QTest::addColumn<State>("from");
    QTest::addColumn<Action>("action");
    // Either "-> " plus the next state's shown text, or the full refusal sentence.
    QTest::addColumn<QString>("expected"); // "-> next state", or the refusal

    using enum State;
    struct Allowed
    {
        State from;
        Action action;
        State to;
    };
    // Only these pairs lead anywhere; every other combination of state and action must be refused.
    // Void is allowed from any state before Paid, and Reopen returns a denied or closed claim to
    // review.
    const std::vector<Allowed> allowed{
        {Reported, Action::AwaitDocuments, DocumentsOutstanding},
        {Reported, Action::Review, UnderReview},
        {DocumentsOutstanding, Action::Review, UnderReview},
        {UnderReview, Action::Approve, Approved},
        {UnderReview, Action::Deny, Denied},
        {UnderReview, Action::Compromise, Compromised},
        {Approved, Action::Pay, Paid},
        {Compromised, Action::Pay, Paid},
        {Paid, Action::Close, Closed},
        {Denied, Action::Close, Closed},
        {Reported, Action::Void, Void},
        {DocumentsOutstanding, Action::Void, Void},
        {UnderReview, Action::Void, Void},
        {Approved, Action::Void, Void},
        {Denied, Action::Void, Void},
        {Compromised, Action::Void, Void},
        {Denied, Action::Reopen, UnderReview},
        {Closed, Action::Reopen, UnderReview},
    };
    // The past participle each action takes in the refusal sentence, such as "cannot be voided".
    const std::map<Action, QString> refused{{Action::AwaitDocuments, "set to await documents"},
                                            {Action::Review, "reviewed"},
                                            {Action::Approve, "approved"},
                                            {Action::Deny, "denied"},
                                            {Action::Compromise, "compromised"},
                                            {Action::Pay, "paid"},
                                            {Action::Close, "closed"},
                                            {Action::Void, "voided"},
                                            {Action::Reopen, "reopened"}};
    // The data covers every state with every action, 9 by 9, so 81 rows, each starting as a
    // refusal and turned into "-> next" only when found in the allowed table.
    for (State from : allStates())
        for (Action action : allActions()) {
            QString expected = QStringLiteral("A claim that is %1 cannot be %2.")
                                   .arg(stateText(from), refused.at(action));
            for (const Allowed& step : allowed)
                if (step.from == from && step.action == action)
                    expected = QStringLiteral("-> ") + stateText(step.to);
            // Rows are named by stored names, such as "paid void", so a failure names the pair.
            QTest::addRow("%s %s", qPrintable(stateName(from)), qPrintable(actionName(action)))
                << from << action << expected;
        }
}

void ClaimRulesTest::stateMachine()
{
    QFETCH(State, from);
    QFETCH(Action, action);
    QFETCH(QString, expected);
    // Where nextState gives no state, the expected text is the sentence the two-argument refusal
    // must return for that state and action.
    const std::optional<State> next = nextState(from, action);
    const QString got = next ? QStringLiteral("-> ") + stateText(*next) : refusal(from, action);
    QCOMPARE(got, expected);
    // requireAllowed must throw exactly when nextState has no answer, with the same sentence.
    QCOMPARE(refusal([&] { requireAllowed(from, action); }),
             next ? QStringLiteral("(not refused)") : expected);
    const std::vector<Action> allowed = allowedActions(from);
    // allowedActions must list an action exactly when it leads to a next state.
    QCOMPARE(std::find(allowed.begin(), allowed.end(), action) != allowed.end(), bool(next));
}

void ClaimRulesTest::reasonsAreNeededToDenyCompromiseVoidAndReopen()
{
    QStringList needing;
    // Collected in allActions order, so the comparison also fixes that order.
    for (Action action : allActions())
        if (needsReason(action))
            needing << actionName(action);
    QCOMPARE(needing, (QStringList{"deny", "compromise", "void", "reopen"}));
    // Paid is the first state from which a claim can no longer be voided.
    QCOMPARE(refusal(State::Paid, Action::Void), QStringLiteral("A claim that is Paid cannot be "
                                                                "voided."));
}

void ClaimRulesTest::rules_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<ClaimFacts>("facts");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("met");
    QTest::addColumn<QString>("figures");

    // Rows are grouped by rule; each names the rule it checks, whether it is met and the exact
    // figures explaining why.
    const QString waiting = QStringLiteral("Waiting period");
    const QStringList sixMonths{QStringLiteral("WaitingMonths=6")};
    const auto joined = [](QDate day) { return factsWith([&](ClaimFacts& f) { f.joined = day; }); };
    const auto joinedAndDied = [](QDate day, Cause cause) {
        return factsWith([&](ClaimFacts& f) {
            f.joined = day;
            f.cause = cause;
        });
    };
    QTest::newRow("waiting: none set")
        << QStringList() << joined(QDate(2026, 3, 1)) << waiting << true << "no waiting period";
    // With a 6-month wait and a death on the 10th, joining on the 10th six months earlier counts 6
    // whole months and meets it; joining a day later counts only 5.
    QTest::newRow("waiting: exactly served") << sixMonths << joined(QDate(2025, 9, 10)) << waiting
                                             << true << "member 6 months, waiting period 6";
    QTest::newRow("waiting: a day short") << sixMonths << joined(QDate(2025, 9, 11)) << waiting
                                          << false << "member 5 months, waiting period 6";
    QTest::newRow("waiting: one month") << sixMonths << joined(QDate(2026, 2, 10)) << waiting
                                        << false << "member 1 month, waiting period 6";
    // AccidentWaives defaults to yes, so an accidental death meets the wait at 4 months and the
    // figures say it was waived.
    QTest::newRow("waiting: waived for an accident")
        << sixMonths << joinedAndDied(QDate(2025, 11, 10), Cause::Accident) << waiting << true
        << "member 4 months, waiting period 6, waived for an accidental death";
    // Turning the waiver off makes the same accident fail like a natural death.
    QTest::newRow("waiting: an accident not waived")
        << QStringList{"WaitingMonths=6", "AccidentWaives=no"}
        << joinedAndDied(QDate(2025, 11, 10), Cause::Accident) << waiting << false
        << "member 4 months, waiting period 6";
    QTest::newRow("waiting: waived in the line of duty")
        << sixMonths << joinedAndDied(QDate(2025, 11, 10), Cause::LineOfDuty) << waiting << true
        << "member 4 months, waiting period 6, waived for a death in the line of duty";
    QTest::newRow("waiting: line of duty not waived")
        << QStringList{"WaitingMonths=6", "LineOfDutyWaives=no"}
        << joinedAndDied(QDate(2025, 11, 10), Cause::LineOfDuty) << waiting << false
        << "member 4 months, waiting period 6";
    QTest::newRow("waiting: a natural death is not waived")
        << sixMonths << joinedAndDied(QDate(2025, 11, 10), Cause::Natural) << waiting << false
        << "member 4 months, waiting period 6";
    // A missing join date fails the wait rather than counting as zero months.
    QTest::newRow("waiting: no date joined") << sixMonths << joined(QDate()) << waiting << false
                                             << "no Date Joined Kivaro on record, waiting period 6";
    // By default the wait counts from Joined, so moving only JoinKiv leaves the baseFacts 73
    // months; the next row counts from JoinKiv and gets 4.
    QTest::newRow("waiting: counted from Joined by default")
        << sixMonths << factsWith([](ClaimFacts& f) { f.joinKiv = QDate(2025, 11, 10); }) << waiting
        << true << "member 73 months, waiting period 6";
    QTest::newRow("waiting: counted from JoinKiv by the rule")
        << QStringList{"WaitingMonths=6", "MembershipCountsFrom=JoinKiv"}
        << factsWith([](ClaimFacts& f) { f.joinKiv = QDate(2025, 11, 10); }) << waiting << false
        << "member 4 months, waiting period 6";

    const QString standing = QStringLiteral("Good standing");
    const auto owing = [](std::vector<std::pair<int, Total>> years) {
        return factsWith([&](ClaimFacts& f) { f.yearsOwing = years; });
    };
    QTest::newRow("standing: nothing owing")
        << QStringList() << baseFacts() << standing << true << "no dues owing before 2026";
    // MostYearsOwing defaults to 0, so any year owing before the year of death fails; at 1, one
    // year passes and two fail.
    QTest::newRow("standing: one year over the default")
        << QStringList() << owing({{2024, 3000}}) << standing << false
        << "dues owing for 2024: 30.00; 1 year owing, more than the 0 allowed";
    QTest::newRow("standing: at the limit")
        << QStringList{"MostYearsOwing=1"} << owing({{2024, 3000}}) << standing << true
        << "dues owing for 2024: 30.00; 1 year owing, within the 1 allowed";
    // The figures list each year owing with its amount in cents shown as money, 125000 as
    // 1,250.00.
    QTest::newRow("standing: over the limit")
        << QStringList{"MostYearsOwing=1"} << owing({{2024, 3000}, {2025, 125000}}) << standing
        << false
        << "dues owing for 2024: 30.00, 2025: 1,250.00; 2 years owing, more than the 1 "
           "allowed";

    const QString regular = QStringLiteral("Regular member");
    const auto relation = [](const QString& text) {
        return factsWith([&](ClaimFacts& f) { f.relation = text; });
    };
    QTest::newRow("regular: a relation")
        << QStringList() << relation("Wife") << regular << true << "relation \"Wife\"";
    // A missing relation counts as a regular member.
    QTest::newRow("regular: no relation")
        << QStringList() << relation("") << regular << true << "no relation on record";
    QTest::newRow("regular: marked ****") << QStringList() << relation("****") << regular << false
                                          << "relation \"****\" marks no regular member";
    // The rule's relations are split at ';' and trimmed, and the member's relation is trimmed and
    // matched without regard to case; the figures quote the trimmed text.
    QTest::newRow("regular: a relation of the rule's own")
        << QStringList{"NoMemberRelations=****; Honorary"} << relation(" honorary ") << regular
        << false << "relation \"honorary\" marks no regular member";

    const QString removed = QStringLiteral("Not removed");
    QTest::newRow("removed: never")
        << QStringList() << baseFacts() << removed << true << "on the register until the death";
    QTest::newRow("removed: before the death") << QStringList() << factsWith([](ClaimFacts& f) {
        // The removal date and reason are shown in the figures.
        f.removedBefore = std::make_pair(QDate(2019, 5, 1), QStringLiteral("Moved away"));
    }) << removed << false << "removed 05/01/2019: Moved away";

    const QString oneClaim = QStringLiteral("One claim per member");
    QTest::newRow("one claim: the only one")
        << QStringList() << baseFacts() << oneClaim << true << "no other claim";
    QTest::newRow("one claim: another")
        << QStringList() << factsWith([](ClaimFacts& f) { f.otherClaim = "2025-004"; }) << oneClaim
        << false << "another claim: 2025-004";

    const QString documents = QStringLiteral("Documents");
    const auto received = [](QDate certificate, QDate statement, QDate today) {
        return factsWith([&](ClaimFacts& f) {
            f.documents = {{DocumentKind::DeathCertificate, certificate},
                           {DocumentKind::ClaimantStatement, statement}};
            f.today = today;
        });
    };
    // The deadline is the death date plus DocumentMonths, 12 by default, so a year after the
    // death.
    QTest::newRow("documents: all in") << QStringList() << baseFacts() << documents << true
                                       << "all 2 required received by the deadline 03/10/2027";
    // A document received on the deadline day itself is in time.
    QTest::newRow("documents: in on the deadline")
        << QStringList() << received(QDate(2027, 3, 10), QDate(2026, 4, 1), QDate(2027, 4, 1))
        << documents << true << "all 2 required received by the deadline 03/10/2027";
    // Still within the deadline, the figures list what is outstanding and when it is due.
    QTest::newRow("documents: one outstanding, in time")
        << QStringList() << received(QDate(2026, 3, 20), QDate(), QDate(2027, 3, 10)) << documents
        << false << "outstanding: Claimant's statement; due by 03/10/2027";
    QTest::newRow("documents: outstanding, deadline passed")
        << QStringList() << received(QDate(), QDate(), QDate(2027, 3, 11)) << documents << false
        << "outstanding: Death certificate, Claimant's statement; the deadline 03/10/2027 has "
           "passed";
    // A document received after the deadline fails the rule even though it is in.
    QTest::newRow("documents: in after the deadline")
        << QStringList() << received(QDate(2027, 3, 11), QDate(2026, 4, 1), QDate(2027, 4, 1))
        << documents << false
        << "Death certificate received 03/11/2027, after the deadline 03/10/2027";
    // Outstanding kinds are named by shown text in the rule's order; with 6 months the deadline
    // falls six months after the death.
    QTest::newRow("documents: the rule's own kinds and months")
        << QStringList{"RequiredDocuments=death-certificate;proof-of-relation", "DocumentMonths=6"}
        << baseFacts() << documents << false << "outstanding: Proof of relation; due by 09/10/2026";
    // An empty RequiredDocuments needs no document at all, however late today is.
    QTest::newRow("documents: none required")
        << QStringList{"RequiredDocuments="} << received(QDate(), QDate(), QDate(2030, 1, 1))
        << documents << true << "none required";
}

void ClaimRulesTest::rules()
{
    QFETCH(QStringList, settings);
    QFETCH(ClaimFacts, facts);
    QFETCH(QString, rule);
    QFETCH(bool, met);
    QFETCH(QString, figures);
    // checkRules reports every rule, so each row finds its own rule by name and checks only that
    // one.
    const Outcome outcome = checkRules(rulesWith(settings), facts);
    const auto found =
        std::find_if(outcome.rules.begin(), outcome.rules.end(),
                     [&](const RuleOutcome& checked) { return checked.rule == rule; });
    QVERIFY(found != outcome.rules.end());
    QCOMPARE(found->figures, figures);
    QCOMPARE(found->met, met);
}

void ClaimRulesTest::everyRuleIsCheckedInItsOrder()
{
    // With default Rules and baseFacts every rule is met, and the rules come in this fixed order.
    const Outcome met = checkRules(Rules(), baseFacts());
    QStringList names;
    for (const RuleOutcome& rule : met.rules)
        names << rule.rule;
    QCOMPARE(names, (QStringList{"Waiting period", "Good standing", "Regular member", "Not removed",
                                 "One claim per member", "Documents"}));
    QVERIFY(met.allMet());
    // A single failed rule is enough to make allMet false.
    const Outcome notMet =
        checkRules(Rules(), factsWith([](ClaimFacts& f) { f.otherClaim = "2025-001"; }));
    QVERIFY(!notMet.allMet());
}

void ClaimRulesTest::amounts_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<ClaimFacts>("facts");
    QTest::addColumn<qint64>("computed");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<int>("years");

    // Steps of whole years and dollar amounts; the amount used is the highest step not above the
    // years counted.
    const QStringList schedule{"AmountMethod=schedule", "Schedule=0=1000.00;5=3500.00"};
    const auto joined = [](QDate day, Cause cause = Cause::Natural) {
        return factsWith([&](ClaimFacts& f) {
            f.joined = day;
            f.cause = cause;
        });
    };
    // FixedAmount is typed in dollars and computed in cents: 2500 becomes 250000.
    QTest::newRow("fixed") << QStringList{"FixedAmount=2500"} << baseFacts() << qint64(250000)
                           << "fixed amount 2,500.00" << 6;
    // With no amount set, a fixed amount of 0.00 is computed rather than a refusal.
    QTest::newRow("fixed by default: nothing set")
        << QStringList() << baseFacts() << qint64(0) << "fixed amount 0.00" << 6;
    // Joining a day after the anniversary counts 4 whole years, so the 0-year step of 1,000.00
    // applies; joining on the anniversary counts 5 and reaches the 3,500.00 step.
    QTest::newRow("schedule: a day before five years")
        << schedule << joined(QDate(2021, 3, 11)) << qint64(100000)
        << "schedule: 4 whole years, from 0 years 1,000.00" << 4;
    QTest::newRow("schedule: five years to the day")
        << schedule << joined(QDate(2021, 3, 10)) << qint64(350000)
        << "schedule: 5 whole years, from 5 years 3,500.00" << 5;
    QTest::newRow("schedule: well past the last step")
        << schedule << joined(QDate(1990, 1, 1)) << qint64(350000)
        << "schedule: 36 whole years, from 5 years 3,500.00" << 36;
    // Schedule amounts may be typed without decimals; "500" is shown as 500.00.
    QTest::newRow("schedule: one year")
        << QStringList{"AmountMethod=schedule", "Schedule=1=500;5=3500"}
        << joined(QDate(2025, 3, 10)) << qint64(50000)
        << "schedule: 1 whole year, from 1 year 500.00" << 1;
    // Below the first step nothing is paid, and the figures say so instead of naming a step.
    QTest::newRow("schedule: below the first step")
        << QStringList{"AmountMethod=schedule", "Schedule=5=3500.00"} << joined(QDate(2023, 1, 1))
        << qint64(0) << "schedule: 3 whole years, below the first step from 5 years" << 3;
    // Counted from JoinKiv, membership is 16 whole years although Joined gives only one.
    QTest::newRow("schedule: by JoinKiv")
        << schedule + QStringList{"MembershipCountsFrom=JoinKiv"} << factsWith([](ClaimFacts& f) {
               f.joined = QDate(2025, 1, 1);
               f.joinKiv = QDate(2010, 1, 1);
           })
        << qint64(350000) << "schedule: 16 whole years, from 5 years 3,500.00" << 16;
    // LineOfDutyAmount replaces the fixed amount only for a line-of-duty death; without one, or
    // for an accident, the fixed amount applies.
    QTest::newRow("line of duty, its own amount")
        << QStringList{"FixedAmount=2500", "LineOfDutyAmount=10000"}
        << joined(QDate(2020, 1, 15), Cause::LineOfDuty) << qint64(1000000)
        << "line-of-duty amount 10,000.00" << 6;
    QTest::newRow("line of duty without an amount of its own")
        << QStringList{"FixedAmount=2500"} << joined(QDate(2020, 1, 15), Cause::LineOfDuty)
        << qint64(250000) << "fixed amount 2,500.00" << 6;
    QTest::newRow("an accident is not line of duty")
        << QStringList{"FixedAmount=2500", "LineOfDutyAmount=10000"}
        << joined(QDate(2020, 1, 15), Cause::Accident) << qint64(250000) << "fixed amount 2,500.00"
        << 6;
}

void ClaimRulesTest::amounts()
{
    QFETCH(QStringList, settings);
    QFETCH(ClaimFacts, facts);
    QFETCH(qint64, computed);
    QFETCH(QString, figures);
    QFETCH(int, years);
    const Rules rules = rulesWith(settings);
    const Outcome outcome = checkRules(rules, facts);
    QCOMPARE(outcome.computed, computed);
    QCOMPARE(outcome.amountFigures, figures);
    QCOMPARE(outcome.yearsOfMembership, years);
    // countedFrom must be whichever join date the rules count from.
    QCOMPARE(outcome.countedFrom,
             rules.countsFrom == MembershipDate::Joined ? facts.joined : facts.joinKiv);
}

void ClaimRulesTest::amountsInFiguresAndWords_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("words");

    // Cents always appear as two digits over 100 in words, and figures group thousands with
    // commas.
    QTest::newRow("zero") << qint64(0) << "0.00"
                          << "Zero and 00/100";
    QTest::newRow("cents only") << qint64(5) << "0.05"
                                << "Zero and 05/100";
    QTest::newRow("one") << qint64(100) << "1.00"
                         << "One and 00/100";
    QTest::newRow("teens") << qint64(1999) << "19.99"
                           << "Nineteen and 99/100";
    QTest::newRow("tens and ones") << qint64(2100) << "21.00"
                                   << "Twenty-one and 00/100";
    QTest::newRow("round hundred") << qint64(30000) << "300.00"
                                   << "Three hundred and 00/100";
    QTest::newRow("the check's example") << qint64(125000) << "1,250.00"
                                         << "One thousand two hundred fifty and 00/100";
    QTest::newRow("every group") << qint64(11111100) << "111,111.00"
                                 << "One hundred eleven thousand one hundred eleven and 00/100";
    QTest::newRow("a million") << qint64(100000000) << "1,000,000.00"
                               << "One million and 00/100";
    // A group of zero thousands is left out of the words: 1,001,000.01 reads "One million one
    // thousand and 01/100".
    QTest::newRow("an empty group") << qint64(100100001) << "1,001,000.01"
                                    << "One million one thousand and 01/100";
    QTest::newRow("nines") << qint64(99999999999) << "999,999,999.99"
                           << "Nine hundred ninety-nine million nine hundred ninety-nine "
                              "thousand nine hundred ninety-nine and 99/100";
    // A negative amount keeps its minus sign in figures and starts "Minus" in words, with only the
    // first word capitalised.
    QTest::newRow("below zero") << qint64(-125000) << "-1,250.00"
                                << "Minus one thousand two hundred fifty and 00/100";
}

void ClaimRulesTest::amountsInFiguresAndWords()
{
    QFETCH(qint64, cents);
    QFETCH(QString, figures);
    QFETCH(QString, words);
    QCOMPARE(amountText(cents), figures);
    QCOMPARE(amountInWords(cents), words);
}

void ClaimRulesTest::amountsAtTheLimitsOfATotal()
{
    // Starting from 1 and applying x*2+1 126 times gives 2^127 - 1 cents, so the largest value
    // here needs 39 digits.
    Total largest = 1;
    for (int bit = 0; bit < 126; ++bit)
        largest = largest * 2 + 1;
    QCOMPARE(amountText(largest),
             QStringLiteral("1,701,411,834,604,692,317,316,873,037,158,841,057.27"));
    const QString words = amountInWords(largest);
    QVERIFY2(words.startsWith(QStringLiteral("One undecillion seven hundred one decillion four "
                                             "hundred eleven nonillion eight hundred thirty-four "
                                             "octillion six hundred four septillion")),
             qPrintable(words));
    QVERIFY2(words.endsWith(QStringLiteral("eight hundred forty-one thousand fifty-seven and "
                                           "27/100")),
             qPrintable(words));
    // 100 cents times 10^36 is 10^36 dollars, one undecillion, the largest group name these words
    // reach.
    Total undecillion = 100;
    for (int power = 0; power < 36; ++power)
        undecillion *= 10;
    QCOMPARE(amountInWords(undecillion), QStringLiteral("One undecillion and 00/100"));
    // -largest - 1 is -2^127, whose magnitude is one more than largest, yet it must still read in
    // words.
    QVERIFY(amountInWords(-largest - 1).startsWith(QStringLiteral("Minus one undecillion")));
}

void ClaimRulesTest::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("zeroAllowed");
    QTest::addColumn<QString>("expected"); // the cents, or the refusal

    // Dollar signs and thousands commas are accepted; the result is in cents.
    QTest::newRow("dollars") << "25" << false << "2500";
    QTest::newRow("with separators") << "$1,250.50" << false << "125050";
    // Zero is refused unless zeroAllowed is set; a negative amount is refused either way.
    QTest::newRow("zero refused") << "0" << false << "The amount \"0\" is not above zero";
    QTest::newRow("zero allowed") << "0" << true << "0";
    QTest::newRow("zero with cents allowed") << "$0.00" << true << "0";
    // Three decimals are refused even when they are all zero, because money is never rounded.
    QTest::newRow("three decimals of zero")
        << "0.000" << true
        << "The amount \"0.000\" has more than two decimals; money is never "
           "rounded";
    QTest::newRow("three decimals")
        << "10.005" << true
        << "The amount \"10.005\" has more than two decimals; money is never rounded";
    QTest::newRow("below zero") << "-5" << true << "The amount \"-5\" is not above zero";
    QTest::newRow("not money") << "ten" << true << "The amount \"ten\" is not an amount of money";
}

void ClaimRulesTest::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, zeroAllowed);
    QFETCH(QString, expected);
    QString got;
    // got stays empty only when parseAmount threw, since QString::number never returns an empty
    // string; the refusal text is compared in that case.
    const QString refused =
        refusal([&] { got = QString::number(parseAmount(typed, zeroAllowed)); });
    QCOMPARE(got.isEmpty() ? refused : got, expected);
}

void ClaimRulesTest::wholeYearsAndMonths_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("months");

    QTest::newRow("same day") << QDate(2026, 3, 10) << QDate(2026, 3, 10) << 0 << 0;
    QTest::newRow("a day before the month") << QDate(2025, 9, 10) << QDate(2026, 3, 9) << 0 << 5;
    QTest::newRow("the month to the day") << QDate(2025, 9, 10) << QDate(2026, 3, 10) << 0 << 6;
    // A day short of the fifth anniversary counts 4 whole years and 59 whole months.
    QTest::newRow("a day before the year") << QDate(2021, 3, 11) << QDate(2026, 3, 10) << 4 << 59;
    QTest::newRow("the year to the day") << QDate(2021, 3, 10) << QDate(2026, 3, 10) << 5 << 60;
    // An anniversary on Feb 29 falls on Feb 28 in a common year.
    QTest::newRow("leap day to Feb 28") << QDate(2020, 2, 29) << QDate(2021, 2, 28) << 1 << 12;
    QTest::newRow("leap day to Feb 27") << QDate(2020, 2, 29) << QDate(2021, 2, 27) << 0 << 11;
    // In a leap year the Feb 29 anniversary is Feb 29 itself, so Feb 28 there is a day short: 3
    // years, 47 months.
    QTest::newRow("leap day to a leap Feb 28")
        << QDate(2020, 2, 29) << QDate(2024, 2, 28) << 3 << 47;
    QTest::newRow("leap day to leap day") << QDate(2020, 2, 29) << QDate(2024, 2, 29) << 4 << 48;
    // A month from the 31st ends on a shorter month's last day.
    QTest::newRow("Jan 31 to Feb 28") << QDate(2026, 1, 31) << QDate(2026, 2, 28) << 0 << 1;
    QTest::newRow("Jan 31 to Feb 27") << QDate(2026, 1, 31) << QDate(2026, 2, 27) << 0 << 0;
    QTest::newRow("Mar 31 to Apr 30") << QDate(2026, 3, 31) << QDate(2026, 4, 30) << 0 << 1;
    QTest::newRow("Dec 31 to Dec 31") << QDate(2024, 12, 31) << QDate(2025, 12, 31) << 1 << 12;
    // A to date before from, or an invalid from date, gives 0 rather than a negative count.
    QTest::newRow("to before from") << QDate(2026, 3, 10) << QDate(2026, 3, 9) << 0 << 0;
    QTest::newRow("no from") << QDate() << QDate(2026, 3, 9) << 0 << 0;
}

void ClaimRulesTest::wholeYearsAndMonths()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, years);
    QFETCH(int, months);
    QCOMPARE(wholeYears(from, to), years);
    QCOMPARE(wholeMonths(from, to), months);
}

void ClaimRulesTest::settingsReadBackAsShown()
{
    // Every setting is given a value other than its default, so a setting that failed to
    // round-trip would show.
    Rules rules;
    rules.method = AmountMethod::Schedule;
    rules.fixedAmount = 123456;
    // A schedule step of 0.00 is allowed and must survive the round trip.
    rules.schedule = {{0, 100000}, {5, 350050}, {20, 0}};
    rules.lineOfDuty = 1000000;
    rules.waitingMonths = 12;
    rules.accidentWaives = false;
    rules.lineOfDutyWaives = false;
    rules.mostYearsOwing = 2;
    rules.noMemberRelations = {QStringLiteral("****"), QStringLiteral("Honorary")};
    rules.requiredDocuments = {DocumentKind::DeathCertificate, DocumentKind::ProofOfRelation,
                               DocumentKind::LettersOfAppointment};
    rules.documentMonths = 9;
    rules.associationName = QStringLiteral("Millbrook Firemen's Relief Association");
    rules.associationAddress = QStringLiteral("12 Station Road\nMillbrook, NY 12545");
    rules.countsFrom = MembershipDate::JoinKiv;

    // Ordered name and value pairs; applying each to a fresh Rules must give back the same pairs.
    const auto shown = settingsOf(rules);
    Rules read;
    for (const auto& [name, value] : shown)
        applySetting(read, name, value);
    QCOMPARE(settingsOf(read), shown);
    QCOMPARE(read.schedule, rules.schedule);
    QCOMPARE(read.associationAddress, rules.associationAddress);
    QCOMPARE(read.requiredDocuments.size(), size_t(3));
    QCOMPARE(read.countsFrom, MembershipDate::JoinKiv);
    // Index 2 is Schedule and index 12 is AssociationAddress in the order that defaultSettings
    // fixes.
    QCOMPARE(shown.at(2).second, QStringLiteral("0=1000.00;5=3500.50;20=0.00"));
    // A newline in the address is shown as a backslash followed by n, so each setting stays on one
    // line.
    QCOMPARE(shown.at(12).second, QStringLiteral("12 Station Road\\nMillbrook, NY 12545"));
    // Names are taken in any case.
    applySetting(read, QStringLiteral("waitingmonths"), QStringLiteral(" 7 "));
    QCOMPARE(read.waitingMonths, 7);
}

void ClaimRulesTest::defaultSettings()
{
    QStringList shown;
    for (const auto& [name, value] : settingsOf(Rules()))
        shown << name + QLatin1Char('=') + value;
    // Nineteen settings in a fixed order; LineOfDutyAmount and AssessmentCap are empty for none,
    // and NoMemberRelations defaults to "****".
    QCOMPARE(
        shown,
        (QStringList{"AmountMethod=fixed", "FixedAmount=0.00",
                     "Schedule=", "LineOfDutyAmount=", "WaitingMonths=0", "AccidentWaives=yes",
                     "LineOfDutyWaives=yes", "MostYearsOwing=0", "NoMemberRelations=****",
                     "RequiredDocuments=death-certificate;claimant-statement", "DocumentMonths=12",
                     "AssociationName=", "AssociationAddress=", "MembershipCountsFrom=Joined",
                     "AssessmentShare=0.00", "AssessmentDays=30",
                     "AssessmentCap=", "StandingDays=30", "CallTogether=no"}));
}

void ClaimRulesTest::badSettingsAreRefusedNamingThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("months not a number")
        << "WaitingMonths"
        << "x"
        << "WaitingMonths must be a whole number of months from 0 to 600, not \"x\"";
    QTest::newRow("months too many")
        << "WaitingMonths"
        << "601"
        << "WaitingMonths must be a whole number of months from 0 to 600, not \"601\"";
    // A digit from another script is refused, although some number parsers would read it.
    QTest::newRow("months in other digits")
        << "WaitingMonths" << QStringLiteral("\u0663")
        << QStringLiteral("WaitingMonths must be a whole number of months from 0 to 600, not "
                          "\"\u0663\"");
    QTest::newRow("months below zero")
        << "DocumentMonths"
        << "-1"
        << "DocumentMonths must be a whole number of months from 0 to 600, not \"-1\"";
    QTest::newRow("years owing") << "MostYearsOwing"
                                 << "1.5"
                                 << "MostYearsOwing must be a whole number of years from 0 to "
                                    "100, not \"1.5\"";
    QTest::newRow("yes or no") << "AccidentWaives"
                               << "maybe"
                               << "AccidentWaives must be yes or no, not \"maybe\"";
    QTest::newRow("method")
        << "AmountMethod"
        << "sliding"
        << "AmountMethod must be fixed, schedule or assessment, not \"sliding\"";
    QTest::newRow("fixed amount")
        << "FixedAmount"
        << "12.345"
        << "FixedAmount must be an amount of money from 0.00 to 1000000.00 with at most two "
           "decimals, not \"12.345\"";
    // LineOfDutyAmount must be empty or at least 0.01; zero is refused, since empty already means
    // none.
    QTest::newRow("line-of-duty amount of nothing")
        << "LineOfDutyAmount"
        << "0"
        << "LineOfDutyAmount must be empty (none) or an amount of money from 0.01 to 1000000.00 "
           "with at most two decimals, not \"0\"";
    QTest::newRow("schedule without =")
        << "Schedule"
        << "5-3500"
        << "Schedule must be steps of whole years (0 to 100) and amounts, such as "
           "\"0=1000.00;5=3500.00\", not \"5-3500\"";
    // Each step's years may appear only once in a schedule.
    QTest::newRow("schedule step twice") << "Schedule"
                                         << "5=1000;5=2000"
                                         << "Schedule names the step from 5 years twice, in "
                                            "\"5=1000;5=2000\"";
    QTest::newRow("a document unknown")
        << "RequiredDocuments"
        << "death-certificate;will"
        << "RequiredDocuments must be kinds of document parted by \";\" (death-certificate, "
           "claimant-statement, membership-certificate, proof-of-relation, "
           "letters-of-appointment, assignment, other), not \"death-certificate;will\"";
    QTest::newRow("counted date") << "MembershipCountsFrom"
                                  << "DOB"
                                  << "MembershipCountsFrom must be Joined or JoinKiv, not \"DOB\"";
    // An unknown name is refused with the list of all nineteen rule names in settings order.
    QTest::newRow("no such rule")
        << "Colour"
        << "red"
        << "There is no claim rule \"Colour\"; the rules are AmountMethod, FixedAmount, "
           "Schedule, LineOfDutyAmount, WaitingMonths, AccidentWaives, LineOfDutyWaives, "
           "MostYearsOwing, NoMemberRelations, RequiredDocuments, DocumentMonths, "
           "AssociationName, AssociationAddress, MembershipCountsFrom, AssessmentShare, "
           "AssessmentDays, AssessmentCap, StandingDays, CallTogether";
}

void ClaimRulesTest::badSettingsAreRefusedNamingThem()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Rules rules;
    // A refused setting must leave the Rules unchanged, compared through settingsOf.
    const auto before = settingsOf(rules);
    QCOMPARE(refusal([&] { applySetting(rules, name, value); }), expected);
    QCOMPARE(settingsOf(rules), before);
}

void ClaimRulesTest::placeholdersOfEachLetter_data()
{
    QTest::addColumn<Letters::Kind>("kind");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QStringList>("used"); // of them, by the text supplied

    // own is each kind's placeholders beyond the common ones; used is the part of them the default
    // text contains.
    QTest::newRow("condolence") << Letters::Kind::Condolence
                                << QStringList{"DocumentsOutstanding", "Deadline"}
                                << QStringList{"DocumentsOutstanding", "Deadline"};
    // The default award text leaves MeetingDate and MinuteRef out, though the letter knows them.
    QTest::newRow("award") << Letters::Kind::Award
                           << QStringList{"Amount", "AmountInWords", "DecidedOn", "MeetingDate",
                                          "MinuteRef"}
                           << QStringList{"Amount", "AmountInWords", "DecidedOn"};
    QTest::newRow("denial") << Letters::Kind::Denial
                            << QStringList{"Reason", "DecidedOn", "MeetingDate", "MinuteRef"}
                            << QStringList{"Reason", "DecidedOn"};
    QTest::newRow("voucher") << Letters::Kind::Voucher
                             << QStringList{"Amount", "AmountInWords", "PayeeName", "CheckNumber",
                                            "VoucherNumber"}
                             << QStringList{"Amount", "AmountInWords", "PayeeName", "CheckNumber",
                                            "VoucherNumber"};
    QTest::newRow("notice") << Letters::Kind::Notice << QStringList{"YearsOfMembership"}
                            << QStringList{"YearsOfMembership"};
}

void ClaimRulesTest::placeholdersOfEachLetter()
{
    QFETCH(Letters::Kind, kind);
    QFETCH(QStringList, own);
    QFETCH(QStringList, used);
    // Every kind knows these twelve placeholders first, followed by its own in order.
    const QStringList common{"ClaimNumber",
                             "MemberName",
                             "MemberFirst",
                             "MemberLast",
                             "Company",
                             "DateOfDeath",
                             "Cause",
                             "BeneficiaryName",
                             "BeneficiaryAddress",
                             "AssociationName",
                             "AssociationAddress",
                             "Today"};
    QCOMPARE(Letters::placeholdersOf(kind), common + own);
    // The text supplied knows only its own placeholders, and says what the letter is for.
    const QString body = Letters::defaultBody(kind);
    // The default text of each kind must use no placeholder unknown to that kind.
    QCOMPARE(Letters::unknownPlaceholders(kind, body), QStringList());
    QStringList usedByBody;
    for (const QString& name : own)
        if (body.contains(QLatin1Char('{') + name + QLatin1Char('}')))
            usedByBody << name;
    QCOMPARE(usedByBody, used);
}

void ClaimRulesTest::unknownPlaceholdersAreNamed_data()
{
    QTest::addColumn<Letters::Kind>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("unknown");

    QTest::newRow("none") << Letters::Kind::Award << "Dear {BeneficiaryName}, {Amount}."
                          << QStringList();
    // A placeholder another letter knows is still unknown to this one.
    QTest::newRow("another letter's")
        << Letters::Kind::Condolence << "Dear {MemberFirst}, {Amount}" << QStringList{"Amount"};
    // Unknown names are listed once each, in the order they first appear.
    QTest::newRow("each once, in order")
        << Letters::Kind::Notice << "{Foo} {Reason} {Foo} {CheckNumber}"
        << QStringList{"Foo", "Reason", "CheckNumber"};
    // Names are matched with case, so {reason} is unknown to a letter that knows {Reason}.
    QTest::newRow("names are spelled exactly")
        << Letters::Kind::Denial << "{reason}" << QStringList{"reason"};
    // Braces around a space, doubled braces and a name starting with a digit are plain text, not
    // placeholders.
    QTest::newRow("braces that name nothing are text")
        << Letters::Kind::Denial << "{ } {{ }} {1st} {Reason}" << QStringList();
}

void ClaimRulesTest::unknownPlaceholdersAreNamed()
{
    QFETCH(Letters::Kind, kind);
    QFETCH(QString, body);
    QFETCH(QStringList, unknown);
    QCOMPARE(Letters::unknownPlaceholders(kind, body), unknown);
}

void ClaimRulesTest::fillReplacesEachPlaceholder()
{
    const QHash<QString, QString> values{
        {"MemberName", "Ada Fenwick"}, {"Amount", "1,250.00"}, {"Reason", "{Amount}"}};
    // Replacement is one pass: the Reason value "{Amount}" is not expanded again, {Deadline} with
    // no value becomes empty, "${Amount}" keeps its dollar sign, and in {{MemberName}} only the
    // inner braces are replaced.
    QCOMPARE(Letters::fill(QStringLiteral("{MemberName}: ${Amount}, {Amount}. {Reason} "
                                          "{Deadline}| { } {{MemberName}}"),
                           values),
             QStringLiteral("Ada Fenwick: $1,250.00, 1,250.00. {Amount} | { } {Ada Fenwick}"));
}

void ClaimRulesTest::rulesAreKeptInTheRegisterWithTheirHistory()
{
    Fixture f;
    // An empty register reads as the default Rules and counts membership from Joined.
    QCOMPARE(settingsOf(rulesOf(f.dm)), settingsOf(Rules()));
    QCOMPARE(membershipCountsFrom(f.dm), MembershipDate::Joined);

    // The name is matched without regard to case and stored in its canonical spelling; "joinkiv"
    // is stored as JoinKiv.
    setRule(f.dm, QStringLiteral("waitingmonths"), QStringLiteral("6"));
    setRule(f.dm, QStringLiteral("MembershipCountsFrom"), QStringLiteral("joinkiv"));
    setRule(f.dm, QStringLiteral("WaitingMonths"), QStringLiteral("12"));
    // "012" reads as 12, the value already stored, so it adds no row and no History entry.
    setRule(f.dm, QStringLiteral("WaitingMonths"), QStringLiteral("012"));
    // Typed with a backslash and n, the address is stored in that form and read back with a real
    // newline.
    setRule(f.dm, QStringLiteral("AssociationAddress"), QStringLiteral("1 Main St\\nMillbrook"));

    const Rules rules = rulesOf(f.dm);
    QCOMPARE(rules.waitingMonths, 12);
    QCOMPARE(rules.countsFrom, MembershipDate::JoinKiv);
    QCOMPARE(rules.associationAddress, QStringLiteral("1 Main St\nMillbrook"));
    QCOMPARE(membershipCountsFrom(f.dm), MembershipDate::JoinKiv);
    // Three names were set, so three rows, however often WaitingMonths changed.
    QCOMPARE(f.count(QStringLiteral("ClaimRules")), 3);
    const QVariant waitingId =
        f.reg.scalar(QStringLiteral("select RuleID from ClaimRules where Name = 'WaitingMonths'"));
    const QVariant countsId = f.reg.scalar(
        QStringLiteral("select RuleID from ClaimRules where Name = 'MembershipCountsFrom'"));
    const QVariant addressId = f.reg.scalar(
        QStringLiteral("select RuleID from ClaimRules where Name = 'AssociationAddress'"));
    // Adding a rule writes one History row for Name and one for Value with empty before values; a
    // change writes one row for Value alone.
    QCOMPARE(
        f.historyOf(QStringLiteral("ClaimRules")),
        (QStringList{
            QStringLiteral("%1 add Name:  -> WaitingMonths").arg(waitingId.toString()),
            QStringLiteral("%1 add Value:  -> 6").arg(waitingId.toString()),
            QStringLiteral("%1 add Name:  -> MembershipCountsFrom").arg(countsId.toString()),
            QStringLiteral("%1 add Value:  -> JoinKiv").arg(countsId.toString()),
            QStringLiteral("%1 change Value: 6 -> 12").arg(waitingId.toString()),
            QStringLiteral("%1 add Name:  -> AssociationAddress").arg(addressId.toString()),
            QStringLiteral("%1 add Value:  -> 1 Main St\\nMillbrook").arg(addressId.toString())}));
}

void ClaimRulesTest::aRefusedRuleWritesNothing()
{
    Fixture f;
    setRule(f.dm, QStringLiteral("WaitingMonths"), QStringLiteral("6"));
    const int history = f.count(QStringLiteral("History"));
    QCOMPARE(refusal([&] { setRule(f.dm, QStringLiteral("WaitingMonths"), QStringLiteral("x")); }),
             QStringLiteral("WaitingMonths must be a whole number of months from 0 to 600, not "
                            "\"x\""));
    // A value over 1000 characters is refused before anything is written.
    QCOMPARE(refusal([&] {
                 setRule(f.dm, QStringLiteral("AssociationName"), QString(1001, QLatin1Char('a')));
             }),
             QStringLiteral("AssociationName is longer than 1000 characters, the most a rule "
                            "holds; nothing was written"));
    // Only the start of the message is compared; the rest lists every rule name, as
    // badSettingsAreRefusedNamingThem checks.
    QCOMPARE(
        refusal([&] { setRule(f.dm, QStringLiteral("Colour"), QStringLiteral("red")); }).left(36),
        QStringLiteral("There is no claim rule \"Colour\"; the"));
    // Only the WaitingMonths row written before the refusals remains, and History gained nothing.
    QCOMPARE(f.count(QStringLiteral("ClaimRules")), 1);
    QCOMPARE(f.count(QStringLiteral("History")), history);
    QCOMPARE(rulesOf(f.dm).waitingMonths, 6);
}

void ClaimRulesTest::aRegisterWithoutRulesHasTheDefaults()
{
    Fixture f;
    // Joined and JoinKiv differ, so the dues years show which date is counted from.
    const int ann = f.reg.addMember(QStringLiteral("Abel"), QStringLiteral("Ann"),
                                    {{QStringLiteral("Joined"), "2025-04-01T00:00:00"},
                                     {QStringLiteral("JoinKiv"), "2023-09-01T00:00:00"}});
    Dues::setRate(f.dm, 2020, 2500);
    f.reg.makeOlderVersion(3);
    // After reg.makeOlderVersion(3), rules still read as the defaults and membership still counts
    // from Joined.
    QCOMPARE(settingsOf(rulesOf(f.dm)), settingsOf(Rules()));
    QCOMPARE(membershipCountsFrom(f.dm), MembershipDate::Joined);
    // The first dues year is the year of Joined, not the earlier JoinKiv.
    QCOMPARE(Dues::yearsOf(f.dm, ann).front().year, 2025);
}

void ClaimRulesTest::letterTextsAreSavedAndRestoredWithTheirHistory()
{
    Fixture f;
    const Letters::Kind kind = Letters::Kind::Denial;
    // With no text saved, a kind reads its default text.
    QCOMPARE(Letters::bodyOf(f.dm, kind), Letters::defaultBody(kind));

    const QString first = QStringLiteral("Dear {BeneficiaryName},\n\n{Reason}");
    const QString second = QStringLiteral("Dear {BeneficiaryName}: {Reason}");
    Letters::saveBody(f.dm, kind, first);
    QCOMPARE(Letters::bodyOf(f.dm, kind), first);
    // Saving one kind leaves the others on their defaults.
    QCOMPARE(Letters::bodyOf(f.dm, Letters::Kind::Award),
             Letters::defaultBody(Letters::Kind::Award));
    Letters::saveBody(f.dm, kind, second);
    QCOMPARE(Letters::bodyOf(f.dm, kind), second);
    // Saving a second text for the same kind changes its one row rather than adding another.
    QCOMPARE(f.count(QStringLiteral("LetterTemplates")), 1);
    const QString id =
        f.reg.scalar(QStringLiteral("select TemplateID from LetterTemplates")).toString();

    // Restoring the default removes the saved row; restoring again, with no row left, adds no
    // History row.
    Letters::restoreDefault(f.dm, kind);
    QCOMPARE(Letters::bodyOf(f.dm, kind), Letters::defaultBody(kind));
    QCOMPARE(f.count(QStringLiteral("LetterTemplates")), 0);
    Letters::restoreDefault(f.dm, kind);
    // One row for each column on add and on remove, and one for Body on change, as with rules.
    QCOMPARE(f.historyOf(QStringLiteral("LetterTemplates")),
             (QStringList{QStringLiteral("%1 add Name:  -> denial").arg(id),
                          QStringLiteral("%1 add Body:  -> %2").arg(id, first),
                          QStringLiteral("%1 change Body: %2 -> %3").arg(id, first, second),
                          QStringLiteral("%1 remove Name: denial -> ").arg(id),
                          QStringLiteral("%1 remove Body: %2 -> ").arg(id, second)}));
}

void ClaimRulesTest::aLetterTextNamingAnUnknownPlaceholderWritesNothing()
{
    Fixture f;
    const QString saved = QStringLiteral("Dear {BeneficiaryName}, {DocumentsOutstanding}");
    Letters::saveBody(f.dm, Letters::Kind::Condolence, saved);
    const int history = f.count(QStringLiteral("History"));
    // The refusal names only {Foo}, the first unknown placeholder, though {Amount} is unknown to
    // this letter too.
    QCOMPARE(refusal([&] {
                 Letters::saveBody(f.dm, Letters::Kind::Condolence,
                                   QStringLiteral("Dear {BeneficiaryName}, {Foo} {Amount}"));
             }),
             QStringLiteral("The letter text names {Foo}, which the Condolence letter does not "
                            "know; nothing was saved"));
    // Text of only white space counts as empty and is refused.
    QCOMPARE(refusal([&] { Letters::saveBody(f.dm, Letters::Kind::Award, QStringLiteral(" \n")); }),
             QStringLiteral("The text of the Award letter cannot be empty; nothing was saved"));
    // Neither refusal touched the saved text, the row count or History.
    QCOMPARE(Letters::bodyOf(f.dm, Letters::Kind::Condolence), saved);
    QCOMPARE(f.count(QStringLiteral("LetterTemplates")), 1);
    QCOMPARE(f.count(QStringLiteral("History")), history);
}

QTEST_GUILESS_MAIN(ClaimRulesTest)
#include "tst_claimrules.moc"
