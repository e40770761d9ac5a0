/*
 * Maps each claim enum to its stored name and shown text through one constexpr table per kind, and
 * turns amounts into digits with commas or into check-style words. Every table lists its rows in
 * enum order, checked at compile time, so the name and text lookups index a row by the value
 * itself. Parsing scans the same table, and the all...() lists copy it once. Amount formatting
 * starts from Dues::formatAmount's plain form and splits it into sign, whole dollars and cents
 * before grouping or spelling them.
 */
#include "ClaimValues.h"

#include <algorithm>
#include <array>
#include <QRegularExpression>

namespace Claims {

namespace {
// One value of a kind: as stored and typed, and as shown.
template <typename Value> struct Word
{
    Value value;
    // The lower-case, hyphenated form written to the database and accepted when typed.
    const char* name;
    // The form shown to users, also accepted by parsing.
    const char* text;
};

// Each kind's table lists its values in the enum's order, so that a value is its own row.
template <typename Value, std::size_t Count>
constexpr bool inEnumOrder(const std::array<Word<Value>, Count>& words)
{
    // Compares each row's value, cast to an index, with its position; one reordered row makes the
    // static_assert below fail the build.
    for (std::size_t row = 0; row < Count; ++row)
        if (std::size_t(words[row].value) != row)
            return false;
    return true;
}

// The count must match the rows given; a row left out would be value-initialized to the first enum
// value and fail the order check.
constexpr std::array<Word<State>, 9> States{{
    {State::Reported, "reported", "Reported"},
    {State::DocumentsOutstanding, "documents-outstanding", "Documents outstanding"},
    {State::UnderReview, "under-review", "Under review"},
    {State::Approved, "approved", "Approved"},
    {State::Denied, "denied", "Denied"},
    {State::Compromised, "compromised", "Compromised"},
    {State::Paid, "paid", "Paid"},
    {State::Closed, "closed", "Closed"},
    {State::Void, "void", "Void"},
}};
static_assert(inEnumOrder(States));

constexpr std::array<Word<Action>, 9> Actions{{
    {Action::AwaitDocuments, "await-documents", "Await Documents"},
    {Action::Review, "review", "Review"},
    {Action::Approve, "approve", "Approve"},
    {Action::Deny, "deny", "Deny"},
    {Action::Compromise, "compromise", "Compromise"},
    {Action::Pay, "pay", "Pay"},
    {Action::Close, "close", "Close"},
    {Action::Void, "void", "Void"},
    {Action::Reopen, "reopen", "Reopen"},
}};
static_assert(inEnumOrder(Actions));

constexpr std::array<Word<Cause>, 3> Causes{{
    {Cause::Natural, "natural", "Natural"},
    {Cause::Accident, "accident", "Accident"},
    {Cause::LineOfDuty, "line-of-duty", "Line of duty"},
}};
static_assert(inEnumOrder(Causes));

constexpr std::array<Word<Confirmation>, 4> Confirmations{{
    {Confirmation::DeathCertificate, "death-certificate", "Death certificate"},
    {Confirmation::Relative, "relative", "Relative"},
    {Confirmation::Notice, "notice", "Notice"},
    {Confirmation::Other, "other", "Other"},
}};
static_assert(inEnumOrder(Confirmations));

constexpr std::array<Word<DocumentKind>, 7> DocumentKinds{{
    {DocumentKind::DeathCertificate, "death-certificate", "Death certificate"},
    {DocumentKind::ClaimantStatement, "claimant-statement", "Claimant's statement"},
    {DocumentKind::MembershipCertificate, "membership-certificate", "Membership certificate"},
    {DocumentKind::ProofOfRelation, "proof-of-relation", "Proof of relation"},
    {DocumentKind::LettersOfAppointment, "letters-of-appointment", "Letters of appointment"},
    {DocumentKind::Assignment, "assignment", "Assignment"},
    {DocumentKind::Other, "other", "Other"},
}};
static_assert(inEnumOrder(DocumentKinds));

constexpr std::array<Word<PayeeRole>, 6> Roles{{
    {PayeeRole::Beneficiary, "beneficiary", "Beneficiary"},
    {PayeeRole::Alternate, "alternate", "Alternate"},
    {PayeeRole::Executor, "executor", "Executor or administrator"},
    {PayeeRole::Guardian, "guardian", "Guardian"},
    {PayeeRole::FuneralHome, "funeral-home", "Funeral home by assignment"},
    {PayeeRole::Other, "other", "Other"},
}};
static_assert(inEnumOrder(Roles));

template <typename Value, std::size_t Count>
QString nameIn(const std::array<Word<Value>, Count>& words, Value value)
{
    // at() checks the index, so a value cast from an out-of-range integer throws std::out_of_range
    // instead of reading past the table.
    return QString::fromUtf8(words.at(std::size_t(value)).name);
}

template <typename Value, std::size_t Count>
QString textIn(const std::array<Word<Value>, Count>& words, Value value)
{
    return QString::fromUtf8(words.at(std::size_t(value)).text);
}

template <typename Value, std::size_t Count>
std::vector<Value> valuesIn(const std::array<Word<Value>, Count>& words)
{
    std::vector<Value> values;
    // Copies the values in table order, which the order check makes the enum's order.
    for (const Word<Value>& word : words)
        values.push_back(word.value);
    return values;
}

// "a, b or c"
QString oneOf(const QStringList& names)
{
    // No names gives an empty string and one name gives that name alone; three give "a, b or c",
    // with only the last joined by " or ".
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           names.last();
}

template <typename Value, std::size_t Count>
Value parseIn(const std::array<Word<Value>, Count>& words, const QString& what, const QString& text)
{
    // Trims before comparing, so " Paid " matches; the first row whose stored name or shown text
    // equals it, ignoring case, wins: "Line of Duty" gives LineOfDuty.
    const QString typed = text.trimmed();
    QStringList names;
    for (const Word<Value>& word : words) {
        if (typed.compare(QString::fromUtf8(word.name), Qt::CaseInsensitive) == 0 ||
            typed.compare(QString::fromUtf8(word.text), Qt::CaseInsensitive) == 0)
            return word.value;
        // Names are gathered as the loop passes each row, so reaching the throw means every stored
        // name is listed in the message.
        names << QString::fromUtf8(word.name);
    }
    // The message quotes the text as given, before trimming, and lists only stored names, not
    // shown texts.
    throw ClaimError(
        QStringLiteral("The %1 %2 is not %3").arg(what, Dues::quoted(text), oneOf(names)));
}

// The whole dollars and the cents of an amount as digits, and its sign.
struct Digits
{
    bool negative = false;
    QString dollars;
    QString cents;
};

Digits digitsOf(Total amount)
{
    // The last three characters are taken as the point and the two cents digits, so "-1250.00"
    // gives negative, dollars "1250" and cents "00".
    const QString plain = Dues::formatAmount(amount);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString magnitude = plain.mid(negative ? 1 : 0);
    return {negative, magnitude.chopped(3), magnitude.right(2)};
}

// Indexed by 0 to 19; the teens live here, not in Tens, so 13 is one word.
const char* const Ones[] = {"",        "one",     "two",       "three",    "four",
                            "five",    "six",     "seven",     "eight",    "nine",
                            "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                            "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit; entries 0 and 1 stay empty because rests below 20 are read from Ones.
const char* const Tens[] = {"",      "",      "twenty",  "thirty", "forty",
                            "fifty", "sixty", "seventy", "eighty", "ninety"};
// Enough for the largest Total: 39 digits of cents are at most 13 groups of three of dollars.
const char* const Scales[] = {
    "",           "thousand",   "million",   "billion",   "trillion",  "quadrillion", "quintillion",
    "sextillion", "septillion", "octillion", "nonillion", "decillion", "undecillion"};

// 1 to 999 in words: "two hundred fifty-five".
QString wordsOfGroup(int group)
{
    QStringList words;
    // Worked: 255 gives "two" "hundred", then rest 55 gives "fifty" plus "-five"; 110 gives "one
    // hundred ten"; 0 gives an empty string, which the caller skips.
    if (group >= 100)
        words << QString::fromUtf8(Ones[group / 100]) << QStringLiteral("hundred");
    const int rest = group % 100;
    if (rest >= 20)
        words << QString::fromUtf8(Tens[rest / 10]) +
                     (rest % 10 ? QLatin1Char('-') + QString::fromUtf8(Ones[rest % 10])
                                : QString());
    else if (rest > 0)
        words << QString::fromUtf8(Ones[rest]);
    return words.join(QLatin1Char(' '));
}

// The whole dollars in words, by groups of three digits from the left.
QString wordsOfDollars(const QString& dollars)
{
    QStringList words;
    // Rounds the digit count up to whole groups: "1250" has two, the leftmost being the short
    // group "1".
    const qsizetype groups = (dollars.size() + 2) / 3;
    for (qsizetype scale = groups - 1; scale >= 0; --scale) {
        const qsizetype end = dollars.size() - 3 * scale;
        // The leftmost group may hold fewer than three digits, so its start is clamped at 0: for
        // "1250" at scale 1, end is 1 and start 0.
        const qsizetype start = std::max<qsizetype>(0, end - 3);
        const int group = dollars.mid(start, end - start).toInt();
        // A zero group adds neither its number nor its scale, so "1000000" reads "one million".
        if (group == 0)
            continue;
        words << wordsOfGroup(group);
        if (scale > 0)
            words << QString::fromUtf8(Scales[scale]);
    }
    // Only all-zero or empty dollars give "zero".
    return words.isEmpty() ? QStringLiteral("zero") : words.join(QLatin1Char(' '));
}
} // namespace

QString stateName(State state)
{
    return nameIn(States, state);
}

QString stateText(State state)
{
    return textIn(States, state);
}

QString actionName(Action action)
{
    return nameIn(Actions, action);
}

QString actionText(Action action)
{
    return textIn(Actions, action);
}

QString causeName(Cause cause)
{
    return nameIn(Causes, cause);
}

QString causeText(Cause cause)
{
    return textIn(Causes, cause);
}

QString confirmationName(Confirmation confirmation)
{
    return nameIn(Confirmations, confirmation);
}

QString confirmationText(Confirmation confirmation)
{
    return textIn(Confirmations, confirmation);
}

QString documentName(DocumentKind kind)
{
    return nameIn(DocumentKinds, kind);
}

QString documentText(DocumentKind kind)
{
    return textIn(DocumentKinds, kind);
}

QString roleName(PayeeRole role)
{
    return nameIn(Roles, role);
}

QString roleText(PayeeRole role)
{
    return textIn(Roles, role);
}

const std::vector<State>& allStates()
{
    // Built once from the table, so each list keeps the enum's order.
    static const std::vector<State> all = valuesIn(States);
    return all;
}

const std::vector<Action>& allActions()
{
    static const std::vector<Action> all = valuesIn(Actions);
    return all;
}

const std::vector<Cause>& allCauses()
{
    static const std::vector<Cause> all = valuesIn(Causes);
    return all;
}

const std::vector<Confirmation>& allConfirmations()
{
    static const std::vector<Confirmation> all = valuesIn(Confirmations);
    return all;
}

const std::vector<DocumentKind>& allDocumentKinds()
{
    static const std::vector<DocumentKind> all = valuesIn(DocumentKinds);
    return all;
}

const std::vector<PayeeRole>& allRoles()
{
    static const std::vector<PayeeRole> all = valuesIn(Roles);
    return all;
}

State parseState(const QString& text)
{
    return parseIn(States, QStringLiteral("state"), text);
}

Action parseAction(const QString& text)
{
    return parseIn(Actions, QStringLiteral("action"), text);
}

Cause parseCause(const QString& text)
{
    return parseIn(Causes, QStringLiteral("cause"), text);
}

Confirmation parseConfirmation(const QString& text)
{
    return parseIn(Confirmations, QStringLiteral("confirmation"), text);
}

DocumentKind parseDocumentKind(const QString& text)
{
    return parseIn(DocumentKinds, QStringLiteral("kind of document"), text);
}

PayeeRole parseRole(const QString& text)
{
    return parseIn(Roles, QStringLiteral("payee's role"), text);
}

Cents parseAmount(const QString& text, bool zeroAllowed)
{
    // The ledger takes no amount of nothing; a claim's deduction or override may be one.
    static const QRegularExpression zero(QStringLiteral("^\\$?0+(\\.0{0,2})?$"));
    // The zero pattern matches a trimmed "0", "$0", "00" or "0.00", with at most two decimal
    // zeros; anything else, and zero when not allowed, goes to Dues::parseAmount.
    if (zeroAllowed && zero.match(text.trimmed()).hasMatch())
        return 0;
    try {
        return Dues::parseAmount(text);
    } catch (const Dues::DuesError& e) {
        throw ClaimError(e.message());
    }
}

QString amountText(Total amount)
{
    const Digits digits = digitsOf(amount);
    QString dollars = digits.dollars;
    // Inserts from the right so earlier positions do not shift: "1234567" becomes "1234,567" then
    // "1,234,567"; three digits or fewer get no comma.
    for (qsizetype at = dollars.size() - 3; at > 0; at -= 3)
        dollars.insert(at, QLatin1Char(','));
    return (digits.negative ? QStringLiteral("-") : QString()) + dollars + QLatin1Char('.') +
           digits.cents;
}

QString amountInWords(Total amount)
{
    const Digits digits = digitsOf(amount);
    QString words =
        (digits.negative ? QStringLiteral("minus ") : QString()) + wordsOfDollars(digits.dollars);
    // words always holds at least "zero" or "minus ", so index 0 exists; capitalizing gives "Minus
    // ..." or "One thousand ...".
    words[0] = words[0].toUpper();
    // Cents stay as digits over 100, so "-5.07" reads "Minus five and 07/100".
    return words + QStringLiteral(" and ") + digits.cents + QStringLiteral("/100");
}

} // namespace Claims
