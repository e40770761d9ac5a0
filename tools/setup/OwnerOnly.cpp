/*
 * Creates folders and copies files so that only their owner can use them, and turns each failure
 * into a CommandError whose message names the native path. CreationScope narrows the process umask
 * to 077 on non-Windows systems for as long as it lives, and puts the previous mask back when
 * destroyed. copyFile makes the target's folder first, creates the target only if it does not
 * exist yet, with owner read and write, and streams the content in blocks. If the copy fails, it
 * removes the partly written target. writeFailure explains a failed write, reporting a full disk
 * when the device says so or when little room is left.
 */
#include "OwnerOnly.h"

#include "CommandError.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace OwnerOnly {
namespace {
// Less room than this left after a failed write: the disk is full, whatever the system said.
constexpr qint64 noRoomLeft = 64 * 1024;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool diskIsFull(const QString& path, const QFileDevice& file)
{
    if (file.error() == QFileDevice::ResourceError)
        return true;
    QFileInfo folder(QFileInfo(path).absolutePath());
    // Walks up to the nearest folder that exists, stopping at the root, so the free space is asked
    // of a real path; for /a/b/c/file with only /a present, /a is measured.
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    const QStorageInfo storage(folder.absoluteFilePath());
    // Storage that cannot be queried is never reported as full, so the system's own message
    // stands.
    return storage.isValid() && storage.bytesAvailable() < noRoomLeft;
}

// Writes all of source into target; false on the first failure, which target then tells.
bool copyContent(QFile& source, QFile& target)
{
    constexpr qint64 block = 256 * 1024;
    while (!source.atEnd()) {
        const QByteArray data = source.read(block);
        // An empty block fails the copy only when source reports an error; writing an empty block
        // returns 0, which matches its size.
        if (data.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (target.write(data) != data.size())
            return false;
    }
    // Buffered data reaches the file only here, so a full disk may first show up at the flush.
    return target.flush();
}
} // namespace

CreationScope::CreationScope()
{
#ifndef Q_OS_WIN
    // Anything created while the scope lives gets no group or other permissions; the old mask is
    // kept so the destructor can restore it, and nested scopes unwind in reverse order.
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
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw CommandError(
            QStringLiteral("Cannot read %1: %2").arg(nativePath(from), source.errorString()));
    QFile target(to);
    // NewOnly makes the open fail when target already exists, so no existing file is overwritten;
    // the owner-only permissions are applied as the file is created.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CommandError(QStringLiteral("Cannot copy %1 to %2: %3")
                               .arg(nativePath(from), nativePath(to), writeFailure(to, target)));
    if (!copyContent(source, target)) {
        // A read error is blamed on source; otherwise the failure came from writing target.
        const QString why = source.error() != QFileDevice::NoError ? source.errorString()
                                                                   : writeFailure(to, target);
        // Closed before removal so that nothing is written after the half-copied file is deleted.
        target.close();
        target.remove();
        throw CommandError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(nativePath(from), nativePath(to), why));
    }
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

QString writeFailure(const QString& path, const QFileDevice& file)
{
    if (diskIsFull(path, file))
        return QStringLiteral("the disk that holds %1 is full (%2)")
            .arg(nativePath(QFileInfo(path).absolutePath()), file.errorString());
    return file.errorString();
}

} // namespace OwnerOnly
