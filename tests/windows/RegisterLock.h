#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Another program's hold on the register, as the sqlite3 shell takes it: "BEGIN EXCLUSIVE" keeps
// every other connection from reading and writing, "BEGIN IMMEDIATE" from writing only.
class RegisterLock
{
public:
    RegisterLock(const QString& databasePath, const QString& begin)
        : m_name(QStringLiteral("other-program-%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(databasePath);
        if (!db.open() || !QSqlQuery(db).exec(begin))
            qFatal("fixture: cannot lock %s: %s", qPrintable(databasePath),
                   qPrintable(db.lastError().text()));
    }
    ~RegisterLock()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }
    RegisterLock(const RegisterLock&) = delete;
    RegisterLock& operator=(const RegisterLock&) = delete;

    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
};
