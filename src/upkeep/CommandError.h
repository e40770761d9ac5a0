#pragma once

#include <QString>
#include <stdexcept>

// A command that could not do its work. Thrown to the one place that prints it; exit code 1.
class CommandError : public std::runtime_error
{
public:
    explicit CommandError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
