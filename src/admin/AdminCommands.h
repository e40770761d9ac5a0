#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <vector>

class QTextStream;
class CommandLine;

// One command of kivaro-admin. A new command is one more row in adminCommands().
struct AdminCommand
{
    QString name;
    QStringList arguments; // the positional arguments, by the names its help gives them
    QString summary;       // one line for the overview
    QString description;   // the rest of its --help
    QList<QCommandLineOption> options;
    int (*run)(const CommandLine& line, QTextStream& out, QTextStream& in);
};

// Every command, in the order the overview lists them.
const std::vector<AdminCommand>& adminCommands();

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
    // The option's value as a whole number of at least 1; fallback when it is not given.
    int positiveNumber(const QString& option, int fallback) const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};

// Runs kivaro-admin on its arguments (without the program's name); a question is answered on in.
// Every file and folder it creates is its owner's only. A failure is printed to err as one line.
// Returns the exit code: 0 done, 1 failed (or the register is damaged), 2 the command line makes
// no sense.
int runAdmin(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err);
