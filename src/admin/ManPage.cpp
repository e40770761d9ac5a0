/*
 * Renders the manual page in roff from the command groups. manPageOf writes the title and NAME,
 * then SYNOPSIS, DESCRIPTION and OPTIONS, one section per group heading, and finally EXIT STATUS,
 * FILES and SEE ALSO. Each text taken from the table passes through roff, which escapes it and
 * protects option dashes and line starts. paragraphs splits a text on newlines into .PP blocks,
 * and optionEntry builds .TP entries, used for options and exit codes alike.
 */
#include "ManPage.h"

#include <QRegularExpression>

namespace {
// Text shown as written: backslashes and characters beyond ASCII escaped, the dashes that begin
// an option or a negative number kept as typed, and no line taken for a request.
QString roff(const QString& text)
{
    static const QRegularExpression optionDashes(QStringLiteral("(^|[\\s(\\[|\"])(-+)"));
    QString escaped;
    // Escaping is done first, so the backslashes added later for dashes and line starts are not
    // escaped again. A character above 0x7e becomes a four-hex-digit escape of its UTF-16 code.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\e");
        else if (c.unicode() > 0x7e)
            escaped +=
                QStringLiteral("\\[u%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            escaped += c;
    }
    QString result;
    qsizetype last = 0;
    // The pattern matches a run of dashes at the start or after whitespace, "(", "[", "|" or a
    // quote, and each dash in the run becomes "\-". So "--raw" turns into "\-\-raw", while a
    // hyphen inside a word, as in "part-paid", is left alone.
    for (QRegularExpressionMatchIterator it = optionDashes.globalMatch(escaped); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += escaped.mid(last, match.capturedStart(2) - last);
        result += QStringLiteral("\\-").repeated(match.capturedLength(2));
        last = match.capturedEnd(2);
    }
    result += escaped.mid(last);
    // After each newline, "\&" keeps a leading "." or "'" on the next line from being read as a
    // request. The check below does the same for the first line.
    result.replace(QLatin1Char('\n'), QStringLiteral("\n\\&"));
    return result.startsWith(QLatin1Char('.')) || result.startsWith(QLatin1Char('\''))
               ? QStringLiteral("\\&") + result
               : result;
}

QString paragraphs(const QString& text)
{
    QString page;
    // SkipEmptyParts drops blank lines, so consecutive newlines never produce an empty .PP.
    for (const QString& paragraph : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        page += QStringLiteral(".PP\n") + roff(paragraph) + QLatin1Char('\n');
    return page;
}

QString optionEntry(const QString& names, const QString& valueName, const QString& description)
{
    // The names are set in bold and the value name, when there is one, in italics.
    QString entry = QStringLiteral(".TP\n\\fB%1\\fR").arg(roff(names));
    if (!valueName.isEmpty())
        entry += QStringLiteral(" \\fI%1\\fR").arg(roff(valueName));
    return entry + QLatin1Char('\n') + roff(description) + QLatin1Char('\n');
}

QString commandEntry(const AdminCommand& command)
{
    QString heading = roff(command.name);
    for (const QString& argument : command.arguments)
        heading += QStringLiteral(" \\fI%1\\fR").arg(roff(argument));
    QString entry = QStringLiteral(".SS \"%1\"\n%2\n").arg(heading, roff(command.summary));
    entry += paragraphs(command.description);
    for (const QCommandLineOption& option : command.options)
        entry += optionEntry(QStringLiteral("--") + option.names().first(), option.valueName(),
                             option.description());
    return entry;
}

QString synopsis()
{
    // These lines write the roff escapes directly instead of passing through roff, so "\-\-help"
    // is already in escaped form.
    return QStringLiteral(".SH SYNOPSIS\n"
                          ".B %1\n.I COMMAND\n.RI [ options ]\n.RI [ arguments ]\n.br\n"
                          ".B %1\n.RB [ \\-\\-help | \\-\\-version ]\n")
        .arg(roff(programName));
}

QString exitStatus()
{
    // The exit codes reuse optionEntry as tagged paragraphs with no value name.
    return QStringLiteral(".SH \"EXIT STATUS\"\n") +
           optionEntry(QStringLiteral("0"), {}, QStringLiteral("Done.")) +
           optionEntry(QStringLiteral("1"), {},
                       QStringLiteral("The command failed, or the register is damaged.")) +
           optionEntry(QStringLiteral("2"), {},
                       QStringLiteral("The command line makes no sense; nothing was touched."));
}
} // namespace

QString manPageOf(const std::vector<CommandGroup>& groups, const QString& version)
{
    QString purpose = programPurpose;
    // The purpose is turned into the NAME line's short form by dropping its final character (the
    // period) and lowering its first letter, so "Creates, imports…" becomes "creates, imports…".
    purpose.chop(1);
    purpose[0] = purpose.at(0).toLower();
    // The third field of .TH, the date, is left empty.
    QString page =
        QStringLiteral(".TH %1 1 \"\" \"Kivaro %2\" \"User Commands\"\n"
                       // Paths and addresses are neither split nor spread out.
                       ".nh\n.ad l\n"
                       ".SH NAME\n%3 \\- %4\n")
            .arg(roff(programName.toUpper()), roff(version), roff(programName), roff(purpose));
    page += synopsis();
    page += QStringLiteral(".SH DESCRIPTION\n") +
            paragraphs(programPurpose +
                       QStringLiteral(" The program kivaro opens the register the settings name; "
                                      "init and demo make a register and those settings.\n"
                                      "%1 COMMAND --help tells more about one command.")
                           .arg(programName));
    page += QStringLiteral(".SH OPTIONS\n") +
            optionEntry(QStringLiteral("-h, --help"), {}, QStringLiteral("List the commands.")) +
            optionEntry(QStringLiteral("--version"), {}, QStringLiteral("Show the version."));
    // The commands of one word under one heading, each group of two-word commands under its own.
    QString heading;
    // A heading is written only when it differs from the last one. Adjacent groups with empty
    // names therefore share one COMMANDS section, while each named group gets its own heading and
    // summary paragraph.
    for (const CommandGroup& group : groups) {
        const QString groupHeading =
            group.name.isEmpty()
                ? QStringLiteral("COMMANDS")
                : QStringLiteral("\"%1 COMMANDS\"").arg(roff(group.name.toUpper()));
        if (groupHeading != heading)
            page += QStringLiteral(".SH ") + groupHeading + QLatin1Char('\n');
        heading = groupHeading;
        if (!group.name.isEmpty())
            page += paragraphs(group.summary);
        for (const AdminCommand& command : group.commands)
            page += commandEntry(command);
    }
    page += exitStatus();
    page += QStringLiteral(".SH FILES\n.TP\n.I ~/.config/Olvarin Software/Kivaro.conf\n"
                           "The settings: DataPath, Documents, Reports and Backups "
                           "(under $XDG_CONFIG_HOME when it is set).\n");
    page += QStringLiteral(".SH \"SEE ALSO\"\n.BR kivaro (1)\n");
    return page;
}
