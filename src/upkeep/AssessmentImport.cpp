/*
 * Reads a CSV file of payments for one assessment and passes them to Assessments::importPayments
 * one row at a time. columnsOf finds the columns by the names the header may use. The next lambda
 * reads and converts a record only when importPayments asks for one, using paymentOf. The outcome
 * callback counts recorded payments and collects each refusal with rowLine, which holds the line
 * of the record last read. When importPayments throws ImportRefused, the collected refusals become
 * the CommandError message.
 */
#include "AssessmentImport.h"

#include "Assessments.h"
#include "CommandError.h"
#include "Dues.h"
#include "DuesImport.h"
#include "PaymentImport.h"

#include <QDir>
#include <QFile>

namespace {
using PaymentImport::cell;

// The columns of an import file, by the names its header may give them.
struct ImportColumns
{
    // -1 means the header does not name that column.
    int member = -1;
    int memberNumber = -1;
    int date = -1;
    int method = -1;
    int check = -1;
    int amount = -1;
};

ImportColumns columnsOf(const Csv::Record& header)
{
    ImportColumns c;
    PaymentImport::findColumns(
        header,
        {{&c.member, {QStringLiteral("member"), QStringLiteral("memberid")}},
         {&c.memberNumber, {QStringLiteral("member#"), QStringLiteral("membernumber")}},
         {&c.date, {QStringLiteral("date"), QStringLiteral("paidon")}},
         {&c.method, {QStringLiteral("method")}},
         {&c.check, {QStringLiteral("check"), QStringLiteral("checknumber")}},
         {&c.amount, {QStringLiteral("amount")}}},
        QStringLiteral("member, member #, date, method, check, amount"));
    // Exactly one of member and member # must be named, since both or neither is refused; date is
    // required, while method, check and amount are optional.
    if ((c.member == -1) == (c.memberNumber == -1) || c.date == -1)
        throw CommandError(QStringLiteral("The header must name date and either member (the "
                                          "identifier) or member #; nothing was imported"));
    return c;
}

Assessments::ImportedPayment paymentOf(TDM& dm, const ImportColumns& columns,
                                       const Csv::Record& record)
{
    Assessments::ImportedPayment payment;
    // The member comes either from the identifier directly or from a lookup of the member number
    // through Dues.
    payment.memberId = columns.member != -1
                           ? memberIdOf(cell(record, columns.member))
                           : Dues::memberWithNumber(dm, cell(record, columns.memberNumber));
    payment.paidOn = Dues::parseDate(cell(record, columns.date));
    // An empty method or amount leaves ImportedPayment's own default; the check number is taken as
    // it is.
    if (!cell(record, columns.method).trimmed().isEmpty())
        payment.method = Dues::parseMethod(cell(record, columns.method));
    payment.checkNumber = cell(record, columns.check);
    if (!cell(record, columns.amount).trimmed().isEmpty())
        payment.amount = Claims::parseAmount(cell(record, columns.amount));
    return payment;
}
} // namespace

qint64 importAssessmentPayments(TDM& dm, qint64 assessmentId, const QString& path)
{
    QFile file(path);
    Csv::Reader reader(PaymentImport::openedFile(file), PaymentImport::LongestRow);
    const ImportColumns columns =
        columnsOf(PaymentImport::headerOf(reader, QDir::toNativeSeparators(file.fileName())));
    qint64 imported = 0;
    // nextRecord advances this line number, so a refusal is paired with the line of the record
    // that next last returned.
    qint64 rowLine = 0;
    PaymentImport::LinesSaid refused;
    const Assessments::NextImported next = [&]() -> std::optional<Assessments::ImportedPayment> {
        const std::optional<Csv::Record> record = PaymentImport::nextRecord(reader, rowLine);
        if (!record)
            return std::nullopt;
        return paymentOf(dm, columns, *record);
    };
    try {
        Assessments::importPayments(dm, assessmentId, next,
                                    [&](const Assessments::ImportOutcome& outcome) {
                                        if (outcome.paid)
                                            ++imported;
                                        else
                                            refused.add(rowLine, outcome.refusal);
                                    });
    } catch (const Assessments::ImportRefused& e) {
        // Neither the count nor the refused lines are rebuilt here; both come from what was
        // gathered during the run.
        throw CommandError(PaymentImport::nothingImported(e.count(), refused));
    }
    return imported;
}
