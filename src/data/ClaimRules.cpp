/*
 * Converts the claim rules between the text the register stores and a Rules value, and checks one
 * claim's facts against them. A table of settings pairs each name with a function that shows a
 * field as text and one that parses text into that field, raising ClaimError on bad input. rulesOf
 * starts from a default Rules and applies every stored row to it. setRules first runs each value
 * through a scratch Rules to get its shown form, then writes every row, with history, in one
 * transaction. checkRules picks the counted join date, runs the six rule tests in a fixed order
 * and then works out the amount by the configured method.
 */
#include "ClaimRules.h"

#include "History.h"
#include "Schema.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>
#include <functional>
#include <QRegularExpression>

namespace Claims {

namespace {
// The table's name as given to the history entries; the SQL below spells the table out itself.
const QString RulesTable = QStringLiteral("ClaimRules");
// The register version that brought the claims' tables, this one among them.
constexpr int ClaimsVersion = 4;
// The most characters a stored value may have; storedForm refuses a longer shown form before
// anything is written.
constexpr int ValueWidth = 1000;
// Upper bounds passed to wholeNumber, which also accepts at most four digits, so these bounds are
// the ones that actually apply.
constexpr int MostMonths = 600;
constexpr int MostYears = 100;
constexpr int MostDays = 3650;

// Rows come in RuleID order, so when two rows match the same setting in settingNamed, which
// ignores case, the later row's value is the one rulesOf keeps.
const QString AllRules =
    QStringLiteral("Select RuleID, Name, Value from ClaimRules order by RuleID");
// Name is compared exactly here, so writeRule is given the setting's own spelling from storedForm;
// that way the lookup finds the row an earlier write made.
const QString RuleNamed =
    QStringLiteral("Select RuleID, Name, Value from ClaimRules where Name = :Param1");
// RuleID is returned so that lastInsertId gives the new row's key for its history entry.
const QString InsertRule = QStringLiteral(
    "Insert into ClaimRules (Name, Value) values (:Param1, :Param2) returning RuleID");
const QString UpdateRule =
    QStringLiteral("Update ClaimRules set Value = :Param2 where RuleID = :Param1");

// Month/day/year, the form the rule figures show.
QString shownDate(const QDate& day)
{
    return day.toString(QStringLiteral("MM/dd/yyyy"));
}

// Builds a message such as: WaitingMonths must be a whole number of months from 0 to 600, not "x",
// with the value quoted as it was typed.
QString refused(const QString& setting, const QString& wanted, const QString& value)
{
    return QStringLiteral("%1 must be %2, not %3").arg(setting, wanted, Dues::quoted(value));
}

int wholeNumber(const QString& setting, const QString& unit, int most, const QString& value)
{
    // One to four ASCII digits after trimming: signs, decimals, inner spaces and five-digit values
    // fail here, before the range check. " 0600 " passes as 600 for months, and "601" is refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString typed = value.trimmed();
    // Computed before the match, but a non-numeric text that turns into 0 is still rejected by the
    // pattern test.
    const int number = typed.toInt();
    if (!digits.match(typed).hasMatch() || number > most)
        throw ClaimError(refused(
            setting, QStringLiteral("a whole number of %1 from 0 to %2").arg(unit).arg(most),
            value));
    return number;
}

bool yesNo(const QString& setting, const QString& value)
{
    const QString typed = value.trimmed();
    if (typed.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (typed.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return false;
    throw ClaimError(refused(setting, QStringLiteral("yes or no"), value));
}

QString yesNoText(bool yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

// Any ClaimError from parseAmount is replaced by one that names the setting and the accepted
// range. zeroAllowed decides whether 0.00 is allowed and which wording is used, and the upper
// limit is Dues::LargestAmount.
Cents amountSetting(const QString& setting, const QString& value, bool zeroAllowed)
{
    try {
        return parseAmount(value, zeroAllowed);
    } catch (const ClaimError&) {
        const QString wanted = zeroAllowed
                                   ? QStringLiteral("an amount of money from 0.00 to %1")
                                   : QStringLiteral("empty (none) or an amount of money from "
                                                    "0.01 to %1");
        throw ClaimError(refused(setting,
                                 wanted.arg(Dues::formatAmount(Dues::LargestAmount)) +
                                     QStringLiteral(" with at most two decimals"),
                                 value));
    }
}

// The parts of a list typed with ";" between them, trimmed, without empty ones.
QStringList partsOf(const QString& value)
{
    // "a; ;b;" gives ["a", "b"]; an empty or blank value gives an empty list.
    QStringList parts;
    for (const QString& part : value.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts;
}

// Each part must be years=amount. "5=3500.00;0=1000.00" gives the map {0 -> 1000.00, 5 ->
// 3500.00}, and an empty value gives an empty schedule, which amountOf turns into 0.
std::map<int, Cents> scheduleOf(const QString& setting, const QString& value)
{
    const QString wanted =
        QStringLiteral(
            "steps of whole years (0 to %1) and amounts, such as \"0=1000.00;5=3500.00\"")
            .arg(MostYears);
    std::map<int, Cents> schedule;
    for (const QString& step : partsOf(value)) {
        // "5" or "5=1=2" does not split into exactly two sides and is refused.
        const QStringList sides = step.split(QLatin1Char('='));
        if (sides.size() != 2)
            throw ClaimError(refused(setting, wanted, value));
        int years = 0;
        Cents amount = 0;
        // Any error in either side is replaced by one message that quotes the whole value and
        // shows an example.
        try {
            years = wholeNumber(setting, QStringLiteral("years"), MostYears, sides.at(0));
            amount = parseAmount(sides.at(1), true);
        } catch (const ClaimError&) {
            throw ClaimError(refused(setting, wanted, value));
        }
        // emplace does not insert a key that is already there, so "0=1.00;00=2.00" is refused:
        // both parts name step 0.
        if (!schedule.emplace(years, amount).second)
            throw ClaimError(QStringLiteral("%1 names the step from %2 years twice, in %3")
                                 .arg(setting)
                                 .arg(years)
                                 .arg(Dues::quoted(value)));
    }
    return schedule;
}

// The map iterates by ascending years, so the stored form is sorted whatever order the steps were
// typed in.
QString scheduleText(const std::map<int, Cents>& schedule)
{
    QStringList steps;
    for (const auto& [years, amount] : schedule)
        steps << QStringLiteral("%1=%2").arg(years).arg(Dues::formatAmount(amount));
    return steps.join(QLatin1Char(';'));
}

// An unknown kind name is refused with every known kind listed. Repeated kinds are dropped,
// keeping the order in which each was first seen.
std::vector<DocumentKind> requiredKindsOf(const QString& setting, const QString& value)
{
    std::vector<DocumentKind> kinds;
    for (const QString& part : partsOf(value)) {
        DocumentKind kind;
        try {
            kind = parseDocumentKind(part);
        } catch (const ClaimError&) {
            QStringList names;
            for (DocumentKind known : allDocumentKinds())
                names << documentName(known);
            throw ClaimError(refused(
                setting,
                QStringLiteral("kinds of document parted by \";\" (%1)").arg(names.join(", ")),
                value));
        }
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

QString documentsText(const std::vector<DocumentKind>& kinds)
{
    QStringList names;
    for (DocumentKind kind : kinds)
        names << documentName(kind);
    return names.join(QLatin1Char(';'));
}

// Accepts either the column name or the caption, ignoring case and surrounding spaces; the shown
// form is always the column name.
MembershipDate membershipDateOf(const QString& setting, const QString& value)
{
    for (MembershipDate date : {MembershipDate::Joined, MembershipDate::JoinKiv})
        if (value.trimmed().compare(membershipDateColumn(date), Qt::CaseInsensitive) == 0 ||
            value.trimmed().compare(membershipDateCaption(date), Qt::CaseInsensitive) == 0)
            return date;
    throw ClaimError(refused(setting, QStringLiteral("Joined or JoinKiv"), value));
}

// The address's lines, typed and shown on one line with a backslash and an n between them.
const QString LineBreak = QStringLiteral("\\n");

// name is the canonical spelling; shown gives the text as stored; apply parses text into its field
// and receives the name only for its error messages. Each apply below assigns only after its
// parsing succeeds, so a refused value leaves the field as it was.
struct Setting
{
    QString name;
    std::function<QString(const Rules&)> shown;
    std::function<void(Rules&, const QString& name, const QString& value)> apply;
};

// Every setting, in the order they are shown.
const std::vector<Setting>& settings()
{
    // Built once, on first use. Its order is the order settingsOf shows, and settingNamed searches
    // it from the start.
    static const std::vector<Setting> all{
        {QStringLiteral("AmountMethod"),
         [](const Rules& r) {
             // Any method other than Fixed or Schedule shows as assessment.
             return r.method == AmountMethod::Fixed      ? QStringLiteral("fixed")
                    : r.method == AmountMethod::Schedule ? QStringLiteral("schedule")
                                                         : QStringLiteral("assessment");
         },
         [](Rules& r, const QString& name, const QString& value) {
             const QString typed = value.trimmed();
             if (typed.compare(QLatin1String("fixed"), Qt::CaseInsensitive) == 0)
                 r.method = AmountMethod::Fixed;
             else if (typed.compare(QLatin1String("schedule"), Qt::CaseInsensitive) == 0)
                 r.method = AmountMethod::Schedule;
             else if (typed.compare(QLatin1String("assessment"), Qt::CaseInsensitive) == 0)
                 r.method = AmountMethod::Assessment;
             else
                 throw ClaimError(
                     refused(name, QStringLiteral("fixed, schedule or assessment"), value));
         }},
        {QStringLiteral("FixedAmount"),
         [](const Rules& r) { return Dues::formatAmount(r.fixedAmount); },
         [](Rules& r, const QString& name, const QString& value) {
             r.fixedAmount = amountSetting(name, value, true);
         }},
        {QStringLiteral("Schedule"), [](const Rules& r) { return scheduleText(r.schedule); },
         [](Rules& r, const QString& name, const QString& value) {
             r.schedule = scheduleOf(name, value);
         }},
        {QStringLiteral("LineOfDutyAmount"),
         [](const Rules& r) {
             // No line-of-duty amount shows as empty text, and apply reads empty text back as
             // none, so the setting survives a round trip.
             return r.lineOfDuty ? Dues::formatAmount(*r.lineOfDuty) : QString();
         },
         [](Rules& r, const QString& name, const QString& value) {
             // A blank value counts as empty and clears the amount; any other text must be an
             // amount above zero.
             if (value.trimmed().isEmpty())
                 r.lineOfDuty.reset();
             else
                 r.lineOfDuty = amountSetting(name, value, false);
         }},
        {QStringLiteral("WaitingMonths"),
         [](const Rules& r) { return QString::number(r.waitingMonths); },
         [](Rules& r, const QString& name, const QString& value) {
             r.waitingMonths = wholeNumber(name, QStringLiteral("months"), MostMonths, value);
         }},
        {QStringLiteral("AccidentWaives"),
         [](const Rules& r) { return yesNoText(r.accidentWaives); },
         [](Rules& r, const QString& name, const QString& value) {
             r.accidentWaives = yesNo(name, value);
         }},
        {QStringLiteral("LineOfDutyWaives"),
         [](const Rules& r) { return yesNoText(r.lineOfDutyWaives); },
         [](Rules& r, const QString& name, const QString& value) {
             r.lineOfDutyWaives = yesNo(name, value);
         }},
        {QStringLiteral("MostYearsOwing"),
         [](const Rules& r) { return QString::number(r.mostYearsOwing); },
         [](Rules& r, const QString& name, const QString& value) {
             r.mostYearsOwing = wholeNumber(name, QStringLiteral("years"), MostYears, value);
         }},
        {QStringLiteral("NoMemberRelations"),
         [](const Rules& r) { return r.noMemberRelations.join(QLatin1Char(';')); },
         [](Rules& r, const QString&, const QString& value) {
             // Any non-empty parts are taken as they are, with no check against a list of known
             // relations.
             r.noMemberRelations = partsOf(value);
         }},
        {QStringLiteral("RequiredDocuments"),
         [](const Rules& r) { return documentsText(r.requiredDocuments); },
         [](Rules& r, const QString& name, const QString& value) {
             r.requiredDocuments = requiredKindsOf(name, value);
         }},
        {QStringLiteral("DocumentMonths"),
         [](const Rules& r) { return QString::number(r.documentMonths); },
         [](Rules& r, const QString& name, const QString& value) {
             r.documentMonths = wholeNumber(name, QStringLiteral("months"), MostMonths, value);
         }},
        {QStringLiteral("AssociationName"), [](const Rules& r) { return r.associationName; },
         [](Rules& r, const QString&, const QString& value) {
             r.associationName = value.trimmed();
         }},
        {QStringLiteral("AssociationAddress"),
         [](const Rules& r) {
             return QString(r.associationAddress).replace(QLatin1Char('\n'), LineBreak);
         },
         [](Rules& r, const QString&, const QString& value) {
             // A typed backslash-n becomes a real line break. Each line is trimmed, blank lines at
             // both ends are dropped and blank lines in the middle are kept. "  Hall \n\n Main
             // St\n" becomes "Hall", "", "Main St", stored joined by real line breaks.
             QStringList lines;
             for (const QString& line :
                  QString(value).replace(LineBreak, QStringLiteral("\n")).split(QLatin1Char('\n')))
                 lines << line.trimmed();
             while (!lines.isEmpty() && lines.last().isEmpty())
                 lines.removeLast();
             while (!lines.isEmpty() && lines.first().isEmpty())
                 lines.removeFirst();
             r.associationAddress = lines.join(QLatin1Char('\n'));
         }},
        {QStringLiteral("MembershipCountsFrom"),
         [](const Rules& r) { return membershipDateColumn(r.countsFrom); },
         [](Rules& r, const QString& name, const QString& value) {
             r.countsFrom = membershipDateOf(name, value);
         }},
        {QStringLiteral("AssessmentShare"),
         [](const Rules& r) { return Dues::formatAmount(r.assessmentShare); },
         [](Rules& r, const QString& name, const QString& value) {
             r.assessmentShare = amountSetting(name, value, true);
         }},
        {QStringLiteral("AssessmentDays"),
         [](const Rules& r) { return QString::number(r.assessmentDays); },
         [](Rules& r, const QString& name, const QString& value) {
             r.assessmentDays = wholeNumber(name, QStringLiteral("days"), MostDays, value);
         }},
        {QStringLiteral("AssessmentCap"),
         [](const Rules& r) {
             return r.assessmentCap ? Dues::formatAmount(*r.assessmentCap) : QString();
         },
         [](Rules& r, const QString& name, const QString& value) {
             // As with LineOfDutyAmount: blank means no cap, and anything else must be above zero.
             if (value.trimmed().isEmpty())
                 r.assessmentCap.reset();
             else
                 r.assessmentCap = amountSetting(name, value, false);
         }},
        {QStringLiteral("StandingDays"),
         [](const Rules& r) { return QString::number(r.standingDays); },
         [](Rules& r, const QString& name, const QString& value) {
             r.standingDays = wholeNumber(name, QStringLiteral("days"), MostDays, value);
         }},
        {QStringLiteral("CallTogether"), [](const Rules& r) { return yesNoText(r.callTogether); },
         [](Rules& r, const QString& name, const QString& value) {
             r.callTogether = yesNo(name, value);
         }},
    };
    return all;
}

// Matches the trimmed name, ignoring case, and returns the table's entry with its canonical
// spelling. The list of names in the error is complete, because it is thrown only after no entry
// has matched.
const Setting& settingNamed(const QString& name)
{
    QStringList names;
    for (const Setting& setting : settings()) {
        if (setting.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return setting;
        names << setting.name;
    }
    throw ClaimError(QStringLiteral("There is no claim rule %1; the rules are %2")
                         .arg(Dues::quoted(name), names.join(QStringLiteral(", "))));
}

// The setting's own name and its value as the register keeps it (as settingsOf shows it);
// refused naming the setting or the value.
std::pair<QString, QString> storedForm(const QString& name, const QString& value)
{
    // The value is parsed into a throwaway default Rules and shown again, so it is both checked
    // and put in canonical form. " YES " for AccidentWaives is stored as "yes", and schedule steps
    // are stored sorted.
    const Setting& setting = settingNamed(name);
    Rules probe;
    setting.apply(probe, setting.name, value);
    const QString stored = setting.shown(probe);
    // Counted with Dues::characterCount, not QString::size, against the same ValueWidth named in
    // the message.
    if (Dues::characterCount(stored) > ValueWidth)
        throw ClaimError(QStringLiteral("%1 is longer than %2 characters, the most a rule holds; "
                                        "nothing was written")
                             .arg(setting.name)
                             .arg(ValueWidth));
    return {setting.name, stored};
}

// Inside the write's transaction: the setting's row added or changed, with its history.
void writeRule(TDM& dm, const QString& name, const QString& value)
{
    // No row under this name yet: insert it and record an Add with no before values. Otherwise
    // compare the stored text with the new text, and write nothing at all, no update and no
    // history, when they are equal.
    const QVariantMap after{{QStringLiteral("Name"), name}, {QStringLiteral("Value"), value}};
    Statement existing(dm.FDConnection, RuleNamed);
    existing.bindText(QStringLiteral("Param1"), name);
    existing.open();
    if (existing.eof()) {
        Statement insert(dm.FDConnection, InsertRule);
        insert.bindText(QStringLiteral("Param1"), name);
        insert.bindText(QStringLiteral("Param2"), value);
        insert.execute();
        History::append(dm, History::differences(RulesTable, insert.lastInsertId(),
                                                 History::Action::Add, {}, after));
        return;
    }
    const qint64 id = existing.field(QStringLiteral("RuleID")).asInteger();
    const QVariantMap before{
        {QStringLiteral("Name"), name},
        {QStringLiteral("Value"), existing.field(QStringLiteral("Value")).asString()}};
    std::vector<History::Entry> changes =
        History::differences(RulesTable, id, History::Action::Change, before, after);
    // Empty when the stored value already equals the new one, so setting a value to what it is
    // already leaves no trace.
    if (changes.empty())
        return;
    Statement update(dm.FDConnection, UpdateRule);
    update.bindInteger(QStringLiteral("Param1"), id);
    update.bindText(QStringLiteral("Param2"), value);
    update.execute();
    History::append(dm, std::move(changes));
}

// A register of an older version has no rules yet: every setting has its default.
bool holdsRules(TDM& dm)
{
    // A register below ClaimsVersion has no ClaimRules table, so rulesOf returns the defaults
    // instead of querying it.
    QSqlDatabase db = dm.FDConnection.database();
    return Schema::versionOf(db) >= ClaimsVersion;
}

// plural(1, "year", "years") gives "1 year"; 0 and 2 take the many form.
QString plural(int count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Met outright when no waiting period is set. With no counted date, the rule is met only by a
// waiver. Otherwise it needs enough whole months or a waiver. Joined the 15th of January, died the
// 14th of June, waiting 6: wholeMonths gives 4, so the rule is unmet unless waived.
RuleOutcome waitingPeriod(const Rules& rules, const ClaimFacts& facts, const QDate& countedFrom)
{
    RuleOutcome outcome{QStringLiteral("Waiting period"), true, {}};
    if (rules.waitingMonths == 0) {
        outcome.figures = QStringLiteral("no waiting period");
        return outcome;
    }
    const bool waived = (facts.cause == Cause::Accident && rules.accidentWaives) ||
                        (facts.cause == Cause::LineOfDuty && rules.lineOfDutyWaives);
    // Appended only when waived is true, which needs an accidental or line-of-duty cause, so the
    // second wording is only used for line of duty.
    const QString waiver = facts.cause == Cause::Accident
                               ? QStringLiteral(", waived for an accidental death")
                               : QStringLiteral(", waived for a death in the line of duty");
    if (!countedFrom.isValid()) {
        outcome.met = waived;
        outcome.figures = QStringLiteral("no %1 on record, waiting period %2")
                              .arg(membershipDateCaption(rules.countsFrom))
                              .arg(rules.waitingMonths) +
                          (waived ? waiver : QString());
        return outcome;
    }
    const int months = wholeMonths(countedFrom, facts.dateOfDeath);
    outcome.met = months >= rules.waitingMonths || waived;
    // The waiver note appears only when the months fell short and the waiver is what met the rule.
    outcome.figures = QStringLiteral("member %1, waiting period %2")
                          .arg(plural(months, QStringLiteral("month"), QStringLiteral("months")))
                          .arg(rules.waitingMonths) +
                      (months < rules.waitingMonths && waived ? waiver : QString());
    return outcome;
}

RuleOutcome goodStanding(const Rules& rules, const ClaimFacts& facts)
{
    // The count is the number of owing years, not their sum. With one year owing and
    // MostYearsOwing 0, met is false and the figures end "1 year owing, more than the 0 allowed".
    const int owing = int(facts.yearsOwing.size());
    RuleOutcome outcome{QStringLiteral("Good standing"), inGoodStanding(rules, owing), {}};
    if (owing == 0) {
        outcome.figures = QStringLiteral("no dues owing before %1").arg(facts.dateOfDeath.year());
        return outcome;
    }
    QStringList years;
    for (const auto& [year, missing] : facts.yearsOwing)
        years << QStringLiteral("%1: %2").arg(year).arg(amountText(missing));
    outcome.figures = QStringLiteral("dues owing for %1").arg(years.join(QStringLiteral(", ")));
    outcome.figures +=
        QStringLiteral("; %1 owing, %2 the %3 allowed")
            .arg(plural(owing, QStringLiteral("year"), QStringLiteral("years")),
                 outcome.met ? QStringLiteral("within") : QStringLiteral("more than"))
            .arg(rules.mostYearsOwing);
    return outcome;
}

RuleOutcome regularMember(const Rules& rules, const ClaimFacts& facts)
{
    // An empty relation is regular unless an empty mark is in the list, which partsOf never
    // produces.
    const QString relation = facts.relation.trimmed();
    if (!isRegularMember(rules, relation))
        return {QStringLiteral("Regular member"), false,
                QStringLiteral("relation %1 marks no regular member").arg(Dues::quoted(relation))};
    return {QStringLiteral("Regular member"), true,
            relation.isEmpty() ? QStringLiteral("no relation on record")
                               : QStringLiteral("relation %1").arg(Dues::quoted(relation))};
}

RuleOutcome notRemoved(const ClaimFacts& facts)
{
    if (!facts.removedBefore)
        return {QStringLiteral("Not removed"), true,
                QStringLiteral("on the register until the death")};
    // The reason follows ": " only when it is not blank, so a removal with no reason shows just
    // its date.
    const auto& [on, reason] = *facts.removedBefore;
    return {QStringLiteral("Not removed"), false,
            QStringLiteral("removed %1%2")
                .arg(shownDate(on), reason.trimmed().isEmpty()
                                        ? QString()
                                        : QStringLiteral(": ") + reason.trimmed())};
}

RuleOutcome oneClaim(const ClaimFacts& facts)
{
    // Any non-empty claim number fails the rule; the text is shown as given.
    if (facts.otherClaim.isEmpty())
        return {QStringLiteral("One claim per member"), true, QStringLiteral("no other claim")};
    return {QStringLiteral("One claim per member"), false,
            QStringLiteral("another claim: %1").arg(facts.otherClaim)};
}

// An empty list of required documents meets the rule. For each required kind the earliest valid
// date among matching documents counts. If there is none, the kind is outstanding; if that date is
// after the deadline, it is late; a date on the deadline is in time.
RuleOutcome documentsIn(const Rules& rules, const ClaimFacts& facts)
{
    RuleOutcome outcome{QStringLiteral("Documents"), true, {}};
    if (rules.requiredDocuments.empty()) {
        outcome.figures = QStringLiteral("none required");
        return outcome;
    }
    // addMonths keeps to the month's last day: a death on August 31 with 6 months gives a deadline
    // on the last day of February.
    const QDate deadline = facts.dateOfDeath.addMonths(rules.documentMonths);
    QStringList outstanding;
    QStringList late;
    for (DocumentKind kind : rules.requiredDocuments) {
        QDate received;
        for (const auto& [given, on] : facts.documents)
            if (given == kind && on.isValid() && (!received.isValid() || on < received))
                received = on;
        if (!received.isValid())
            outstanding << documentText(kind);
        else if (received > deadline)
            late << QStringLiteral("%1 received %2").arg(documentText(kind), shownDate(received));
    }
    outcome.met = outstanding.isEmpty() && late.isEmpty();
    QStringList figures;
    if (outcome.met)
        figures << QStringLiteral("all %1 required received by the deadline %2")
                       .arg(rules.requiredDocuments.size())
                       .arg(shownDate(deadline));
    // Once today is past the deadline, the wording says the deadline has passed instead of giving
    // a date to meet.
    if (!outstanding.isEmpty())
        figures << QStringLiteral("outstanding: %1; %2")
                       .arg(outstanding.join(QStringLiteral(", ")),
                            (facts.today > deadline ? QStringLiteral("the deadline %1 has passed")
                                                    : QStringLiteral("due by %1"))
                                .arg(shownDate(deadline)));
    if (!late.isEmpty())
        figures << QStringLiteral("%1, after the deadline %2")
                       .arg(late.join(QStringLiteral(", ")), shownDate(deadline));
    outcome.figures = figures.join(QStringLiteral("; "));
    return outcome;
}

// The amount the rules give, with how it was found.
std::pair<Cents, QString> amountOf(const Rules& rules, const ClaimFacts& facts, int years)
{
    // Assessment ignores the cause and the line-of-duty amount: the amount is what was collected,
    // cut to the cap only when a cap is set and exceeded. For the fixed and schedule methods, a
    // line-of-duty death with its own amount takes that amount.
    if (rules.method == AmountMethod::Assessment) {
        const Cents raised = Cents(facts.collected);
        if (rules.assessmentCap && raised > *rules.assessmentCap)
            return {*rules.assessmentCap,
                    QStringLiteral("assessment: %1 collected, up to the cap %2")
                        .arg(amountText(raised), amountText(*rules.assessmentCap))};
        return {raised, QStringLiteral("assessment: %1 collected").arg(amountText(raised))};
    }
    if (facts.cause == Cause::LineOfDuty && rules.lineOfDuty)
        return {*rules.lineOfDuty,
                QStringLiteral("line-of-duty amount %1").arg(amountText(*rules.lineOfDuty))};
    if (rules.method == AmountMethod::Fixed)
        return {rules.fixedAmount,
                QStringLiteral("fixed amount %1").arg(amountText(rules.fixedAmount))};
    const QString served =
        plural(years, QStringLiteral("whole year"), QStringLiteral("whole years"));
    // The step of the most years not above the member's.
    const auto above = rules.schedule.upper_bound(years);
    // begin() on an empty map is also its end, so the empty case is handled first and above is
    // read only when a first step exists. With steps {3}, 2 years gives 0, "below the first step
    // from 3 years".
    if (above == rules.schedule.begin())
        return {0, rules.schedule.empty()
                       ? QStringLiteral("schedule: %1, no steps set").arg(served)
                       : QStringLiteral("schedule: %1, below the first step from %2 years")
                             .arg(served)
                             .arg(above->first)};
    const auto step = std::prev(above);
    return {step->second,
            QStringLiteral("schedule: %1, from %2 %3")
                .arg(served, plural(step->first, QStringLiteral("year"), QStringLiteral("years")),
                     amountText(step->second))};
}
} // namespace

// Any value other than Joined gives the JoinKiv text; the same holds for the caption below.
QString membershipDateColumn(MembershipDate date)
{
    return date == MembershipDate::Joined ? QStringLiteral("Joined") : QStringLiteral("JoinKiv");
}

QString membershipDateCaption(MembershipDate date)
{
    return date == MembershipDate::Joined ? QStringLiteral("Date Joined Kivaro")
                                          : QStringLiteral("Joined DFD");
}

// One (name, shown value) pair per setting, in table order, each name in its canonical spelling.
std::vector<std::pair<QString, QString>> settingsOf(const Rules& rules)
{
    std::vector<std::pair<QString, QString>> shown;
    for (const Setting& setting : settings())
        shown.emplace_back(setting.name, setting.shown(rules));
    return shown;
}

void applySetting(Rules& rules, const QString& name, const QString& value)
{
    // The canonical name is passed so that error messages spell it the table's way. A refused
    // value throws, and the field keeps its earlier value.
    const Setting& setting = settingNamed(name);
    setting.apply(rules, setting.name, value);
}

Rules rulesOf(TDM& dm)
{
    // Settings with no stored row keep their defaults. A stored row whose name is unknown or whose
    // value fails to parse makes rulesOf throw ClaimError.
    Rules rules;
    if (!holdsRules(dm))
        return rules;
    Statement query(dm.FDConnection, AllRules);
    query.open();
    for (; !query.eof(); query.next())
        applySetting(rules, query.field(QStringLiteral("Name")).asString(),
                     query.field(QStringLiteral("Value")).asString());
    return rules;
}

void setRule(TDM& dm, const QString& name, const QString& value)
{
    setRules(dm, {{name, value}});
}

void setRules(TDM& dm, const std::vector<std::pair<QString, QString>>& settings)
{
    // Every value is checked and put in canonical form before the transaction starts, so one bad
    // setting throws before any row is written. Rows are then written in the given order. If one
    // setting is named twice, both writes happen and the later value is what remains.
    std::vector<std::pair<QString, QString>> stored;
    for (const auto& [name, value] : settings)
        stored.push_back(storedForm(name, value));
    dm.inTransaction([&] {
        for (const auto& [name, value] : stored)
            writeRule(dm, name, value);
    });
}

MembershipDate membershipCountsFrom(TDM& dm)
{
    // Reads and parses every rule only to return this one field.
    return rulesOf(dm).countsFrom;
}

bool inGoodStanding(const Rules& rules, int yearsOwing)
{
    // Owing exactly the allowed number of years still counts as good standing: with a limit of 1,
    // one year owing passes.
    return yearsOwing <= rules.mostYearsOwing;
}

bool isRegularMember(const Rules& rules, const QString& relation)
{
    // Each mark is compared as a whole, ignoring case, with the trimmed relation; there is no
    // matching on part of a relation.
    return std::none_of(rules.noMemberRelations.begin(), rules.noMemberRelations.end(),
                        [&](const QString& mark) {
                            return mark.compare(relation.trimmed(), Qt::CaseInsensitive) == 0;
                        });
}

bool Outcome::allMet() const
{
    // True for an empty list too, because all_of over no elements is true.
    return std::all_of(rules.begin(), rules.end(),
                       [](const RuleOutcome& rule) { return rule.met; });
}

Outcome checkRules(const Rules& rules, const ClaimFacts& facts)
{
    Outcome outcome;
    // An invalid counted date gives 0 years, and the waiting period can then be met only by a
    // waiver.
    outcome.countedFrom = rules.countsFrom == MembershipDate::Joined ? facts.joined : facts.joinKiv;
    outcome.yearsOfMembership =
        outcome.countedFrom.isValid() ? wholeYears(outcome.countedFrom, facts.dateOfDeath) : 0;
    outcome.rules = {waitingPeriod(rules, facts, outcome.countedFrom),
                     goodStanding(rules, facts),
                     regularMember(rules, facts),
                     notRemoved(facts),
                     oneClaim(facts),
                     documentsIn(rules, facts)};
    // The amount is computed whether or not every rule is met; allMet is for the caller to check.
    std::tie(outcome.computed, outcome.amountFigures) =
        amountOf(rules, facts, outcome.yearsOfMembership);
    return outcome;
}

// An anniversary on February 29 falls on February 28 in a common year (QDate::addYears and
// addMonths keep to the month's last day), and a month from the 31st ends on the last day of a
// shorter month: so a member who joined on Feb 29, 2020 has a whole year on Feb 28, 2021.
int wholeYears(const QDate& from, const QDate& to)
{
    // From March 10 to March 9 of the next year: years starts at 1, addYears gives March 10, which
    // is after the 9th, so 0.
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    int years = to.year() - from.year();
    if (from.addYears(years) > to)
        --years;
    return years;
}

int wholeMonths(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    // From January 15 to June 14: months starts at 5, addMonths gives June 15, which is after the
    // 14th, so 4.
    int months = (to.year() - from.year()) * 12 + to.month() - from.month();
    if (from.addMonths(months) > to)
        --months;
    return months;
}

} // namespace Claims
