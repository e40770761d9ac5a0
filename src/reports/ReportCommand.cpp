/*
 * Checks a command-line ReportRequest and writes one printout of the register to a PDF.
 * usageProblemOf checks the request in a fixed order: the name, then the period and assessment
 * options, then the label options, then --company, then the label values. writeReport builds its
 * own data module from the settings and hands it to writtenPdf. writtenPdf picks the writer by the
 * family the name belongs to: claims registers, assessment registers, dues printouts, labels, or
 * the other catalogue printouts. The parsers that usageProblemOf runs to find refused values run
 * again in writtenPdf to build what is printed.
 */
#include "ReportCommand.h"

#include "AssessmentRegisters.h"
#include "ClaimPrintouts.h"
#include "DatabaseError.h"
#include "Dues.h"
#include "DuesPrintouts.h"
#include "LabelPrint.h"
#include "PrintoutCatalogue.h"
#include "uDataModule.h"
#include "uLib.h"

#include <array>
#include <QTextStream>

namespace {
// A request's name is compared with these with QString equality, so case counts: "frxrptcompanies"
// is not the company list.
const QString companyReport = QStringLiteral("frxRptCompanies");
const QString labelsReport = QStringLiteral("frxRptLabels");
const QString arrearsReport = QStringLiteral("DuesArrears");
const QString receivedReport = QStringLiteral("DuesReceived");
const QString sheetReport = QStringLiteral("DuesSheetFilled");
const QString callRegisterReport = QStringLiteral("AssessmentRegister");
const QString byCompanyReport = QStringLiteral("CollectionByCompany");

struct WhomName
{
    const char* name;
    LabelOptions::Whom whom;
};

// The words --whom accepts, compared exactly, so "All" is refused.
const std::array<WhomName, 3> whomNames = {{{"all", LabelOptions::Whom::Everyone},
                                            {"marked", LabelOptions::Whom::CardMarked},
                                            {"company", LabelOptions::Whom::Company}}};

// The section argument is ignored. Any name other than DataPath, Documents or Backups gets the
// Reports folder. The lambda holds its own copy of the settings.
TDM::SettingReader readerOf(const TPermissions& settings)
{
    return [settings](const QString&, const QString& name) {
        if (name == QLatin1String("DataPath"))
            return settings.DataPath;
        if (name == QLatin1String("Documents"))
            return settings.Documents;
        if (name == QLatin1String("Backups"))
            return settings.Backups;
        return settings.Reports;
    };
}

// Asks for codes by index from 0 until companyCode gives nothing. The list is built afresh at each
// call.
QStringList companyCodes()
{
    QStringList codes;
    for (int item = 0; companyCode(item); ++item)
        codes << *companyCode(item);
    return codes;
}

// The code as the company list spells it, for one typed in any case.
QString codeOf(const QString& typed)
{
    // For example, "abc" typed against a list holding "ABC" gives "ABC". A code not in the list
    // comes back as typed.
    for (const QString& code : companyCodes())
        if (code.compare(typed, Qt::CaseInsensitive) == 0)
            return code;
    return typed;
}

std::optional<LabelOptions::Whom> whomNamed(const QString& name)
{
    for (const WhomName& w : whomNames)
        if (name == QLatin1String(w.name))
            return w.whom;
    return std::nullopt;
}

// Null when --stock names no known stock; without --stock, the stock last chosen in the program.
const LabelStock* requestedStock(const ReportRequest& request)
{
    return request.stock ? labelStockNamed(*request.stock) : &rememberedLabelStock();
}

// True always for the company list, and for labels only when --whom is exactly "company".
bool forOneCompany(const ReportRequest& request)
{
    return request.name == companyReport ||
           (request.name == labelsReport && request.whom == QStringLiteral("company"));
}

QString labelUsageProblemOf(const ReportRequest& request)
{
    // The stock is checked first because the range of --start depends on its label count.
    const LabelStock* stock = requestedStock(request);
    if (!stock)
        return QStringLiteral("report: unknown stock \"%1\"; the stocks are %2")
            .arg(*request.stock, labelStockNames().join(QStringLiteral(", ")));
    if (request.start) {
        const QString start = request.start->trimmed();
        // The value is trimmed before it is checked. On a sheet of 10 labels, " 3 " passes, while
        // "0" and "11" are refused.
        if (!IsValidNumber(start) || start.toInt() < 1 || start.toInt() > stock->count())
            return QStringLiteral("report: --start must be a number from 1 to %1, the labels of "
                                  "a sheet of %2, not \"%3\"")
                .arg(stock->count())
                .arg(stock->name, *request.start);
    }
    if (request.whom && !whomNamed(*request.whom))
        return QStringLiteral("report: --whom must be all, marked or company, not \"%1\"")
            .arg(*request.whom);
    // Matched without regard to case, as codeOf matches it when the options are built.
    if (request.company && !companyCodes().contains(*request.company, Qt::CaseInsensitive))
        return QStringLiteral("report: unknown company \"%1\"; the companies are %2")
            .arg(*request.company, companyCodes().join(QStringLiteral(", ")));
    return {};
}

LabelOptions labelOptionsOf(const ReportRequest& request)
{
    // Dereferences whomNamed's result, so --whom must already have passed labelUsageProblemOf.
    // Without --start, printing begins at label 1.
    LabelOptions options;
    options.stock = requestedStock(request);
    options.firstLabel = request.start ? request.start->trimmed().toInt() : 1;
    options.whom = request.whom ? *whomNamed(*request.whom) : LabelOptions::Whom::Everyone;
    if (request.company)
        options.company = codeOf(*request.company);
    return options;
}

// The company list and the certificate list print the rows their callers select.
void selectRows(TDM& dm, const ReportRequest& request)
{
    // Only these two printouts select their own rows here. An empty company list is thrown as a
    // DatabaseError before anything is written.
    if (request.name == companyReport) {
        if (!openCompanyList(dm.FDCompanies, request.company))
            throw DatabaseError(QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND"));
    } else if (request.name == QLatin1String("frxDuplicates")) {
        openCertificateList(dm.FDActionQuery);
    }
}

QStringList reportNames()
{
    // The names are listed in this order in the unknown-report message.
    return printoutNames() + duesPrintoutNames() + claimRegisterNames() + assessmentRegisterNames();
}

// A dues sheet's first year as typed: one of the sheets' or refused, naming what was typed.
int sheetFirstYearOf(const QString& typed)
{
    // Compares the trimmed text with the decimal form of each first year. For a sheet year Y, " Y"
    // matches, but Y written with a leading zero never does.
    for (int year : duesSheetFirstYears())
        if (typed.trimmed() == QString::number(year))
            return year;
    throw Dues::DuesError(QStringLiteral("--year of %1 must be %2, the first year of a dues "
                                         "sheet, not \"%3\"")
                              .arg(sheetReport, duesSheetFirstYearsShown(), typed));
}

// What the dues options ask for, each read as the ledger reads what is typed; throws
// Dues::DuesError naming a value it refuses.
DuesPrintout duesPrintoutOf(const ReportRequest& request)
{
    // Year 0 and empty dates stand until an option sets them.
    DuesPrintout printout{request.name, 0, {}, {}};
    if (request.year)
        printout.year = request.name == sheetReport ? sheetFirstYearOf(*request.year)
                                                    : Dues::parseYear(*request.year);
    if (request.from)
        printout.from = Dues::parseDate(*request.from);
    if (request.to)
        printout.to = Dues::parseDate(*request.to);
    return printout;
}

QString duesUsageProblemOf(const ReportRequest& request)
{
    const bool forYear = request.name == arrearsReport || request.name == sheetReport;
    const bool forReceived = request.name == receivedReport;
    // The option must be present exactly when the report takes it. DuesArrears without --year is
    // refused, and so is DuesReceived with one.
    if (forYear != request.year.has_value())
        return QStringLiteral("report: --year YEAR goes with %1 and %2, and only with them")
            .arg(arrearsReport, sheetReport);
    // DuesReceived needs both dates; a lone --from is refused, as is either date on another
    // report.
    if (forReceived != request.from.has_value() || forReceived != request.to.has_value())
        return QStringLiteral("report: --from DATE and --to DATE go with %1, and only with it")
            .arg(receivedReport);
    // Values are parsed only to find refusals; a DuesError becomes the message instead of being
    // thrown.
    try {
        const DuesPrintout printout = duesPrintoutOf(request);
        // Equal dates pass; only a --to earlier than --from is refused.
        if (forReceived && printout.to < printout.from)
            return QStringLiteral("report: --to %1 is before --from %2")
                .arg(*request.to, *request.from);
    } catch (const Dues::DuesError& e) {
        return QStringLiteral("report: ") + e.message();
    }
    return {};
}

// What the options of a claims register ask for, each read as the ledger reads what is typed;
// throws Dues::DuesError naming a value it refuses.
ClaimRegisterPrintout claimPrintoutOf(const ReportRequest& request)
{
    ClaimRegisterPrintout printout{request.name, 0, {}, {}};
    if (request.year)
        printout.year = Dues::parseYear(*request.year);
    if (request.from)
        printout.from = Dues::parseDate(*request.from);
    if (request.to)
        printout.to = Dues::parseDate(*request.to);
    return printout;
}

// A claims register for a year takes --year, the memorial roll --from and --to; each names the
// option it misses or does not take.
QString claimUsageProblemOf(const ReportRequest& request)
{
    // MemorialRoll is the only claims register read by days; every other one needs a year.
    const bool forDays = request.name == QLatin1String("MemorialRoll");
    const QString days = QStringLiteral("--from DATE and --to DATE");
    const QString year = QStringLiteral("--year YEAR");
    if (forDays && (!request.from || !request.to))
        return QStringLiteral("report: %1 needs %2").arg(request.name, days);
    if (!forDays && !request.year)
        return QStringLiteral("report: %1 needs %2").arg(request.name, year);
    // Missing options are reported before extra ones, so a request lacking one and carrying
    // another names the missing one.
    if (forDays ? request.year.has_value() : request.from || request.to)
        return QStringLiteral("report: %1 takes no %2")
            .arg(request.name, forDays ? year : QStringLiteral("--from or --to"));
    try {
        const ClaimRegisterPrintout printout = claimPrintoutOf(request);
        if (forDays && printout.to < printout.from)
            return QStringLiteral("report: --to %1 is before --from %2")
                .arg(*request.to, *request.from);
    } catch (const Dues::DuesError& e) {
        return QStringLiteral("report: ") + e.message();
    }
    return {};
}

// The assessment's identifier as typed: a whole number above zero, or refused naming it.
qint64 assessmentIdOf(const QString& typed)
{
    // " 12 " gives 12; "0" is refused because an identifier must be at least 1.
    const QString id = typed.trimmed();
    if (!IsValidNumber(id) || id.toLongLong() < 1)
        throw Dues::DuesError(
            QStringLiteral("--assessment must be an assessment's number, not \"%1\"").arg(typed));
    return id.toLongLong();
}

// What the options of an assessments' printout ask for, each read as the ledger reads what is
// typed; throws Dues::DuesError naming a value it refuses.
AssessmentRegisterPrintout assessmentPrintoutOf(const ReportRequest& request)
{
    // Year and identifier stay 0 when not given.
    AssessmentRegisterPrintout printout{request.name, 0, 0};
    if (request.year)
        printout.year = Dues::parseYear(*request.year);
    if (request.assessment)
        printout.assessmentId = assessmentIdOf(*request.assessment);
    return printout;
}

// The call register takes --year or not, the collection by company --assessment, the members
// owing neither; none takes --from or --to.
QString assessmentUsageProblemOf(const ReportRequest& request)
{
    const bool forOne = request.name == byCompanyReport;
    if (forOne && !request.assessment)
        return QStringLiteral("report: %1 needs --assessment ID").arg(request.name);
    // Only the call register takes --year, and there it is optional.
    if (request.year && request.name != callRegisterReport)
        return QStringLiteral("report: %1 takes no --year YEAR").arg(request.name);
    if (request.from || request.to)
        return QStringLiteral("report: %1 takes no --from or --to").arg(request.name);
    try {
        // The printout is discarded; the call is made only for what it throws.
        assessmentPrintoutOf(request);
    } catch (const Dues::DuesError& e) {
        return QStringLiteral("report: ") + e.message();
    }
    return {};
}

QString periodUsageProblemOf(const ReportRequest& request)
{
    // --assessment is refused on every report but the collection by company. Names outside the
    // assessment and claims lists, including labels and the catalogue printouts, fall to
    // duesUsageProblemOf. That check passes them when they carry no --year, --from or --to and
    // refuses those options otherwise.
    if (request.assessment && request.name != byCompanyReport)
        return QStringLiteral("report: --assessment ID goes with %1, and only with it")
            .arg(byCompanyReport);
    if (assessmentRegisterNames().contains(request.name))
        return assessmentUsageProblemOf(request);
    return claimRegisterNames().contains(request.name) ? claimUsageProblemOf(request)
                                                       : duesUsageProblemOf(request);
}

// Returns the number of pages written.
int writtenPdf(TDM& dm, const ReportRequest& request)
{
    // The families are tried in this order. A name in none of them is labels or a catalogue
    // printout, which writes the rows selectRows opened.
    if (claimRegisterNames().contains(request.name))
        return writeClaimRegisterPdf(dm, claimPrintoutOf(request), request.output);
    if (assessmentRegisterNames().contains(request.name))
        return writeAssessmentRegisterPdf(dm, assessmentPrintoutOf(request), request.output);
    if (duesPrintoutNames().contains(request.name))
        return writeDuesPrintoutPdf(dm, duesPrintoutOf(request), request.output);
    if (request.name != labelsReport) {
        selectRows(dm, request);
        return writePrintoutPdf(dm, request.name, request.output);
    }
    const LabelOptions options = labelOptionsOf(request);
    // A non-empty text names why no member was selected and is thrown as a DatabaseError, so no
    // empty PDF is written.
    if (const QString nobody = selectLabelMembers(dm.FDBuildLabels, options); !nobody.isEmpty())
        throw DatabaseError(nobody);
    return writeLabelsPdf(dm, options, request.output);
}
} // namespace

QString usageProblemOf(const ReportRequest& request)
{
    // The list of names is rebuilt for the message.
    if (!reportNames().contains(request.name))
        return QStringLiteral("report: unknown report \"%1\"; the reports are %2")
            .arg(request.name, reportNames().join(QStringLiteral(", ")));
    if (const QString problem = periodUsageProblemOf(request); !problem.isEmpty())
        return problem;
    // Any one of the three label options on another report is refused.
    const bool labelOptions = request.stock || request.start || request.whom;
    if (labelOptions && request.name != labelsReport)
        return QStringLiteral("report: --stock, --start and --whom go with %1, and only with it")
            .arg(labelsReport);
    // Symmetric check: --company is refused where forOneCompany is false and required where it is
    // true, for example labels with --whom company but no code.
    if (forOneCompany(request) != request.company.has_value())
        return QStringLiteral("report: --company CODE goes with %1 and with %2 --whom company, "
                              "and only with them")
            .arg(companyReport, labelsReport);
    // Label values are checked last, once the options are known to belong to the labels.
    if (request.name == labelsReport)
        return labelUsageProblemOf(request);
    return {};
}

void writeReport(const ReportRequest& request, const TPermissions& settings, QTextStream& out)
{
    // A data module of its own, created from the given settings through readerOf and destroyed on
    // return, including when writtenPdf throws.
    TDM dm;
    dm.OnCreate(readerOf(settings));
    const int pages = writtenPdf(dm, request);
    // For example, "Wrote frxRptCompanies (3 page(s)) to out.pdf".
    out << QStringLiteral("Wrote %1 (%2 page(s)) to %3\n")
               .arg(request.name)
               .arg(pages)
               .arg(request.output);
}
