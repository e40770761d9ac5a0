/*
 * Creates, copies, writes and syncs files so that only their owner can read them, and turns each
 * failure into a CommandError that names the path. Every copy goes through copyIntoFolder, which
 * opens the target new-only with owner read and write permissions and removes a partial target
 * when the copy fails. copyFile and copyFolder make the target folders through makeFolder first.
 * writeText replaces a file whole through QSaveFile inside a CreationScope, which sets umask 077
 * for the whole process while it lives on systems other than Windows. writeFailure explains a
 * failed write and names a full disk when the error or the free space shows one.
 */
#include "OwnerOnly.h"

#include "CommandError.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <QDirIterator>
#include <QSet>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace OwnerOnly {
namespace {
// Less room than this left after a failed write: the disk is full, whatever the system said.
constexpr qint64 noRoomLeft = 64 * 1024;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A ResourceError counts as a full disk at once. Otherwise the nearest existing folder above the
// path is measured, because QStorageInfo needs a path that exists, and the disk is full when less
// than 64 KiB remain.
bool diskIsFull(const QString& path, const QFileDevice& file)
{
    if (file.error() == QFileDevice::ResourceError)
        return true;
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    const QStorageInfo storage(folder.absoluteFilePath());
    return storage.isValid() && storage.bytesAvailable() < noRoomLeft;
}

// Writes all of source into target; false on the first failure, which target then tells.
bool copyContent(QFile& source, QFile& target)
{
    // The 128 KiB buffer lives on the stack. The loop ends when read returns 0 at the end of the
    // file; a negative read or a short write stops it with false.
    char block[128 * 1024];
    for (qint64 got; (got = source.read(block, sizeof block)) != 0;) {
        if (got < 0 || target.write(block, got) != got)
            return false;
    }
    return true;
}

// Copies into a new file whose folder exists.
void copyIntoFolder(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw CommandError(
            QStringLiteral("Cannot read %1: %2").arg(nativePath(from), source.errorString()));
    QFile target(to);
    // NewOnly makes the open fail when the file to already exists, so an existing file is never
    // overwritten; the copy is made readable and writable by its owner only.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CommandError(QStringLiteral("Cannot copy %1 to %2: %3")
                               .arg(nativePath(from), nativePath(to), writeFailure(to, target)));
    if (!copyContent(source, target)) {
        // A failed read leaves the target with no error of its own, so the source's error is told
        // whenever it has one.
        const QString why = source.error() != QFileDevice::NoError ? source.errorString()
                                                                   : writeFailure(to, target);
        // The file is closed before it is removed, so that no part of the copy is left behind.
        target.close();
        target.remove();
        throw CommandError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(nativePath(from), nativePath(to), why));
    }
}

// The message reads errno here, so every caller must keep errno as the failing call left it.
[[noreturn]] void refuseSync(const QString& path)
{
    throw CommandError(QStringLiteral("Cannot put %1 on the disk: %2")
                           .arg(nativePath(path), QString::fromLocal8Bit(strerror(errno))));
}

#ifndef Q_OS_WIN
// Opens the file or folder at path and hands it to sync; refuses naming path when either fails.
void syncThrough(const QString& path, int (*sync)(int))
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || sync(fd) != 0) {
        // close may change errno, so the error is saved first and put back before refuseSync reads
        // it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        refuseSync(path);
    }
    ::close(fd);
}

void syncOne(const QString& path)
{
    syncThrough(path, ::fsync);
}
#endif
} // namespace

CreationScope::CreationScope()
{
#ifndef Q_OS_WIN
    // umask returns the mask it replaces; the destructor puts that mask back, so the narrowing
    // holds only while the scope lives.
    m_previous = ::umask(077);
#endif
}

CreationScope::~CreationScope()
{
#ifndef Q_OS_WIN
    ::umask(mode_t(m_previous));
#endif
}

void copyFile(const QString& from, const QString& to)
{
    makeFolder(QFileInfo(to).absolutePath());
    copyIntoFolder(from, to);
}

int copyFolder(const QString& from, const QString& to, const std::function<void()>& copiedOne)
{
    makeFolder(to);
    // The empty string stands for to itself, which was made just above, so files at the top level
    // make no folder.
    QSet<QString> made{QString()};
    int copied = 0;
    const QDir source(from);
    const QDir target(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = source.relativeFilePath(it.next());
        // The path of a file at the top level is ".", which is mapped to the empty string so that
        // it matches the first entry of made.
        const QString folder =
            QFileInfo(file).path() == QLatin1String(".") ? QString() : QFileInfo(file).path();
        if (!made.contains(folder)) {
            makeFolder(target.filePath(folder));
            made.insert(folder);
        }
        copyIntoFolder(source.filePath(file), target.filePath(file));
        ++copied;
        if (copiedOne)
            copiedOne();
    }
    return copied;
}

void syncToDisk(const QString& folder)
{
#if defined(Q_OS_LINUX)
    // One sync of the file system that holds the folder, instead of one per file.
    syncThrough(folder, ::syncfs);
#else
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // On Windows folders are skipped, and each file is opened read-write and passed to
        // _commit. Other systems apart from Linux fsync every entry, files and folders alike, and
        // syncEntry then records the folder itself in its parent.
        const QFileInfo entry(it.nextFileInfo());
#ifdef Q_OS_WIN
        // Windows keeps folders by itself; a file is flushed through a handle that may write.
        QFile file(entry.filePath());
        if (entry.isFile() &&
            (!file.open(QIODevice::ReadWrite) || _commit(int(file.handle())) != 0))
            refuseSync(entry.filePath());
#else
        syncOne(entry.filePath());
#endif
    }
    syncEntry(folder);
#endif
}

void syncEntry(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path); // Windows keeps a folder's entries on the disk by itself
#else
    // The entry of a file or folder lives in its parent folder, so the parent is the one synced.
    syncOne(QFileInfo(path).absolutePath());
#endif
}

void makeFolder(const QString& path)
{
    if (!PrivateFiles::makeFolder(path))
        throw CommandError(QStringLiteral("Cannot create the folder %1").arg(nativePath(path)));
}

void restrict(const QString& path)
{
    if (!PrivateFiles::restrictToOwner(path))
        throw CommandError(
            QStringLiteral("Cannot make %1 readable by its owner only").arg(nativePath(path)));
}

void writeText(const QString& path, const QString& text)
{
    // The scope makes the temporary file that QSaveFile writes owner-only from the moment it
    // exists.
    const CreationScope ownerOnly;
    QSaveFile out(path);
    const QByteArray bytes = text.toUtf8();
    // Unbuffered, so that a write the disk refuses cannot pass unnoticed into commit().
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        out.write(bytes) != bytes.size() || !out.commit())
        throw CommandError(
            QStringLiteral("Cannot write %1: %2").arg(nativePath(path), writeFailure(path, out)));
    // Whatever permissions the committed file ends up with, restrict limits it to its owner
    // afterwards.
    restrict(path);
}

QString writeFailure(const QString& path, const QFileDevice& file)
{
    if (diskIsFull(path, file))
        return QStringLiteral("the disk that holds %1 is full (%2)")
            .arg(nativePath(QFileInfo(path).absolutePath()), file.errorString());
    return file.errorString();
}

} // namespace OwnerOnly
