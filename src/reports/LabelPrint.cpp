/*
 * Chooses the members for mailing labels, remembers the chosen label stock among the user's
 * choices, and prints the labels from a statement over KivMaster. The layout comes from the stock
 * and the first label to use. The TDM overloads pass the data module's label statement to the
 * Statement overloads, which build the same cursor and layout for any statement.
 */
#include "LabelPrint.h"

#include "Clock.h"
#include "Layouts.h"
#include "Paint.h"
#include "Prepare.h"
#include "PrintoutCatalogue.h"
#include "PrintoutPreview.h"
#include "Statement.h"
#include "StatementCursor.h"
#include "uDataModule.h"
#include "uLib.h"

namespace {
const QString stockChoice = QStringLiteral("LabelStock");

StatementCursor labelCursor(Statement& members)
{
    // The statement is run only when it is closed, so rows a caller has already selected are the
    // ones that print.
    return StatementCursor(members, QStringLiteral("KivMaster"), StatementCursor::Run::IfClosed);
}

report::Layout labelLayout(const LabelOptions& options)
{
    // options.stock is dereferenced, so it must point to a stock; default options point to the
    // default stock.
    return layouts::frxRptLabels(*options.stock, options.firstLabel);
}
} // namespace

const LabelStock& rememberedLabelStock()
{
    // When the stored name is missing or unknown, labelStockNamed gives null and the default stock
    // is used.
    const LabelStock* stock = labelStockNamed(GetUserChoice(TDM::KeyPath, stockChoice).toString());
    return stock ? *stock : defaultLabelStock();
}

void rememberLabelStock(const LabelStock& stock)
{
    // Not being remembered holds up no print: the next print merely offers the default again.
    SetUserChoice(TDM::KeyPath, stockChoice, stock.name);
}

QString selectLabelMembers(Statement& labels, const LabelOptions& options)
{
    switch (options.whom) {
    case LabelOptions::Whom::Everyone:
        labels.setSql(QStringLiteral("Select * from KivMaster order by lastname, firstname"));
        // Everyone is not checked for rows, so this case never returns a message.
        return {};
    case LabelOptions::Whom::CardMarked:
        labels.setSql(QStringLiteral(
            "Select * from KivMaster where cards=:Param1 order by lastname, firstname"));
        labels.bindBoolean(QStringLiteral("Param1"), true);
        return findsAnyRow(labels) ? QString()
                                   : QStringLiteral("Kivaro Error: NO CARD-MARKED MEMBERS FOUND");
    case LabelOptions::Whom::Company:
        labels.setSql(QStringLiteral(
            "Select * from KivMaster where company=:Param1 order by lastname, firstname"));
        labels.bindText(QStringLiteral("Param1"), options.company);
        return findsAnyRow(labels) ? QString()
                                   : QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND");
    }
    // A whom outside the three listed leaves the statement as it was and returns no message.
    return {};
}

void showLabels(TDM& dm, const LabelOptions& options)
{
    showLabels(dm.FDBuildLabels, options);
}

report::PreparedReport prepareLabels(TDM& dm, const LabelOptions& options)
{
    return prepareLabels(dm.FDBuildLabels, options);
}

int writeLabelsPdf(TDM& dm, const LabelOptions& options, const QString& path)
{
    return writeLabelsPdf(dm.FDBuildLabels, options, path);
}

void showLabels(Statement& members, const LabelOptions& options)
{
    StatementCursor cursor = labelCursor(members);
    previewPrintout(labelLayout(options), &cursor);
}

report::PreparedReport prepareLabels(Statement& members, const LabelOptions& options)
{
    StatementCursor cursor = labelCursor(members);
    return report::prepare(labelLayout(options), &cursor, Clock::now());
}

int writeLabelsPdf(Statement& members, const LabelOptions& options, const QString& path)
{
    StatementCursor cursor = labelCursor(members);
    return report::writePdf(labelLayout(options), &cursor, Clock::now(), path);
}
