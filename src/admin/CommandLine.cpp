/*
 * Parses one admin command's arguments against its declared options and positional names, and
 * builds the help texts for a command, a group and the whole program. A CommandLine is built from
 * an AdminCommand and the raw arguments. It first moves negative numbers behind "--" so the parser
 * keeps them as arguments, then checks the count of arguments. Handlers then read values through
 * it or through existingPath, requiredValue and positiveNumber, each of which throws UsageError on
 * bad input. The help builders share wrapped, optionHelp and commandList for their layout.
 */
#include "CommandLine.h"

#include "CommandError.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Tells whether a flag will use the next argument as its value. A flag that carries its own value
// after '=' needs nothing more, and an unknown name is treated as taking no value.
bool takesValue(const QString& argument, const QList<QCommandLineOption>& options)
{
    if (argument.contains(QLatin1Char('=')))
        return false;
    QString name = argument;
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    for (const QCommandLineOption& option : options)
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    return false;
}

// A negative amount ("-3") is an argument, to be refused as an amount, not an unknown option: no
// option's name begins with a digit. The options go first, then every argument after "--".
QStringList withNegativeNumbersAsArguments(const QStringList& arguments,
                                           const QList<QCommandLineOption>& options)
{
    // Matches a dash followed by a digit, a dot or a dollar sign, so "-3", "-.5" and "-$4" are all
    // treated as arguments.
    static const QRegularExpression negative(QStringLiteral("^-[\\d.$]"));
    QStringList flags;
    QStringList given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            given << arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || negative.match(argument).hasMatch()) {
            given << argument;
            continue;
        }
        flags << argument;
        // The value is taken even if it looks like a negative number. So "--rate 5 -3" becomes
        // "--rate 5 -- -3", and "--rate -3" gives -3 to the option.
        if (takesValue(argument, options) && i + 1 < arguments.size())
            flags << arguments.at(++i);
    }
    // Putting "--" before the gathered arguments makes the parser read each of them as positional,
    // dashes and all.
    return flags + QStringList(QStringLiteral("--")) + given;
}

QString usageOf(const AdminCommand& command)
{
    QString usage = programName + QLatin1Char(' ') + command.name;
    if (!command.options.isEmpty())
        usage += QStringLiteral(" [options]");
    for (const QString& argument : command.arguments)
        usage += QLatin1Char(' ') + argument;
    return usage;
}

QString optionHelp(const QCommandLineOption& option)
{
    QString names = QStringLiteral("--") + option.names().first();
    if (!option.valueName().isEmpty())
        names += QLatin1Char(' ') + option.valueName();
    // Only the option's first name is shown. The name and its value are padded to 22 columns so
    // the descriptions line up.
    return QStringLiteral("  %1  %2\n").arg(names.leftJustified(22), option.description());
}

// Paragraphs broken into lines that fit a terminal.
QString wrapped(const QString& text)
{
    constexpr int width = 78;
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A word longer than the width still goes on a line of its own, since a line is only
            // broken once it already holds a word.
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // An empty paragraph still adds an empty line, which keeps blank lines between paragraphs.
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QString helpOf(const AdminCommand& command)
{
    QString help = QStringLiteral("Usage: %1\n\n%2\n%3\n")
                       .arg(usageOf(command), command.summary, wrapped(command.description));
    help += QStringLiteral("\nOptions:\n");
    for (const QCommandLineOption& option : command.options)
        help += optionHelp(option);
    // The help option is listed last because the constructor adds it to every command's parser.
    help +=
        optionHelp(QCommandLineOption(QStringLiteral("help"), QStringLiteral("Show this help.")));
    return help;
}

namespace {
QString commandList(const std::vector<AdminCommand>& commands)
{
    QString list;
    for (const AdminCommand& command : commands)
        list +=
            QStringLiteral("  %1  %2\n")
                .arg((command.name + QLatin1Char(' ') + command.arguments.join(QLatin1Char(' ')))
                         .leftJustified(24),
                     command.summary);
    return list;
}
} // namespace

CommandLine::CommandLine(const AdminCommand& command, const QStringList& arguments)
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."))
{
    m_parser.addOptions(command.options);
    m_parser.addOption(m_help);
    // QCommandLineParser::parse treats the first entry as the program name, so programName is put
    // in front.
    if (!m_parser.parse(QStringList(programName) +
                        withNegativeNumbersAsArguments(arguments, command.options)))
        throw UsageError(QStringLiteral("%1: %2").arg(command.name, m_parser.errorText()));
    // A help request skips the argument checks, so "--help" works without the required arguments.
    if (helpWanted())
        return;
    const QStringList given = m_parser.positionalArguments();
    // The missing names are listed in order. With arguments FILE DATE and one given, the message
    // names only DATE.
    if (given.size() < command.arguments.size())
        throw UsageError(QStringLiteral("%1 needs %2 (see %3 %1 --help)")
                             .arg(command.name,
                                  command.arguments.mid(given.size()).join(QLatin1Char(' ')),
                                  programName));
    if (given.size() > command.arguments.size())
        throw UsageError(QStringLiteral("%1: unexpected argument \"%2\"")
                             .arg(command.name, given.at(command.arguments.size())));
    // Even an argument given as an explicitly empty string is refused and reported by its declared
    // name.
    for (int i = 0; i < given.size(); ++i)
        if (given.at(i).isEmpty())
            throw UsageError(
                QStringLiteral("%1: %2 is empty").arg(command.name, command.arguments.at(i)));
}

bool CommandLine::helpWanted() const
{
    return m_parser.isSet(m_help);
}

// Once the constructor has passed its checks without a help request, the index is valid for every
// index below the count of declared arguments.
QString CommandLine::argument(int index) const
{
    return m_parser.positionalArguments().at(index);
}

bool CommandLine::isSet(const QString& option) const
{
    return m_parser.isSet(option);
}

QString CommandLine::value(const QString& option) const
{
    return m_parser.value(option);
}

QStringList CommandLine::values(const QString& option) const
{
    return m_parser.values(option);
}

// The fallback is returned only when the option is absent. "0", "-2" or "abc" throw an error
// instead.
int CommandLine::positiveNumber(const QString& option, int fallback) const
{
    if (!isSet(option))
        return fallback;
    bool ok = false;
    const int number = value(option).toInt(&ok);
    if (!ok || number < 1)
        throw UsageError(QStringLiteral("--%1 needs a whole number of at least 1, not \"%2\"")
                             .arg(option, value(option)));
    return number;
}

QString existingPath(const CommandLine& line, int index, const QString& what)
{
    const QString path = line.argument(index);
    // Any existing file or directory passes the check.
    if (!QFileInfo::exists(path))
        throw UsageError(QStringLiteral("%1 \"%2\" does not exist").arg(what, path));
    return path;
}

QCommandLineOption forceOption(const QString& what)
{
    return QCommandLineOption(QStringLiteral("force"), what);
}

QString helpOf(const CommandGroup& group)
{
    return QStringLiteral("Usage: %1 %2 COMMAND [options] [arguments]\n%3\n\nCommands:\n")
               .arg(programName, group.name, wrapped(group.summary)) +
           commandList(group.commands) +
           QStringLiteral("\n%1 %2 COMMAND --help tells more about one command.\n")
               .arg(programName, group.name);
}

// The commands of all groups are joined into one list, in group order, with no group headings.
QString overviewOf(const std::vector<CommandGroup>& groups)
{
    QString help = QStringLiteral("Usage: %1 COMMAND [options] [arguments]\n%2\n\nCommands:\n")
                       .arg(programName, programPurpose);
    for (const CommandGroup& group : groups)
        help += commandList(group.commands);
    help += QStringLiteral("\n%1 COMMAND --help tells more about one command.\n").arg(programName);
    return help;
}

QString requiredValue(const CommandLine& line, const QString& command, const QString& option,
                      const QString& valueName)
{
    // An option given with an empty value, as "--x=", counts as set and returns the empty string.
    if (!line.isSet(option))
        throw UsageError(QStringLiteral("%1 needs --%2 %3 (see %4 %1 --help)")
                             .arg(command, option, valueName, programName));
    return line.value(option);
}
