#pragma once

#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <QStringList>
#include <QTimer>

class Connection;

// Tells the windows that another copy of the program changed the register, so that their lists
// follow without the user doing anything. A server announces each write of another connection;
// a register file is looked at every second for a commit of another connection. The program's
// own writes are not told: the windows list again after them anyway. A burst of writes is told
// once. Anyone who may connect may announce on the server's channel, so a burst of announcements
// is told only when the register's change counter moved.
class RegisterWatch : public QObject
{
    Q_OBJECT

public:
    explicit RegisterWatch(Connection& connection, QObject* parent = nullptr);

    // Whether a change of the tables given (empty: which is not known) may concern the table.
    static bool touches(const QStringList& tables, const QString& table);

    // The change is told again at the next look: the window could not take it just now.
    void later(const QStringList& tables);
    // Reading the change failed. A file is looked at again at the next look; a server is not
    // asked again on nobody's behalf (a reconnection could hang the window), and its next
    // announcement or reconnection brings every change anyway.
    void readFailed(const QStringList& tables);

Q_SIGNALS:
    // The tables another user changed, as the register names them; empty when not known which.
    void changed(const QStringList& tables);

private:
    void look();
    void lookAtFile();
    void lookAtServer();
    void announced(const QString& name, QSqlDriver::NotificationSource source,
                   const QVariant& payload);
    enum class Source
    {
        Announcement, // told only when the change counter moved
        Certain
    };
    void note(const QStringList& tables, Source source = Source::Certain);
    void tell();
    struct Changes
    {
        qint64 count;
        bool settled; // no write the count may hold is still open
    };
    std::optional<Changes> readChanges();
    bool changesMoved();

    Connection& m_connection;
    QTimer m_looks;
    QTimer m_quiet;
    QElapsedTimer m_firstNoted;
    bool m_noted = false;
    QStringList m_tables; // empty with m_noted: every table
    bool m_onlyAnnounced = false;
    qint64 m_changes = -1; // the counter when no write it counted was still open; -1: not known
    qint64 m_dataVersion = -1;
    QPointer<QSqlDriver> m_driver;
    int m_subscription = 0;
};
