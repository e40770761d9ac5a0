/*
 * Builds the three dues printouts and hands each one, with a layout from DuesLayouts and a cursor
 * over its rows, to a Use callback that previews it, prepares it or writes it to PDF. withPrintout
 * picks the builder by the printout's exact name. The arrears and the sheet stream their rows from
 * a ledger reader through StreamedCursor, while the payments received are read all at once into a
 * LinesCursor with their totals worked out first. Each cursor lives on its builder's stack, so the
 * layout and the cursor are valid only while the callback runs. Ledger errors met while streaming
 * become report::ReportError, and show passes both kinds of error to the report engine as
 * problems.
 */
#include "DuesPrintouts.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "DataCursor.h"
#include "Dues.h"
#include "DuesLayouts.h"
#include "Paint.h"
#include "Prepare.h"
#include "PrintoutPreview.h"
#include "ReportError.h"
#include "ShowReport.h"
#include "ValueText.h"

#include <array>
#include <functional>

using Dues::Total;
using layouts::TotalLine;

namespace {
const QString arrearsName = QStringLiteral("DuesArrears");
const QString receivedName = QStringLiteral("DuesReceived");
const QString sheetName = QStringLiteral("DuesSheetFilled");

// Finds a field by name without regard to case, so "Member" among {"date", "member"} gives 1; -1
// when there is no such field.
int indexOf(const QStringList& fields, const QString& name)
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The printout's rows, every value a text, read from memory.
class LinesCursor : public report::DataCursor
{
public:
    explicit LinesCursor(QStringList fields) : m_fields(std::move(fields)) {}

    void add(QStringList line) { m_lines.push_back(std::move(line)); }

    void open() override {}
    // first() only rewinds. The rows stay, so the same printout can be read again from its start.
    void first() override { m_line = 0; }
    void next() override { ++m_line; }
    bool eof() const override { return m_line >= m_lines.size(); }
    int fieldIndex(const QString& name) const override { return indexOf(m_fields, name); }
    // Before any row is read, or past the last one, the index is held at the last row, so a footer
    // read after the data still sees that row's values. With no rows at all, every value is an
    // empty QVariant.
    QVariant value(int field) const override
    {
        if (m_lines.isEmpty())
            return {};
        return m_lines.at(std::min(m_line, m_lines.size() - 1)).at(field);
    }

private:
    // Field order is column order: the position of a name here is its index into each line.
    QStringList m_fields;
    QList<QStringList> m_lines;
    qsizetype m_line = 0;
};

// Gives "Last, First", or the last name alone when there is no first name.
QString nameOf(const QString& last, const QString& first)
{
    return first.isEmpty() ? last : last + QStringLiteral(", ") + first;
}

// countOf(1, "member", "members") gives "1 member"; 0 and 3 give "0 members" and "3 members".
QString countOf(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// Joins the years with commas, and a partly paid year also shows what is missing of its rate. A
// year owed, 2022, and a part-paid year, 2023, give "2022, 2023 (missing of rate)", with both
// amounts written by Dues::formatAmount.
QString yearsOwed(const std::vector<Dues::YearState>& years)
{
    QStringList shown;
    for (const Dues::YearState& state : years)
        shown << (state.state == Dues::State::PartPaid
                      ? QStringLiteral("%1 (%2 of %3)")
                            .arg(state.year)
                            .arg(Dues::formatAmount(state.missing), Dues::formatAmount(state.rate))
                      : QString::number(state.year));
    return shown.join(QStringLiteral(", "));
}

// A member with no company is grouped and shown as "(none)", on the company's first row and in its
// total alike.
QString companyShown(const QString& company)
{
    return company.isEmpty() ? QStringLiteral("(none)") : company;
}

using Use = std::function<void(const report::Layout&, report::DataCursor*)>;

// Rows made from the ledger one at a time as the pages fill, so that a printout of a register of
// any size holds a row in memory, not the register.
class StreamedCursor : public report::DataCursor
{
public:
    explicit StreamedCursor(QStringList fields) : m_fields(std::move(fields)) {}

    // open() must come before first(). It builds the reader afresh and sets the values before any
    // row, while first() only reads on from there, so calling first() alone does not rewind.
    void open() override
    {
        guarded([this] {
            m_line = restart();
            m_atEnd = false;
        });
    }
    void first() override { advance(); }
    void next() override { advance(); }
    bool eof() const override { return m_atEnd; }
    // Releases the reader that restart() made, so the ledger is held only between open and close.
    void close() override { stop(); }
    int fieldIndex(const QString& name) const override { return indexOf(m_fields, name); }
    // An empty m_line, as SheetCursor's restart() gives, makes every value an empty QVariant until
    // a row is read.
    QVariant value(int field) const override
    {
        return m_line.isEmpty() ? QVariant() : QVariant(m_line.at(field));
    }

protected:
    // Starts reading from the first row again; returns the values before any row (none: empty).
    virtual QStringList restart() = 0;
    // Lets go of what restart() holds.
    virtual void stop() = 0;
    // The next row; none after the last.
    virtual std::optional<QStringList> nextLine() = 0;

private:
    // The ledger's problems as the engine reports a row it cannot read.
    template <typename Read> static void guarded(Read read)
    {
        // Only DatabaseError is turned into a ReportError; any other exception passes through
        // unchanged.
        try {
            read();
        } catch (const DatabaseError& error) {
            throw report::ReportError(error.message());
        }
    }

    // Past the last row the values stay the last row's, as a page header after it expects.
    void advance()
    {
        guarded([this] {
            if (std::optional<QStringList> line = nextLine())
                m_line = std::move(*line);
            else
                m_atEnd = true;
        });
    }

    QStringList m_fields;
    QStringList m_line;
    bool m_atEnd = false;
};

// A row per member, the company on its first, and a company's total after its members; every
// row carries the overall total so far, which the printout ends with.
class ArrearsCursor : public StreamedCursor
{
public:
    // These names must stay in the order lineOf builds its rows, because value() indexes a row by
    // field position.
    ArrearsCursor(TDM& dm, int year)
        : StreamedCursor({"company", "member", "years", "owed", "totalLabel", "total",
                          "overallLabel", "overall"}),
          m_dm(dm), m_year(year)
    {
    }

private:
    QStringList restart() override
    {
        // Each open reads the ledger from the start with a new reader and clears both running
        // sums. A second pass over the printout therefore gives the same rows and totals.
        m_reader.emplace(m_dm, m_year);
        m_ahead.reset();
        m_company = {};
        m_overall = {};
        // The values before any row carry an overall total of nothing, for a header that reads
        // them.
        return lineOf({}, {}, {}, {}, {}, {});
    }

    void stop() override { m_reader.reset(); }

    // A company's total is known only once the next company's first member, or the end, has been
    // read. That member is held in m_ahead and returned on the following call. Members A1, A2 and
    // B1 give A1, A2, A's total (with B1 held), B1, then B's total at the end, and then none,
    // because m_company is empty by then.
    std::optional<QStringList> nextLine() override
    {
        std::optional<Dues::MemberDues> member =
            m_ahead ? std::exchange(m_ahead, std::nullopt) : m_reader->next();
        // Company codes compare without regard to case, as the register orders them.
        if (m_company.members > 0 &&
            (!member || member->company.compare(m_company.name, Qt::CaseInsensitive) != 0)) {
            m_ahead = std::move(member);
            return companyTotalLine();
        }
        if (!member)
            return std::nullopt;
        return memberLine(*member);
    }

    struct Sum
    {
        QString name;
        qsizetype members = 0;
        Total owed = 0;
    };

    QStringList memberLine(const Dues::MemberDues& dues)
    {
        // A row is the first of its company when its sum was just emptied by companyTotalLine or
        // restart. Only that row names the company.
        const bool firstOfCompany = m_company.members == 0;
        if (firstOfCompany)
            m_company.name = dues.company;
        // The member is counted and added to both the company sum and the overall sum, so this
        // row's overall figures already include it.
        for (Sum* sum : {&m_company, &m_overall}) {
            ++sum->members;
            sum->owed += dues.owed;
        }
        return lineOf(firstOfCompany ? companyShown(dues.company) : QString(),
                      nameOf(dues.lastName, dues.firstName), yearsOwed(dues.owedYears),
                      Dues::formatAmount(dues.owed), {}, {});
    }

    QStringList companyTotalLine()
    {
        // Taking the sum out and leaving an empty one in its place is what marks the next member
        // as the first of a new company.
        const Sum company = std::exchange(m_company, {});
        return lineOf({}, {}, {}, {},
                      QStringLiteral("%1, %2:").arg(companyShown(company.name),
                                                    countOf(company.members, "member", "members")),
                      Dues::formatAmount(company.owed));
    }

    QStringList lineOf(const QString& company, const QString& member, const QString& years,
                       const QString& owed, const QString& totalLabel, const QString& total) const
    {
        // Every row, whether a member or a total, ends with the overall count and sum so far. The
        // printout's closing line reads them from the last row.
        return {company,
                member,
                years,
                owed,
                totalLabel,
                total,
                QStringLiteral("Owed by %1:").arg(countOf(m_overall.members, "member", "members")),
                Dues::formatAmount(m_overall.owed)};
    }

    TDM& m_dm;
    int m_year;
    std::optional<Dues::ArrearsReader> m_reader;
    std::optional<Dues::MemberDues> m_ahead; // read, to follow its predecessor's company total
    Sum m_company;
    Sum m_overall;
};

// The cursor lives only for this call, so use must finish with it before returning.
void withArrears(TDM& dm, int year, const Use& use)
{
    ArrearsCursor rows(dm, year);
    use(layouts::DuesArrears(year), &rows);
}

// A payment whose member has no name on record is shown by member id and marked archived.
QString memberOf(const Dues::Payment& payment)
{
    if (payment.lastName.isEmpty() && payment.firstName.isEmpty())
        return QStringLiteral("member %1 (archived)").arg(payment.memberId);
    return nameOf(payment.lastName, payment.firstName);
}

// A row per payment by date, then a line per method and one for all.
void withReceived(TDM& dm, const QDate& from, const QDate& to, const Use& use)
{
    // In the order of Dues::Method, so that a method is its own place.
    constexpr std::array methods{Dues::Method::Check, Dues::Method::Cash, Dues::Method::Transfer};
    // All payments in the span are read here at once. A ledger error therefore arrives as a
    // DatabaseError, not as the ReportError that the streamed cursors raise.
    const std::vector<Dues::Payment> payments = Dues::paymentsBetween(dm, from, to);
    LinesCursor lines({"date", "member", "year", "method", "check", "amount"});
    std::array<Total, methods.size()> byMethod{};
    std::array<qsizetype, methods.size()> countByMethod{};
    for (const Dues::Payment& payment : payments) {
        lines.add({report::textOf(payment.paidOn), memberOf(payment), QString::number(payment.year),
                   Dues::methodName(payment.method), payment.checkNumber,
                   Dues::formatAmount(payment.amount)});
        // The method's enum value indexes both arrays, so in the order above a cash payment adds
        // to byMethod[1] and countByMethod[1].
        const size_t m = size_t(payment.method);
        byMethod[m] += payment.amount;
        ++countByMethod[m];
    }
    std::vector<TotalLine> totals;
    Total all = 0;
    // A line is written for every method, even one with no payments, which then shows "0 payments"
    // and a zero amount.
    for (size_t m = 0; m < methods.size(); ++m) {
        totals.push_back({QStringLiteral("By %1, %2:")
                              .arg(Dues::methodName(methods[m]),
                                   countOf(countByMethod[m], "payment", "payments")),
                          Dues::formatAmount(byMethod[m])});
        all += byMethod[m];
    }
    // The closing line counts every payment read and adds up the method sums.
    totals.push_back({QStringLiteral("Received, %1:")
                          .arg(countOf(qsizetype(payments.size()), "payment", "payments")),
                      Dues::formatAmount(all)});
    use(layouts::DuesReceived(from, to, totals), &lines);
}

// The field names are member, then year1 up to year duesSheetYears, where year1 is the sheet's
// first year.
QStringList sheetFields()
{
    QStringList fields{QStringLiteral("member")};
    for (int i = 1; i <= layouts::duesSheetYears; ++i)
        fields << QStringLiteral("year%1").arg(i);
    return fields;
}

// A year's cell: the day of the last payment made for it, or before it when it was paid ahead.
QString cellOf(const Dues::YearState& state, const QDate& lastPaid)
{
    switch (state.state) {
    case Dues::State::Paid:
        return report::textOf(lastPaid);
    case Dues::State::Exempt:
        return QStringLiteral("exempt");
    case Dues::State::PartPaid:
    case Dues::State::Owed:
        break;
    }
    return {};
}

// A member's row of the sheet: the name, then a cell per year from the first.
QStringList sheetLineOf(const Dues::MemberYears& member, int firstYear)
{
    // Every cell starts empty, so a year the member has no state for prints blank.
    QStringList line{nameOf(member.lastName, member.firstName)};
    for (int i = 0; i < layouts::duesSheetYears; ++i)
        line << QString();
    // lastPaid carries over from year to year. A year with no payment day of its own shows the
    // last day found for an earlier year.
    QDate lastPaid;
    for (const Dues::YearState& state : member.years) {
        if (const auto paid = member.lastPaidOn.find(state.year); paid != member.lastPaidOn.end())
            lastPaid = paid->second;
        // Maps a year to its column. With firstYear 2019, the year 2019 goes to line[1] (line[0]
        // holds the name) and 2021 goes to line[3]; years before the first or past the sheet are
        // dropped.
        const int cell = state.year - firstYear + 1;
        if (cell >= 1 && cell <= layouts::duesSheetYears)
            line[cell] = cellOf(state, lastPaid);
    }
    return line;
}

// The sheet's rows, a member at a time.
class SheetCursor : public StreamedCursor
{
public:
    SheetCursor(TDM& dm, int firstYear)
        : StreamedCursor(sheetFields()), m_dm(dm), m_firstYear(firstYear)
    {
    }

private:
    QStringList restart() override
    {
        // The reader covers states up to the sheet's last year, which is firstYear plus
        // duesSheetYears minus one.
        m_reader.emplace(m_dm, m_firstYear + layouts::duesSheetYears - 1);
        // There are no values before the first row, so a header that reads them gets empty values.
        return {};
    }

    void stop() override { m_reader.reset(); }

    std::optional<QStringList> nextLine() override
    {
        if (const std::optional<Dues::MemberYears> member = m_reader->next())
            return sheetLineOf(*member, m_firstYear);
        return std::nullopt;
    }

    TDM& m_dm;
    int m_firstYear;
    std::optional<Dues::MemberYearsReader> m_reader;
};

void withFilledSheet(TDM& dm, int firstYear, const Use& use)
{
    // A first year that is not among duesSheetFirstYears is refused before the ledger is read.
    if (!duesSheetFirstYears().contains(firstYear))
        throw report::ReportError(
            QStringLiteral("There is no dues sheet from %1; a sheet begins in %2")
                .arg(firstYear)
                .arg(duesSheetFirstYearsShown()));
    SheetCursor rows(dm, firstYear);
    use(layouts::DuesSheetFilled(firstYear), &rows);
}

void withPrintout(TDM& dm, const DuesPrintout& printout, const Use& use)
{
    // Names compare exactly, with case, unlike field names. An unknown name is refused before
    // anything is read.
    if (printout.name == arrearsName)
        withArrears(dm, printout.year, use);
    else if (printout.name == receivedName)
        withReceived(dm, printout.from, printout.to, use);
    else if (printout.name == sheetName)
        withFilledSheet(dm, printout.year, use);
    else
        throw report::ReportError(
            QStringLiteral("There is no printout named %1").arg(printout.name));
}

void show(TDM& dm, const DuesPrintout& printout)
{
    // DatabaseError can come from reading ahead in withReceived, and ReportError from the engine,
    // a streamed cursor or an unknown name or year. Both reach the engine's problem display under
    // the printout's name.
    try {
        withPrintout(dm, printout, [](const report::Layout& layout, report::DataCursor* data) {
            previewPrintout(layout, data);
        });
    } catch (const DatabaseError& error) {
        report::presenter().showProblems(printout.name, {error.message()});
    } catch (const report::ReportError& error) {
        report::presenter().showProblems(printout.name, error.problems());
    }
}
} // namespace

QStringList duesPrintoutNames()
{
    return {arrearsName, receivedName, sheetName};
}

QList<int> duesSheetFirstYears()
{
    return {2019, 2026};
}

QString duesSheetFirstYearsShown()
{
    QStringList years;
    for (int year : duesSheetFirstYears())
        years << QString::number(year);
    return years.join(QStringLiteral(" or "));
}

void showDuesArrears(TDM& dm, int year)
{
    // The fields are name, year, from and to, in that order; the arrears use no dates.
    show(dm, {arrearsName, year, {}, {}});
}

void showDuesReceived(TDM& dm, const QDate& from, const QDate& to)
{
    // The year is not used for the payments received, only the two days.
    show(dm, {receivedName, 0, from, to});
}

void showDuesSheetFilled(TDM& dm, int firstYear)
{
    show(dm, {sheetName, firstYear, {}, {}});
}

report::PreparedReport prepareDuesPrintout(TDM& dm, const DuesPrintout& printout)
{
    report::PreparedReport prepared;
    // prepared could keep its default only if use were never called, but withPrintout either calls
    // it or throws.
    withPrintout(dm, printout, [&prepared](const report::Layout& layout, report::DataCursor* data) {
        prepared = report::prepare(layout, data, Clock::now());
    });
    return prepared;
}

int writeDuesPrintoutPdf(TDM& dm, const DuesPrintout& printout, const QString& path)
{
    int pages = 0;
    // pages keeps the count the engine returns for the layout and cursor that withPrintout built.
    withPrintout(dm, printout, [&](const report::Layout& layout, report::DataCursor* data) {
        pages = report::writePdf(layout, data, Clock::now(), path);
    });
    return pages;
}
