#pragma once

#include "CommandError.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <vector>

// A command line that makes no sense: exit code 2, before anything was touched.
class UsageError : public CommandError
{
public:
    using CommandError::CommandError;
};

class QTextStream;
class CommandLine;

inline const QString programName = QStringLiteral("kivaro-admin");
// What the program is for, as its overview and its manual page say it.
inline const QString programPurpose =
    QStringLiteral("Creates, imports, backs up and checks the Kivaro register.");

// One command of kivaro-admin. A new command is one more row in its group.
struct AdminCommand
{
    QString name;
    QStringList arguments; // the positional arguments, by the names its help gives them
    QString summary;       // one line for the overview
    QString description;   // the rest of its --help
    QList<QCommandLineOption> options;
    int (*run)(const CommandLine& line, QTextStream& out, QTextStream& in, QTextStream& err);
};

// The commands one file declares, in the order the overview lists them. Commands of two words
// ("dues pay") share their first as the group's name, and "kivaro-admin NAME --help" lists them.
struct CommandGroup
{
    QString name; // empty when its commands are of one word
    QString summary;
    std::vector<AdminCommand> commands;
};

// The arguments given to one command, checked against what it takes.
class CommandLine
{
public:
    // Throws UsageError for an unknown option or a wrong number of arguments.
    CommandLine(const AdminCommand& command, const QStringList& arguments);

    bool helpWanted() const;
    QString argument(int index) const;
    bool isSet(const QString& option) const;
    QString value(const QString& option) const;
    // Every value of an option that may be given more than once, in the order given.
    QStringList values(const QString& option) const;
    // The option's value as a whole number of at least 1; fallback when it is not given.
    int positiveNumber(const QString& option, int fallback) const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};

// The value of an option the command cannot do without; a UsageError naming it when not given.
QString requiredValue(const CommandLine& line, const QString& command, const QString& option,
                      const QString& valueName);

// The argument at index, a path that must exist; throws UsageError naming it as what.
QString existingPath(const CommandLine& line, int index, const QString& what);
QCommandLineOption forceOption(const QString& what);

// The --help of one command, and of a group of two-word commands.
QString helpOf(const AdminCommand& command);
QString helpOf(const CommandGroup& group);
// "kivaro-admin --help": every group's commands.
QString overviewOf(const std::vector<CommandGroup>& groups);
