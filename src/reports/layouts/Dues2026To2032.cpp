/*
 * The blank dues sheet for the seven years 2026 through 2032.
 */
#include "DuesSheet.h"
#include "Layouts.h"

report::Layout layouts::frxRPT20262032()
{
    return duesSheet(QStringLiteral("frxRPT20262032"), 2026);
}
