/*
 * Generates a benchmark register and fills it with rows, either in a SQLite file or in a
 * PostgreSQL schema that mirrors that file. generateRows drives every generator in a fixed order:
 * members, deletions and non-members, dues rates, dues-free statuses, payments, then claims. All
 * of them draw from one QRandomGenerator seeded with the member count, so the same size always
 * yields the same rows. makeBenchRegister writes the file, its Documents, a pristine copy and the
 * settings. makeServerRegister replays the same draws into a new schema, checks each table's count
 * against the file and writes the server settings. dropServerRegister removes that schema once the
 * size is done.
 */
#include "Bench.h"

#include "RegisterLocation.h"
#include "Schema.h"
#include "ServerSchema.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <utility>

namespace {
// Every generating statement goes through here, and any failure ends the process with the
// database's error text.
void mustRun(QSqlQuery& query)
{
    if (!query.exec())
        qFatal("generating the register: %s", qPrintable(query.lastError().text()));
}

// The year falls in fromYear to fromYear + years - 1, and the day in 1 to 28, so every month is
// valid. For example, day(random, 1960, 60) gives a year from 1960 to 2019. Each call uses three
// draws.
QString day(QRandomGenerator& random, int fromYear, int years)
{
    return QStringLiteral("%1-%2-%3T00:00:00")
        .arg(fromYear + random.bounded(years))
        .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
        .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
}

// The pools every generator picks from. Their entries and order decide the generated rows, because
// draws index into them.
struct Names
{
    QStringList lasts{"Smith",    "Johnson", "Álvarez",   "Alvarez", "Müller",     "O'Brien",
                      "Van Dyke", "García",  "Zielinski", "Baker",   "Østergaard", "Kowalski",
                      "Lee",      "Schmidt", "Nguyen",    "Brown"};
    QStringList endings{"", "son", "s", "-Jones", "er", "ová", "ski", "man"};
    QStringList firsts{"John", "Mary", "José", "Ann", "Peter", "Zoë", "Carl", "Émile", "Ruth"};
    QStringList towns{"Cedar Hollow", "North Haven", "Port Ellery", "Millbrook", "Søndervig"};
    QStringList companies{"Engine 1", "Hooks", "Hose 2", "Salvage", "Rescue", "Bay", "Ladder 3"};
};

// Each pick uses exactly one draw.
QString any(QRandomGenerator& random, const QStringList& list)
{
    return list.at(random.bounded(int(list.size())));
}

// A rate for every year from the first to the last.
qint64 rateCents(int year)
{
    // Rates in cents: 2019 to 2021 pay 2500, 2022 to 2024 pay 3000, and 2025 and 2026 pay 3500.
    // For example, 2023 gives 3000.
    return year < 2022 ? 2500 : year < 2025 ? 3000 : 3500;
}

// Fills the file with size bytes of 'k'. Only the file's size varies, and it comes from the
// caller's draw.
void writeDocument(const QString& path, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(size, 'k'));
}

// The documents' files are written only with the register file: a server register generated
// after it names the same files.
enum class Files
{
    Write,
    Keep
};

// Inserts reg.members members; each takes a fixed set of draws, plus one more for every
// thirty-third member. Address, zip, certificate, number and email come from the loop counter i,
// not from the generator.
void addMembers(QSqlDatabase& db, const BenchRegister& reg, QRandomGenerator& random, Files files)
{
    const Names n;
    QSqlQuery member(db);
    member.prepare(QStringLiteral(
        "insert into KivMaster (Firstname, LastName, Address, Town, State, Zip, Joined, Company, "
        "Status, DOB, JoinKiv, Certificate, MemberNumber, Relation, KivLast, KivFirst, "
        "KivAddress, KivTown, KivState, KivZip, Phone, Cards, EmailAddress) values (:first, "
        ":last, :address, :town, 'NY', :zip, :joined, :company, 'Active', :dob, :joinkiv, "
        ":certificate, :number, 'Wife', :last, :kivfirst, :address, :town, 'NY', :zip, "
        "'(516) 555-0100', :cards, :email)"));
    QSqlQuery document(db);
    document.prepare(
        QStringLiteral("insert into Documents (ID, Document_Name) values (:id, :name)"));
    for (int i = 1; i <= reg.members; ++i) {
        const QString last = any(random, n.lasts) + any(random, n.endings);
        member.bindValue(QStringLiteral(":first"), any(random, n.firsts));
        member.bindValue(QStringLiteral(":last"), last);
        member.bindValue(QStringLiteral(":address"), QStringLiteral("%1 Main Street").arg(i % 900));
        member.bindValue(QStringLiteral(":town"), any(random, n.towns));
        // The zip is "1" followed by i modulo 10000, padded to four digits. For example, i = 7
        // gives "10007" and i = 12345 gives "12345".
        member.bindValue(QStringLiteral(":zip"),
                         QStringLiteral("1%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        member.bindValue(QStringLiteral(":joined"), day(random, 1960, 60));
        member.bindValue(QStringLiteral(":company"), any(random, n.companies));
        member.bindValue(QStringLiteral(":dob"), day(random, 1930, 60));
        member.bindValue(QStringLiteral(":joinkiv"), day(random, 1960, 66));
        member.bindValue(QStringLiteral(":certificate"), i % 30000);
        member.bindValue(QStringLiteral(":number"), QStringLiteral("M%1").arg(i));
        member.bindValue(QStringLiteral(":kivfirst"), any(random, n.firsts));
        // A draw of 0, 1 or 2 out of ten marks the member's cards, about 30 %.
        member.bindValue(QStringLiteral(":cards"), random.bounded(10) < 3 ? 1 : 0);
        member.bindValue(QStringLiteral(":email"), QStringLiteral("member%1@example.org").arg(i));
        mustRun(member);
        // Only every thirty-third member, i = 33, 66 and so on, gets a document, about 3 %.
        if (i % 33 != 0)
            continue;
        const QString path = QDir(reg.documents).filePath(QStringLiteral("member-%1.txt").arg(i));
        // Drawn either way, so that the rows after it come out the same.
        const int size = 2048 + random.bounded(30000);
        if (files == Files::Write)
            writeDocument(path, size);
        // The document row takes the loop counter as its ID.
        document.bindValue(QStringLiteral(":id"), i);
        document.bindValue(QStringLiteral(":name"), path);
        mustRun(document);
    }
}

// Adds members / 10 deletions and members / 20 non-members by integer division. For example, 1000
// members give 100 and 50, and fewer than 10 members give no deletions.
void addSideRegisters(QSqlDatabase& db, const BenchRegister& reg, QRandomGenerator& random)
{
    const Names n;
    QSqlQuery deletion(db);
    deletion.prepare(QStringLiteral(
        "insert into Deletions (firstname, Lastname, lastaddress, LastTown, laststate, lastzip, "
        "datejoin, lastcomp, joinkiv, Reason, DateDeleted) values (:first, :last, '1 Elm Road', "
        ":town, 'NY', '11550', :joined, :company, :joinkiv, 'Deceased', :deleted)"));
    for (int i = 0; i < reg.members / 10; ++i) {
        deletion.bindValue(QStringLiteral(":first"), any(random, n.firsts));
        deletion.bindValue(QStringLiteral(":last"), any(random, n.lasts));
        deletion.bindValue(QStringLiteral(":town"), any(random, n.towns));
        deletion.bindValue(QStringLiteral(":joined"), day(random, 1950, 40));
        deletion.bindValue(QStringLiteral(":company"), any(random, n.companies));
        deletion.bindValue(QStringLiteral(":joinkiv"), day(random, 1955, 40));
        deletion.bindValue(QStringLiteral(":deleted"), day(random, 1995, 30));
        mustRun(deletion);
    }
    QSqlQuery nonMember(db);
    nonMember.prepare(QStringLiteral(
        "insert into NonMembers (Last, First, Address, Town, State, Zip, Company) values (:last, "
        ":first, '2 Oak Lane', :town, 'NY', '11551', :company)"));
    for (int i = 0; i < reg.members / 20; ++i) {
        nonMember.bindValue(QStringLiteral(":last"), any(random, n.lasts));
        nonMember.bindValue(QStringLiteral(":first"), any(random, n.firsts));
        nonMember.bindValue(QStringLiteral(":town"), any(random, n.towns));
        nonMember.bindValue(QStringLiteral(":company"), any(random, n.companies));
        mustRun(nonMember);
    }
}

void addRates(QSqlDatabase& db)
{
    QSqlQuery rate(db);
    rate.prepare(QStringLiteral("insert into DuesRates (DuesYear, AmountCents) values (:year, "
                                ":cents)"));
    // One rate per year from firstDuesYear to lastDuesYear, 2019 to 2026 inclusive: eight rows.
    for (int year = firstDuesYear; year <= lastDuesYear; ++year) {
        rate.bindValue(QStringLiteral(":year"), year);
        rate.bindValue(QStringLiteral(":cents"), rateCents(year));
        mustRun(rate);
    }
}

// One in forty members is "Life" and one in ninety-seven "Exempt": they owe nothing.
void markDuesFree(QSqlDatabase& db)
{
    // Runs after the members exist and before the payments, so membersOwing already leaves these
    // members out. Exempt is applied second, so an ID divisible by both 40 and 97, such as 3880,
    // ends up Exempt.
    QSqlQuery status(db);
    for (const QString& sql :
         {QStringLiteral("update KivMaster set Status = 'Life' where ID % 40 = 0"),
          QStringLiteral("update KivMaster set Status = 'Exempt' where ID % 97 = 0")})
        if (!status.exec(sql))
            qFatal("generating the register: %s", qPrintable(status.lastError().text()));
}

// A member who owes dues, and the first dues year she is charged.
struct Owing
{
    int id;
    int firstYear;
};

// The members who owe dues, each from the later of the year she joined (Joined, which the ledger
// counts from by default) and the first year with a rate.
std::vector<Owing> membersOwing(QSqlDatabase& db)
{
    QSqlQuery member(db);
    // Read in one forward pass, which is all the loop needs.
    member.setForwardOnly(true);
    if (!member.exec(QStringLiteral("select ID, Joined from KivMaster where Status not in "
                                    "('Life', 'Exempt') order by ID")))
        qFatal("generating the register: %s", qPrintable(member.lastError().text()));
    std::vector<Owing> owing;
    while (member.next())
        owing.push_back({member.value(0).toInt(),
                         std::max(firstDuesYear, member.value(1).toString().left(4).toInt())});
    return owing;
}

// About one payment a member a year, never more than the year's rate: 4 % of the years unpaid,
// 8 % paid in part, 12 % paid in two halves, the rest paid in one.
void addPayments(QSqlDatabase& db, QRandomGenerator& random)
{
    // "check" is listed twice, so about half the payments are by check.
    const QStringList methods{"check", "check", "cash", "transfer"};
    QSqlQuery payment(db);
    payment.prepare(QStringLiteral(
        "insert into DuesPayments (MemberID, DuesYear, AmountCents, PaidOn, Method, CheckNumber) "
        "values (:member, :year, :cents, :paid, :method, :check)"));
    // The method is drawn first. A check number is drawn only for checks, so the number of draws
    // per payment varies with the method.
    const auto pay = [&](int member, int year, qint64 cents) {
        const QString method = any(random, methods);
        payment.bindValue(QStringLiteral(":member"), member);
        payment.bindValue(QStringLiteral(":year"), year);
        payment.bindValue(QStringLiteral(":cents"), cents);
        // Each payment falls within its own dues year.
        payment.bindValue(QStringLiteral(":paid"), day(random, year, 1));
        payment.bindValue(QStringLiteral(":method"), method);
        payment.bindValue(QStringLiteral(":check"), method == QLatin1String("check")
                                                        ? QVariant(random.bounded(100000, 999999))
                                                        : QVariant());
        mustRun(payment);
    };
    for (const Owing& member : membersOwing(db))
        for (int year = member.firstYear; year <= lastDuesYear; ++year) {
            // A draw from 0 to 3 leaves the year unpaid. A draw from 4 to 11 pays half, 12 to 23
            // pays two halves, and the rest pay the full rate. One draw per member per year.
            const int draw = random.bounded(100);
            const qint64 rate = rateCents(year);
            if (draw < 4)
                continue;
            if (draw < 12) {
                pay(member.id, year, rate / 2);
            } else if (draw < 24) {
                pay(member.id, year, rate / 2);
                // The second half is rate - rate / 2, so the two halves always sum to the rate,
                // even an odd one. For example, 3500 splits into 1750 and 1750.
                pay(member.id, year, rate - rate / 2);
            } else {
                pay(member.id, year, rate);
            }
        }
}

// The day as the register stores it.
QString stored(const QDate& day)
{
    // Dates are stored as ISO text with a midnight time, the same form that day() produces.
    return day.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

// No generated day lies after this one, so that the register holds nothing in the future.
const QDate lastGeneratedDay(lastClaimYear, 12, 14);

// The rules the generated amounts follow: 1,000.00 under five whole years of membership, 3,500.00
// from five, 5,000.00 for a death in the line of duty. An assessment's share and days are set
// too, for the rows that turn the amount method to assessment on their copy of the register and
// call one for an approved claim; nothing else reads them.
void addClaimRules(QSqlDatabase& db)
{
    // Values are bound as text, the amounts included.
    QSqlQuery rule(db);
    rule.prepare(QStringLiteral("insert into ClaimRules (Name, Value) values (:name, :value)"));
    for (const auto& [name, value] :
         {std::pair{"AmountMethod", "schedule"}, std::pair{"Schedule", "0=1000.00;5=3500.00"},
          std::pair{"LineOfDutyAmount", "5000.00"}, std::pair{"AssessmentShare", "2.00"},
          std::pair{"AssessmentDays", "30"}}) {
        rule.bindValue(QStringLiteral(":name"), QLatin1String(name));
        rule.bindValue(QStringLiteral(":value"), QLatin1String(value));
        mustRun(rule);
    }
}

// Where a generated claim's life stops.
enum class Outcome
{
    Closed,            // approved, paid in one payment and closed
    ClosedCompromised, // compromised, paid the smaller sum and closed
    // Paid but not yet closed.
    Paid,
    // Decided and approved, no payment yet.
    Approved,
    // Decided at the smaller sum, no payment yet.
    Compromised,
    Denied,
    UnderReview,
    DocumentsOutstanding,
    Reported,
    Void
};

// 55 % closed, 5 % closed after a compromise, 8 % paid, 5 % approved, 4 % compromised, 7 % denied,
// 5 % under review, 5 % with documents outstanding, 3 % reported, 3 % void.
Outcome outcomeOf(int draw)
{
    // The limits are cumulative and checked in order. For example, a draw of 70 is not below 68
    // but is below 73, so it gives Approved; draws from 97 to 99 fall through to Void.
    constexpr std::pair<int, Outcome> below[]{
        {55, Outcome::Closed},      {60, Outcome::ClosedCompromised},    {68, Outcome::Paid},
        {73, Outcome::Approved},    {77, Outcome::Compromised},          {84, Outcome::Denied},
        {89, Outcome::UnderReview}, {94, Outcome::DocumentsOutstanding}, {97, Outcome::Reported}};
    for (const auto& [limit, outcome] : below)
        if (draw < limit)
            return outcome;
    return Outcome::Void;
}

// True for the outcomes that reached under-review, which is every one except
// documents-outstanding, reported and void.
bool reviewed(Outcome o)
{
    return o != Outcome::DocumentsOutstanding && o != Outcome::Reported && o != Outcome::Void;
}

// True for the outcomes that got a decision: reviewed ones other than under-review.
bool decided(Outcome o)
{
    return reviewed(o) && o != Outcome::UnderReview;
}

bool compromised(Outcome o)
{
    return o == Outcome::ClosedCompromised || o == Outcome::Compromised;
}

bool paid(Outcome o)
{
    return o == Outcome::Closed || o == Outcome::ClosedCompromised || o == Outcome::Paid;
}

bool closed(Outcome o)
{
    return o == Outcome::Closed || o == Outcome::ClosedCompromised;
}

// The claims' statements, prepared once.
struct ClaimInserts
{
    // Each statement is prepared once here and rebound for every claim, so all the claims share
    // six prepared queries.
    explicit ClaimInserts(QSqlDatabase& db)
        : claim(db), member(db), document(db), payee(db), payment(db), history(db)
    {
        claim.prepare(QStringLiteral(
            "insert into Claims (ClaimNumber, ClaimYear, ClaimSequence, MemberID, DateOfDeath, "
            "PlaceOfDeath, Cause, ConfirmedBy, ReportedOn, ReportedBy, State, StateReason, "
            "ComputedCents, OverrideCents, OverrideReason, PayableCents, DecidedOn, "
            "DecisionReason, MeetingDate, MinuteRef) values (:number, :year, :sequence, :member, "
            ":died, :place, :cause, :confirmed, :reported, :reportedBy, :state, :stateReason, "
            ":computed, :override, :overrideReason, :payable, :decided, :reason, :meeting, "
            ":minute)"));
        member.prepare(QStringLiteral(
            "insert into ClaimMembers (ClaimID, ID, Firstname, LastName, Address, Town, State, "
            "Zip, Joined, Company, Status, DOB, JoinKiv, Certificate, MemberNumber, Relation, "
            "KivLast, KivFirst, KivAddress, KivTown, KivState, KivZip, Phone) values (:claim, "
            ":id, :first, :last, :address, :town, 'NY', :zip, :joined, :company, 'Active', :dob, "
            ":joinkiv, :certificate, :number, :relation, :last, :kivfirst, :address, :town, "
            "'NY', :zip, '(516) 555-0100')"));
        document.prepare(QStringLiteral(
            "insert into ClaimDocuments (ClaimID, Kind, Required, ReceivedOn) values (:claim, "
            ":kind, :required, :received)"));
        payee.prepare(QStringLiteral("insert into ClaimPayees (ClaimID, Name, Role, Address) "
                                     "values (:claim, :name, :role, :address)"));
        payment.prepare(QStringLiteral(
            "insert into ClaimPayments (ClaimID, PayeeName, PayeeRole, PayeeAddress, AmountCents, "
            "PaidOn, Method, CheckNumber, VoucherNumber, Approver1, Approver2) values (:claim, "
            ":name, 'beneficiary', :address, :cents, :paid, :method, :check, :voucher, "
            "'R. Alvarez', 'M. Kowalski')"));
        history.prepare(QStringLiteral(
            "insert into History (ChangedAt, ChangedBy, TableName, RecordID, Action, ColumnName, "
            "Before, After) values (:at, 'secretary', 'Claims', :claim, :action, 'State', "
            ":before, :after)"));
    }

    QSqlQuery claim, member, document, payee, payment, history;
};

// A generated claim: who died, when it was reported, how far it went and the days it moved.
struct GeneratedClaim
{
    // Because the n-th claim has key n, the history and child rows can name it without reading it
    // back.
    qint64 id = 0; // the claims are the first rows of their table: the n-th has key n
    int year = 0;
    int sequence = 0;
    QDate reported;
    Outcome outcome = Outcome::Closed;
    // Set by addClaim for every claim, whatever its outcome. Each outcome reads only the dates it
    // uses.
    QDate reviewedOn, decidedOn, paidOn, closedOn, voidedOn;
};

// Clamps a date to the last generated day. For example, a review drawn for 2026-12-20 becomes
// 2026-12-14, so dates chained from it can fall on the same day.
QDate notAfterLastDay(const QDate& day)
{
    return std::min(day, lastGeneratedDay);
}

// The state changes the program records: the claim added as reported, then each move.
void addStateHistory(ClaimInserts& insert, const GeneratedClaim& c)
{
    // Empty until the first move, which is therefore recorded as an "add" with a null before.
    QString state;
    const auto move = [&](const QDate& on, const char* to) {
        insert.history.bindValue(QStringLiteral(":at"), stored(on));
        insert.history.bindValue(QStringLiteral(":claim"), c.id);
        insert.history.bindValue(QStringLiteral(":action"), state.isEmpty()
                                                                ? QStringLiteral("add")
                                                                : QStringLiteral("change"));
        // A typed null string, so the column receives a null of text type rather than an invalid
        // variant.
        insert.history.bindValue(QStringLiteral(":before"),
                                 state.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                 : QVariant(state));
        insert.history.bindValue(QStringLiteral(":after"), QLatin1String(to));
        mustRun(insert.history);
        // Updated after each insert, so the next row's before is this row's after.
        state = QLatin1String(to);
    };
    move(c.reported, "reported");
    if (c.outcome == Outcome::Reported)
        return;
    if (c.outcome == Outcome::Void) {
        move(c.voidedOn, "void");
        return;
    }
    // Moves to documents-outstanding on the day it was reported. A Closed claim thus records six
    // rows: reported, documents-outstanding, under-review, approved, paid, closed.
    move(c.reported, "documents-outstanding");
    if (!reviewed(c.outcome))
        return;
    move(c.reviewedOn, "under-review");
    if (!decided(c.outcome))
        return;
    // Denied, approved and compromised claims each stop at their decision unless paid() or
    // closed() adds more.
    move(c.decidedOn, compromised(c.outcome)         ? "compromised"
                      : c.outcome == Outcome::Denied ? "denied"
                                                     : "approved");
    if (paid(c.outcome))
        move(c.paidOn, "paid");
    if (closed(c.outcome))
        move(c.closedOn, "closed");
}

// Both closed outcomes store "closed"; only the override and payable amounts tell them apart.
QString stateOf(Outcome o)
{
    switch (o) {
    case Outcome::Closed:
    case Outcome::ClosedCompromised:
        return QStringLiteral("closed");
    case Outcome::Paid:
        return QStringLiteral("paid");
    case Outcome::Approved:
        return QStringLiteral("approved");
    case Outcome::Compromised:
        return QStringLiteral("compromised");
    case Outcome::Denied:
        return QStringLiteral("denied");
    case Outcome::UnderReview:
        return QStringLiteral("under-review");
    case Outcome::DocumentsOutstanding:
        return QStringLiteral("documents-outstanding");
    case Outcome::Reported:
        return QStringLiteral("reported");
    case Outcome::Void:
        break;
    }
    return QStringLiteral("void");
}

// One of these is drawn for every claim but stored only for denied ones.
const QStringList deniedReasons{"Waiting period not met: member 4 months, waiting period 6",
                                "Dues owing for 2 years before the year of death",
                                "Documents not received within 12 months of the death",
                                "Not a regular member"};

// One former member's claim with her snapshot, the documents the rules require, the beneficiary
// as payee and, once paid, the one payment.
void addClaim(ClaimInserts& insert, const BenchRegister& reg, const Names& n,
              QRandomGenerator& random, GeneratedClaim c)
{
    // Typed nulls, for text and cents columns.
    const QVariant none(QMetaType::fromType<QString>());
    const QVariant noCents(QMetaType::fromType<qint64>());
    // Claim members are numbered after the register's. For example, 1000 members and claim 3 give
    // member 1003.
    const qint64 memberId = reg.members + c.id;
    // Every draw is made here, in a fixed order and whatever the outcome, so each claim uses the
    // same number of draws.
    const QString first = any(random, n.firsts);
    const QString last = any(random, n.lasts) + any(random, n.endings);
    const QString kivFirst = any(random, n.firsts);
    const QString town = any(random, n.towns);
    const QString company = any(random, n.companies);
    const QString address = QStringLiteral("%1 Main Street").arg(memberId % 900);
    const QString zip = QStringLiteral("1%1").arg(memberId % 10000, 4, 10, QLatin1Char('0'));
    const QString joined = day(random, 1955, 40);
    const QString dob = day(random, 1925, 30);
    const QString joinKiv = day(random, 1955, 40);
    const int causeDraw = random.bounded(100);
    const int confirmedDraw = random.bounded(100);
    // The death is 1 to 45 days before the report.
    const QDate died = c.reported.addDays(-1 - random.bounded(45));
    c.outcome = outcomeOf(random.bounded(100));
    // Each date is drawn from the one before it: review, then decision, then payment, then
    // closing. Voiding is counted from the report.
    c.reviewedOn = notAfterLastDay(c.reported.addDays(10 + random.bounded(80)));
    c.decidedOn = notAfterLastDay(c.reviewedOn.addDays(7 + random.bounded(38)));
    c.paidOn = notAfterLastDay(c.decidedOn.addDays(5 + random.bounded(25)));
    c.closedOn = notAfterLastDay(c.paidOn.addDays(10 + random.bounded(50)));
    c.voidedOn = notAfterLastDay(c.reported.addDays(5 + random.bounded(55)));
    const QString reason = any(random, deniedReasons);
    const int check = random.bounded(1000, 99999);
    const bool byTransfer = random.bounded(10) == 0;
    const bool proofOfRelation = random.bounded(10) == 0;

    // A cause draw below 85 gives natural, 85 to 94 gives accident, 95 to 99 gives line-of-duty.
    const QString cause = causeDraw < 85   ? QStringLiteral("natural")
                          : causeDraw < 95 ? QStringLiteral("accident")
                                           : QStringLiteral("line-of-duty");
    // Computed cents depend only on the cause, 500000 for line of duty and 350000 otherwise.
    const qint64 computed = cause == QLatin1String("line-of-duty") ? 500000 : 350000;
    // A compromise pays 50000 cents less. For example, 350000 becomes 300000, which is also stored
    // as the override.
    const qint64 payable = compromised(c.outcome) ? computed - 50000 : computed;
    // The claim number is the year and a three-digit sequence. For example, year 2005 and sequence
    // 7 give "2005-007".
    const QString number =
        QStringLiteral("%1-%2").arg(c.year).arg(c.sequence, 3, 10, QLatin1Char('0'));
    const QString beneficiary = kivFirst + QLatin1Char(' ') + last;
    // The payee's address runs over two lines: the street, then the town, state and zip.
    const QString payeeAddress = address + QLatin1Char('\n') + town + QStringLiteral(", NY ") + zip;

    QSqlQuery& claim = insert.claim;
    claim.bindValue(QStringLiteral(":number"), number);
    claim.bindValue(QStringLiteral(":year"), c.year);
    claim.bindValue(QStringLiteral(":sequence"), c.sequence);
    claim.bindValue(QStringLiteral(":member"), memberId);
    claim.bindValue(QStringLiteral(":died"), stored(died));
    claim.bindValue(QStringLiteral(":place"), town);
    claim.bindValue(QStringLiteral(":cause"), cause);
    claim.bindValue(QStringLiteral(":confirmed"), confirmedDraw < 80
                                                      ? QStringLiteral("death-certificate")
                                                  : confirmedDraw < 90 ? QStringLiteral("relative")
                                                  : confirmedDraw < 97 ? QStringLiteral("notice")
                                                                       : QStringLiteral("other"));
    claim.bindValue(QStringLiteral(":reported"), stored(c.reported));
    claim.bindValue(QStringLiteral(":reportedBy"), beneficiary);
    claim.bindValue(QStringLiteral(":state"), stateOf(c.outcome));
    claim.bindValue(QStringLiteral(":stateReason"),
                    c.outcome == Outcome::Void ? QVariant(QStringLiteral("Recorded twice")) : none);
    // Claims never reviewed carry 0 computed and 0 payable.
    claim.bindValue(QStringLiteral(":computed"), reviewed(c.outcome) ? computed : 0);
    claim.bindValue(QStringLiteral(":override"),
                    compromised(c.outcome) ? QVariant(payable) : noCents);
    claim.bindValue(QStringLiteral(":overrideReason"),
                    compromised(c.outcome)
                        ? QVariant(QStringLiteral("Dues owing deducted by agreement of the board"))
                        : none);
    claim.bindValue(QStringLiteral(":payable"), reviewed(c.outcome) ? payable : 0);
    const bool hasDecision = decided(c.outcome);
    claim.bindValue(QStringLiteral(":decided"), hasDecision ? QVariant(stored(c.decidedOn)) : none);
    claim.bindValue(QStringLiteral(":reason"),
                    c.outcome == Outcome::Denied ? QVariant(reason)
                    : compromised(c.outcome)
                        ? QVariant(QStringLiteral("Dues owing deducted by agreement of the board"))
                        : none);
    // The meeting date is the decision day.
    claim.bindValue(QStringLiteral(":meeting"), hasDecision ? QVariant(stored(c.decidedOn)) : none);
    claim.bindValue(
        QStringLiteral(":minute"),
        hasDecision
            ? QVariant(QStringLiteral("M-%1-%2").arg(c.decidedOn.year()).arg(c.decidedOn.month()))
            : none);
    mustRun(claim);

    QSqlQuery& member = insert.member;
    member.bindValue(QStringLiteral(":claim"), c.id);
    member.bindValue(QStringLiteral(":id"), memberId);
    member.bindValue(QStringLiteral(":first"), first);
    member.bindValue(QStringLiteral(":last"), last);
    member.bindValue(QStringLiteral(":address"), address);
    member.bindValue(QStringLiteral(":town"), town);
    member.bindValue(QStringLiteral(":zip"), zip);
    member.bindValue(QStringLiteral(":joined"), joined);
    member.bindValue(QStringLiteral(":company"), company);
    member.bindValue(QStringLiteral(":dob"), dob);
    member.bindValue(QStringLiteral(":joinkiv"), joinKiv);
    member.bindValue(QStringLiteral(":certificate"), memberId % 30000);
    member.bindValue(QStringLiteral(":number"), QStringLiteral("M%1").arg(memberId));
    member.bindValue(QStringLiteral(":relation"), QStringLiteral("Wife"));
    member.bindValue(QStringLiteral(":kivfirst"), kivFirst);
    mustRun(member);

    // The death certificate comes first, the claimant's statement before the review.
    const auto document = [&](const char* kind, bool required, const QDate& received) {
        insert.document.bindValue(QStringLiteral(":claim"), c.id);
        insert.document.bindValue(QStringLiteral(":kind"), QLatin1String(kind));
        insert.document.bindValue(QStringLiteral(":required"), required ? 1 : 0);
        insert.document.bindValue(QStringLiteral(":received"),
                                  received.isValid() ? QVariant(stored(received)) : none);
        mustRun(insert.document);
    };
    // The certificate is received for outcomes that reached documents-outstanding. Reported and
    // void claims record both required documents with no received date.
    const bool certificateIn = c.outcome == Outcome::DocumentsOutstanding || reviewed(c.outcome);
    const QDate certificate = certificateIn ? notAfterLastDay(c.reported.addDays(2)) : QDate();
    // The claimant's statement arrives the day before the review.
    const QDate statement = reviewed(c.outcome) ? c.reviewedOn.addDays(-1) : QDate();
    document("death-certificate", true, certificate);
    document("claimant-statement", true, statement);
    if (proofOfRelation && reviewed(c.outcome))
        document("proof-of-relation", false, statement);

    insert.payee.bindValue(QStringLiteral(":claim"), c.id);
    insert.payee.bindValue(QStringLiteral(":name"), beneficiary);
    insert.payee.bindValue(QStringLiteral(":role"), QStringLiteral("beneficiary"));
    insert.payee.bindValue(QStringLiteral(":address"), payeeAddress);
    mustRun(insert.payee);

    // Only paid outcomes get one payment, of the full payable amount.
    if (paid(c.outcome)) {
        QSqlQuery& payment = insert.payment;
        payment.bindValue(QStringLiteral(":claim"), c.id);
        payment.bindValue(QStringLiteral(":name"), beneficiary);
        payment.bindValue(QStringLiteral(":address"), payeeAddress);
        payment.bindValue(QStringLiteral(":cents"), payable);
        payment.bindValue(QStringLiteral(":paid"), stored(c.paidOn));
        payment.bindValue(QStringLiteral(":method"),
                          byTransfer ? QStringLiteral("transfer") : QStringLiteral("check"));
        payment.bindValue(QStringLiteral(":check"),
                          byTransfer ? none : QVariant(QString::number(check)));
        payment.bindValue(QStringLiteral(":voucher"), QStringLiteral("V%1").arg(number));
        mustRun(payment);
    }
    addStateHistory(insert, c);
}

// members / 10 claims of former members numbered after the register's, spread evenly over the
// claim years, numbered in the order they were reported within each year.
void addClaims(QSqlDatabase& db, const BenchRegister& reg, QRandomGenerator& random)
{
    // The rules come first, then one prepared set of inserts serves every claim.
    addClaimRules(db);
    ClaimInserts insert(db);
    const Names n;
    const int claims = reg.members / 10;
    // 2000 to 2026 inclusive is 27 years.
    const int years = lastClaimYear - firstClaimYear + 1;
    qint64 id = 0;
    for (int y = 0; y < years; ++y) {
        const int year = firstClaimYear + y;
        const QDate first(year, 1, 1);
        // The last year stops at lastGeneratedDay. For 2026, January 1 to December 14 is 347 days
        // apart, so 348 days can be drawn.
        const int days = int(first.daysTo(std::min(QDate(year, 12, 31), lastGeneratedDay))) + 1;
        // Year y gets claims * (y + 1) / years - claims * y / years claims; these sum to claims
        // over all years. For example, 100 claims give 3 in the first year and 200 / 27 - 3 = 4 in
        // the second.
        std::vector<int> reportedDays(size_t(claims * (y + 1) / years - claims * y / years));
        for (int& d : reportedDays)
            d = random.bounded(days);
        // Sorted, so the sequence numbers follow the order of the report days within the year.
        std::sort(reportedDays.begin(), reportedDays.end());
        for (size_t i = 0; i < reportedDays.size(); ++i) {
            GeneratedClaim claim;
            // The key keeps counting across years, matching the n-th-has-key-n rule in
            // GeneratedClaim.
            claim.id = ++id;
            claim.year = year;
            claim.sequence = int(i) + 1;
            claim.reported = first.addDays(reportedDays[i]);
            addClaim(insert, reg, n, random, claim);
        }
    }
}

// The generated rows, from the same seed whichever database they go into.
void generateRows(QSqlDatabase& db, const BenchRegister& reg, Files files)
{
    // Seeded with the member count, so a server register of the same size draws exactly what the
    // file drew.
    QRandomGenerator random(reg.members);
    // The schema is made before the transaction; every row goes in one transaction that commits at
    // the end.
    Schema::create(db);
    db.transaction();
    addMembers(db, reg, random, files);
    addSideRegisters(db, reg, random);
    addRates(db);
    markDuesFree(db);
    addPayments(db, random);
    // Drawn after everything above, so that the rows before the claims stay as they were.
    addClaims(db, reg, random);
    if (!db.commit())
        qFatal("generating the register: %s", qPrintable(db.lastError().text()));
}

// The same settings file layout serves the file and the server. DataPath is the file's path or the
// server address; Reports and Backups sit under the root either way.
void writeSettings(const BenchRegister& reg, const QString& config, const QString& dataPath)
{
    QSettings settings(QDir(config).filePath(QStringLiteral("Olvarin Software/Kivaro.conf")),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("DataPath"), dataPath);
    settings.setValue(QStringLiteral("Documents"), reg.documents);
    settings.setValue(QStringLiteral("Reports"),
                      QDir(reg.root).filePath(QStringLiteral("Reports")));
    settings.setValue(QStringLiteral("Backups"),
                      QDir(reg.root).filePath(QStringLiteral("Backups")));
    settings.sync();
}
QSqlDatabase openFile(const BenchRegister& reg, const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(reg.database);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(reg.database));
    return db;
}

// RegisterLocation checks the address and applies it to the connection. A reported problem or a
// failed open ends the process.
QSqlDatabase openServer(const QString& address, const QString& connection)
{
    const RegisterLocation location(address);
    if (!location.problem().isEmpty())
        qFatal("%s: %s", qPrintable(location.displayName()), qPrintable(location.problem()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    location.applyTo(db);
    if (!db.open())
        qFatal("cannot reach the server %s: %s", qPrintable(location.displayName()),
               qPrintable(db.lastError().text()));
    return db;
}

// The address with the schema first on the search path, so that the register's tables are the
// schema's.
QString inSchemaAddress(const QString& address, const QString& schema)
{
    return address + (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("options=-csearch_path%3D") + schema;
}

qint64 rowCount(QSqlDatabase& db, const QString& table)
{
    QSqlQuery count(db);
    // A failed query or a missing row ends the process.
    if (!count.exec(QStringLiteral("select count(*) from %1").arg(table)) || !count.next())
        qFatal("cannot count %s: %s", qPrintable(table), qPrintable(count.lastError().text()));
    return count.value(0).toLongLong();
}

// Compares only row counts, table by table. Contents that differ but have equal counts pass.
void checkSameCounts(QSqlDatabase& file, QSqlDatabase& server)
{
    for (const QString& table : ServerSchema::registerTables()) {
        const qint64 inFile = rowCount(file, table);
        const qint64 onServer = rowCount(server, table);
        if (inFile != onServer)
            qFatal("%s: %lld rows in the file, %lld on the server", qPrintable(table), inFile,
                   onServer);
    }
}
} // namespace

// Only builds paths and never touches the disk, so a child given the same root and member count
// finds what the parent generated.
BenchRegister BenchRegister::at(const QString& root, int members)
{
    const QDir dir(root);
    BenchRegister reg;
    reg.members = members;
    reg.root = root;
    reg.database = dir.filePath(QStringLiteral("Database/kivaro.db"));
    reg.documents = dir.filePath(QStringLiteral("Documents"));
    reg.config = dir.filePath(QStringLiteral("config"));
    reg.scratch = dir.filePath(QStringLiteral("scratch"));
    reg.pristine = dir.filePath(QStringLiteral("pristine.db"));
    reg.serverConfig = dir.filePath(QStringLiteral("server-config"));
    return reg;
}

BenchRegister makeBenchRegister(const QString& root, int members)
{
    const BenchRegister reg = BenchRegister::at(root, members);
    // The scratch folder is made here too; the pristine copy sits in the root itself.
    for (const QString& folder :
         {QFileInfo(reg.database).path(), reg.documents, reg.config, reg.scratch})
        QDir().mkpath(folder);
    {
        QSqlDatabase db = openFile(reg, QStringLiteral("bench-register"));
        generateRows(db, reg, Files::Write);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-register"));
    // main calls this only when no pristine copy exists, so the copy has nothing to overwrite.
    if (!QFile::copy(reg.database, reg.pristine))
        qFatal("cannot keep a copy of %s", qPrintable(reg.database));
    writeSettings(reg, reg.config, reg.database);
    return reg;
}

QString makeServerRegister(const BenchRegister& reg, const QString& address)
{
    // The process id and member count in the name keep concurrent benchmarks and sizes apart. For
    // example, pid 4242 and 1000 members give "kivaro_bench_4242_1000".
    const QString schema = QStringLiteral("kivaro_bench_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(reg.members);
    {
        // The first connection has no search path, because the schema does not exist until this
        // statement.
        QSqlDatabase server = openServer(address, QStringLiteral("bench-server"));
        QSqlQuery make(server);
        if (!make.exec(QStringLiteral("create schema %1").arg(schema)))
            qFatal("cannot make schema %s: %s", qPrintable(schema),
                   qPrintable(make.lastError().text()));
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
    const QString inSchema = inSchemaAddress(address, schema);
    {
        QSqlDatabase server = openServer(inSchema, QStringLiteral("bench-server"));
        // The same seed names the same document paths, so Keep leaves the file register's
        // documents as they are.
        generateRows(server, reg, Files::Keep);
        QSqlDatabase file = openFile(reg, QStringLiteral("bench-register"));
        checkSameCounts(file, server);
        file.close();
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench-register"));
    // The server's settings differ from the file's only in DataPath, which names the schema's
    // address.
    writeSettings(reg, reg.serverConfig, inSchema);
    return schema;
}

void dropServerRegister(const QString& address, const QString& schema)
{
    {
        QSqlDatabase server = openServer(address, QStringLiteral("bench-server"));
        QSqlQuery drop(server);
        // The cascade's notice names every table; nothing in it is news.
        drop.exec(QStringLiteral("set client_min_messages = warning"));
        // A failed drop only warns, so the benchmark goes on to its next size.
        if (!drop.exec(QStringLiteral("drop schema %1 cascade").arg(schema)))
            qWarning("cannot drop schema %s: %s", qPrintable(schema),
                     qPrintable(drop.lastError().text()));
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
}

QString benchBinaryDir()
{
    // Command sides find kivaro-admin here, beside the benchmark's own binary.
    return QCoreApplication::applicationDirPath();
}
