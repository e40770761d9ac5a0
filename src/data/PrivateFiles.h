#pragma once

#include <QString>

// Members' personal data: every file and folder the programs write is readable by its owner only.
namespace PrivateFiles {

// Limits an existing file (0600) or folder (0700) to its owner; false when that failed.
bool restrictToOwner(const QString& path);
// Creates the folder and any missing parents, each new one for its owner only; false on failure.
bool makeFolder(const QString& path);

// The name a document is copied under until its row is committed: hidden, in the same folder,
// ending in ".partial-" and six letters or digits. A leftover of a crash is recognised by it.
QString temporaryTemplateFor(const QString& target); // for QTemporaryFile ("XXXXXX" at the end)
bool isTemporaryName(const QString& fileName);

} // namespace PrivateFiles
