/*
 * Implements the dues commands of the admin tool: setting a year's rate, recording a payment,
 * importing payments from CSV, listing members' dues years and editing the statuses that owe no
 * dues. Most run functions parse their arguments before opening a Ledger, then call Dues functions
 * on its TDM and print the outcome to out. duesCommands links each command's name, arguments, help
 * and options to its run function. Failures surface as thrown DuesError or CommandError.
 */
#include "DuesCommands.h"

#include "CommandError.h"
#include "Csv.h"
#include "Dues.h"
#include "RegisterSettings.h"
#include "uDataModule.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
// The register the settings name, open for the ledger's reads and writes.
class Ledger
{
public:
    // Each Ledger opens its own connection to the DataPath that the register settings give when it
    // is constructed.
    Ledger()
    {
        m_dm.FDConnection.setDatabase(
            QDir::fromNativeSeparators(RegisterSettings::read().DataPath));
        m_dm.FDConnection.connect();
    }
    TDM& dm() { return m_dm; }

private:
    TDM m_dm;
};

// Surrounding whitespace is allowed. Zero, negatives and non-numbers throw DuesError, not
// CommandError, so the import can collect the refusal against its row instead of stopping.
int memberIdOf(const QString& text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (!ok || id < 1)
        throw Dues::DuesError(
            QStringLiteral("The member identifier \"%1\" is not a member's number").arg(text));
    return id;
}

QString money(Dues::Cents amount)
{
    return QLatin1Char('$') + Dues::formatAmount(amount);
}

int runRate(const CommandLine& line, QTextStream& out, QTextStream&)
{
    // Both arguments are parsed before the register is opened, so a malformed one never touches
    // it.
    const int year = Dues::parseYear(line.argument(0));
    const Dues::Cents amount = Dues::parseAmount(line.argument(1));
    Ledger ledger;
    Dues::setRate(ledger.dm(), year, amount);
    out << "The rate for " << year << " is " << money(amount) << ".\n";
    return 0;
}

Dues::NewPayment paymentOf(const CommandLine& line)
{
    // Date and method keep NewPayment's defaults unless their option is given, while check and
    // note are taken as value returns them.
    Dues::NewPayment payment;
    payment.memberId = memberIdOf(line.argument(0));
    payment.year = Dues::parseYear(line.argument(1));
    payment.amount = Dues::parseAmount(line.argument(2));
    if (line.isSet(QStringLiteral("date")))
        payment.paidOn = Dues::parseDate(line.value(QStringLiteral("date")));
    if (line.isSet(QStringLiteral("method")))
        payment.method = Dues::parseMethod(line.value(QStringLiteral("method")));
    payment.checkNumber = line.value(QStringLiteral("check"));
    payment.note = line.value(QStringLiteral("note"));
    return payment;
}

void printRecorded(QTextStream& out, const Dues::NewPayment& payment,
                   const Dues::Recorded& recorded)
{
    out << "Recorded payment " << recorded.paymentId << ": member " << payment.memberId << ", year "
        << payment.year << ", " << money(recorded.amount) << ".\n";
    // A notice from addPayment is printed only when there is one.
    if (!recorded.notice.isEmpty())
        out << recorded.notice << ".\n";
}

int runPay(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const Dues::NewPayment payment = paymentOf(line);
    Ledger ledger;
    printRecorded(out, payment, Dues::addPayment(ledger.dm(), payment));
    return 0;
}

// The columns of an import file, by the names its header may give them.
struct ImportColumns
{
    // -1 marks a column that the header does not name.
    int member = -1;
    int memberNumber = -1;
    int year = -1;
    int amount = -1;
    int date = -1;
    int method = -1;
    int check = -1;
    int note = -1;
};

// Header names are compared case-insensitively and without spaces or underscores: "Member ID",
// "member_id" and "MEMBERID" all give memberid.
QString headerKey(const QString& name)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    return key;
}

ImportColumns columnsOf(const Csv::Record& header)
{
    ImportColumns columns;
    // Member pointers let one table map each accepted key to the field it sets.
    const std::pair<int ImportColumns::*, QStringList> names[] = {
        {&ImportColumns::member,
         {QStringLiteral("member"), QStringLiteral("memberid"), QStringLiteral("id"),
          QStringLiteral("memberidentifier")}},
        {&ImportColumns::memberNumber,
         {QStringLiteral("member#"), QStringLiteral("membernumber"), QStringLiteral("#")}},
        {&ImportColumns::year, {QStringLiteral("year"), QStringLiteral("duesyear")}},
        {&ImportColumns::amount, {QStringLiteral("amount")}},
        {&ImportColumns::date,
         {QStringLiteral("date"), QStringLiteral("datepaid"), QStringLiteral("paidon")}},
        {&ImportColumns::method, {QStringLiteral("method")}},
        {&ImportColumns::check, {QStringLiteral("check"), QStringLiteral("checknumber")}},
        {&ImportColumns::note, {QStringLiteral("note")}}};
    for (int i = 0; i < header.size(); ++i) {
        const QString key = headerKey(header.at(i).text);
        bool known = false;
        for (const auto& [column, accepted] : names)
            if (accepted.contains(key)) {
                // A name for a field already set is refused, such as a header holding both
                // "member" and "Member ID".
                if (columns.*column != -1)
                    throw CommandError(QStringLiteral("The header names the column \"%1\" twice; "
                                                      "nothing was imported")
                                           .arg(header.at(i).text));
                columns.*column = i;
                known = true;
            }
        // An unknown header name refuses the whole file instead of being ignored.
        if (!known)
            throw CommandError(QStringLiteral("The header's column \"%1\" is none the import "
                                              "knows (member, member #, year, amount, date, "
                                              "method, check, note); nothing was imported")
                                   .arg(header.at(i).text));
    }
    // Exactly one of member and member # must be named, so both and neither are refused alike.
    if ((columns.member == -1) == (columns.memberNumber == -1))
        throw CommandError(QStringLiteral("The header must name either member (the identifier) "
                                          "or member #; nothing was imported"));
    if (columns.year == -1 || columns.amount == -1 || columns.date == -1)
        throw CommandError(QStringLiteral("The header must name year, amount and date; nothing "
                                          "was imported"));
    return columns;
}

QString cell(const Csv::Record& record, int column)
{
    // QVector::value gives a default Field past the end, so a short row yields empty texts, as an
    // unnamed column does.
    return column == -1 ? QString() : record.value(column).text;
}

Dues::NewPayment paymentOf(TDM& dm, const ImportColumns& columns, const Csv::Record& record)
{
    Dues::NewPayment payment;
    // Finding a member by number needs the register, which is why this overload takes dm.
    payment.memberId = columns.member != -1
                           ? memberIdOf(cell(record, columns.member))
                           : Dues::memberWithNumber(dm, cell(record, columns.memberNumber));
    payment.year = Dues::parseYear(cell(record, columns.year));
    payment.amount = Dues::parseAmount(cell(record, columns.amount));
    payment.paidOn = Dues::parseDate(cell(record, columns.date));
    // A blank method cell keeps the default method.
    if (!cell(record, columns.method).trimmed().isEmpty())
        payment.method = Dues::parseMethod(cell(record, columns.method));
    payment.checkNumber = cell(record, columns.check);
    payment.note = cell(record, columns.note);
    return payment;
}

QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

bool isBlank(const Csv::Record& record)
{
    // A blank line, or one holding only spaces, parses as a single unquoted field and is skipped.
    // A line holding a quoted empty field or commas is still read as a row.
    return record.size() == 1 && record.first().text.trimmed().isEmpty() && !record.first().quoted;
}

// Every row is read and checked before anything is written; then all are written in one
// transaction, which checks each row once more against what the rows before it wrote.
int runImport(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const QString path = line.argument(0);
    const QVector<Csv::Record> records = Csv::parse(fileText(path));
    if (records.isEmpty())
        throw CommandError(
            QStringLiteral("%1 holds no header row").arg(QDir::toNativeSeparators(path)));
    const ImportColumns columns = columnsOf(records.first());
    Ledger ledger;
    std::vector<Dues::NewPayment> payments;
    std::vector<int> lines;
    QStringList refused;
    for (int i = 1; i < records.size(); ++i) {
        if (isBlank(records.at(i)))
            continue;
        try {
            payments.push_back(paymentOf(ledger.dm(), columns, records.at(i)));
            // lines keeps each accepted payment's line, because the notices and refusals that
            // follow address payments by index.
            lines.push_back(i + 1);
        } catch (const Dues::DuesError& e) {
            refused << QStringLiteral("line %1: %2").arg(i + 1).arg(e.message());
        }
    }
    // Any row refused while reading means addPayments is never called.
    if (refused.isEmpty()) {
        try {
            const std::vector<Dues::Recorded> recorded = Dues::addPayments(ledger.dm(), payments);
            for (size_t i = 0; i < recorded.size(); ++i)
                if (!recorded.at(i).notice.isEmpty())
                    out << "line " << lines.at(i) << ": " << recorded.at(i).notice << ".\n";
            out << "Imported " << recorded.size() << " payments from "
                << QDir::toNativeSeparators(path) << ".\n";
            return 0;
        } catch (const Dues::PaymentsRefused& e) {
            for (const Dues::PaymentsRefused::Refusal& refusal : e.refusals())
                refused << QStringLiteral("line %1: %2")
                               .arg(lines.at(refusal.index))
                               .arg(refusal.reason);
        }
    }
    // Reached both when reading refused rows and when the transaction refused them, so the whole
    // import fails either way.
    throw CommandError(QStringLiteral("Nothing was imported; refused: %1")
                           .arg(refused.join(QStringLiteral("; "))));
}

QString csvLine(const QStringList& fields)
{
    QStringList written;
    for (const QString& field : fields)
        written << Csv::field(field, false);
    // Fields are quoted only when they hold a comma, a quote or a line break.
    return written.join(QLatin1Char(',')) + Csv::recordEnd();
}

int runList(const CommandLine& line, QTextStream& out, QTextStream&)
{
    const bool oneYear = line.isSet(QStringLiteral("year"));
    const int year = oneYear ? Dues::parseYear(line.value(QStringLiteral("year"))) : 0;
    const bool owedOnly = line.isSet(QStringLiteral("owed"));
    Ledger ledger;
    out << csvLine({QStringLiteral("member"), QStringLiteral("last name"),
                    QStringLiteral("first name"), QStringLiteral("company"), QStringLiteral("year"),
                    QStringLiteral("state"), QStringLiteral("rate"), QStringLiteral("paid"),
                    QStringLiteral("paid before"), QStringLiteral("missing")});
    // Without --year the years run up to Dues::nextYear(). Each state is still filtered below,
    // since member.years may hold several years.
    Dues::forEachMemberYears(
        ledger.dm(), oneYear ? year : Dues::nextYear(), [&](const Dues::MemberYears& member) {
            for (const Dues::YearState& state : member.years) {
                // --year and --owed combine, so a row is printed only when it passes both.
                if ((oneYear && state.year != year) || (owedOnly && !state.owes()))
                    continue;
                out << csvLine({QString::number(member.memberId), member.lastName, member.firstName,
                                member.company, QString::number(state.year),
                                Dues::stateName(state.state), Dues::formatAmount(state.rate),
                                Dues::formatAmount(state.paid), Dues::formatAmount(state.carried),
                                Dues::formatAmount(state.missing)});
            }
        });
    return 0;
}

int runStatuses(const CommandLine& line, QTextStream& out, QTextStream&)
{
    Ledger ledger;
    // Add runs before remove, and the list printed is read after both.
    if (line.isSet(QStringLiteral("add")))
        Dues::addDuesFreeStatus(ledger.dm(), line.value(QStringLiteral("add")));
    if (line.isSet(QStringLiteral("remove")))
        Dues::removeDuesFreeStatus(ledger.dm(), line.value(QStringLiteral("remove")));
    out << "Statuses that owe no dues: "
        << Dues::duesFreeStatuses(ledger.dm()).join(QStringLiteral(", ")) << '\n';
    return 0;
}
} // namespace

std::vector<AdminCommand> duesCommands()
{
    // Shared help text that opens the description of each command taking amounts and years.
    const QString amounts = QStringLiteral(
        "An amount is dollars with at most two decimals (25, 25.50, $1,025.00), above zero; "
        "it is never rounded. A year runs from 1900 to next year. ");
    return {
        {QStringLiteral("dues rate"),
         {QStringLiteral("YEAR"), QStringLiteral("AMOUNT")},
         QStringLiteral("Set the dues of a year."),
         amounts + QStringLiteral("A year's rate holds for the years after it until another "
                                  "year sets one. Members owe from the later of the year they "
                                  "joined Kivaro and the first year with a rate."),
         {},
         runRate},
        {QStringLiteral("dues pay"),
         {QStringLiteral("MEMBER_ID"), QStringLiteral("YEAR"), QStringLiteral("AMOUNT")},
         QStringLiteral("Record a member's dues payment for a year."),
         amounts + QStringLiteral("MEMBER_ID is the member's identifier (ID); a member that "
                                  "does not exist or is archived is refused. An amount above "
                                  "what is missing for the year is recorded all the same, and "
                                  "said: the rest counts towards the following years."),
         {QCommandLineOption(QStringLiteral("date"),
                             QStringLiteral("The day paid, YYYY-MM-DD (today when not given)."),
                             QStringLiteral("DATE")),
          QCommandLineOption(QStringLiteral("method"),
                             QStringLiteral("check (the default), cash or transfer."),
                             QStringLiteral("METHOD")),
          QCommandLineOption(QStringLiteral("check"), QStringLiteral("The check number."),
                             QStringLiteral("N")),
          QCommandLineOption(QStringLiteral("note"), QStringLiteral("A note on the payment."),
                             QStringLiteral("TEXT"))},
         runPay},
        {QStringLiteral("dues import"),
         {QStringLiteral("FILE.csv")},
         QStringLiteral("Record the dues payments listed in a CSV file, all or none."),
         amounts + QStringLiteral(
                       "The first row names the columns: member (the identifier) or member # "
                       "(the member number), year, amount and date (YYYY-MM-DD), and if wanted "
                       "method (check, cash or transfer; check when empty), check and note. "
                       "Every row is checked first; when any is refused, nothing is written and "
                       "every refused row is named with its line and reason. Otherwise all rows "
                       "are written in one transaction."),
         {},
         runImport},
        {QStringLiteral("dues list"),
         {},
         QStringLiteral("Print every member's dues years as CSV."),
         QStringLiteral("One row per member and year, in name order: member, last name, first "
                        "name, company, year, state (paid, part-paid, owed or exempt), rate, "
                        "paid (for that year), paid before (paid ahead in earlier years and "
                        "counted towards it) and missing. The years run from the first a member "
                        "owes to next year."),
         {QCommandLineOption(QStringLiteral("year"), QStringLiteral("Only this year."),
                             QStringLiteral("Y")),
          QCommandLineOption(QStringLiteral("owed"),
                             QStringLiteral("Only the years still owed or part-paid."))},
         runList},
        {QStringLiteral("dues statuses"),
         {},
         QStringLiteral("List, add or remove the statuses that owe no dues."),
         QStringLiteral("A member whose status is on the list owes no dues (exempt); a new "
                        "register lists Life and Exempt. Statuses are compared without regard "
                        "to case. Each change is recorded in the change history."),
         {QCommandLineOption(QStringLiteral("add"), QStringLiteral("Add this status."),
                             QStringLiteral("STATUS")),
          QCommandLineOption(QStringLiteral("remove"), QStringLiteral("Remove this status."),
                             QStringLiteral("STATUS"))},
         runStatuses},
    };
}
