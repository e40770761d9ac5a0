#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the data layer: whatever the driver or the register refuses arrives here
// with a message fit to show the user.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
