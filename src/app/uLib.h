#pragma once

#include <QString>

// Reads one text value under the user's settings key. A missing key is reported to the user and
// gives "N/A"; a missing value gives the empty text.
QString GetRegistryValue(const QString& keyPath, const QString& valueName);

// True when the text is made of decimal digits only, without a leading zero unless it is "0".
bool IsValidNumber(const QString& text);

// The program's file version, "1.0.3.1".
QString GetAppVersion();
