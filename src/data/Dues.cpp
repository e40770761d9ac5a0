#include "Dues.h"

#include "Clock.h"
#include "History.h"
#include "RegisterWatch.h"
#include "RowReader.h"
#include "Schema.h"
#include "Statement.h"
#include "uDataModule.h"

#include <algorithm>
#include <QRegularExpression>

namespace Dues {

namespace {
const QString Payments = QStringLiteral("DuesPayments");
const QString RatesTable = QStringLiteral("DuesRates");
const QString FreeStatuses = QStringLiteral("DuesFreeStatuses");
constexpr int FirstYear = 1900;
constexpr int CheckNumberWidth = 20;
constexpr int NoteWidth = 255;
constexpr int StatusWidth = 12;

const QString MemberById = QStringLiteral(
    "Select ID, LastName, Firstname, Company, Status, JoinKiv from KivMaster where ID = :Param1");
// Summed in two halves, neither of which any register can make overflow, so that amounts from
// before the largest sum exactly too.
const QString PaidByYearOfMember = QStringLiteral(
    "Select DuesYear, cast(sum(AmountCents / 4294967296) as bigint) as High, "
    "cast(sum(AmountCents % 4294967296) as bigint) as Low from DuesPayments where MemberID = "
    ":Param1 group by DuesYear");

const QString PaymentColumns =
    QStringLiteral("PaymentID, MemberID, DuesYear, AmountCents, PaidOn, Method, CheckNumber, Note");
const QString InsertPayment = QStringLiteral(
    "Insert into DuesPayments (MemberID, DuesYear, AmountCents, PaidOn, Method, CheckNumber, "
    "Note) values (:Param1, :Param2, :Param3, :Param4, :Param5, :Param6, :Param7) returning "
    "PaymentID");
const QString DeletePayment = QStringLiteral("Delete from DuesPayments where PaymentID = :Param1");
const QString AllRates =
    QStringLiteral("Select RateID, DuesYear, AmountCents from DuesRates order by DuesYear");
const QString InsertRate = QStringLiteral(
    "Insert into DuesRates (DuesYear, AmountCents) values (:Param1, :Param2) returning RateID");
const QString UpdateRate =
    QStringLiteral("Update DuesRates set AmountCents = :Param2 where RateID = :Param1");
const QString AllFreeStatuses =
    QStringLiteral("Select StatusID, Status from DuesFreeStatuses order by StatusID");
const QString InsertFreeStatus =
    QStringLiteral("Insert into DuesFreeStatuses (Status) values (:Param1) returning StatusID");
const QString DeleteFreeStatus =
    QStringLiteral("Delete from DuesFreeStatuses where StatusID = :Param1");

struct Member
{
    int id = 0;
    QString lastName;
    QString firstName;
    QString company;
    QString status;
    int joinedKivaro = 0;
};

QString shownName(const Member& member)
{
    return QStringLiteral("%1 (%2, %3)").arg(member.id).arg(member.lastName, member.firstName);
}

int yearOfDate(const Field& field)
{
    const QDate day = field.asDate();
    return day.isValid() ? day.year() : 0;
}

// Whatever case and spaces the status was typed with.
QString statusKey(const QString& status)
{
    return status.trimmed().toCaseFolded();
}

QSet<QString> freeStatusKeys(TDM& dm)
{
    QSet<QString> keys;
    for (const QString& status : duesFreeStatuses(dm))
        keys << statusKey(status);
    return keys;
}

// The names the member had when she was last removed from the register, as its history keeps
// them; none when she never was.
std::optional<Member> removedMember(TDM& dm, int memberId)
{
    std::optional<Member> removed;
    // Newest first: the last removal's entries come together, before any earlier one's.
    for (const History::Entry& entry :
         History::ofRecord(dm, QStringLiteral("KivMaster"), memberId)) {
        if (entry.action != History::Action::Remove) {
            if (removed)
                break;
            continue;
        }
        if (!removed)
            removed = Member{memberId, {}, {}, {}, {}, 0};
        if (entry.column == QLatin1String("LastName"))
            removed->lastName = entry.before.toString();
        else if (entry.column == QLatin1String("Firstname"))
            removed->firstName = entry.before.toString();
    }
    return removed;
}

Member requireMember(TDM& dm, int memberId)
{
    Statement query(dm.FDConnection, MemberById);
    query.bindInteger(QStringLiteral("Param1"), memberId);
    query.open();
    if (query.eof()) {
        if (const std::optional<Member> removed = removedMember(dm, memberId))
            throw DuesError(QStringLiteral("The member %1 is archived (removed from the register); "
                                           "nothing was written")
                                .arg(shownName(*removed)));
        throw DuesError(QStringLiteral("There is no member %1; nothing was written").arg(memberId));
    }
    return {memberId,
            query.field(QStringLiteral("LastName")).asString(),
            query.field(QStringLiteral("Firstname")).asString(),
            query.field(QStringLiteral("Company")).asString(),
            query.field(QStringLiteral("Status")).asString(),
            yearOfDate(query.field(QStringLiteral("JoinKiv")))};
}

std::map<int, Total> paidByYear(TDM& dm, int memberId)
{
    Statement query(dm.FDConnection, PaidByYearOfMember);
    query.bindInteger(QStringLiteral("Param1"), memberId);
    query.open();
    std::map<int, Total> paid;
    for (; !query.eof(); query.next())
        paid[int(query.field(QStringLiteral("DuesYear")).asInteger())] =
            Total(query.field(QStringLiteral("High")).asInteger()) * 4294967296 +
            query.field(QStringLiteral("Low")).asInteger();
    return paid;
}

// What a member's years are worked out from besides her own payments, read once for all the
// members of one reading or transaction.
struct Terms
{
    Rates rates;
    QSet<QString> free;
};

Terms termsOf(TDM& dm);

std::vector<YearState> statesOf(const Member& member, const Terms& terms,
                                const std::map<int, Total>& paid, int lastYear)
{
    return yearStates(terms.rates, member.joinedKivaro,
                      terms.free.contains(statusKey(member.status)), paid, lastYear);
}

YearState stateIn(const std::vector<YearState>& states, int year, const std::map<int, Total>& paid)
{
    for (const YearState& state : states)
        if (state.year == year)
            return state;
    YearState outside;
    outside.year = year;
    outside.state = State::Paid;
    const auto it = paid.find(year);
    outside.paid = it == paid.end() ? 0 : it->second;
    return outside;
}

Payment paymentOf(const Statement& row)
{
    Payment payment;
    payment.id = row.field(QStringLiteral("PaymentID")).asInteger();
    payment.memberId = int(row.field(QStringLiteral("MemberID")).asInteger());
    payment.year = int(row.field(QStringLiteral("DuesYear")).asInteger());
    payment.amount = row.field(QStringLiteral("AmountCents")).asInteger();
    payment.paidOn = row.field(QStringLiteral("PaidOn")).asDate();
    payment.method = parseMethod(row.field(QStringLiteral("Method")).asString());
    payment.checkNumber = row.field(QStringLiteral("CheckNumber")).asString();
    payment.note = row.field(QStringLiteral("Note")).asString();
    return payment;
}

std::vector<Payment> paymentsOfQuery(Statement& query)
{
    query.open();
    std::vector<Payment> payments;
    for (; !query.eof(); query.next()) {
        payments.push_back(paymentOf(query));
        if (query.columnNames().contains(QStringLiteral("LastName"), Qt::CaseInsensitive)) {
            payments.back().lastName = query.field(QStringLiteral("LastName")).asString();
            payments.back().firstName = query.field(QStringLiteral("Firstname")).asString();
        }
    }
    return payments;
}

// The payment's columns as the history records them.
QVariantMap rowOf(const Payment& payment)
{
    return {{QStringLiteral("MemberID"), payment.memberId},
            {QStringLiteral("DuesYear"), payment.year},
            {QStringLiteral("AmountCents"), payment.amount},
            {QStringLiteral("PaidOn"), QDateTime(payment.paidOn, QTime(0, 0))},
            {QStringLiteral("Method"), methodName(payment.method)},
            {QStringLiteral("CheckNumber"), payment.checkNumber},
            {QStringLiteral("Note"), payment.note}};
}

void refuseTooLong(const QString& what, const QString& value, int width)
{
    if (characterCount(value) > width)
        throw DuesError(QStringLiteral("The %1 %2 is longer than %3 characters; nothing was "
                                       "written")
                            .arg(what, quoted(value))
                            .arg(width));
}

// Inside the caller's transaction.
qint64 insertPayment(TDM& dm, const Payment& payment)
{
    refuseTooLong(QStringLiteral("check number"), payment.checkNumber, CheckNumberWidth);
    refuseTooLong(QStringLiteral("note"), payment.note, NoteWidth);
    checkDay(payment.paidOn);
    Statement insert(dm.FDConnection, InsertPayment);
    insert.bindInteger(QStringLiteral("Param1"), payment.memberId);
    insert.bindInteger(QStringLiteral("Param2"), payment.year);
    insert.bindInteger(QStringLiteral("Param3"), payment.amount);
    insert.bindDateTime(QStringLiteral("Param4"), QDateTime(payment.paidOn, QTime(0, 0)));
    insert.bindText(QStringLiteral("Param5"), methodName(payment.method));
    insert.bindValue(QStringLiteral("Param6"),
                     payment.checkNumber.isEmpty() ? QVariant() : QVariant(payment.checkNumber));
    insert.bindValue(QStringLiteral("Param7"),
                     payment.note.isEmpty() ? QVariant() : QVariant(payment.note));
    insert.execute();
    const qint64 id = insert.lastInsertId();
    History::append(dm,
                    History::differences(Payments, id, History::Action::Add, {}, rowOf(payment)));
    return id;
}

QString moneyShown(Total amount)
{
    return QLatin1Char('$') + formatAmount(amount);
}

// An amount the ledger may write: above zero and at most the largest.
Cents writable(const QString& what, Total amount)
{
    if (amount <= 0)
        throw DuesError(
            QStringLiteral("The %1 %2 is not above zero").arg(what, moneyShown(amount)));
    if (amount > LargestAmount)
        throw DuesError(QStringLiteral("The %1 %2 is above %3, the largest the ledger takes")
                            .arg(what, moneyShown(amount), moneyShown(LargestAmount)));
    return Cents(amount);
}

struct Standing
{
    Member member;
    std::map<int, Total> paid;
    std::map<int, QDate> lastPaidOn;
};

// Every member with the sums of the payments of each year from firstYear to lastYear and the day
// of each year's last payment, one member at a time in the order given (columns of KivMaster);
// only the first row of the member after the one given is read ahead.
class StandingReader
{
public:
    StandingReader(TDM& dm, int firstYear, int lastYear, const QString& order)
        : m_statement(std::make_unique<Statement>(dm.FDConnection, sqlOf(order))),
          m_rows(readFrom(*m_statement, firstYear, lastYear))
    {
        m_more = m_rows.next();
    }

    std::optional<Standing> next()
    {
        if (!m_more)
            return std::nullopt;
        const qint64 place = m_rows.field(0).asInteger();
        Standing standing{{int(m_rows.field(1).asInteger()), m_rows.text(2), m_rows.text(3),
                           m_rows.text(4), m_rows.text(5), yearOfDate(m_rows.field(6))},
                          {},
                          {}};
        do {
            if (!m_rows.field(7).isNull()) {
                const int year = int(m_rows.field(7).asInteger());
                standing.paid[year] += m_rows.field(8).asInteger();
                const QDate paidOn = m_rows.field(9).asDate();
                QDate& last = standing.lastPaidOn[year];
                last = std::max(last, paidOn);
            }
            m_more = m_rows.next();
        } while (m_more && m_rows.field(0).asInteger() == place);
        return standing;
    }

private:
    // The members are numbered in their order first, so that the payments joined to them sort by
    // that number alone and not by the names again, row after row.
    static QString sqlOf(const QString& order)
    {
        return QStringLiteral(
                   "Select m.Place, m.ID, m.LastName, m.Firstname, m.Company, m.Status, "
                   "m.JoinKiv, p.DuesYear, p.AmountCents, p.PaidOn from (Select ID, LastName, "
                   "Firstname, Company, Status, JoinKiv, row_number() over (order by %1, ID) as "
                   "Place from KivMaster) m left join DuesPayments p on p.MemberID = m.ID and "
                   "p.DuesYear between :Param1 and :Param2 order by m.Place")
            .arg(order);
    }

    static RowReader readFrom(Statement& statement, int firstYear, int lastYear)
    {
        statement.bindInteger(QStringLiteral("Param1"), firstYear);
        statement.bindInteger(QStringLiteral("Param2"), lastYear);
        return statement.read();
    }

    // The row reader reads through the statement, which must outlive it.
    std::unique_ptr<Statement> m_statement;
    RowReader m_rows;
    bool m_more = false;
};

// Each member as StandingReader gives them; visit(standing) for each.
template <typename Visit>
void forEachMember(TDM& dm, int firstYear, int lastYear, const QString& order, Visit visit)
{
    StandingReader reader(dm, firstYear, lastYear, order);
    while (const std::optional<Standing> standing = reader.next())
        visit(*standing);
}

MemberDues duesOf(Member member, std::vector<YearState> owing)
{
    MemberDues dues{member.id,
                    std::move(member.lastName),
                    std::move(member.firstName),
                    std::move(member.company),
                    {},
                    0};
    for (YearState& state : owing)
        if (state.owes()) {
            dues.owed += state.missing;
            dues.owedYears.push_back(state);
        }
    return dues;
}

std::optional<qint64> existingRateId(TDM& dm, int year)
{
    Statement query(dm.FDConnection, AllRates);
    query.open();
    for (; !query.eof(); query.next())
        if (query.field(QStringLiteral("DuesYear")).asInteger() == year)
            return query.field(QStringLiteral("RateID")).asInteger();
    return std::nullopt;
}

struct FreeStatus
{
    qint64 id;
    QString status;
};

std::vector<FreeStatus> freeStatusRows(TDM& dm)
{
    Statement query(dm.FDConnection, AllFreeStatuses);
    query.open();
    std::vector<FreeStatus> rows;
    for (; !query.eof(); query.next())
        rows.push_back({query.field(QStringLiteral("StatusID")).asInteger(),
                        query.field(QStringLiteral("Status")).asString()});
    return rows;
}

Terms termsOf(TDM& dm)
{
    return {rates(dm), freeStatusKeys(dm)};
}
} // namespace

QString methodName(Method method)
{
    switch (method) {
    case Method::Check:
        return QStringLiteral("check");
    case Method::Cash:
        return QStringLiteral("cash");
    case Method::Transfer:
        return QStringLiteral("transfer");
    }
    return {};
}

Cents parseAmount(const QString& text)
{
    const QString typed = text.trimmed();
    static const QRegularExpression amount(
        QStringLiteral("^\\$?(\\d{1,3}(,\\d{3})+|\\d+)(\\.(\\d*))?$"));
    static const QRegularExpression negative(QStringLiteral("^-\\$?[\\d.,]+$"));
    if (negative.match(typed).hasMatch())
        throw DuesError(QStringLiteral("The amount %1 is not above zero").arg(quoted(text)));
    const QRegularExpressionMatch match = amount.match(typed);
    if (!match.hasMatch())
        throw DuesError(
            QStringLiteral("The amount %1 is not an amount of money").arg(quoted(text)));
    const QString decimals = match.captured(4);
    if (decimals.size() > 2)
        throw DuesError(QStringLiteral("The amount %1 has more than two decimals; money is "
                                       "never rounded")
                            .arg(quoted(text)));
    // Leading zeros say nothing: "007.50" is 7.50.
    static const QRegularExpression significant(QStringLiteral("[1-9]"));
    const QString digits = match.captured(1).remove(QLatin1Char(','));
    const QString dollars = digits.mid(std::max<qsizetype>(digits.indexOf(significant), 0));
    const qsizetype largestDigits = QString::number(LargestAmount / 100).size();
    const Cents cents =
        dollars.size() > largestDigits
            ? LargestAmount + 1
            : dollars.toLongLong() * 100 + QString(decimals + QStringLiteral("00")).left(2).toInt();
    if (cents <= 0)
        throw DuesError(QStringLiteral("The amount %1 is not above zero").arg(quoted(text)));
    if (cents > LargestAmount)
        throw DuesError(QStringLiteral("The amount %1 is above %2, the largest the ledger takes")
                            .arg(quoted(text), moneyShown(LargestAmount)));
    return cents;
}

QString quoted(const QString& value)
{
    constexpr qsizetype shown = 40;
    const qsizetype characters = characterCount(value);
    if (characters <= shown)
        return QLatin1Char('"') + value + QLatin1Char('"');
    const QList<uint> codePoints = value.toUcs4();
    return QStringLiteral("\"%1\"\u2026 (%2 characters)")
        .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), shown))
        .arg(characters);
}

qsizetype characterCount(const QString& text)
{
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

int nextYear()
{
    return Clock::now().date().year() + 1;
}

bool changedBy(const QStringList& tables)
{
    if (RegisterWatch::touches(tables, QStringLiteral("KivMaster")))
        return true;
    for (const Schema::Table& table : Schema::duesTables())
        if (RegisterWatch::touches(tables, table.name))
            return true;
    return false;
}

void checkDay(const QDate& day)
{
    if (day.year() < FirstYear || day.year() > nextYear())
        throw DuesError(QStringLiteral("The date %1 is not in a year from %2 to next year (%3)")
                            .arg(day.toString(Qt::ISODate))
                            .arg(FirstYear)
                            .arg(nextYear()));
}

void checkYear(int year)
{
    if (year < FirstYear)
        throw DuesError(QStringLiteral("The year %1 is before %2").arg(year).arg(FirstYear));
    if (year > nextYear())
        throw DuesError(
            QStringLiteral("The year %1 is after next year (%2)").arg(year).arg(nextYear()));
}

int parseYear(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    if (!digits.match(text.trimmed()).hasMatch())
        throw DuesError(QStringLiteral("The year %1 is not a year").arg(quoted(text)));
    const int year = text.trimmed().toInt();
    checkYear(year);
    return year;
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!isoDay.match(text.trimmed()).hasMatch() || !day.isValid())
        throw DuesError(QStringLiteral("The date %1 is not a date (YYYY-MM-DD)").arg(quoted(text)));
    checkDay(day);
    return day;
}

Method parseMethod(const QString& text)
{
    for (Method method : {Method::Check, Method::Cash, Method::Transfer})
        if (methodName(method).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return method;
    throw DuesError(
        QStringLiteral("The method %1 is not check, cash or transfer").arg(quoted(text)));
}

QString formatAmount(Total amount)
{
    // Worked out digit by digit: Qt has no text of a number this wide.
    __extension__ typedef unsigned __int128 Magnitude;
    Magnitude left = amount < 0 ? Magnitude(0) - Magnitude(amount) : Magnitude(amount);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + char16_t(left % 10)));
        left /= 10;
    } while (left > 0);
    digits = digits.rightJustified(3, QLatin1Char('0'));
    return (amount < 0 ? QStringLiteral("-") : QString()) + digits.chopped(2) + QLatin1Char('.') +
           digits.right(2);
}

std::optional<Cents> rateFor(const Rates& rates, int year)
{
    auto it = rates.upper_bound(year);
    if (it == rates.begin())
        return std::nullopt;
    return std::prev(it)->second;
}

QString stateName(State state)
{
    switch (state) {
    case State::Paid:
        return QStringLiteral("paid");
    case State::PartPaid:
        return QStringLiteral("part-paid");
    case State::Owed:
        return QStringLiteral("owed");
    case State::Exempt:
        return QStringLiteral("exempt");
    }
    return {};
}

std::vector<YearState> yearStates(const Rates& rates, int joinedKivaro, bool owesNothing,
                                  const std::map<int, Total>& paidByYear, int lastYear)
{
    std::vector<YearState> states;
    if (rates.empty())
        return states;
    Total carried = 0;
    for (int year = std::max(joinedKivaro, rates.begin()->first); year <= lastYear; ++year) {
        YearState state;
        state.year = year;
        state.rate = *rateFor(rates, year);
        const auto paid = paidByYear.find(year);
        state.paid = paid == paidByYear.end() ? 0 : paid->second;
        state.carried = carried;
        const Total counted = state.paid + carried;
        if (owesNothing) {
            state.state = State::Exempt;
            state.ahead = counted;
        } else if (counted >= state.rate) {
            state.state = State::Paid;
            state.ahead = counted - state.rate;
        } else {
            state.state = counted > 0 ? State::PartPaid : State::Owed;
            state.missing = state.rate - counted;
        }
        carried = state.ahead;
        states.push_back(state);
    }
    return states;
}

Rates rates(TDM& dm)
{
    Statement query(dm.FDConnection, AllRates);
    query.open();
    Rates all;
    for (; !query.eof(); query.next())
        all[int(query.field(QStringLiteral("DuesYear")).asInteger())] =
            query.field(QStringLiteral("AmountCents")).asInteger();
    return all;
}

void setRate(TDM& dm, int year, Cents amount)
{
    checkYear(year);
    writable(QStringLiteral("rate"), amount);
    dm.inTransaction([&] {
        const QVariantMap after{{QStringLiteral("DuesYear"), year},
                                {QStringLiteral("AmountCents"), amount}};
        const Rates before = rates(dm);
        if (const std::optional<qint64> id = existingRateId(dm, year)) {
            Statement update(dm.FDConnection, UpdateRate);
            update.bindInteger(QStringLiteral("Param1"), *id);
            update.bindInteger(QStringLiteral("Param2"), amount);
            update.execute();
            History::append(dm,
                            History::differences(RatesTable, *id, History::Action::Change,
                                                 {{QStringLiteral("DuesYear"), year},
                                                  {QStringLiteral("AmountCents"), before.at(year)}},
                                                 after));
            return;
        }
        Statement insert(dm.FDConnection, InsertRate);
        insert.bindInteger(QStringLiteral("Param1"), year);
        insert.bindInteger(QStringLiteral("Param2"), amount);
        insert.execute();
        History::append(dm, History::differences(RatesTable, insert.lastInsertId(),
                                                 History::Action::Add, {}, after));
    });
}

QStringList duesFreeStatuses(TDM& dm)
{
    QStringList statuses;
    for (const FreeStatus& row : freeStatusRows(dm))
        statuses << row.status;
    return statuses;
}

void addDuesFreeStatus(TDM& dm, const QString& status)
{
    const QString typed = status.trimmed();
    if (typed.isEmpty())
        throw DuesError(QStringLiteral("An empty status cannot be one that owes no dues"));
    refuseTooLong(QStringLiteral("status"), typed, StatusWidth);
    dm.inTransaction([&] {
        for (const FreeStatus& row : freeStatusRows(dm))
            if (statusKey(row.status) == statusKey(typed))
                throw DuesError(QStringLiteral("The status \"%1\" already owes no dues; nothing "
                                               "was written")
                                    .arg(typed));
        Statement insert(dm.FDConnection, InsertFreeStatus);
        insert.bindText(QStringLiteral("Param1"), typed);
        insert.execute();
        History::append(dm, History::differences(FreeStatuses, insert.lastInsertId(),
                                                 History::Action::Add, {},
                                                 {{QStringLiteral("Status"), typed}}));
    });
}

void removeDuesFreeStatus(TDM& dm, const QString& status)
{
    dm.inTransaction([&] {
        for (const FreeStatus& row : freeStatusRows(dm)) {
            if (statusKey(row.status) != statusKey(status))
                continue;
            Statement remove(dm.FDConnection, DeleteFreeStatus);
            remove.bindInteger(QStringLiteral("Param1"), row.id);
            remove.execute();
            History::recordRemoval(dm, FreeStatuses, row.id,
                                   {{QStringLiteral("Status"), row.status}});
            return;
        }
        throw DuesError(QStringLiteral("The status %1 is not one that owes no dues; nothing "
                                       "was written")
                            .arg(quoted(status)));
    });
}

std::vector<YearState> yearsOf(TDM& dm, int memberId)
{
    return statesOf(requireMember(dm, memberId), termsOf(dm), paidByYear(dm, memberId), nextYear());
}

YearState yearOf(TDM& dm, int memberId, int year)
{
    const Member member = requireMember(dm, memberId);
    const std::map<int, Total> paid = paidByYear(dm, memberId);
    return stateIn(statesOf(member, termsOf(dm), paid, nextYear()), year, paid);
}

std::vector<Payment> paymentsOf(TDM& dm, int memberId, int year)
{
    Statement query(
        dm.FDConnection,
        QStringLiteral("Select %1 from DuesPayments where MemberID = :Param1%2 order "
                       "by PaymentID")
            .arg(PaymentColumns, year ? QStringLiteral(" and DuesYear = :Param2") : QString()));
    query.bindInteger(QStringLiteral("Param1"), memberId);
    if (year)
        query.bindInteger(QStringLiteral("Param2"), year);
    return paymentsOfQuery(query);
}

namespace {
// Inside the caller's transaction, which read the terms.
// What the payments of one transaction are checked against: the terms, and what each member
// they are for has paid, read once and kept up to date as they are written, so that a member's
// payments are summed once however many rows of an import are hers.
struct Session
{
    explicit Session(TDM& dm) : terms(termsOf(dm)) {}

    std::map<int, Total>& paidBy(TDM& dm, int memberId)
    {
        auto known = paid.find(memberId);
        if (known == paid.end())
            known = paid.emplace(memberId, paidByYear(dm, memberId)).first;
        return known->second;
    }

    Terms terms;
    std::map<int, std::map<int, Total>> paid; // by member
};

Recorded recordPayment(TDM& dm, Session& session, const NewPayment& payment)
{
    checkYear(payment.year);
    Recorded recorded;
    {
        const Member member = requireMember(dm, payment.memberId);
        std::map<int, Total>& paid = session.paidBy(dm, member.id);
        const YearState state =
            stateIn(statesOf(member, session.terms, paid, nextYear()), payment.year, paid);
        if (!payment.amount && state.missing == 0)
            throw DuesError(QStringLiteral("The member %1 owes nothing for %2; give the amount "
                                           "to record a payment all the same")
                                .arg(payment.memberId)
                                .arg(payment.year));
        recorded.amount = writable(QStringLiteral("amount"),
                                   payment.amount ? Total(*payment.amount) : state.missing);
        if (recorded.amount > state.missing)
            recorded.notice =
                QStringLiteral("The payment of %1 for %2 is %3 more than the %4 missing; the "
                               "rest is recorded as paid ahead")
                    .arg(moneyShown(recorded.amount))
                    .arg(payment.year)
                    .arg(moneyShown(recorded.amount - state.missing), moneyShown(state.missing));
        Payment written;
        written.memberId = payment.memberId;
        written.year = payment.year;
        written.amount = recorded.amount;
        written.paidOn = payment.paidOn.value_or(Clock::now().date());
        written.method = payment.method;
        written.checkNumber = payment.checkNumber.trimmed();
        written.note = payment.note.trimmed();
        recorded.paymentId = insertPayment(dm, written);
        paid[payment.year] += recorded.amount;
    }
    return recorded;
}
} // namespace

Recorded addPayment(TDM& dm, const NewPayment& payment)
{
    Recorded recorded;
    dm.inTransaction([&] {
        Session session(dm);
        recorded = recordPayment(dm, session, payment);
    });
    return recorded;
}

PaymentsRefused::PaymentsRefused(qint64 count)
    : DuesError(QStringLiteral("Nothing was written: %1 of the payments %2 refused")
                    .arg(count)
                    .arg(count == 1 ? QStringLiteral("was") : QStringLiteral("were"))),
      m_count(count)
{
}

void addPayments(TDM& dm, const NextPayment& next, const std::function<void(const Outcome&)>& told)
{
    dm.inTransaction([&] {
        Session session(dm);
        qint64 refused = 0;
        for (;;) {
            Outcome outcome;
            try {
                const std::optional<NewPayment> payment = next();
                if (!payment)
                    break;
                outcome.recorded = recordPayment(dm, session, *payment);
            } catch (const DuesError& e) {
                outcome.refusal = e.message();
                ++refused;
            }
            told(outcome);
        }
        if (refused > 0)
            throw PaymentsRefused(refused);
    });
}

int memberWithNumber(TDM& dm, const QString& memberNumber)
{
    Statement query(dm.FDConnection,
                    QStringLiteral("Select ID from KivMaster where MemberNumber = :Param1"));
    query.bindText(QStringLiteral("Param1"), memberNumber.trimmed());
    query.open();
    if (query.recordCount() != 1)
        throw DuesError(
            query.recordCount() == 0
                ? QStringLiteral("No member has the member # %1").arg(quoted(memberNumber))
                : QStringLiteral("The member # %1 is held by %2 members")
                      .arg(quoted(memberNumber))
                      .arg(query.recordCount()));
    return int(query.field(QStringLiteral("ID")).asInteger());
}

struct MemberYearsReader::Rows
{
    Rows(TDM& dm, int lastYear, Order order, Rates rates)
        : all(std::move(rates)), free(freeStatusKeys(dm)), lastYear(lastYear),
          standings(dm, all.empty() ? lastYear : all.begin()->first, lastYear, columnsOf(order))
    {
    }

    static QString columnsOf(Order order)
    {
        return order == Order::ByCompany ? QStringLiteral("Company, LastName, Firstname")
                                         : QStringLiteral("LastName, Firstname");
    }

    Rates all;
    QSet<QString> free;
    int lastYear;
    StandingReader standings;
};

MemberYearsReader::MemberYearsReader(TDM& dm, int lastYear, Order order)
    : m_rows(std::make_unique<Rows>(dm, lastYear, order, rates(dm)))
{
}

MemberYearsReader::MemberYearsReader(MemberYearsReader&&) noexcept = default;
MemberYearsReader& MemberYearsReader::operator=(MemberYearsReader&&) noexcept = default;
MemberYearsReader::~MemberYearsReader() = default;

std::optional<MemberYears> MemberYearsReader::next()
{
    std::optional<Standing> standing = m_rows->standings.next();
    if (!standing)
        return std::nullopt;
    Member& member = standing->member;
    return MemberYears{member.id,
                       std::move(member.lastName),
                       std::move(member.firstName),
                       std::move(member.company),
                       member.status,
                       yearStates(m_rows->all, member.joinedKivaro,
                                  m_rows->free.contains(statusKey(member.status)), standing->paid,
                                  m_rows->lastYear),
                       std::move(standing->lastPaidOn)};
}

void forEachMemberYears(TDM& dm, int lastYear, const std::function<void(const MemberYears&)>& visit)
{
    MemberYearsReader reader(dm, lastYear);
    while (const std::optional<MemberYears> member = reader.next())
        visit(*member);
}

void removePayment(TDM& dm, qint64 paymentId)
{
    dm.inTransaction([&] {
        Statement query(dm.FDConnection,
                        QStringLiteral("Select %1 from DuesPayments where PaymentID = :Param1")
                            .arg(PaymentColumns));
        query.bindInteger(QStringLiteral("Param1"), paymentId);
        const std::vector<Payment> found = paymentsOfQuery(query);
        if (found.empty())
            throw DuesError(QStringLiteral("The payment %1 is no longer in the ledger; nothing "
                                           "was changed")
                                .arg(paymentId));
        Statement remove(dm.FDConnection, DeletePayment);
        remove.bindInteger(QStringLiteral("Param1"), paymentId);
        remove.execute();
        History::recordRemoval(dm, Payments, paymentId, rowOf(found.front()));
    });
}

std::vector<qint64> collect(TDM& dm, int year, Method method, const QDate& paidOn,
                            const std::vector<Collected>& members)
{
    checkYear(year);
    if (!paidOn.isValid())
        throw DuesError(QStringLiteral("The date paid is not a date; nothing was written"));
    checkDay(paidOn);
    std::vector<qint64> written;
    dm.inTransaction([&] {
        const Terms terms = termsOf(dm);
        for (const Collected& collected : members) {
            const Member member = requireMember(dm, collected.memberId);
            const YearState state =
                stateIn(statesOf(member, terms, paidByYear(dm, member.id), nextYear()), year, {});
            if (!state.owes())
                throw DuesError(QStringLiteral("The member %1 owes nothing for %2 (%3); nothing "
                                               "was written")
                                    .arg(shownName(member))
                                    .arg(year)
                                    .arg(stateName(state.state)));
            Payment payment;
            payment.memberId = member.id;
            payment.year = year;
            payment.amount = writable(QStringLiteral("amount"), state.missing);
            payment.paidOn = paidOn;
            payment.method = method;
            payment.checkNumber = collected.checkNumber.trimmed();
            written.push_back(insertPayment(dm, payment));
        }
    });
    return written;
}

std::vector<MemberDues> owedIn(TDM& dm, int year)
{
    const Rates all = rates(dm);
    std::vector<MemberDues> owing;
    if (all.empty() || year < all.begin()->first)
        return owing;
    const QSet<QString> free = freeStatusKeys(dm);
    forEachMember(dm, all.begin()->first, year, QStringLiteral("LastName, Firstname"),
                  [&](const Standing& standing) {
                      const std::vector<YearState> states = yearStates(
                          all, standing.member.joinedKivaro,
                          free.contains(statusKey(standing.member.status)), standing.paid, year);
                      if (!states.empty() && states.back().year == year && states.back().owes())
                          owing.push_back(duesOf(standing.member, {states.back()}));
                  });
    return owing;
}

ArrearsReader::ArrearsReader(TDM& dm, int year)
{
    const Rates all = rates(dm);
    if (!all.empty() && year >= all.begin()->first)
        m_members.emplace(dm, year, MemberYearsReader::Order::ByCompany);
}

std::optional<MemberDues> ArrearsReader::next()
{
    if (!m_members)
        return std::nullopt;
    while (std::optional<MemberYears> member = m_members->next()) {
        MemberDues dues =
            duesOf({member->memberId, std::move(member->lastName), std::move(member->firstName),
                    std::move(member->company), std::move(member->status)},
                   std::move(member->years));
        if (dues.owed > 0)
            return dues;
    }
    return std::nullopt;
}

std::vector<Payment> paymentsBetween(TDM& dm, const QDate& from, const QDate& to)
{
    Statement query(
        dm.FDConnection,
        QStringLiteral("Select p.PaymentID, p.MemberID, p.DuesYear, p.AmountCents, p.PaidOn, "
                       "p.Method, p.CheckNumber, p.Note, m.LastName, m.Firstname from "
                       "DuesPayments p left join KivMaster m on m.ID = p.MemberID where p.PaidOn "
                       ">= :Param1 and p.PaidOn < :Param2 order by p.PaidOn, p.PaymentID"));
    query.bindDateTime(QStringLiteral("Param1"), QDateTime(from, QTime(0, 0)));
    query.bindDateTime(QStringLiteral("Param2"), QDateTime(to.addDays(1), QTime(0, 0)));
    return paymentsOfQuery(query);
}

} // namespace Dues
