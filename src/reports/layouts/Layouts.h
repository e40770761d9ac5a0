#pragma once

#include "Layout.h"

struct LabelStock;

// The program's nine printouts, one definition per file.
namespace layouts {

report::Layout frxReportData();     // all members by first name
report::Layout frxLastNameReport(); // all members by last name
report::Layout frxRptCompanies();   // the members of one fire company
report::Layout frxRptLabels();      // mailing labels for everybody, on the default stock
report::Layout frxRpt20192025();    // blank dues sheet 2019 to 2025
report::Layout frxRPT20262032();    // blank dues sheet 2026 to 2032
report::Layout frxDuplicates();     // members in certificate-number order
report::Layout frxNonMembers();     // the non-members register
report::Layout frxDeleted();        // the deleted members

// The mailing labels on a stock, the first firstLabel - 1 labels of the first sheet left blank.
report::Layout frxRptLabels(const LabelStock& stock, int firstLabel);

} // namespace layouts
