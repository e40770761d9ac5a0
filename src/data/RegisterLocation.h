#pragma once

#include <QString>
#include <QStringList>

// Where the DataPath setting says the register is: a register file, or a PostgreSQL database named
// in libpq's URI form (postgresql://user@host:port/dbname?sslmode=...). A password never belongs
// in the settings: libpq's password file, service file or environment supply it, so an address
// that carries one is refused, and no text made here ever contains it.
class QSqlDatabase;

class RegisterLocation
{
public:
    explicit RegisterLocation(const QString& dataPath);

    static bool isServerAddress(const QString& dataPath);
    bool isServer() const { return m_server; }

    // Why the address cannot be used (malformed, or carrying a password); empty when it can.
    const QString& problem() const { return m_problem; }
    // The setting as it may be shown: a server address without its password.
    const QString& displayName() const { return m_display; }

    // What Qt's QPSQL driver takes; empty or -1 leaves the choice to libpq.
    const QString& userName() const { return m_user; }
    const QString& hostName() const { return m_host; }
    int port() const { return m_port; }
    const QString& databaseName() const { return m_database; }
    // The schema that holds the register: the one search_path in the address's options names, or
    // "public". Every statement reaches the register's tables there and nowhere else.
    const QString& schema() const { return m_schema; }
    // The other libpq parameters (sslmode, passfile, ...) as QPSQL's connect options.
    QString connectOptions() const;
    // Points a QPSQL connection at the address: user, host, port, database and the options.
    void applyTo(QSqlDatabase& db) const;

    // True when libpq's refusal is the server asking for a password nothing supplied.
    static bool asksForPassword(const QString& libpqText);
    // libpq's refusal of a connection, said as the user needs to hear it.
    QString connectFailure(const QString& libpqText) const;
    // Empty for a server new enough for the register; otherwise which version it runs.
    static QString serverVersionProblem(int serverVersionNum);

private:
    void parseServerAddress(const QString& address);
    bool takeAuthority(const QString& authority);
    bool takeHosts(const QString& hostSpec);
    bool takePort(const QString& port);
    bool takeParameter(const QString& item);
    bool takeServerOptions(const QString& options);
    bool takeServerSetting(const QString& setting);
    void refuse(const QString& problem);

    bool m_server = false;
    QString m_problem;
    QString m_display;
    QString m_user;
    QString m_host;
    int m_port = -1;
    QString m_database;
    QString m_schema = QStringLiteral("public");
    QStringList m_options; // "key='value'"
};
