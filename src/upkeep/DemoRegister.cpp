/*
 * Fills a new register with made-up demo data: sixty members built by rules on their index,
 * archived deletions, non-members, a dues ledger, three death claims at different stages, and two
 * attached document files. fillDemoRegister calls the inserters in a fixed order, because rows
 * refer to each other by ids the database hands out. Members take ids 1 to 60 first, and the dues
 * ledger and the documents point at them through idOf. Each claim's member is inserted after the
 * sixty and then removed. Every value follows from the member's index i by modulo rules, so each
 * run yields the same rows, and a few indices are singled out for edge cases such as a missing
 * relation, an empty first name or a shared certificate.
 */
#include "DemoRegister.h"

#include "CommandError.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "RowInserter.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Indexed by member number i, so memberCount follows its length. Two last names repeat, so a last
// name alone does not pick out one member.
const char* const lastNames[] = {
    "Abbott",   "Alvarez", "Baker",   "Barnes",   "Becker",  "Brennan",   "Carter", "Castillo",
    "Chen",     "Collins", "Costa",   "Daly",     "Dawson",  "Delgado",   "Doyle",  "Duffy",
    "Ellis",    "Farrell", "Fischer", "Flynn",    "Garcia",  "Gallagher", "Grant",  "Hayes",
    "Healy",    "Hoffman", "Hughes",  "Jensen",   "Kaplan",  "Keane",     "Kelly",  "Kelly",
    "Kowalski", "Lambert", "Larsen",  "Lynch",    "Maguire", "Martin",    "Meyer",  "Moran",
    "Murphy",   "Murphy",  "Nolan",   "Novak",    "O'Brien", "Olsen",     "Park",   "Quinn",
    "Reilly",   "Romano",  "Ryan",    "Schmidt",  "Shea",    "Sullivan",  "Torres", "Van Dyke",
    "Walsh",    "Weber",   "Whelan",  "Zielinski"};
// The pools below are indexed by i modulo their size, so their lengths decide how values cycle;
// with twenty first names, member 0 and member 20 share one.
const char* const firstNames[] = {"John",   "Mary",   "Michael", "Patricia", "Robert",
                                  "Linda",  "James",  "Barbara", "William",  "Susan",
                                  "Thomas", "Karen",  "Joseph",  "Nancy",    "Daniel",
                                  "Lisa",   "Edward", "Helen",   "Frank",    "Ann"};
const char* const beneficiaryFirstNames[] = {"Carol", "George", "Ruth",  "Peter", "Joan",
                                             "Henry", "Alice",  "Jacob", "Grace"};
const char* const relations[] = {"Wife",   "Husband", "Son",    "Daughter", "Mother",
                                 "Father", "Brother", "Sister", "Estate"};
const char* const companies[] = {"Engine", "Hooks", "Hose", "Salvage", "Rescue", "Bay"};
const char* const streets[] = {"Main Street",   "Oak Avenue", "Harbor Road", "Mill Lane",
                               "Church Street", "Bay Drive",  "Station Road"};
const char* const towns[] = {"Port Ellery", "Millbrook", "Cedar Hollow", "North Haven"};
const char* const zipPrefixes[] = {"11", "12", "10"};
// With Active listed twice, i % 5 gives Active for two of every five members; owesNoDues reads
// this same array, so reordering it changes who pays dues.
const char* const statuses[] = {"Active", "Active", "Life", "Exempt", "Retired"};

// Sixty, the entries of lastNames, so indices run from 0 to 59.
constexpr int memberCount = int(std::size(lastNames));
constexpr int outsideCodeMember = 17;       // Company "Ladder", in no company report
constexpr int nullRelationMember = 23;      // in neither member report
constexpr int noFirstNameMember = 42;       // listed by last name only
constexpr int sharedCertificateMember = 31; // same certificate as member 12
constexpr int vanDykeMember = 55;

// Members are numbered from 1 in the order they are inserted into the new table.
int idOf(int member)
{
    // Holds only for a table that starts empty and numbers from 1, which is why insertMembers must
    // run before anything that uses an id; member 0 is id 1.
    return member + 1;
}

QString text(const char* value)
{
    return QString::fromUtf8(value);
}

QVariant date(int year, int month, int day)
{
    // Midnight of the given day, converted by DateValue::toStored into the stored form.
    return DateValue::toStored(QDateTime(QDate(year, month, day), QTime(0, 0)));
}

bool isNonMemberRecord(int i)
{
    // True for i = 4, 19, 34 and 49.
    return i % 15 == 4;
}

QVariant relationOf(int i)
{
    // Indices 8, 17, 26, 35, 44 and 53 fall on relations[8], Estate, the same members whose
    // KivLast memberRow prefixes with Estate of; none of them is a non-member record or member 23,
    // so every such row keeps that pairing.
    if (isNonMemberRecord(i))
        return QStringLiteral("****");
    if (i == nullRelationMember)
        return QVariant();
    return text(relations[i % std::size(relations)]);
}

QString companyOf(int i)
{
    return i == outsideCodeMember ? QStringLiteral("Ladder")
                                  : text(companies[i % std::size(companies)]);
}

QVariant joinKivOf(int i)
{
    // Null for i = 7, 18, 29, 40 and 51. Otherwise the year cycles over 48 values, and days stop
    // at 28 so every month gives a valid date; i = 1 gives year 1982, month 2, day 6.
    if (i % 11 == 7)
        return QVariant(); // never entered
    return date(1975 + (i * 7) % 48, 1 + i % 12, 1 + (i * 5) % 28);
}

QVariant certificateOf(int i)
{
    // Members 58 and 59 get no certificate; member 31 gets 112, the same as member 12.
    if (i >= memberCount - 2)
        return QVariant(); // newest members have none yet
    return 100 + (i == sharedCertificateMember ? 12 : i);
}

QString zipOf(int i)
{
    // The prefix cycles over three values and the three digits run from 700 (i = 0) to 877 (i =
    // 59), so the zero padding never applies; i = 1 takes prefix index 1 and digits 703. Only
    // member 9 gets the four-digit suffix.
    const QString zip = text(zipPrefixes[i % std::size(zipPrefixes)]) +
                        QStringLiteral("%1").arg(700 + i * 3, 3, 10, QLatin1Char('0'));
    return i == 9 ? zip + QStringLiteral("-2201") : zip;
}

QVariant notesOf(int i)
{
    // Member 5's note holds a line break; 5 % 8 is 5, so the two rules never overlap. All other
    // members have no note.
    if (i == 5)
        return QStringLiteral("Moved, new address\nsince the spring");
    if (i % 8 == 3)
        return QStringLiteral("Dues paid at the annual meeting");
    return QVariant();
}

// Values in exactly the order of the 33 column names insertMembers gives; adding or dropping one
// value shifts every column after it.
QVariantList memberRow(int i)
{
    const QString last = text(lastNames[i]);
    // Member 42 gets a first name built from an empty literal rather than a null value; 42 % 3 is
    // 0, so no email address is ever built from that empty name.
    const QString first = i == noFirstNameMember ? QString(QLatin1String(""))
                                                 : text(firstNames[i % std::size(firstNames)]);
    const QString address =
        QStringLiteral("%1 %2").arg(10 + i * 7).arg(text(streets[i % std::size(streets)]));
    const QString town = text(towns[i % std::size(towns)]);
    const QVariant joinKiv = joinKivOf(i);
    // Zero for every fifth member; those rows get a null CheckAmount, CheckNumber 0 and NoCheck 1,
    // the rest a check of 25.0 numbered 5000 + i.
    const int checkNumber = i % 5 == 0 ? 0 : 5000 + i;
    // Non-member records never get cards: member 49 has i % 4 == 1 but is a non-member record.
    const bool cards = i % 4 == 1 && !isNonMemberRecord(i);
    // For one member in three; spaces are removed from the last name only, which matters for
    // member 55, whose last name holds one.
    const QVariant email =
        i % 3 == 1 ? QVariant(QStringLiteral("%1.%2@example.org")
                                  .arg(first.toLower(), last.toLower().remove(QLatin1Char(' '))))
                   : QVariant();
    // Phone ends in 100 + i padded to four digits, 0100 to 0159; Extra and check are always 0, and
    // DeptBadge is 200 + i for every sixth member.
    return {last,
            first,
            address,
            town,
            QStringLiteral("NY"),
            zipOf(i),
            date(1970 + (i * 7) % 48, 1 + (i + 3) % 12, 1 + (i * 3) % 28),
            companyOf(i),
            text(statuses[i % std::size(statuses)]),
            date(1940 + (i * 3) % 50, 1 + (i * 5) % 12, 1 + (i * 7) % 28),
            joinKiv,
            certificateOf(i),
            QStringLiteral("K-%1").arg(1000 + i),
            relationOf(i),
            i % 9 == 8 ? QStringLiteral("Estate of ") + last.left(15) : last,
            text(beneficiaryFirstNames[i % std::size(beneficiaryFirstNames)]),
            address,
            town,
            QStringLiteral("NY"),
            zipOf(i),
            checkNumber == 0 ? QVariant() : QVariant(25.0),
            checkNumber,
            checkNumber == 0 ? 1 : 0,
            cards ? 1 : 0,
            i % 10 == 2 ? 1 : 0,
            0,
            i % 6 == 0 ? QVariant(200 + i) : QVariant(),
            isNonMemberRecord(i) ? 1 : 0,
            QStringLiteral("(516) 555-%1").arg(100 + i, 4, 10, QLatin1Char('0')),
            i % 7 == 0 ? 1 : 0,
            0,
            email,
            notesOf(i)};
}

void insertMembers(const QSqlDatabase& db)
{
    // The names must stay in the order memberRow returns its values.
    RowInserter members(db, QStringLiteral("KivMaster"),
                        {QStringLiteral("LastName"),     QStringLiteral("Firstname"),
                         QStringLiteral("Address"),      QStringLiteral("Town"),
                         QStringLiteral("State"),        QStringLiteral("Zip"),
                         QStringLiteral("Joined"),       QStringLiteral("Company"),
                         QStringLiteral("Status"),       QStringLiteral("DOB"),
                         QStringLiteral("JoinKiv"),      QStringLiteral("Certificate"),
                         QStringLiteral("MemberNumber"), QStringLiteral("Relation"),
                         QStringLiteral("KivLast"),      QStringLiteral("KivFirst"),
                         QStringLiteral("KivAddress"),   QStringLiteral("KivTown"),
                         QStringLiteral("KivState"),     QStringLiteral("KivZip"),
                         QStringLiteral("CheckAmount"),  QStringLiteral("CheckNumber"),
                         QStringLiteral("NoCheck"),      QStringLiteral("Cards"),
                         QStringLiteral("Special"),      QStringLiteral("Extra"),
                         QStringLiteral("DeptBadge"),    QStringLiteral("NonMember"),
                         QStringLiteral("Phone"),        QStringLiteral("DeptMember"),
                         QStringLiteral("check"),        QStringLiteral("EmailAddress"),
                         QStringLiteral("GeneralNotes")});
    // Inserted in index order, so member i receives id i + 1 as idOf assumes.
    for (int i = 0; i < memberCount; ++i)
        members.insert(memberRow(i));
}

void insertDeletions(const QSqlDatabase& db)
{
    RowInserter deletions(
        db, QStringLiteral("Deletions"),
        {QStringLiteral("firstname"), QStringLiteral("Lastname"), QStringLiteral("lastaddress"),
         QStringLiteral("LastTown"), QStringLiteral("laststate"), QStringLiteral("lastzip"),
         QStringLiteral("datejoin"), QStringLiteral("lastcomp"), QStringLiteral("joinkiv"),
         QStringLiteral("Reason"), QStringLiteral("DateDeleted")});
    // Unlike date, keeps an hour and minute, so DateDeleted carries a time of day.
    const auto stamp = [](int y, int mo, int d, int h, int mi) {
        return DateValue::toStored(QDateTime(QDate(y, mo, d), QTime(h, mi)));
    };
    deletions.insert({QStringLiteral("Walter"), QStringLiteral("Fenwick"),
                      QStringLiteral("4 Mill Lane"), QStringLiteral("Millbrook"),
                      QStringLiteral("NY"), QStringLiteral("11734"), date(1961, 5, 2),
                      QStringLiteral("Engine"), date(1965, 1, 15), QStringLiteral("Deceased"),
                      stamp(2021, 3, 8, 14, 20)});
    // The second archived row has no JoinKiv.
    deletions.insert({QStringLiteral("Rose"), QStringLiteral("Hartley"),
                      QStringLiteral("88 Bay Drive"), QStringLiteral("North Haven"),
                      QStringLiteral("NY"), QStringLiteral("12790"), date(1988, 9, 1),
                      QStringLiteral("Hose"), QVariant(), QStringLiteral("Moved away"),
                      stamp(2022, 11, 30, 9, 5)});
    deletions.insert({QStringLiteral("Samuel"), QStringLiteral("Ibsen"),
                      QStringLiteral("19 Oak Avenue"), QStringLiteral("Port Ellery"),
                      QStringLiteral("NY"), QStringLiteral("11702"), date(1979, 4, 12),
                      QStringLiteral("Rescue"), date(1983, 6, 20), QStringLiteral("Resigned"),
                      stamp(2023, 2, 14, 17, 45)});
}

void insertNonMembers(const QSqlDatabase& db)
{
    // Four people outside the membership, each with a company text that none of the member
    // companies uses.
    RowInserter nonMembers(db, QStringLiteral("NonMembers"),
                           {QStringLiteral("Last"), QStringLiteral("First"),
                            QStringLiteral("Address"), QStringLiteral("Town"),
                            QStringLiteral("State"), QStringLiteral("Zip"),
                            QStringLiteral("Company")});
    nonMembers.insert({QStringLiteral("Ashford"), QStringLiteral("Nora"),
                       QStringLiteral("3 Harbor Road"), QStringLiteral("Port Ellery"),
                       QStringLiteral("NY"), QStringLiteral("11703"), QStringLiteral("Auxiliary")});
    nonMembers.insert({QStringLiteral("Brandt"), QStringLiteral("Oscar"),
                       QStringLiteral("71 Main Street"), QStringLiteral("Millbrook"),
                       QStringLiteral("NY"), QStringLiteral("12745"),
                       QStringLiteral("Fire Police")});
    nonMembers.insert({QStringLiteral("Carey"), QStringLiteral("Denise"),
                       QStringLiteral("12 Church Street"), QStringLiteral("Cedar Hollow"),
                       QStringLiteral("NY"), QStringLiteral("10950"),
                       QStringLiteral("Ladies Aux.")});
    nonMembers.insert({QStringLiteral("Dunne"), QStringLiteral("Victor"),
                       QStringLiteral("5 Station Road"), QStringLiteral("North Haven"),
                       QStringLiteral("NY"), QStringLiteral("11710"), QStringLiteral("Chaplain")});
}

bool owesNoDues(int i)
{
    // Life and Exempt sit at statuses[2] and statuses[3], so members with i % 5 of 2 or 3 owe
    // nothing; it uses the same index as memberRow's Status, which keeps the two in step.
    const QString status = text(statuses[i % std::size(statuses)]);
    return status == QLatin1String("Life") || status == QLatin1String("Exempt");
}

// Dues of 25.00 from 2022 and 30.00 from 2025, paid each December for the coming year: members
// paid up to different years, a few part-paid for their last year; the members whose status owes
// nothing have paid nothing.
void insertDuesLedger(const QSqlDatabase& db)
{
    // Amounts are whole cents: 2500 stands for 25.00.
    RowInserter rates(db, QStringLiteral("DuesRates"),
                      {QStringLiteral("DuesYear"), QStringLiteral("AmountCents")});
    rates.insert({2022, 2500});
    rates.insert({2025, 3000});
    RowInserter payments(db, QStringLiteral("DuesPayments"),
                         {QStringLiteral("MemberID"), QStringLiteral("DuesYear"),
                          QStringLiteral("AmountCents"), QStringLiteral("PaidOn"),
                          QStringLiteral("Method"), QStringLiteral("CheckNumber")});
    for (int i = 0; i < memberCount; ++i) {
        if (owesNoDues(i))
            continue;
        // Members reaching here never have i % 5 of 2 or 3, so lastPaid is 2022, 2023 or 2026: i %
        // 5 == 1 pays two years, i % 5 == 4 pays five.
        const int lastPaid = 2022 + i % 5;
        for (int year = 2022; year <= lastPaid; ++year) {
            // Every seventh member from 1 underpays the last year at 1500; member 1 pays 2500 for
            // 2022 and 1500 for 2023.
            const bool partPaid = i % 7 == 1 && year == lastPaid;
            const bool cash = (i + year) % 3 == 0;
            // Each year is paid on a December day of the year before, day 1 + i % 28. Cash
            // payments have no check number, and a check's number is text: member 1 in 2022 gets
            // 1000 + 10 + 2 = 1012, since (1 + 2022) % 3 is 1 and not cash.
            payments.insert(
                {idOf(i), year,
                 partPaid      ? 1500
                 : year < 2025 ? 2500
                               : 3000,
                 date(year - 1, 12, 1 + i % 28),
                 cash ? QStringLiteral("cash") : QStringLiteral("check"),
                 cash ? QVariant() : QVariant(QString::number(1000 + i * 10 + year % 10))});
        }
    }
}

// Three members who died, each with a claim at a different point of its life: one paid and
// closed, one approved and waiting for its check, one still missing a document. They are entered
// as members first and then removed, so that their numbers are never given to a new member.
struct DemoDeath
{
    const char* last;
    const char* first;
    const char* company;
    QDate joined, born, died, reported;
    const char* cause;
    const char* place;
    const char* beneficiaryFirst;
    const char* relation;
    // The claim number as year, hyphen, sequence; insertClaims splits it at those positions.
    const char* number;
    const char* state;
    // Used for both ComputedCents and PayableCents; 0 marks the claim whose claimant statement is
    // not yet received.
    qint64 payableCents;
    // An invalid QDate means undecided and is stored as null.
    QDate decided;
    // A null pointer stands for no minute reference.
    const char* minute;
};

// Claims are numbered 1 to 3 in this order, and ClaimPayments writes claim 1 and its 350000 cents
// by hand, so the first entry must stay the paid one. No last name here appears in lastNames, so
// the name match in snapshotAndRemove finds only the member it just inserted.
const DemoDeath demoDeaths[] = {
    {"Quinlan",
     "Harold",
     "Engine",
     {1968, 5, 4},
     {1941, 2, 11},
     {2025, 10, 14},
     {2025, 10, 16},
     "natural",
     "Millbrook",
     "Margaret",
     "Wife",
     "2025-001",
     "closed",
     350000,
     {2025, 11, 12},
     "2025-11/4"},
    {"Marsh",
     "Eugene",
     "Rescue",
     {2001, 9, 10},
     {1979, 6, 30},
     {2026, 3, 2},
     {2026, 3, 3},
     "line-of-duty",
     "Route 9, Cedar Hollow",
     "Diane",
     "Wife",
     "2026-001",
     "approved",
     500000,
     {2026, 4, 8},
     "2026-04/2"},
    {"Delaney",
     "Frank",
     "Hose",
     {1975, 1, 20},
     {1938, 8, 8},
     {2026, 11, 20},
     {2026, 11, 24},
     "natural",
     "Port Ellery",
     "Carol",
     "Daughter",
     "2026-002",
     "documents-outstanding",
     0,
     {},
     nullptr},
};

QVariant dayOf(const QDate& day)
{
    // An invalid date, as an empty {} gives, becomes a null value.
    return day.isValid() ? date(day.year(), day.month(), day.day()) : QVariant();
}

QVariant textOrNull(const char* value)
{
    return value ? QVariant(text(value)) : QVariant();
}

void runBound(QSqlQuery& query, const QVariantMap& values)
{
    // Each key is bound to the placeholder of the same name with a leading colon; a failing
    // statement throws DatabaseError with the driver's message.
    for (auto value = values.begin(); value != values.end(); ++value)
        query.bindValue(QLatin1Char(':') + value.key(), value.value());
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
}

// The member as she stood on the day she died, copied whole into the claim, then removed into
// the archive as Record Death does.
void snapshotAndRemove(const QSqlDatabase& db, qint64 claimId, const DemoDeath& death)
{
    // Only these columns are given for the member; the others are left out of the insert.
    RowInserter members(
        db, QStringLiteral("KivMaster"),
        {QStringLiteral("LastName"), QStringLiteral("Firstname"), QStringLiteral("Address"),
         QStringLiteral("Town"), QStringLiteral("State"), QStringLiteral("Zip"),
         QStringLiteral("Joined"), QStringLiteral("Company"), QStringLiteral("Status"),
         QStringLiteral("DOB"), QStringLiteral("Relation"), QStringLiteral("KivLast"),
         QStringLiteral("KivFirst"), QStringLiteral("KivAddress"), QStringLiteral("KivTown"),
         QStringLiteral("KivState"), QStringLiteral("KivZip")});
    // claimId * 11 gives 11, 22 and 33, the same house numbers the payees in insertClaims get.
    const QString address = QStringLiteral("%1 Church Street").arg(claimId * 11);
    members.insert({text(death.last), text(death.first), address, QStringLiteral("Port Ellery"),
                    QStringLiteral("NY"), QStringLiteral("11702"), dayOf(death.joined),
                    text(death.company), QStringLiteral("Active"), dayOf(death.born),
                    text(death.relation), text(death.last), text(death.beneficiaryFirst), address,
                    QStringLiteral("Port Ellery"), QStringLiteral("NY"), QStringLiteral("11702")});
    QSqlQuery query(db);
    // Copies the whole member row with the claim id before it, which needs ClaimMembers' columns
    // to be the claim followed by KivMaster's in the same order.
    query.prepare(QStringLiteral("INSERT INTO ClaimMembers SELECT :claim, KivMaster.* FROM "
                                 "KivMaster WHERE LastName = :last AND Firstname = :first"));
    runBound(query, {{QStringLiteral("claim"), claimId},
                     {QStringLiteral("last"), text(death.last)},
                     {QStringLiteral("first"), text(death.first)}});
    RowInserter archive(db, QStringLiteral("Deletions"),
                        {QStringLiteral("firstname"), QStringLiteral("Lastname"),
                         QStringLiteral("lastaddress"), QStringLiteral("LastTown"),
                         QStringLiteral("laststate"), QStringLiteral("lastzip"),
                         QStringLiteral("datejoin"), QStringLiteral("lastcomp"),
                         QStringLiteral("Reason"), QStringLiteral("DateDeleted")});
    // JoinKiv is not archived here; the reason carries the date of death as MM/dd/yyyy and
    // DateDeleted is the day the death was reported.
    archive.insert({text(death.first), text(death.last), address, QStringLiteral("Port Ellery"),
                    QStringLiteral("NY"), QStringLiteral("11702"), dayOf(death.joined),
                    text(death.company),
                    QStringLiteral("Deceased ") + death.died.toString(QStringLiteral("MM/dd/yyyy")),
                    dayOf(death.reported)});
    // Run only after both copies exist; prepare replaces the earlier statement on the same query.
    query.prepare(QStringLiteral("DELETE FROM KivMaster WHERE LastName = :last AND Firstname = "
                                 ":first"));
    runBound(query, {{QStringLiteral("last"), text(death.last)},
                     {QStringLiteral("first"), text(death.first)}});
}

// Paid up to the year before each death, so that the review finds them in good standing.
void payDuesOfTheDead(const QSqlDatabase& db, qint64 memberId, const DemoDeath& death)
{
    // Years start at 2022 and stop before the death's year: a death in 2025 gives payments for
    // 2022 to 2024 at 2500 each. No check number is given.
    RowInserter payments(db, QStringLiteral("DuesPayments"),
                         {QStringLiteral("MemberID"), QStringLiteral("DuesYear"),
                          QStringLiteral("AmountCents"), QStringLiteral("PaidOn"),
                          QStringLiteral("Method")});
    for (int year = 2022; year < death.died.year(); ++year)
        payments.insert({memberId, year, year < 2025 ? 2500 : 3000, date(year - 1, 12, 5),
                         QStringLiteral("cash")});
}

void insertClaimRules(const QSqlDatabase& db)
{
    RowInserter rules(db, QStringLiteral("ClaimRules"),
                      {QStringLiteral("Name"), QStringLiteral("Value")});
    rules.insert({QStringLiteral("AmountMethod"), QStringLiteral("schedule")});
    rules.insert({QStringLiteral("Schedule"), QStringLiteral("0=1000.00;5=3500.00")});
    rules.insert({QStringLiteral("LineOfDutyAmount"), QStringLiteral("5000.00")});
    rules.insert({QStringLiteral("WaitingMonths"), QStringLiteral("6")});
    rules.insert({QStringLiteral("AssociationName"),
                  QStringLiteral("Cedar Hollow Firemen's Mutual Aid Association")});
    rules.insert({QStringLiteral("AssociationAddress"),
                  QStringLiteral("PO Box 118\\nCedar Hollow, NY 10950")});
}

void insertClaims(const QSqlDatabase& db)
{
    insertClaimRules(db);
    RowInserter claims(
        db, QStringLiteral("Claims"),
        {QStringLiteral("ClaimNumber"), QStringLiteral("ClaimYear"),
         QStringLiteral("ClaimSequence"), QStringLiteral("MemberID"), QStringLiteral("DateOfDeath"),
         QStringLiteral("PlaceOfDeath"), QStringLiteral("Cause"), QStringLiteral("ConfirmedBy"),
         QStringLiteral("ReportedOn"), QStringLiteral("ReportedBy"), QStringLiteral("State"),
         QStringLiteral("ComputedCents"), QStringLiteral("PayableCents"),
         QStringLiteral("DecidedOn"), QStringLiteral("MeetingDate"), QStringLiteral("MinuteRef")});
    RowInserter documents(db, QStringLiteral("ClaimDocuments"),
                          {QStringLiteral("ClaimID"), QStringLiteral("Kind"),
                           QStringLiteral("Required"), QStringLiteral("ReceivedOn")});
    RowInserter payees(db, QStringLiteral("ClaimPayees"),
                       {QStringLiteral("ClaimID"), QStringLiteral("Name"), QStringLiteral("Role"),
                        QStringLiteral("Address")});
    // A new register numbers the claims and the members from where the rows above left off.
    qint64 claimId = 0;
    // claimId counts 1, 2, 3 in step with the ids Claims hands out, and memberId is 61, 62, 63:
    // the member snapshotAndRemove inserts for each death follows the sixty members and any
    // earlier death's member.
    for (const DemoDeath& death : demoDeaths) {
        ++claimId;
        const qint64 memberId = memberCount + claimId;
        const QString number = text(death.number);
        // A claim number such as 2025-001 splits into year 2025 and sequence 1: left(4) takes the
        // year, mid(5) skips the hyphen and toInt drops the leading zeros. DecidedOn and
        // MeetingDate both take the decided day.
        claims.insert({number, number.left(4).toInt(), number.mid(5).toInt(), memberId,
                       dayOf(death.died), text(death.place), text(death.cause),
                       QStringLiteral("death-certificate"), dayOf(death.reported),
                       QStringLiteral("Fire Chief"), text(death.state), death.payableCents,
                       death.payableCents, dayOf(death.decided), dayOf(death.decided),
                       textOrNull(death.minute)});
        // The claim row already names this member id before snapshotAndRemove inserts the member.
        snapshotAndRemove(db, claimId, death);
        payDuesOfTheDead(db, memberId, death);
        // Only the third death has 0 payable, so its claimant statement stays unreceived, while
        // every claim's certificate is received a week after the report.
        const bool complete = death.payableCents > 0;
        documents.insert(
            {claimId, QStringLiteral("death-certificate"), 1, dayOf(death.reported.addDays(7))});
        documents.insert({claimId, QStringLiteral("claimant-statement"), 1,
                          complete ? dayOf(death.reported.addDays(14)) : QVariant()});
        payees.insert({claimId,
                       QStringLiteral("%1 %2").arg(text(death.beneficiaryFirst), text(death.last)),
                       QStringLiteral("beneficiary"),
                       QStringLiteral("%1 Church Street\nPort Ellery NY 11702").arg(claimId * 11)});
    }
    // Only the first, closed claim is paid; its address repeats the one snapshotAndRemove gave
    // claim 1.
    RowInserter payments(
        db, QStringLiteral("ClaimPayments"),
        {QStringLiteral("ClaimID"), QStringLiteral("PayeeName"), QStringLiteral("PayeeRole"),
         QStringLiteral("PayeeAddress"), QStringLiteral("AmountCents"), QStringLiteral("PaidOn"),
         QStringLiteral("Method"), QStringLiteral("CheckNumber"), QStringLiteral("VoucherNumber"),
         QStringLiteral("Approver1"), QStringLiteral("Approver2")});
    payments.insert({1, QStringLiteral("Margaret Quinlan"), QStringLiteral("beneficiary"),
                     QStringLiteral("11 Church Street\nPort Ellery NY 11702"), 350000,
                     date(2025, 11, 20), QStringLiteral("check"), QStringLiteral("7001"),
                     QStringLiteral("V-2025-01"), QStringLiteral("R. Doyle"),
                     QStringLiteral("M. Sullivan")});
}

void writeDocumentFile(const QString& path, const QString& content, NewPaths& created)
{
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so no existing file is
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw CommandError(QStringLiteral("Cannot create the demo document %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Recorded in created as soon as the file exists and before writing, so a failed write still
    // leaves it listed.
    created.addFile(path);
    if (file.write(content.toUtf8()) < 0 || !file.flush())
        throw CommandError(QStringLiteral("Cannot write the demo document %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void attachDocuments(const QSqlDatabase& db, const RegisterLayout& layout, NewPaths& created)
{
    RowInserter documents(db, QStringLiteral("Documents"),
                          {QStringLiteral("ID"), QStringLiteral("Document_Name")});
    const struct
    {
        int member;
        const char* fileName;
        const char* content;
    } attached[] = {
        {0, "Abbott - beneficiary form.txt", "Beneficiary form of John Abbott (demo).\n"},
        {vanDykeMember, "Van Dyke - membership certificate.txt",
         "Membership certificate of Van Dyke (demo).\n"},
    };
    for (const auto& document : attached) {
        // The Documents row keys on the member's id, 1 for member 0 and 56 for member 55, and
        // keeps the path with native separators.
        const QString path = QDir(layout.documents).filePath(text(document.fileName));
        writeDocumentFile(path, text(document.content), created);
        documents.insert({idOf(document.member), QDir::toNativeSeparators(path)});
    }
}
} // namespace

void fillDemoRegister(QSqlDatabase& db, const RegisterLayout& layout, NewPaths& created)
{
    // Members first, so that ids 1 to 60 are theirs before the ledger, claims and documents refer
    // to them.
    insertMembers(db);
    insertDeletions(db);
    insertNonMembers(db);
    insertDuesLedger(db);
    // After the members, so the three members the claims insert take ids 61 to 63.
    insertClaims(db);
    attachDocuments(db, layout, created);
}
