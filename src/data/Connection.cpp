#include "Connection.h"

#include "DatabaseError.h"
#include "SqlFunctions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kivaro-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isAccessFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("accdb") || suffix == QLatin1String("mdb");
}
} // namespace

Connection::Connection() : m_name(nextConnectionName()) {}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString Connection::messageOf(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

void Connection::setDatabase(const QString& path)
{
    if (path == m_path)
        return;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_path = path;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isConnected() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::connect()
{
    if (isConnected())
        return;
    if (!QFileInfo(m_path).isFile())
        throw DatabaseError(
            QStringLiteral("The register database \"%1\" does not exist").arg(m_path));
    if (isAccessFile(m_path))
        openAccess();
    else
        openSqlite();
}

void Connection::openSqlite()
{
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? database()
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw: never create a file that is not there.
    db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DatabaseError(QStringLiteral("Cannot open the register database \"%1\": %2")
                                .arg(m_path, messageOf(db.lastError())));
    registerSqlFunctions(db);
}

void Connection::openAccess()
{
#ifdef Q_OS_WIN
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        QSqlDatabase db = QSqlDatabase::contains(m_name)
                              ? database()
                              : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(
            QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=%1").arg(m_path));
        if (db.open())
            return;
        throw DatabaseError(QStringLiteral("Cannot open the Access database \"%1\": %2")
                                .arg(m_path, messageOf(db.lastError())));
    }
#endif
    throw DatabaseError(
        QStringLiteral("\"%1\" is a Microsoft Access file, which this computer cannot "
                       "open. Import it first with: kivaro-admin import-access")
            .arg(m_path));
}

void Connection::startTransaction()
{
    if (!isConnected())
        throw DatabaseError(QStringLiteral("The database is not connected"));
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DatabaseError(messageOf(db.lastError()));
}

void Connection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw DatabaseError(messageOf(db.lastError()));
}

void Connection::rollback()
{
    if (isConnected())
        database().rollback();
}
