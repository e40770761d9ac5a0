/*
 * Provides "member export". runExport reads the member id and the output path, opens a Ledger, has
 * MemberExport::write produce the JSON file, and then confirms. memberCommands puts the command in
 * the "member" group, so the help and the manual page list it under its own heading with the
 * group's summary.
 */
#include "CommandGroups.h"

#include "DuesImport.h"
#include "MemberExport.h"

#include <QTextStream>

namespace {
int runExport(const CommandLine& line, QTextStream& out, QTextStream&, QTextStream&)
{
    // The id is read before the Ledger is made, so a malformed identifier never opens the
    // register.
    const int memberId = memberIdOf(line.argument(0));
    const QString path = line.argument(1);
    Ledger ledger;
    MemberExport::write(ledger.dm(), memberId, path);
    // The confirmation comes only after write returns. The path is echoed exactly as typed,
    // without the native separators that dues import uses.
    out << "Wrote the record of member " << memberId << " to " << path << ".\n";
    return 0;
}

AdminCommand exportCommand()
{
    return {QStringLiteral("member export"),
            {QStringLiteral("ID"), QStringLiteral("OUT.json")},
            QStringLiteral("Write everything the register keeps about one member as JSON."),
            QStringLiteral(
                "ID is the member's identifier. Writes one JSON document, UTF-8, readable by "
                "its owner only: every column of the member's row, her documents' names, her "
                "dues payments and years (rate, paid, still owed and state), the claims where "
                "she is the deceased with their members, documents, payees and payments, her "
                "shares of assessments with the claim's number, the archive rows that keep her "
                "when she was removed, and the change history of all of these, newest first. "
                "Dates are YYYY-MM-DD, amounts as 12.50. A member the register never held is "
                "refused; then no file is written."),
            {},
            runExport};
}
} // namespace

CommandGroup memberCommands()
{
    return {QStringLiteral("member"),
            QStringLiteral("One member's whole record, written out."),
            {exportCommand()}};
}
