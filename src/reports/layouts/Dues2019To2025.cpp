/*
 * The blank dues sheet for the seven years 2019 through 2025.
 */
#include "DuesSheet.h"
#include "Layouts.h"

report::Layout layouts::frxRpt20192025()
{
    return duesSheet(QStringLiteral("frxRpt20192025"), 2019);
}
