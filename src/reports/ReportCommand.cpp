#include "ReportCommand.h"

#include "DatabaseError.h"
#include "Paint.h"
#include "PrintoutCatalogue.h"
#include "ReportError.h"
#include "uDataModule.h"

#include <QSettings>
#include <QTextStream>

namespace {
const QString companyReport = QStringLiteral("frxRptCompanies");

struct Request
{
    QString name;
    QString output;
    std::optional<QString> company;
};

// Throws the reason when the words are not a valid request.
Request parse(const QStringList& args)
{
    Request request;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--company")) {
            if (++i == args.size())
                throw QStringLiteral("--company needs a company code");
            request.company = args.at(i);
        } else {
            positional << args.at(i);
        }
    }
    if (positional.size() != 2)
        throw QStringLiteral("usage: report NAME OUT.pdf [--company CODE]");
    request.name = positional.at(0);
    request.output = positional.at(1);
    if (!printoutNames().contains(request.name))
        throw QStringLiteral("unknown report %1; the reports are: %2")
            .arg(request.name, printoutNames().join(QStringLiteral(", ")));
    if ((request.name == companyReport) != request.company.has_value())
        throw QStringLiteral("--company CODE goes with %1, and only with it").arg(companyReport);
    return request;
}

QString readSetting(const QString&, const QString& valueName)
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Olvarin Software"), QStringLiteral("Kivaro"));
    return settings.value(valueName).toString();
}

// The statement of the company list and of the certificate list is selected by its caller.
void selectRows(TDM& dm, const Request& request)
{
    if (request.name == companyReport) {
        openCompanyList(dm.FDCompanies, request.company);
        if (dm.FDCompanies.recordCount() == 0)
            throw DatabaseError(QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND"));
    } else if (request.name == QLatin1String("frxDuplicates")) {
        openCertificateList(dm.FDActionQuery);
    }
}

int write(const Request& request, QTextStream& out)
{
    TDM dm;
    dm.OnCreate(readSetting);
    selectRows(dm, request);
    const report::PreparedReport prepared = preparePrintout(dm, request.name);
    report::writePdf(prepared, request.output);
    out << QStringLiteral("%1: %2 page(s) written to %3")
               .arg(request.name)
               .arg(prepared.pages.size())
               .arg(request.output)
        << Qt::endl;
    return 0;
}
} // namespace

int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Request request;
    try {
        request = parse(args);
    } catch (const QString& reason) {
        err << reason << Qt::endl;
        return 2;
    }
    try {
        return write(request, out);
    } catch (const DatabaseError& error) {
        err << error.message() << Qt::endl;
    } catch (const report::ReportError& error) {
        err << error.problems().join(QLatin1Char('\n')) << Qt::endl;
    }
    return 1;
}
