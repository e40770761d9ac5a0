#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the data layer: whatever the driver or the register refuses arrives here
// with a message fit to show the user.
class DatabaseError : public std::runtime_error
{
public:
    enum class Cause
    {
        Other,
        // The database refused this user the right to read or write: the register may be sound.
        AccessDenied
    };
    explicit DatabaseError(const QString& message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause)
    {
    }
    const QString& message() const { return m_message; }
    bool accessDenied() const { return m_cause == Cause::AccessDenied; }

private:
    QString m_message;
    Cause m_cause;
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
