#pragma once

#include <functional>
#include <QString>
#include <QVariant>

// Reads one text value under the user's settings key. A missing key is reported to the user and
// gives "N/A"; a missing value gives the empty text.
QString GetRegistryValue(const QString& keyPath, const QString& valueName);
// One value of a settings key as text, whole: an unquoted comma in a hand-edited settings file
// makes Qt read a list, and the value is then taken from its line as written. A missing value
// gives the empty text; a value that is no text throws DatabaseError naming it.
class QSettings;
QString SettingText(const QSettings& settings, const QString& valueName);
// Who reports the missing key: the program shows it in a message box, which this layer knows not.
void setMissingKeyNotice(std::function<void(const QString& text)> notice);

// The user's choices the program remembers (the label stock), kept in a file of their own in the
// user's configuration folder, in INI form on every platform, named after the settings key's
// organisation and program ("Olvarin Software/Kivaro-choices.ini"): the settings key itself is only
// ever read. Reading gives an invalid QVariant when the choice was never made; a choice that an
// earlier Kivaro kept in the settings key's "Choices" group is still read from there until it is
// made again.
QVariant GetUserChoice(const QString& keyPath, const QString& name);
bool SetUserChoice(const QString& keyPath, const QString& name, const QVariant& value);
QString userChoicesFile(const QString& keyPath);

// True when the text is made of decimal digits only, without a leading zero unless it is "0".
bool IsValidNumber(const QString& text);

// The program's file version, "1.0.3.1".
QString GetAppVersion();
