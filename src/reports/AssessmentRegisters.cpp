/*
 * Produces the three assessment registers: the call register of a year, the collection of one
 * assessment by company, and the members owing. Each builder reads its lines, turns each into text
 * fields and adds them into totals. It then hands the rows and totals to useRows, which serves
 * them through a PulledCursor. withPrintout chooses the builder by the printout's name, and the
 * public entry points run that choice through printoutrun to prepare, write as PDF, or show.
 */
#include "AssessmentRegisters.h"

#include "AssessmentLayouts.h"
#include "AssessmentReaders.h"
#include "PrintoutRun.h"
#include "ReportError.h"
#include "TextRowsCursor.h"
#include "ValueText.h"

#include <set>

using namespace Assessments;
using printoutrun::countOf;
using printoutrun::Use;

namespace {
const QString callRegisterName = QStringLiteral("AssessmentRegister");
const QString byCompanyName = QStringLiteral("CollectionByCompany");
const QString owingName = QStringLiteral("MembersOwing");

QString amount(Total cents)
{
    return Claims::amountText(cents);
}

QString dayOf(const QDate& day)
{
    return report::textOf(day);
}

// Rows read before the pages fill, the totals standing before the first row as on every row, so
// that the summary of an empty printout counts nothing rather than printing blanks.
void useRows(const report::Layout& layout, const QStringList& fields, QList<QStringList> rows,
             const QStringList& totals, const Use& use)
{
    // Example: the call register's 17 fields with 6 totals give 11 blank fields followed by the
    // totals.
    const QStringList before = QStringList(fields.size() - totals.size(), QString()) + totals;
    qsizetype next = 0;
    textrows::PulledCursor cursor(fields,
                                  {[&] {
                                       // Each restart begins again at the first row.
                                       next = 0;
                                       return before;
                                   },
                                   [&]() -> std::optional<QStringList> {
                                       if (next >= rows.size())
                                           return std::nullopt;
                                       // Every row carries the totals in its trailing fields, so
                                       // the total fields hold the same values on every row.
                                       return rows.at(next++) + totals;
                                   },
                                   [] {}},
                                  printoutrun::guarded);
    use(layout, &cursor);
}

// The counts and sums of a line of the call register or of the collection by company, or their
// totals.
struct Collection
{
    qint64 called = 0, paid = 0, owing = 0;
    Total collected = 0, outstanding = 0;

    // Works for any line type with called, paid, owing, collected and outstanding members, and
    // texts keeps the order the field lists use.
    template <typename Line> static Collection of(const Line& line)
    {
        return {line.called, line.paid, line.owing, line.collected, line.outstanding};
    }
    void add(const Collection& line)
    {
        called += line.called;
        paid += line.paid;
        owing += line.owing;
        collected += line.collected;
        outstanding += line.outstanding;
    }
    QStringList texts() const
    {
        return {QString::number(called), QString::number(paid), QString::number(owing),
                amount(collected), amount(outstanding)};
    }
};

const QStringList callRegisterFields{
    "claim",       "deceased",  "calledOn",   "dueOn",          "closedOn",        "share",
    "called",      "paid",      "owing",      "collected",      "outstanding",     "totalLabel",
    "totalCalled", "totalPaid", "totalOwing", "totalCollected", "totalOutstanding"};

void withCallRegister(TDM& dm, int year, const Use& use)
{
    QList<QStringList> rows;
    Collection total;
    const std::vector<RegisterLine> lines = registerLines(dm, year);
    for (const RegisterLine& line : lines) {
        const Collection figures = Collection::of(line);
        rows << QStringList{line.claimNumber,  line.deceased,        dayOf(line.calledOn),
                            dayOf(line.dueOn), dayOf(line.closedOn), amount(line.share)} +
                    figures.texts();
        total.add(figures);
    }
    // countOf is given the number of assessment lines read, along with the singular and plural
    // words for it.
    const QString label = QStringLiteral("Total of %1:")
                              .arg(countOf(qsizetype(lines.size()), "assessment", "assessments"));
    useRows(layouts::AssessmentCallRegister(year), callRegisterFields, rows,
            QStringList{label} + total.texts(), use);
}

const QStringList byCompanyFields{"company",   "called",      "paid",           "owing",
                                  "collected", "outstanding", "totalLabel",     "totalCalled",
                                  "totalPaid", "totalOwing",  "totalCollected", "totalOutstanding"};

// The assessment as the heading names it; one that does not exist is refused.
QString assessmentShown(TDM& dm, qint64 assessmentId)
{
    try {
        const Assessment assessment = assessmentById(dm, assessmentId);
        return QStringLiteral("claim %1, called %2, share %3")
            .arg(assessment.claimNumber, dayOf(assessment.calledOn), amount(assessment.share));
    } catch (const AssessmentError& error) {
        throw report::ReportError(error.message());
    }
}

void withCollectionByCompany(TDM& dm, qint64 assessmentId, const Use& use)
{
    const QString shown = assessmentShown(dm, assessmentId);
    QList<QStringList> rows;
    Collection total;
    const std::vector<CompanyLine> lines = collectionByCompany(dm, assessmentId);
    for (const CompanyLine& line : lines) {
        const Collection figures = Collection::of(line);
        // A line with no company is shown as "(not on record)" rather than blank.
        rows << QStringList{line.company.isEmpty() ? QStringLiteral("(not on record)")
                                                   : line.company} +
                    figures.texts();
        total.add(figures);
    }
    const QString label = QStringLiteral("Total of %1:")
                              .arg(countOf(qsizetype(lines.size()), "company", "companies"));
    useRows(layouts::AssessmentCollectionByCompany(shown), byCompanyFields, rows,
            QStringList{label} + total.texts(), use);
}

const QStringList owingFields{"member", "company",    "claim",     "dueOn",
                              "share",  "totalLabel", "totalShare"};

void withMembersOwing(TDM& dm, const Use& use)
{
    QList<QStringList> rows;
    // A set, so a member owing several shares counts once: three lines for two members give three
    // shares owing by two members.
    std::set<qint64> members;
    Total owed = 0;
    const std::vector<OwingLine> lines = membersOwing(dm);
    for (const OwingLine& line : lines) {
        rows << QStringList{printoutrun::nameOf(line.lastName, line.firstName), line.company,
                            line.claimNumber, dayOf(line.dueOn), amount(line.share)};
        members.insert(line.memberId);
        owed += line.share;
    }
    const QStringList totals{QStringLiteral("Total of %1 owing by %2:")
                                 .arg(countOf(qsizetype(lines.size()), "share", "shares"),
                                      countOf(qsizetype(members.size()), "member", "members")),
                             amount(owed)};
    useRows(layouts::MembersOwingAssessments(), owingFields, rows, totals, use);
}

void withPrintout(TDM& dm, const AssessmentRegisterPrintout& printout, const Use& use)
{
    // The printout is chosen by its exact name, and an unknown name is refused with a
    // report::ReportError.
    if (printout.name == callRegisterName) {
        // Year 0 passes unchecked to the register reader; any other year must lie from 1900 to
        // 9999, so 1899 is refused.
        if (printout.year != 0 && (printout.year < 1900 || printout.year > 9999))
            throw report::ReportError(QStringLiteral("%1 takes a year from 1900 to 9999, not %2")
                                          .arg(printout.name)
                                          .arg(printout.year));
        withCallRegister(dm, printout.year, use);
    } else if (printout.name == byCompanyName)
        withCollectionByCompany(dm, printout.assessmentId, use);
    else if (printout.name == owingName)
        withMembersOwing(dm, use);
    else
        throw report::ReportError(
            QStringLiteral("There is no printout named %1").arg(printout.name));
}
} // namespace

QStringList assessmentRegisterNames()
{
    // Returns the three names that withPrintout accepts.
    return {callRegisterName, byCompanyName, owingName};
}

report::PreparedReport prepareAssessmentRegister(TDM& dm,
                                                 const AssessmentRegisterPrintout& printout)
{
    // Each entry point runs the same withPrintout inside printoutrun; only what is done with the
    // layout and rows differs.
    return printoutrun::prepared([&](const Use& use) { withPrintout(dm, printout, use); });
}

int writeAssessmentRegisterPdf(TDM& dm, const AssessmentRegisterPrintout& printout,
                               const QString& path)
{
    return printoutrun::written(path, [&](const Use& use) { withPrintout(dm, printout, use); });
}

void showAssessmentRegister(TDM& dm, const AssessmentRegisterPrintout& printout)
{
    printoutrun::show(printout.name, [&](const Use& use) { withPrintout(dm, printout, use); });
}
