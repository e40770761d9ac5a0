/*
 * Reads and writes the program's start-up settings in the native per-user store, under a fixed
 * organisation and application name. Each call opens its own QSettings through openSettings, so
 * nothing is held between calls. read requires three paths and lets Reports be empty; write clears
 * everything before storing the four values.
 */
#include "RegisterSettings.h"

#include "CommandError.h"
#include "uLib.h"

#include <memory>
#include <QFileInfo>
#include <QSettings>

namespace {
std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Olvarin Software"),
                                       QStringLiteral("Kivaro"));
}
} // namespace

QString RegisterSettings::location()
{
    return openSettings()->fileName();
}

bool RegisterSettings::exist()
{
    const auto settings = openSettings();
    // Elsewhere than Windows the program counts the file itself as "the key", even when empty.
    return !settings->allKeys().isEmpty() || QFileInfo::exists(settings->fileName());
}

QString RegisterSettings::required(const QString& name)
{
    // A value that is present but empty is refused just like a missing one.
    const QString value = SettingText(*openSettings(), name);
    if (value.isEmpty())
        throw CommandError(QStringLiteral("The setting %1 is missing from %2; create a register "
                                          "with kivaro-admin init first")
                               .arg(name, location()));
    return value;
}

TPermissions RegisterSettings::read()
{
    TPermissions values;
    values.DataPath = required(QStringLiteral("DataPath"));
    values.Documents = required(QStringLiteral("Documents"));
    values.Backups = required(QStringLiteral("Backups"));
    // Reports is optional, so it is read without required and may come back empty.
    values.Reports = SettingText(*openSettings(), QStringLiteral("Reports"));
    return values;
}

void RegisterSettings::write(const TPermissions& values)
{
    const auto settings = openSettings();
    // Clearing first means that no key other than the four survives a write.
    settings->clear();
    settings->setValue(QStringLiteral("DataPath"), values.DataPath);
    settings->setValue(QStringLiteral("Reports"), values.Reports);
    settings->setValue(QStringLiteral("Backups"), values.Backups);
    settings->setValue(QStringLiteral("Documents"), values.Documents);
    // Syncing now makes status() report a failure of this write rather than leave it to a later
    // save.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw CommandError(QStringLiteral("Could not write the settings to %1").arg(location()));
}
