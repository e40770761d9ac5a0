#pragma once

#include <functional>
#include <QString>

class QFileDevice;

// Members' personal data: every file and folder kivaro-admin writes is readable by its owner only.
namespace OwnerOnly {

// While one lives, every file and folder the process creates is its owner's only (umask 077), so
// that no file is ever readable by others, not even for the moment before its permissions are set.
class CreationScope
{
public:
    CreationScope();
    ~CreationScope();
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

private:
    unsigned m_previous = 0;
};

// Copies a file into a new file that only its owner can read, creating missing folders for the
// owner only. QFile::copy would give the copy the source's permissions. Throws CommandError and
// then leaves no part of the copy.
void copyFile(const QString& from, const QString& to);
// Copies every file under the folder from into the same places under to, as copyFile does, each
// folder made once; returns how many files. copiedOne is told of each file once it is copied.
// Throws CommandError.
int copyFolder(const QString& from, const QString& to, const std::function<void()>& copiedOne = {});
// Creates the folder and its missing parents for the owner only; throws CommandError.
void makeFolder(const QString& path);
// Puts everything written under folder on the disk, in one pass, before the caller declares it
// complete; throws CommandError.
void syncToDisk(const QString& folder);
// Puts the entry of path, just created or renamed, on the disk; throws CommandError.
void syncEntry(const QString& path);
// Limits an existing file or folder to its owner; throws CommandError.
void restrict(const QString& path);
// Writes the text, UTF-8, into a file that only its owner can read, replacing the file of that
// name whole or not at all; throws CommandError.
void writeText(const QString& path, const QString& text);

// Why writing path through file failed, as the user needs to hear it: a full disk is said as such.
QString writeFailure(const QString& path, const QFileDevice& file);

} // namespace OwnerOnly
