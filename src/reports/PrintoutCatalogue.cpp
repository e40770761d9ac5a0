/*
 * Maps each printout name to its layout and to the data module statement it reads, and runs every
 * printout along one path. That path looks up the entry, builds the layout, selects rows if the
 * entry asks, then hands the layout and a StatementCursor to a preview, a preparation or a PDF
 * write. Entries with no statement print from the layout alone, with a null cursor. The helpers at
 * the end select rows for printouts whose caller chooses them, and leave those rows for the cursor
 * to read.
 */
#include "PrintoutCatalogue.h"

#include "Clock.h"
#include "LabelPrint.h"
#include "Layouts.h"
#include "Paint.h"
#include "Prepare.h"
#include "PrintoutPreview.h"
#include "ReportError.h"
#include "RowReader.h"
#include "StatementCursor.h"
#include "uDataModule.h"

#include <array>
#include <functional>

namespace {
using Run = StatementCursor::Run;

struct Printout
{
    const char* name;
    report::Layout (*layout)();
    Statement TDM::*statement; // none for a layout without data
    const char* table;
    // Always runs the statement again on each print; IfClosed prints what a caller has already
    // selected.
    Run run;
    // What printing it by name selects first; none for a statement that holds its rows already.
    void (*select)(TDM& dm) = nullptr;
};

void selectEveryoneForLabels(TDM& dm)
{
    // Default options select everyone, and that case never returns a message, so the result is not
    // needed.
    selectLabelMembers(dm.FDBuildLabels, LabelOptions{});
}

const std::array<Printout, 9> printouts = {{
    {"frxReportData", layouts::frxReportData, &TDM::FDReportData, "KivMaster", Run::Always},
    {"frxLastNameReport", layouts::frxLastNameReport, &TDM::FDLastNameReportData, "KivMaster",
     Run::Always},
    {"frxNonMembers", layouts::frxNonMembers, &TDM::FDNonMembers, "NonMembers", Run::Always},
    {"frxRptCompanies", layouts::frxRptCompanies, &TDM::FDCompanies, "KivMaster", Run::IfClosed},
    {"frxDeleted", layouts::frxDeleted, &TDM::FDDeletedMembers, "Deletions", Run::Always},
    {"frxRptLabels", layouts::frxRptLabels, &TDM::FDBuildLabels, "KivMaster", Run::IfClosed,
     selectEveryoneForLabels},
    {"frxRpt20192025", layouts::frxRpt20192025, nullptr, nullptr, Run::IfClosed},
    {"frxRPT20262032", layouts::frxRPT20262032, nullptr, nullptr, Run::IfClosed},
    {"frxDuplicates", layouts::frxDuplicates, &TDM::FDActionQuery, "KivMaster", Run::IfClosed},
}};

const std::array<const char*, 6> companyCodes = {"Engine",  "Hooks",  "Hose",
                                                 "Salvage", "Rescue", "Bay"};

// Names match exactly, with case. An unknown name throws before any statement is touched.
const Printout& printoutNamed(const QString& name)
{
    for (const Printout& p : printouts)
        if (name == QLatin1String(p.name))
            return p;
    throw report::ReportError(QStringLiteral("There is no printout named %1").arg(name));
}

// Runs use with the printout's layout and a cursor over its statement (none without data).
void withData(TDM& dm, const QString& name,
              const std::function<void(const report::Layout&, report::DataCursor*)>& use)
{
    const Printout& printout = printoutNamed(name);
    // The layout is built before any selection, so a layout that fails leaves the statement
    // untouched.
    const report::Layout layout = printout.layout();
    if (!printout.statement) {
        use(layout, nullptr);
        return;
    }
    // Selection comes before the cursor is made, so the cursor reads the rows just selected.
    if (printout.select)
        printout.select(dm);
    // The member pointer picks the data module's own statement, and the cursor lives only for the
    // call to use.
    StatementCursor cursor(dm.*printout.statement, QLatin1String(printout.table), printout.run);
    use(layout, &cursor);
}
} // namespace

QStringList printoutNames()
{
    QStringList names;
    for (const Printout& p : printouts)
        names << QLatin1String(p.name);
    return names;
}

void showPrintout(TDM& dm, const QString& name)
{
    withData(dm, name, [](const report::Layout& layout, report::DataCursor* data) {
        previewPrintout(layout, data);
    });
}

report::PreparedReport preparePrintout(TDM& dm, const QString& name)
{
    report::PreparedReport prepared;
    withData(dm, name, [&prepared](const report::Layout& layout, report::DataCursor* data) {
        prepared = report::prepare(layout, data, Clock::now());
    });
    return prepared;
}

int writePrintoutPdf(TDM& dm, const QString& name, const QString& path)
{
    int pages = 0;
    withData(dm, name, [&](const report::Layout& layout, report::DataCursor* data) {
        pages = report::writePdf(layout, data, Clock::now(), path);
    });
    return pages;
}

std::optional<QString> companyCode(int item)
{
    // Items 0 to 5 map in the order of the list above, so item 0 gives "Engine" and item 5 gives
    // "Bay".
    if (item < 0 || item >= int(companyCodes.size()))
        return std::nullopt;
    return QLatin1String(companyCodes[item]);
}

bool findsAnyRow(Statement& statement)
{
    // Makes only the first next(); true when it finds a row.
    return statement.read().next();
}

bool openCompanyList(Statement& companies, const std::optional<QString>& code)
{
    // Uses the same query and order that selectLabelMembers uses for one company.
    companies.setSql(QStringLiteral(
        "Select * from KivMaster where company=:Param1 order by lastname, firstname"));
    if (code)
        companies.bindText(QStringLiteral("Param1"), *code);
    return findsAnyRow(companies);
}

void openCertificateList(Statement& scratch)
{
    scratch.setSql(QStringLiteral(
        "Select firstname, lastname, certificate from KivMaster order by Certificate"));
    // Run once here, so that a register that cannot be read fails with the caller, not the print.
    findsAnyRow(scratch);
}
