#include "DuesImport.h"

#include "CommandError.h"
#include "Csv.h"
#include "Dues.h"
#include "RegisterSettings.h"

#include <QDir>
#include <QFile>

namespace {
// The characters a row of an import file may hold: far more than its columns take, and little
// memory, whatever the file.
constexpr qsizetype LongestImportRow = 4096;
// The refused rows, and the notices, named one by one; those after them are counted.
constexpr qint64 RowsNamed = 20;

// The columns of an import file, by the names its header may give them.
struct ImportColumns
{
    int member = -1;
    int memberNumber = -1;
    int year = -1;
    int amount = -1;
    int date = -1;
    int method = -1;
    int check = -1;
    int note = -1;
};

QString headerKey(const QString& name)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    return key;
}

ImportColumns columnsOf(const Csv::Record& header)
{
    ImportColumns columns;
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
                if (columns.*column != -1)
                    throw CommandError(QStringLiteral("The header names the column %1 twice; "
                                                      "nothing was imported")
                                           .arg(Dues::quoted(header.at(i).text)));
                columns.*column = i;
                known = true;
            }
        if (!known)
            throw CommandError(QStringLiteral("The header's column %1 is none the import "
                                              "knows (member, member #, year, amount, date, "
                                              "method, check, note); nothing was imported")
                                   .arg(Dues::quoted(header.at(i).text)));
    }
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
    return column == -1 ? QString() : record.value(column).text;
}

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

QFile& openedFile(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("Cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    return file;
}

bool isBlank(const Csv::Record& record)
{
    return record.size() == 1 && record.first().text.trimmed().isEmpty() && !record.first().quoted;
}

// Lines of a file, each with what was said about it: the first ones kept, the rest counted.
class LinesSaid
{
public:
    void add(qint64 line, const QString& said)
    {
        if (m_count++ < RowsNamed)
            m_named << QStringLiteral("line %1: %2").arg(line).arg(said);
    }
    qint64 count() const { return m_count; }
    // Those kept, then how many more.
    QStringList shown(const QString& more) const
    {
        QStringList lines = m_named;
        if (m_count > m_named.size())
            lines << more.arg(m_count - m_named.size());
        return lines;
    }

private:
    QStringList m_named;
    qint64 m_count = 0;
};

// The rows the reader gives written as they come, all in one transaction, as Dues::addPayments
// writes them; returns how many.
qint64 importRows(TDM& dm, Csv::Reader& reader, const ImportColumns& columns, LinesSaid& refused,
                  LinesSaid& notices, const std::function<void(qint64)>& linesRead)
{
    qint64 imported = 0;
    qint64 rowLine = 0;
    const Dues::NextPayment next = [&]() -> std::optional<Dues::NewPayment> {
        for (;;) {
            const std::optional<Csv::Row> row = reader.next();
            linesRead(reader.linesRead());
            if (!row)
                return std::nullopt;
            rowLine = row->line;
            if (!row->problem.isEmpty())
                throw Dues::DuesError(QStringLiteral("The row %1").arg(row->problem));
            if (!isBlank(row->fields))
                return paymentOf(dm, columns, row->fields);
        }
    };
    Dues::addPayments(dm, next, [&](const Dues::Outcome& outcome) {
        if (!outcome.recorded) {
            refused.add(rowLine, outcome.refusal);
            return;
        }
        ++imported;
        if (!outcome.recorded->notice.isEmpty())
            notices.add(rowLine, outcome.recorded->notice + QLatin1Char('.'));
    });
    return imported;
}
} // namespace

Ledger::Ledger()
{
    m_dm.FDConnection.setDatabase(QDir::fromNativeSeparators(RegisterSettings::read().DataPath));
    m_dm.FDConnection.connect();
}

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
    Csv::Reader reader(openedFile(file), LongestImportRow);
    const std::optional<Csv::Row> header = reader.next();
    if (!header)
        throw CommandError(QStringLiteral("%1 holds no header row").arg(shownPath));
    if (!header->problem.isEmpty())
        throw CommandError(
            QStringLiteral("The header row %1; nothing was imported").arg(header->problem));
    const ImportColumns columns = columnsOf(header->fields);
    Ledger ledger;
    LinesSaid refused;
    LinesSaid notices;
    qint64 imported = 0;
    try {
        imported = importRows(ledger.dm(), reader, columns, refused, notices, linesRead);
    } catch (const Dues::PaymentsRefused& e) {
        throw CommandError(
            QStringLiteral("Nothing was imported; %1 %2 refused: %3")
                .arg(e.count())
                .arg(e.count() == 1 ? QStringLiteral("row was") : QStringLiteral("rows were"))
                .arg(refused.shown(QStringLiteral("and %1 more rows were refused"))
                         .join(QStringLiteral("; "))));
    }
    return {imported,
            notices.shown(QStringLiteral("and %1 more payments count towards later years."))};
}
