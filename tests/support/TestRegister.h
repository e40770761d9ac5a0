#pragma once

#include "uDataModule.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

// A throw-away register for one test: a fresh database with the six tables, a documents folder,
// and the settings that point the program at them. The database is a file, or, when the test runs
// for the server (KIVARO_TEST_REGISTER_KIND=server), a schema of its own on the test server that
// KIVARO_TEST_PG_URI names; without that server the test exits as skipped.
class TestRegister
{
public:
    TestRegister();
    ~TestRegister();

    static constexpr int SkippedForNoServer = 77;
    static bool onServer();
    // The test server's address; exits the test as skipped when there is none.
    static QString serverAddress();

    QString root() const { return m_dir.path(); }
    // The register file, or the server address (with its own schema) on the server.
    QString databasePath() const;
    QString documentsPath() const;

    // The program's settings as a data module reads them: this register, or any path given; the
    // two settings nobody reads say "unused".
    TDM::SettingReader settingsReader() const;
    static TDM::SettingReader settingsNaming(const QString& dataPath,
                                             const QString& documents = {});

    // Both forget the choices remembered so far, and refuse to run unless the settings are the
    // test's own (ctest gives each test a config folder in the build), so a test run by hand never
    // touches a user's real settings.
    void writeSettings() const;
    static void removeSettings();
    static QString settingsFile();
    static bool settingsAreTheTestsOwn();

    // Direct access for building fixtures and checking results, on a connection of its own.
    void exec(const QString& sql, const QVariantMap& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantMap& values = {}) const;
    QList<QVariantMap> rows(const QString& sql) const;
    int insert(const QString& table, const QVariantMap& columns) const;
    // What the register's kind says of a table that is not there.
    static QString missingTableText(const QString& table);
    // Who the history records as writing: the account on a file, the database user on a server.
    static QString expectedWriter();

    // The schema version the register carries, read and written as each kind keeps it.
    int schemaVersion() const;
    void setSchemaVersion(int version) const;
    // Takes the register back to what the given older version of the program made, its rows kept:
    // the tables and objects each later version added are taken away (a server register begins
    // at version 1).
    void makeOlderVersion(int version) const;
    int addMember(const QString& last, const QString& first, const QVariantMap& more = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_connectionName;
    QString m_schema;
    QString m_address;
};
