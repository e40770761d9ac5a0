/*
 * Dispatches the admin command line. A fixed list of command groups is flattened into one command
 * table; the first one or two arguments pick a command, or a group's help, and the rest go to that
 * command's CommandLine. runAdmin turns each kind of thrown error into one line on err and an exit
 * code.
 */
#include "AdminCommands.h"

#include "CommandGroups.h"
#include "CommandLine.h"
#include "DatabaseError.h"
#include "OwnerOnly.h"
#include "uLib.h"

#include <QTextStream>

const std::vector<CommandGroup>& commandGroups()
{
    // Built on first use and kept for the life of the process; this order is the order of the
    // overview and of the name search.
    static const std::vector<CommandGroup> groups = {
        registerCommands(), safetyCommands(),     printoutCommands(), duesCommands(),
        claimCommands(),    assessmentCommands(), memberCommands(),   groupCommands()};
    return groups;
}

const std::vector<AdminCommand>& adminCommands()
{
    static const std::vector<AdminCommand> commands = [] {
        std::vector<AdminCommand> all;
        for (const CommandGroup& group : commandGroups())
            all.insert(all.end(), group.commands.begin(), group.commands.end());
        return all;
    }();
    return commands;
}

namespace {
// A command of two words ("dues pay") is named by the first two arguments.
const AdminCommand& commandNamed(const QString& name, const QString& second)
{
    // The two-word form wins: with arguments dues pay 12 the one-word search never runs.
    const QString twoWords = name + QLatin1Char(' ') + second;
    for (const AdminCommand& command : adminCommands())
        if (command.name == twoWords)
            return command;
    QStringList following;
    for (const AdminCommand& command : adminCommands()) {
        if (command.name == name)
            return command;
        if (command.name.startsWith(name + QLatin1Char(' ')))
            following << command.name.section(QLatin1Char(' '), 1);
    }
    // Only the first word of a two-word family was given, e.g. dues with nothing after it, so the
    // error lists the second words that would complete it.
    if (!following.isEmpty())
        throw UsageError(QStringLiteral("%1 needs one of %2 (see %3 --help)")
                             .arg(name, following.join(QStringLiteral(", ")), programName));
    throw UsageError(
        QStringLiteral("unknown command \"%1\" (see %2 --help)").arg(name, programName));
}

// The group of two-word commands whose first word is name; null when there is none.
const CommandGroup* groupNamed(const QString& name)
{
    for (const CommandGroup& group : commandGroups())
        if (!group.name.isEmpty() && group.name == name)
            return &group;
    return nullptr;
}

bool isHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

QString oneLine(QString message)
{
    return message.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& in,
                   QTextStream& err)
{
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("no command given (see %1 --help)").arg(programName));
    const QString& first = arguments.first();
    if (isHelp(first)) {
        out << overviewOf(commandGroups());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        out << programName << ' ' << GetAppVersion() << '\n';
        return 0;
    }
    // A group name followed by --help or -h prints that group's help; a group name alone falls
    // through to commandNamed.
    if (const CommandGroup* group = groupNamed(first); group && isHelp(arguments.value(1))) {
        out << helpOf(*group);
        return 0;
    }
    const AdminCommand& command = commandNamed(first, arguments.value(1));
    // The command's own words are dropped: a two-word name has one space, so the arguments from
    // index 2 on are passed.
    const CommandLine line(command, arguments.mid(int(command.name.count(QLatin1Char(' '))) + 1));
    if (line.helpWanted()) {
        out << helpOf(command);
        return 0;
    }
    return command.run(line, out, in, err);
}
} // namespace

int runAdmin(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err)
{
    // The scope lives until runAdmin returns, so it covers every command's run.
    const OwnerOnly::CreationScope ownerOnly;
    // Every caught error except UsageError keeps 1; UsageError sets 2, and a run that returns
    // gives its own code.
    int code = 1;
    try {
        code = runCommandLine(arguments, out, in, err);
    } catch (const UsageError& e) {
        err << programName << ": " << oneLine(e.message()) << '\n';
        code = 2;
    } catch (const CommandError& e) {
        err << programName << ": " << oneLine(e.message()) << '\n';
    } catch (const OlderRegisterError& e) {
        err << programName << ": " << oneLine(e.message()) << "; " << programName
            << " upgrade brings it up\n";
    } catch (const DatabaseError& e) {
        err << programName << ": " << oneLine(e.message()) << '\n';
    }
    // Both streams are flushed on every path, including after a reported error.
    out.flush();
    err.flush();
    return code;
}
