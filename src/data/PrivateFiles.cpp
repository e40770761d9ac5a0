/*
 * Keeps what the programs write readable by its owner alone. restrictToOwner narrows a path that
 * already exists, and makeFolder creates missing folders from the outermost inward, each
 * owner-only. The temporary-name pair builds the hidden sibling a document is copied under and
 * later recognises it.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace PrivateFiles {

bool restrictToOwner(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // A folder also needs the owner's execute bit, or its owner could not enter it.
    if (info.isDir())
        owner |= QFile::ExeOwner;
    return QFile::setPermissions(path, owner);
}

bool makeFolder(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).absolutePath();
    // The root's absolute path is its own parent, which ends the recursion there.
    if (parent != absolute && !makeFolder(parent))
        return false;
    // A folder that another process made meanwhile still counts as success.
    return QDir().mkdir(absolute, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(absolute).isDir();
}

QString temporaryTemplateFor(const QString& target)
{
    const QFileInfo info(target);
    // For a/b.pdf the template is a/.b.pdf.partial-XXXXXX; isTemporaryName tests only the
    // file-name part, so a folder in front does not matter.
    return info.dir().filePath(QLatin1Char('.') + info.fileName() +
                               QStringLiteral(".partial-XXXXXX"));
}

bool isTemporaryName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.partial-[A-Za-z0-9]{6}$"));
    return pattern.match(QFileInfo(fileName).fileName()).hasMatch();
}

} // namespace PrivateFiles
