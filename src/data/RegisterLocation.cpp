/*
 * Turns the DataPath setting into what a QPSQL connection needs. The constructor decides by the
 * scheme whether the setting names a server, and only then parses it. Parsing first strips any
 * password into m_display, then reads the query parameters, then the authority and the path; the
 * later steps fill only fields still empty, so a query value wins. Each step returns false after
 * refuse records a problem, and the parse stops there. applyTo copies the fields onto a
 * connection, while connectFailure and serverVersionProblem put libpq's and the server's answers
 * into words.
 */
#include "RegisterLocation.h"

#include <QSqlDatabase>

#include <QRegularExpression>
#include <QUrl>

namespace {
// The two URI prefixes libpq takes; a setting starting with neither is a register file. The match
// is case-sensitive.
const QString schemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

// In server_version_num form, major times 10000, so this is 15.0.
constexpr int oldestServer = 150000;

// libpq waits for an unreachable server without end; the window must still open.
const QString defaultConnectTimeout = QStringLiteral("connect_timeout='10'");

QString schemeOf(const QString& text)
{
    for (const QString& scheme : schemes)
        if (text.startsWith(scheme))
            return scheme;
    return {};
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Every '%' must be followed by two hex digits before anything is decoded: "a%2" fails at i = 1,
// since i + 2 = 3 is not below the size 3. On failure decoded is left untouched.
bool decodePercents(const QString& text, QString& decoded)
{
    for (qsizetype i = text.indexOf(u'%'); i != -1; i = text.indexOf(u'%', i + 1))
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
            return false;
    decoded = QUrl::fromPercentEncoding(text.toUtf8());
    return true;
}

// The key is decoded, so a percent-escaped spelling of "password" is caught too. A broken escape
// leaves the key empty, which matches no name.
QString keyOf(const QString& item)
{
    QString key;
    decodePercents(item.section(u'=', 0, 0), key);
    return key;
}

// The address with any password taken out, so that no message can repeat it.
QString withoutPassword(const QString& address, bool& hadPassword)
{
    const QString scheme = schemeOf(address);
    QString rest = address.mid(scheme.size());
    const qsizetype queryStart = rest.indexOf(u'?');
    QString query = queryStart == -1 ? QString() : rest.mid(queryStart + 1);
    if (queryStart != -1)
        rest.truncate(queryStart);
    const qsizetype authorityEnd = rest.indexOf(u'/');
    // The search runs backwards from the first '/', so an '@' in the database name is not taken as
    // the end of the user. With no '/', the whole rest is searched.
    const qsizetype at = rest.lastIndexOf(u'@', authorityEnd == -1 ? -1 : authorityEnd);
    // Only a ':' before the '@' marks a password. For "user:secret@host/db" the colon is at 4 and
    // the '@' at 11, and removing ":secret" leaves "user@host/db".
    const qsizetype colon = at == -1 ? -1 : rest.left(at).indexOf(u':');
    if (colon != -1) {
        rest.remove(colon, at - colon);
        hadPassword = true;
    }
    QStringList kept;
    // Every item whose key is password is dropped wherever it stands; the others keep their order
    // and their encoding.
    for (const QString& item : query.split(u'&'))
        if (keyOf(item) == QLatin1String("password"))
            hadPassword = true;
        else
            kept << item;
    return scheme + rest + (queryStart == -1 ? QString() : u'?' + kept.join(u'&'));
}

QString quoted(QString value)
{
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again: it's becomes 'it\'s'.
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + value + u'\'';
}

QString malformed(const QString& what)
{
    return QStringLiteral("the address is not a valid PostgreSQL address: %1").arg(what);
}

QString versionText(int number)
{
    // From 100000 on the number is major*10000+minor (150002 gives 15.2); below it, major, minor
    // and patch take two digits each (90624 gives 9.6.24).
    if (number >= 100000)
        return QStringLiteral("%1.%2").arg(number / 10000).arg(number % 10000);
    return QStringLiteral("%1.%2.%3").arg(number / 10000).arg(number / 100 % 100).arg(number % 100);
}
} // namespace

RegisterLocation::RegisterLocation(const QString& dataPath)
    : m_server(isServerAddress(dataPath)), m_display(dataPath)
{
    if (m_server)
        parseServerAddress(dataPath);
}

bool RegisterLocation::isServerAddress(const QString& dataPath)
{
    return !schemeOf(dataPath).isEmpty();
}

void RegisterLocation::refuse(const QString& problem)
{
    // Only the first problem is kept, so the message names the step that failed first.
    if (m_problem.isEmpty())
        m_problem = problem;
}

void RegisterLocation::parseServerAddress(const QString& address)
{
    bool hadPassword = false;
    // The password is taken out before anything else, so m_display never holds it, even when the
    // address is refused; the other fields then stay empty.
    m_display = withoutPassword(address, hadPassword);
    if (hadPassword) {
        refuse(QStringLiteral("the address carries a password, and no password is ever stored "
                              "in the settings: remove it from the address and put it in "
                              "~/.pgpass (or the file PGPASSFILE names)"));
        return;
    }
    QString rest = m_display.mid(schemeOf(address).size());
    const qsizetype queryStart = rest.indexOf(u'?');
    // The query comes first because the authority and path steps fill only what it left empty.
    if (queryStart != -1) {
        for (const QString& item : rest.mid(queryStart + 1).split(u'&', Qt::SkipEmptyParts))
            if (!takeParameter(item))
                return;
        rest.truncate(queryStart);
    }
    const qsizetype pathStart = rest.indexOf(u'/');
    // left(-1) gives the whole rest when there is no path.
    if (!takeAuthority(rest.left(pathStart)))
        return;
    QString database;
    // With no path the database stays empty, and libpq chooses it.
    if (pathStart != -1 && !decodePercents(rest.mid(pathStart + 1), database))
        refuse(malformed(QStringLiteral("the database name holds a broken %-escape")));
    else if (m_database.isEmpty())
        m_database = database;
}

bool RegisterLocation::takeAuthority(const QString& authority)
{
    // The last '@' ends the user, so an '@' left inside a name stays with it. Without an '@',
    // mid(0) passes the whole authority on as hosts.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at != -1 && m_user.isEmpty() && !decodePercents(authority.left(at), m_user)) {
        refuse(malformed(QStringLiteral("the user name holds a broken %-escape")));
        return false;
    }
    return takeHosts(authority.mid(at + 1));
}

bool RegisterLocation::takeHosts(const QString& hostSpec)
{
    if (hostSpec.contains(u',')) {
        refuse(QStringLiteral("the address names several servers; Kivaro connects to one"));
        return false;
    }
    QString host = hostSpec;
    QString port;
    // A bracketed IPv6 host: "[::1]:5433" gives close = 4, port "5433" and host "::1". With
    // nothing after ']', the port is empty.
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close == -1) {
            refuse(malformed(QStringLiteral("the IPv6 host lacks its closing \"]\"")));
            return false;
        }
        if (close + 1 < host.size() && host[close + 1] != u':') {
            refuse(malformed(QStringLiteral("unexpected text after the IPv6 host")));
            return false;
        }
        port = host.mid(close + 2);
        host = host.mid(1, close - 1);
    } else if (host.contains(u':')) {
        port = host.section(u':', 1);
        host = host.section(u':', 0, 0);
    }
    QString decodedHost;
    if (!decodePercents(host, decodedHost)) {
        refuse(malformed(QStringLiteral("the host holds a broken %-escape")));
        return false;
    }
    if (m_host.isEmpty())
        m_host = decodedHost;
    // A port already taken from the query (m_port is no longer -1) wins over this one; an empty
    // port leaves -1.
    return port.isEmpty() || m_port != -1 || takePort(port);
}

bool RegisterLocation::takePort(const QString& port)
{
    bool number = false;
    const int value = port.toInt(&number);
    // toInt accepts a leading sign, hence the first-character test, which refuses "+5432". The
    // tests before it already reject an empty text, so front() never sees one.
    if (!number || value < 1 || value > 65535 || !port.front().isDigit()) {
        refuse(
            malformed(QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(port)));
        return false;
    }
    m_port = value;
    return true;
}

// A parameter in the query part wins over the same thing written before it, as in libpq.
bool RegisterLocation::takeParameter(const QString& item)
{
    QString key;
    QString value;
    if (!item.contains(u'=')) {
        refuse(malformed(QStringLiteral("the parameter \"%1\" has no value").arg(item)));
        return false;
    }
    // section(u'=', 1) keeps everything after the first '=', so a value may itself hold '='.
    if (!decodePercents(item.section(u'=', 0, 0), key) ||
        !decodePercents(item.section(u'=', 1), value)) {
        refuse(malformed(QStringLiteral("a parameter holds a broken %-escape")));
        return false;
    }
    if (key == QLatin1String("host") && value.contains(u',')) {
        refuse(QStringLiteral("the address names several servers; Kivaro connects to one"));
        return false;
    }
    // These four overwrite any earlier query value. Any other key is written unquoted into the
    // options, so it may hold only lower-case letters and underscores.
    if (key == QLatin1String("host"))
        m_host = value;
    else if (key == QLatin1String("port"))
        return takePort(value);
    else if (key == QLatin1String("user"))
        m_user = value;
    else if (key == QLatin1String("dbname"))
        m_database = value;
    else if (key.isEmpty() || key.contains(QRegularExpression(QStringLiteral("[^a-z_]")))) {
        refuse(malformed(QStringLiteral("\"%1\" is not a connection parameter").arg(key)));
        return false;
    } else if (key == QLatin1String("options") && !takeServerOptions(value)) {
        return false;
    } else if (value.contains(u';')) {
        // QPSQL takes ";" as the separator of its connect options, even within quotes.
        refuse(QStringLiteral("the value of the parameter \"%1\" holds a \";\", which Kivaro "
                              "cannot pass on")
                   .arg(key));
        return false;
    } else
        m_options << key + u'=' + quoted(value);
    return true;
}

// The server settings the address gives each session. Settings that would make the program reach
// other tables than the register's, switch its triggers off, make it read-only or read dates
// otherwise are refused, naming them; the rest pass on to the server as written.
bool RegisterLocation::takeServerOptions(const QString& options)
{
    // Each setting is written as "-c name=value", "-cname=value" or "--name=value". A lone
    // trailing "-c" and any other word leave setting empty and are refused.
    const QStringList words =
        options.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        QString setting;
        if (word == QLatin1String("-c") && i + 1 < words.size())
            setting = words.at(++i);
        else if (word.startsWith(QLatin1String("-c")) && word.size() > 2)
            setting = word.mid(2);
        else if (word.startsWith(QLatin1String("--")))
            setting = word.mid(2);
        if (setting.isEmpty()) {
            refuse(QStringLiteral("the address's options hold \"%1\", which Kivaro does not pass "
                                  "on; only settings written as -c name=value are")
                       .arg(word));
            return false;
        }
        if (!takeServerSetting(setting))
            return false;
    }
    return true;
}

bool RegisterLocation::takeServerSetting(const QString& setting)
{
    // Names are compared in lower case with '-' read as '_', so "--DateStyle=ISO" and "-c
    // datestyle=ISO" are both caught.
    const QString name = setting.section(u'=', 0, 0).toLower().replace(u'-', u'_');
    const QString value = setting.section(u'=', 1);
    // A single unquoted identifier: "a,b" or "$user" fail. It is lower-cased as PostgreSQL folds
    // unquoted names.
    static const QRegularExpression oneSchema(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (name == QLatin1String("search_path")) {
        if (!oneSchema.match(value).hasMatch()) {
            refuse(QStringLiteral("the address sets search_path to \"%1\"; Kivaro takes it as the "
                                  "one schema that holds the register, a plain name")
                       .arg(value));
            return false;
        }
        m_schema = value.toLower();
        return true;
    }
    for (const char* refused : {"session_replication_role", "default_transaction_read_only",
                                "transaction_read_only", "timezone", "datestyle", "intervalstyle"})
        if (name == QLatin1String(refused)) {
            refuse(QStringLiteral("the address sets %1, which would change what Kivaro's "
                                  "statements do; remove it from the address")
                       .arg(name));
            return false;
        }
    return true;
}

QString RegisterLocation::connectOptions() const
{
    QStringList options = m_options;
    // A connect_timeout written in the address is kept; the default of ten seconds is added only
    // when there is none.
    if (options.filter(QRegularExpression(QStringLiteral("^connect_timeout="))).isEmpty())
        options << defaultConnectTimeout;
    // QPSQL splits its options on ';', which is why takeParameter refuses values that hold one.
    return options.join(u';');
}

QString RegisterLocation::connectFailure(const QString& libpqText) const
{
    // Where libpq gets no user, it uses the local user's name for both the user and the database,
    // and the messages say so.
    const QString host =
        m_host.isEmpty() ? QStringLiteral("the default socket folder") : u'"' + m_host + u'"';
    const QString user =
        m_user.isEmpty() ? QStringLiteral("this computer's user") : u'"' + m_user + u'"';
    const QString database = m_database.isEmpty() ? user : u'"' + m_database + u'"';
    const auto says = [&](const char* text) {
        return libpqText.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    QString what;
    // The tests run in order, most specific first: "password authentication failed" must be tested
    // before the bare "authentication failed". Text that matches none is returned alone, with its
    // whitespace collapsed.
    if (says("could not translate host name"))
        what = QStringLiteral("the server host %1 is unknown").arg(host);
    else if (says("on socket") && (says("No such file or directory") || says("refused")))
        what = QStringLiteral("no PostgreSQL server is running at the socket folder %1").arg(host);
    else if (says("Connection refused"))
        what = QStringLiteral("no PostgreSQL server answers at %1").arg(host);
    else if (says("timeout expired"))
        what = QStringLiteral("the server %1 did not answer in time").arg(host);
    else if (says("no password supplied"))
        what = QStringLiteral("the server asks for a password and none was found; put it in "
                              "~/.pgpass (or the file PGPASSFILE names)");
    else if (says("password authentication failed"))
        what = QStringLiteral("the server refused the password of user %1").arg(user);
    else if (says("authentication failed"))
        what = QStringLiteral("the server refused user %1").arg(user);
    else if (says("no pg_hba.conf entry"))
        what = QStringLiteral("the server does not let user %1 into database %2 from this "
                              "computer")
                   .arg(user, database);
    else if (says("role \"") && says("does not exist"))
        what = QStringLiteral("the server has no user %1").arg(user);
    else if (says("database \"") && says("does not exist"))
        what = QStringLiteral("the database %1 does not exist on the server").arg(database);
    const QString driverText = libpqText.simplified();
    return what.isEmpty() ? driverText : what + QStringLiteral(" (") + driverText + u')';
}

QString RegisterLocation::serverVersionProblem(int serverVersionNum)
{
    // Every version from 15.0 on passes and gives no text.
    if (serverVersionNum >= oldestServer)
        return {};
    return QStringLiteral("the server runs PostgreSQL %1; Kivaro needs PostgreSQL 15 or newer")
        .arg(versionText(serverVersionNum));
}

bool RegisterLocation::asksForPassword(const QString& libpqText)
{
    // The same phrase connectFailure tests for the missing-password case.
    return libpqText.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive);
}

void RegisterLocation::applyTo(QSqlDatabase& db) const
{
    // Fields are passed as they stand; after a refusal they may be only partly filled, so this
    // belongs after problem() was found empty.
    db.setUserName(m_user);
    db.setHostName(m_host);
    db.setPort(m_port);
    db.setDatabaseName(m_database);
    db.setConnectOptions(connectOptions());
}
