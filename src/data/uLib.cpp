/*
 * Reads text values and remembered user choices from the program's settings through QSettings, and
 * checks number text. settingsFor turns a backslash key path into an organisation and application.
 * GetRegistryValue first checks that the key exists, reporting a missing key through the notice
 * set by setMissingKeyNotice, and then reads the value through SettingText, which recovers a
 * comma-split value from its written line. Choices are written to a separate INI file named from
 * the same organisation and application, and reads fall back to the older group under the settings
 * key.
 */
#include "uLib.h"

#include "DatabaseError.h"
#include "PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// "Software\Organisation\Application" -> the settings of that organisation and application.
QSettings settingsFor(const QString& keyPath)
{
    // Only the last two non-empty pieces count: "A\B\C" gives organisation "B" and application
    // "C", and a single piece "C" gives an empty organisation.
    const QStringList pieces = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    const QString organisation = pieces.size() >= 2 ? pieces.at(pieces.size() - 2) : QString();
    const QString application = pieces.isEmpty() ? QString() : pieces.last();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
}

bool keyExists(const QSettings& settings)
{
#ifdef Q_OS_WIN
    // With the native format on Windows, the key counts as present when it holds any value or
    // subgroup.
    return !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
#else
    // Elsewhere the native format keeps a file, so the key exists when that file does.
    return QFileInfo(settings.fileName()).isFile();
#endif
}
// The value of a top-level key as its line in a settings file writes it, for a value Qt split at
// its commas; null when the line cannot be found or holds quotes or escapes Qt would have read.
QString lineAsWritten(const QString& file, const QString& valueName)
{
    QFile settingsFile(file);
    if (!settingsFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Values before any section header, or under [General], are top-level; any other section
    // header turns matching off until a later [General].
    bool topLevel = true;
    while (!settingsFile.atEnd()) {
        const QString line = QString::fromUtf8(settingsFile.readLine()).trimmed();
        if (line.startsWith(u'['))
            topLevel = line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0;
        const qsizetype equals = line.indexOf(u'=');
        if (!topLevel || equals == -1 || line.left(equals).trimmed() != valueName)
            continue;
        const QString written = line.mid(equals + 1).trimmed();
        // A quote or backslash means Qt unescaped the value, so the raw text would differ from
        // what Qt read; the null result makes SettingText throw.
        if (written.contains(u'"') || written.contains(u'\\'))
            return {};
        return written;
    }
    return {};
}

std::function<void(const QString&)>& missingKeyNotice()
{
    // Function-local static: one notice is shared by every caller, and it stays empty until
    // setMissingKeyNotice sets it.
    static std::function<void(const QString&)> notice;
    return notice;
}
} // namespace

void setMissingKeyNotice(std::function<void(const QString&)> notice)
{
    missingKeyNotice() = std::move(notice);
}

QString GetRegistryValue(const QString& keyPath, const QString& valueName)
{
    const QSettings settings = settingsFor(keyPath);
    // An unreadable store is treated like a missing key: the notice fires if one is set, and "N/A"
    // comes back without the value being read.
    if (!keyExists(settings) || settings.status() == QSettings::AccessError) {
        if (missingKeyNotice())
            missingKeyNotice()(QStringLiteral("Key not found! Call SUPPORT!"));
        return QStringLiteral("N/A");
    }
    return SettingText(settings, valueName);
}

QString SettingText(const QSettings& settings, const QString& valueName)
{
    const QVariant value = settings.value(valueName);
    if (!value.isValid())
        return {};
    QString text;
    // Only text and string-list values are accepted; any other type leaves text null, which throws
    // below.
    if (value.metaType().id() == QMetaType::QString)
        text = value.toString();
    else if (value.metaType().id() == QMetaType::QStringList)
        text = lineAsWritten(settings.fileName(), valueName);
    if (text.isNull())
        throw DatabaseError(QStringLiteral("The setting \"%1\" is not a text").arg(valueName));
    // The text is cut at its first NUL character, so "ab\0cd" gives "ab".
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

namespace {
// Where an earlier Kivaro kept the choices, under the settings key.
const QString EarlierChoicesGroup = QStringLiteral("Choices");

QSettings choicesFor(const QString& keyPath)
{
    const QSettings key = settingsFor(keyPath);
    return QSettings(QSettings::IniFormat, QSettings::UserScope, key.organizationName(),
                     key.applicationName() + QStringLiteral("-choices"));
}
} // namespace

QString userChoicesFile(const QString& keyPath)
{
    return choicesFor(keyPath).fileName();
}

QVariant GetUserChoice(const QString& keyPath, const QString& name)
{
    // The choices file wins; a choice missing there is looked up as "Choices/name" under the
    // settings key.
    const QVariant chosen = choicesFor(keyPath).value(name);
    if (chosen.isValid())
        return chosen;
    return settingsFor(keyPath).value(EarlierChoicesGroup + QLatin1Char('/') + name);
}

bool SetUserChoice(const QString& keyPath, const QString& name, const QVariant& value)
{
    QSettings choices = choicesFor(keyPath);
    choices.setValue(name, value);
    // sync writes the file at once, so status reflects the write; restrictToOwner runs only when
    // the write succeeded, and either failure gives false.
    choices.sync();
    return choices.status() == QSettings::NoError &&
           PrivateFiles::restrictToOwner(choices.fileName());
}

bool IsValidNumber(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Characters up to U+0020 (spaces and control characters) are skipped at both ends before the
    // empty and leading-zero checks.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    if (begin == end)
        return false;
    // "0" passes, and "07" fails.
    if (end - begin >= 2 && text.at(begin) == QLatin1Char('0'))
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString GetAppVersion()
{
    return QStringLiteral(KIVARO_VERSION);
}
