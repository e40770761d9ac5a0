#include "Connection.h"

#include "DatabaseError.h"
#include "NameCollation.h"
#include "RegisterLocation.h"
#include "Schema.h"
#include "ServerSession.h"
#include "SqlFunctions.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kivaro-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Short enough that the window never looks hung; the wait cursor shows meanwhile.
constexpr int lockWaitMs = 2000;

std::function<void(bool)>& waitIndicator()
{
    static std::function<void(bool)> indicator;
    return indicator;
}

bool& waiting()
{
    static bool flag = false;
    return flag;
}

// SQLite asks again and again while another program holds the lock; giving 0 gives up.
int waitForLock(void*, int attempt)
{
    static QElapsedTimer waited;
    if (attempt == 0) {
        waited.start();
        if (!waiting() && waitIndicator()) {
            waiting() = true;
            waitIndicator()(true);
        }
    }
    if (waited.elapsed() >= lockWaitMs)
        return 0;
    QThread::msleep(20);
    return 1;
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
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::close()
{
    forgetPrepared();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen())
        db.close();
}

void Connection::forgetPrepared()
{
    m_prepared.clear();
}

std::optional<QSqlQuery> Connection::takePrepared(const QString& text)
{
    if (!m_prepared.contains(text))
        return std::nullopt;
    return m_prepared.take(text);
}

void Connection::keepPrepared(const QString& text, QSqlQuery query)
{
    // A program runs a few dozen texts; more means texts made up on the fly, not worth keeping.
    constexpr size_t mostKept = 64;
    if (!isServer() || m_lost || !isConnected())
        return;
    if (size_t(m_prepared.size()) >= mostKept)
        m_prepared.clear();
    m_prepared.insert(text, std::move(query));
}

QString Connection::messageOf(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

DatabaseError::Cause Connection::causeOf(const QSqlError& error)
{
    // PostgreSQL's SQLSTATE for a right the role lacks (insufficient_privilege).
    return error.nativeErrorCode() == QLatin1String("42501") ? DatabaseError::Cause::AccessDenied
                                                             : DatabaseError::Cause::Other;
}

DatabaseError Connection::errorOf(const QSqlError& error)
{
    return DatabaseError(messageOf(error), causeOf(error));
}

void Connection::setWaitIndicator(std::function<void(bool)> indicator)
{
    waitIndicator() = std::move(indicator);
}

void Connection::endWait()
{
    if (!waiting())
        return;
    waiting() = false;
    if (waitIndicator())
        waitIndicator()(false);
}

bool Connection::fileIsGone() const
{
    return !m_path.isEmpty() && !QFileInfo(m_path).isFile();
}

DatabaseError Connection::failure(const QSqlError& error, Access access)
{
    const QString driverText = messageOf(error);
    noteLostConnection(driverText);
    bool known = false;
    // A server's codes are SQLSTATEs, not SQLite's numbers.
    const int code = isServer() ? 0 : error.nativeErrorCode().toInt(&known);
    const int primary = code & 0xff;
    const QString state = isServer() ? error.nativeErrorCode() : QString();
    // A lock not granted in time, a deadlock or a clash with another writer: the write may be
    // tried again as it stands.
    const bool busy = isServer()
                          ? state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
                                state == QLatin1String("40001")
                          : known && primary == SQLITE_BUSY;
    const bool full =
        isServer() ? state == QLatin1String("53100") : known && primary == SQLITE_FULL;
    const QString outcome = access == Access::Write || m_writing
                                ? QStringLiteral("nothing was saved")
                                : QStringLiteral("it could not be read just now");
    QString what;
    if (m_lost)
        what = QStringLiteral("The connection to the register's server was lost; %1. Kivaro "
                              "connects again at your next action")
                   .arg(outcome);
    else if (busy)
        what = QStringLiteral("Another program is writing the register; %1. Try again in a "
                              "moment")
                   .arg(outcome);
    else if (full)
        what = QStringLiteral("The disk that holds the register is full; %1").arg(outcome);
    else if ((known && code == SQLITE_READONLY_DBMOVED) ||
             (known &&
              (primary == SQLITE_READONLY || primary == SQLITE_IOERR ||
               primary == SQLITE_CANTOPEN) &&
              fileIsGone()))
        what = QStringLiteral("The register %1 was moved or removed while Kivaro was running; %2. "
                              "Restart Kivaro")
                   .arg(QDir::toNativeSeparators(m_path), outcome);
    else if (known && primary == SQLITE_READONLY)
        what = QStringLiteral("The register %1 cannot be written (it is read-only); %2")
                   .arg(QDir::toNativeSeparators(m_path), outcome);
    if (what.isEmpty())
        return DatabaseError(driverText, causeOf(error));
    return DatabaseError(what + QStringLiteral(" (") + driverText + QStringLiteral(")."));
}

void Connection::setDatabase(const QString& path)
{
    if (path == m_path)
        return;
    if (QSqlDatabase::contains(m_name)) {
        close();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_path = path;
    m_serverUser.clear();
    m_serverSchema.clear();
    m_lost = false;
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
    if (RegisterLocation::isServerAddress(m_path)) {
        openServer(RegisterLocation(m_path));
        return;
    }
    if (QFileInfo(m_path).isDir())
        throw DatabaseError(
            QStringLiteral("The register database \"%1\" is a folder, not a database file")
                .arg(m_path));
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
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        throw DatabaseError(QStringLiteral("Cannot open the register database \"%1\": %2")
                                .arg(m_path, messageOf(db.lastError())));
    sqlite3* handle = sqliteHandle(db);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_handler(handle, waitForLock, nullptr);
    registerSqlFunctions(db);
    registerNameCollation(handle, QLocale());
    refuseForeignSchema();
}

namespace {
DatabaseError serverRefusal(const RegisterLocation& location, const QString& what)
{
    return DatabaseError(QStringLiteral("Cannot open the register database \"%1\": %2")
                             .arg(location.displayName(), what));
}

std::function<QString(const QString&)>& passwordPrompt()
{
    static std::function<QString(const QString&)> prompt;
    return prompt;
}

QString firstValue(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        throw DatabaseError(Connection::messageOf(query.lastError()));
    return query.value(0).toString();
}

// Why the open database cannot serve as the register; empty when it can.
QString serverProblem(QSqlDatabase& db, const RegisterLocation& location)
{
    if (Schema::holdsNothing(db))
        return QStringLiteral("the database holds no Kivaro register; make one with: "
                              "kivaro-admin init --server %1")
            .arg(location.displayName());
    const int version = Schema::versionOf(db);
    if (version >= 0 && version < Schema::CurrentVersion &&
        Schema::deviationsFromItsVersion(db).isEmpty())
        throw OlderRegisterError(
            QStringLiteral("The register database \"%1\" was made by an older Kivaro (schema "
                           "version %2) and must be upgraded before it opens")
                .arg(location.displayName())
                .arg(version),
            version);
    const QStringList deviations = Schema::deviationsOf(db);
    if (!deviations.isEmpty())
        return QStringLiteral("it is not as Kivaro made it and was not opened: it holds %1")
            .arg(deviations.first());
    return {};
}

// A typed password lives on in the driver's and libpq's memory for as long as the connection does
// (libpq keeps it to connect again), beyond the program's reach: from the moment one is asked for,
// no core dump of this process may carry it.
void keepOutOfCoreDumps()
{
#ifdef Q_OS_LINUX
    prctl(PR_SET_DUMPABLE, 0);
#endif
}

// libpq's words for a connection that is gone: the server restarted, the network broke, or an
// administrator ended the session.
bool saysConnectionIsGone(const QString& text)
{
    for (const char* words :
         {"server closed the connection unexpectedly", "no connection to the server",
          "terminating connection due to", "could not send data to server",
          "could not receive data from server", "connection to server was lost",
          "SSL connection has been closed unexpectedly", "the connection to the server was lost"})
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

void Connection::setPasswordPrompt(std::function<QString(const QString& registerName)> prompt)
{
    passwordPrompt() = std::move(prompt);
}

// The password comes from libpq's password file, service file or environment; only when the
// server asks for one that none of them gives is the user asked, and the password is forgotten
// once the connection is made.
bool Connection::openServerDatabase(QSqlDatabase& db, const RegisterLocation& location)
{
    if (db.open())
        return true;
    if (!RegisterLocation::asksForPassword(messageOf(db.lastError())) || !passwordPrompt())
        return false;
    keepOutOfCoreDumps();
    QString password = passwordPrompt()(location.displayName());
    if (password.isEmpty())
        return false;
    db.setPassword(password);
    const bool opened = db.open();
    // The connection's copy goes first, so that ours is the only one left and is overwritten in
    // place rather than copied.
    db.setPassword(QString());
    password.fill(QChar(u' '));
    return opened;
}

void Connection::openServer(const RegisterLocation& location)
{
    if (!location.problem().isEmpty())
        throw serverRefusal(location, location.problem());
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw serverRefusal(location, QStringLiteral("this computer lacks Qt's PostgreSQL driver "
                                                     "(QPSQL, Debian package libqt6sql6-psql)"));
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? database()
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    location.applyTo(db);
    if (!openServerDatabase(db, location))
        throw serverRefusal(location, location.connectFailure(messageOf(db.lastError())));
    QString problem;
    try {
        ServerSession::settle(db, location);
        // Another writer's lock is waited for as long as on a register file, then said as such.
        firstValue(
            db, QStringLiteral("select set_config('lock_timeout', '%1', false)").arg(lockWaitMs));
        problem = serverProblem(db, location);
        if (problem.isEmpty()) {
            m_serverUser = firstValue(db, QStringLiteral("select current_user"));
            m_serverSchema = firstValue(db, QStringLiteral("select current_schema()"));
        }
    } catch (const OlderRegisterError&) {
        db.close();
        throw;
    } catch (const DatabaseError& e) {
        problem = e.message();
    }
    if (problem.isEmpty())
        return;
    db.close();
    throw serverRefusal(location, problem);
}

bool Connection::mayRunAgainAfter(const QSqlError& error, Access access)
{
    if (!isServer() || m_writing)
        return false;
    // feature_not_supported: what the server says when a kept statement's result would change.
    if (error.nativeErrorCode() == QLatin1String("0A000")) {
        forgetPrepared();
        return true;
    }
    // A read found the connection gone (the server restarted): it is read again on a new one. A
    // write may have been done before the connection went, so it is never run again.
    if (access != Access::Read || !saysConnectionIsGone(messageOf(error)))
        return false;
    m_lost = false;
    close();
    connect();
    return true;
}

bool Connection::isServer() const
{
    return RegisterLocation::isServerAddress(m_path);
}

void Connection::noteLostConnection(const QString& driverText)
{
    if (!isServer() || !saysConnectionIsGone(driverText))
        return;
    m_lost = true;
}

void Connection::reconnectIfLost(Access access)
{
    // libpq may find the connection gone on its own, reading a notification, before any statement
    // fails.
    const bool closedUnderneath = !m_lost && isServer() && !m_serverUser.isEmpty() &&
                                  QSqlDatabase::contains(m_name) && !database().isOpen();
    if (!m_lost && !closedUnderneath)
        return;
    // Within a transaction its first statements went with the connection: the action is told so.
    if (m_writing)
        throw failure(QSqlError(QString(),
                                QStringLiteral("server closed the connection unexpectedly"),
                                QSqlError::ConnectionError),
                      access);
    m_lost = false;
    close();
    connect();
}

// A server restarted or an administrator's ending of the session is only found out by the next
// statement. Before a write starts, one cheap read finds it out instead, and the write goes to a
// new connection: nothing of it has run yet, so nothing can run twice.
void Connection::reconnectIfServerWentAway()
{
    if (!isServer())
        return;
    QSqlQuery probe(database());
    if (probe.exec(QStringLiteral("select 1")))
        return;
    if (!saysConnectionIsGone(messageOf(probe.lastError())))
        throw failure(probe.lastError(), Access::Write);
    m_lost = false;
    close();
    connect();
}

// A file whose schema is not exactly the program's own may hide triggers or views that change
// what a save or a removal does: it is not opened at all.
void Connection::refuseForeignSchema()
{
    QSqlDatabase db = database();
    QStringList deviations;
    int version = Schema::CurrentVersion;
    try {
        deviations = Schema::deviationsOf(db);
        if (deviations.isEmpty() && !Schema::holdsNothing(db))
            version = Schema::versionOf(db);
        endWait();
    } catch (const DatabaseError&) {
        endWait();
        db.close();
        throw;
    }
    if (deviations.isEmpty() && version == Schema::CurrentVersion)
        return;
    db.close();
    if (deviations.isEmpty())
        throw OlderRegisterError(
            QStringLiteral("The register database \"%1\" was made by an older Kivaro (schema "
                           "version %2) and must be upgraded before it opens")
                .arg(m_path)
                .arg(version),
            version);
    throw DatabaseError(QStringLiteral("The register database \"%1\" is not as Kivaro made it "
                                       "and was not opened: it holds %2")
                            .arg(m_path, deviations.first()));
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
    reconnectIfLost(Access::Write);
    if (!isConnected())
        throw DatabaseError(QStringLiteral("The database is not connected"));
    reconnectIfServerWentAway();
    QSqlDatabase db = database();
    const bool started = db.transaction();
    endWait();
    if (!started)
        throw failure(db.lastError(), Access::Write);
    m_writing = true;
}

void Connection::commit()
{
    QSqlDatabase db = database();
    const bool committed = db.commit();
    endWait();
    if (!committed)
        throw failure(db.lastError(), Access::Write);
    m_writing = false;
}

void Connection::rollback()
{
    m_writing = false;
    if (isConnected())
        database().rollback();
}
