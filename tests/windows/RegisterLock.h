/*
 * Holds the register as another program would, for tests of how the windows behave while it is
 * locked. The constructor opens a connection under a name that belongs only to this object. On
 * SQLite it runs the given begin statement. On a server it instead takes LOCK TABLE on the
 * register's tables: ACCESS EXCLUSIVE mode when the begin text contains EXCLUSIVE, otherwise
 * EXCLUSIVE mode. release rolls back and closes the connection, and may be called early. The
 * destructor calls release again, where it finds the connection closed and does nothing, then
 * removes the named connection.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "RegisterLocation.h"
#include "TestRegister.h"

// Another program's hold on the register, as the sqlite3 shell takes it: "BEGIN EXCLUSIVE" keeps
// every other connection from reading and writing, "BEGIN IMMEDIATE" from writing only. On a
// server the same holds are the table locks of another session's transaction.
class RegisterLock
{
public:
    RegisterLock(const QString& databasePath, const QString& begin)
        : m_name(QStringLiteral("other-program-%1").arg(++counter()))
    {
        if (TestRegister::onServer()) {
            lockServer(databasePath, begin);
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(databasePath);
        // A lock that cannot be taken stops the whole run with qFatal.
        if (!db.open() || !QSqlQuery(db).exec(begin))
            qFatal("fixture: cannot lock %s: %s", qPrintable(databasePath),
                   qPrintable(db.lastError().text()));
    }
    ~RegisterLock()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copying is deleted because each object owns its named connection and removes it when
    // destroyed.
    RegisterLock(const RegisterLock&) = delete;
    RegisterLock& operator=(const RegisterLock&) = delete;

    void release()
    {
        // Passing false keeps the lookup from reopening a connection that is already closed.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }

private:
    void lockServer(const QString& address, const QString& begin)
    {
        const RegisterLocation location(address);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        location.applyTo(db);
        const QString mode = begin.contains(QLatin1String("EXCLUSIVE"))
                                 ? QStringLiteral("ACCESS EXCLUSIVE")
                                 : QStringLiteral("EXCLUSIVE");
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN")) ||
            !QSqlQuery(db).exec(QStringLiteral("LOCK TABLE members, nonmembers, noshow, "
                                               "deletions, kivmaster, documents, history IN %1 "
                                               "MODE")
                                    .arg(mode)))
            qFatal("fixture: cannot lock %s: %s", qPrintable(address),
                   qPrintable(db.lastError().text()));
    }

    static int& counter()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
};
