#pragma once

#include "LabelStock.h"
#include "PreparedReport.h"

#include <QString>

class Statement;
class TDM;

// What a print of the mailing labels asks for: the stock, where to start on its first sheet, and
// whom to print.
struct LabelOptions
{
    enum class Whom
    {
        Everyone,
        CardMarked,
        Company
    };

    const LabelStock* stock = &defaultLabelStock();
    int firstLabel = 1; // from 1 to the stock's count
    Whom whom = Whom::Everyone;
    QString company; // a company code, for Whom::Company
};

// The stock last chosen, remembered among the user's choices; the default stock when none was
// chosen or the one remembered is not known.
const LabelStock& rememberedLabelStock();
// Remembers the stock for the next print, in the user's choices file, never in the settings.
void rememberLabelStock(const LabelStock& stock);

// Selects the members the labels are for, in name order, for the print to read one at a time. For
// the card-marked members or one company, the message that tells that nobody is chosen is returned
// (empty when somebody is). Throws DatabaseError.
QString selectLabelMembers(Statement& labels, const LabelOptions& options);

// The labels of the members the data module's label statement selects, running it when it is
// closed. Showing goes to the preview, problems to the report engine; preparing throws
// report::ReportError.
void showLabels(TDM& dm, const LabelOptions& options);
report::PreparedReport prepareLabels(TDM& dm, const LabelOptions& options);
// Writes the labels to a PDF file page by page as the members are read; returns the number of
// pages. Throws report::ReportError.
int writeLabelsPdf(TDM& dm, const LabelOptions& options, const QString& path);

// The same for the members another statement selects from KivMaster (whole rows, in the order to
// print), for a print that chooses its own members; the options' whom and company are not used.
void showLabels(Statement& members, const LabelOptions& options);
report::PreparedReport prepareLabels(Statement& members, const LabelOptions& options);
int writeLabelsPdf(Statement& members, const LabelOptions& options, const QString& path);
