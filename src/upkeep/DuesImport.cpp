/*
 * Reads a CSV file of dues payments and records them through Dues::addPayments. columnsOf maps the
 * header names to column positions and refuses a header it cannot use. importRows hands
 * addPayments a generator that reads one record at a time, reports progress and turns the row into
 * a payment with paymentOf. Each outcome is filed as a refusal or a notice under the line of the
 * row just read. importDuesPayments reads the header before it opens the Ledger, so a bad header
 * fails before the register is touched.
 */
#include "DuesImport.h"

#include "CommandError.h"
#include "Csv.h"
#include "Dues.h"
#include "PaymentImport.h"
#include "RegisterSettings.h"

#include <QDir>
#include <QFile>

namespace {
using PaymentImport::cell;

// The columns of an import file, by the names its header may give them.
struct ImportColumns
{
    // -1 is how columnsOf tells that the header does not name the column.
    int member = -1;
    int memberNumber = -1;
    int year = -1;
    int amount = -1;
    int date = -1;
    int method = -1;
    int check = -1;
    int note = -1;
};

ImportColumns columnsOf(const Csv::Record& header)
{
    ImportColumns c;
    PaymentImport::findColumns(
        header,
        {{&c.member,
          {QStringLiteral("member"), QStringLiteral("memberid"), QStringLiteral("id"),
           QStringLiteral("memberidentifier")}},
         {&c.memberNumber,
          {QStringLiteral("member#"), QStringLiteral("membernumber"), QStringLiteral("#")}},
         {&c.year, {QStringLiteral("year"), QStringLiteral("duesyear")}},
         {&c.amount, {QStringLiteral("amount")}},
         {&c.date, {QStringLiteral("date"), QStringLiteral("datepaid"), QStringLiteral("paidon")}},
         {&c.method, {QStringLiteral("method")}},
         {&c.check, {QStringLiteral("check"), QStringLiteral("checknumber")}},
         {&c.note, {QStringLiteral("note")}}},
        QStringLiteral("member, member #, year, amount, date, method, check, note"));
    // Exactly one of the two member columns must be named. The comparison is true both when the
    // header names neither and when it names both, so a header with "member" and "member #" is
    // refused as well.
    if ((c.member == -1) == (c.memberNumber == -1))
        throw CommandError(QStringLiteral("The header must name either member (the identifier) "
                                          "or member #; nothing was imported"));
    // Method, check and note may be absent; these three may not.
    if (c.year == -1 || c.amount == -1 || c.date == -1)
        throw CommandError(QStringLiteral("The header must name year, amount and date; nothing "
                                          "was imported"));
    return c;
}

// The member comes from the identifier column when the header names it, otherwise from a lookup by
// member number. The method is set only when its cell holds more than blanks, so a blank method
// leaves the payment's own default in place.
Dues::NewPayment paymentOf(TDM& dm, const ImportColumns& columns, const Csv::Record& record)
{
    Dues::NewPayment payment;
    payment.memberId = columns.member != -1
                           ? memberIdOf(cell(record, columns.member))
                           : Dues::memberWithNumber(dm, cell(record, columns.memberNumber));
    payment.year = Dues::parseYear(cell(record, columns.year));
    payment.amount = Dues::parseAmount(cell(record, columns.amount));
    payment.paidOn = Dues::parseDate(cell(record, columns.date));
    if (!cell(record, columns.method).trimmed().isEmpty())
        payment.method = Dues::parseMethod(cell(record, columns.method));
    payment.checkNumber = cell(record, columns.check);
    payment.note = cell(record, columns.note);
    return payment;
}

// The rows the reader gives written as they come, all in one transaction, as Dues::addPayments
// writes them; returns how many.
qint64 importRows(TDM& dm, Csv::Reader& reader, const ImportColumns& columns,
                  PaymentImport::LinesSaid& refused, PaymentImport::LinesSaid& notices,
                  const std::function<void(qint64)>& linesRead)
{
    qint64 imported = 0;
    qint64 rowLine = 0;
    // rowLine is shared with the outcome callback below. A refusal or notice is filed under
    // rowLine as nextRecord last left it, which is the row being written.
    const Dues::NextPayment next = [&]() -> std::optional<Dues::NewPayment> {
        const std::optional<Csv::Record> record = PaymentImport::nextRecord(reader, rowLine);
        linesRead(reader.linesRead());
        if (!record)
            return std::nullopt;
        return paymentOf(dm, columns, *record);
    };
    // A refused row is only listed here. Whether the whole import stops is decided by the
    // PaymentsRefused that addPayments throws, caught in importDuesPayments.
    Dues::addPayments(dm, next, [&](const Dues::Outcome& outcome) {
        if (!outcome.recorded) {
            refused.add(rowLine, outcome.refusal);
            return;
        }
        ++imported;
        // Only recorded rows that carry a notice are listed, each ended with a full stop.
        if (!outcome.recorded->notice.isEmpty())
            notices.add(rowLine, outcome.recorded->notice + QLatin1Char('.'));
    });
    return imported;
}
} // namespace

// The settings' DataPath may use native separators, so it is normalised before the connection is
// opened.
Ledger::Ledger()
{
    m_dm.FDConnection.setDatabase(QDir::fromNativeSeparators(RegisterSettings::read().DataPath));
    m_dm.FDConnection.connect();
}

// Surrounding blanks are ignored, so " 12 " gives 12. Text such as "abc", and numbers below 1 such
// as "0" or "-3", are refused with the text quoted.
int memberIdOf(const QString& text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (!ok || id < 1)
        throw Dues::DuesError(QStringLiteral("The member identifier %1 is not a member's number")
                                  .arg(Dues::quoted(text)));
    return id;
}

DuesImport importDuesPayments(const QString& path, const std::function<void(qint64)>& linesRead)
{
    QFile file(path);
    const QString shownPath = QDir::toNativeSeparators(file.fileName());
    Csv::Reader reader(PaymentImport::openedFile(file), PaymentImport::LongestRow);
    const ImportColumns columns = columnsOf(PaymentImport::headerOf(reader, shownPath));
    Ledger ledger;
    PaymentImport::LinesSaid refused;
    PaymentImport::LinesSaid notices;
    qint64 imported = 0;
    // Only PaymentsRefused becomes a CommandError that lists the refused lines; any other error
    // passes through unchanged.
    try {
        imported = importRows(ledger.dm(), reader, columns, refused, notices, linesRead);
    } catch (const Dues::PaymentsRefused& e) {
        throw CommandError(PaymentImport::nothingImported(e.count(), refused));
    }
    // The notices shown are capped by LinesSaid::shown; the rest are counted in the closing
    // sentence.
    return {imported,
            notices.shown(QStringLiteral("and %1 more payments count towards later years."))};
}
