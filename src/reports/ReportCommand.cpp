#include "ReportCommand.h"

#include "DatabaseError.h"
#include "Paint.h"
#include "PrintoutCatalogue.h"
#include "uDataModule.h"

#include <QTextStream>

namespace {
const QString companyReport = QStringLiteral("frxRptCompanies");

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

// The company list and the certificate list print the rows their callers select.
void selectRows(TDM& dm, const ReportRequest& request)
{
    if (request.name == companyReport) {
        openCompanyList(dm.FDCompanies, request.company);
        if (dm.FDCompanies.recordCount() == 0)
            throw DatabaseError(QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND"));
    } else if (request.name == QLatin1String("frxDuplicates")) {
        openCertificateList(dm.FDActionQuery);
    }
}
} // namespace

QString usageProblemOf(const ReportRequest& request)
{
    if (!printoutNames().contains(request.name))
        return QStringLiteral("report: unknown report \"%1\"; the reports are %2")
            .arg(request.name, printoutNames().join(QStringLiteral(", ")));
    if ((request.name == companyReport) != request.company.has_value())
        return QStringLiteral("report: --company CODE goes with %1, and only with it")
            .arg(companyReport);
    return {};
}

void writeReport(const ReportRequest& request, const TPermissions& settings, QTextStream& out)
{
    TDM dm;
    dm.OnCreate(readerOf(settings));
    selectRows(dm, request);
    const report::PreparedReport prepared = preparePrintout(dm, request.name);
    report::writePdf(prepared, request.output);
    out << QStringLiteral("Wrote %1 (%2 page(s)) to %3\n")
               .arg(request.name)
               .arg(prepared.pages.size())
               .arg(request.output);
}
