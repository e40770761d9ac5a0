#pragma once

#include "uDataModule.h"

// The four settings the program reads at start-up. This tool is the only writer.
namespace RegisterSettings {
// Where they are kept, for messages: a file, or a registry key on Windows.
QString location();
bool exist();
// One value; throws CommandError when it is missing or empty.
QString required(const QString& name);
// The settings the tool works from: DataPath, Documents and Backups must be there.
TPermissions read();
// Replaces whatever was there; throws CommandError when they could not be written.
void write(const TPermissions& values);
} // namespace RegisterSettings
