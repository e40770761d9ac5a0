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

// A register made by an older version of the program: it opens only once it has been upgraded.
class OlderRegisterError : public DatabaseError
{
public:
    OlderRegisterError(const QString& message, int version)
        : DatabaseError(message), m_version(version)
    {
    }
    int version() const { return m_version; }

private:
    int m_version;
};

// A record someone else changed or removed since it was loaded: nothing was written.
class ChangedMeanwhileError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};
