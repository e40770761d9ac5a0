#include "DocumentAttach.h"

#include "DatabaseError.h"
#include "Dialogs.h"
#include "Documents.h"
#include "PrivateFiles.h"
#include "uDataModule.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace DocumentAttach {

namespace {
const QString IncorrectPath = QStringLiteral("Kivaro: Incorrect path");

QString diskFull(const QString& folder)
{
    return QStringLiteral("Kivaro: The disk that holds the documents folder %1 is full; nothing "
                          "was attached.")
        .arg(QDir::toNativeSeparators(folder));
}

// A write that failed for want of room, whether the system said so or the disk shows it.
bool noRoomFor(const QFileDevice& file, const QString& folder, qint64 bytesStillToWrite)
{
    return file.error() == QFileDevice::ResourceError ||
           QStorageInfo(folder).bytesAvailable() < qMax<qint64>(bytesStillToWrite, 1);
}

// What the desktop would run rather than show: programs, scripts and launchers.
bool isRunnable(const QFileInfo& file)
{
    static const QStringList launchers = {
        "desktop", "sh",  "bash", "csh", "command", "bat", "cmd", "com", "exe", "msi",
        "msc",     "ps1", "vbs",  "vbe", "js",      "jse", "wsf", "wsh", "scr", "pif",
        "lnk",     "url", "hta",  "cpl", "jar",     "py",  "pl",  "rb",  "run", "appimage"};
    const QFile::Permissions executable =
        QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (file.permissions() & executable)
        return true;
    if (launchers.contains(file.suffix(), Qt::CaseInsensitive))
        return true;
    QFile content(file.filePath());
    return content.open(QIODevice::ReadOnly) && content.read(2) == "#!";
}

// The name the chosen file is attached under in the folder; empty when the user declined the
// free name offered for a taken one.
QString nameInFolder(const QDir& folder, const QString& chosen)
{
    // Only the file's own name is taken over: the copy always lands in the documents folder.
    const QString ownName = QFileInfo(chosen).fileName();
    const QString name = freeName(ownName, [&folder](const QString& candidate) {
        const QFileInfo file(folder.filePath(candidate));
        return file.exists() || file.isSymLink();
    });
    if (name != ownName &&
        !dialogs().informOkCancel(QStringLiteral("Kivaro: A document named %1 is already in the "
                                                 "documents folder. Attach this one as %2?")
                                      .arg(ownName, name)))
        return {};
    return name;
}

// Copies the file into the temporary copy in the documents folder; what went wrong, if anything.
std::optional<QString> copyDocument(const QString& source, QTemporaryFile& copy)
{
    const QString folder = Permissions.Documents;
    QFile from(source);
    if (!QFileInfo(folder).isDir() || !from.open(QIODevice::ReadOnly))
        return IncorrectPath;
    qint64 remaining = from.size();
    // Created for its owner only: members' documents are personal data.
    if (!copy.open())
        return noRoomFor(copy, folder, remaining) ? diskFull(folder) : IncorrectPath;
    const auto writeFailure = [&] {
        return noRoomFor(copy, folder, remaining)
                   ? diskFull(folder)
                   : QStringLiteral("Kivaro: The copy of %1 could not be written (%2); nothing "
                                    "was attached.")
                         .arg(QDir::toNativeSeparators(source), copy.errorString());
    };
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(1 << 16);
        if (chunk.isEmpty())
            return IncorrectPath;
        if (copy.write(chunk) != chunk.size())
            return writeFailure();
        remaining -= chunk.size();
    }
    if (!copy.flush())
        return writeFailure();
    return std::nullopt;
}

void moveIntoPlace(QTemporaryFile& copy, const QString& target)
{
    const QString temporary = QDir::toNativeSeparators(copy.fileName());
    // From here the copy is the document the committed row names: it is kept whatever happens.
    copy.setAutoRemove(false);
    if (!copy.rename(target))
        dialogs().error(QStringLiteral("Kivaro: The document was recorded as %1, but its copy %2 "
                                       "could not be given that name (%3). Rename the copy to %1 "
                                       "by hand.")
                            .arg(target, temporary, copy.errorString()));
}

// Only a plain document is handed to the desktop: a program, script or launcher would be run.
bool mayOpen(const QFileInfo& document)
{
    const QString shown = QDir::toNativeSeparators(document.filePath());
    QString refusal;
    if (!document.isFile())
        refusal = QStringLiteral("it is not a file");
    else if (isRunnable(document))
        refusal = QStringLiteral("it is a program, script or launcher, which Kivaro never starts");
    if (!refusal.isEmpty()) {
        dialogs().inform(QStringLiteral("Kivaro: %1 was not opened: %2.").arg(shown, refusal));
        return false;
    }
    const QString folder = QFileInfo(Permissions.Documents).canonicalFilePath();
    const bool inside = QDir::isAbsolutePath(Permissions.Documents) && !folder.isEmpty() &&
                        document.canonicalFilePath().startsWith(folder + QLatin1Char('/'));
    return inside || dialogs().confirm(QStringLiteral("Kivaro: %1 is not in the documents folder "
                                                      "%2. Open it all the same?")
                                           .arg(shown, Permissions.Documents));
}
} // namespace

QString dialogFolder(const QString& documentsSetting)
{
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('/');
    };
    qsizetype last = documentsSetting.size() - 1;
    while (last >= 0 && !isSeparator(documentsSetting.at(last)) &&
           documentsSetting.at(last) != QLatin1Char(':'))
        --last;
    if (last < 0)
        return {};
    // A separator right after a drive colon, another separator or at the start is a root: it stays.
    const bool keep = documentsSetting.at(last) == QLatin1Char(':') || last == 0 ||
                      documentsSetting.at(last - 1) == QLatin1Char(':') ||
                      isSeparator(documentsSetting.at(last - 1));
    return documentsSetting.left(keep ? last + 1 : last);
}

QString freeName(const QString& fileName, const std::function<bool(const QString& name)>& taken)
{
    if (!taken(fileName))
        return fileName;
    // The extension begins at the last dot, unless that dot begins a hidden file's name.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype extensionStart = dot > 0 ? dot : fileName.size();
    QString stem = fileName.left(extensionStart);
    const QString extension = fileName.mid(extensionStart);
    // Up to nine digits, so that counting on never overflows.
    static const QRegularExpression counted(QStringLiteral("^(.+) \\((\\d{1,9})\\)$"));
    int number = 1;
    if (const QRegularExpressionMatch match = counted.match(stem); match.hasMatch()) {
        stem = match.captured(1);
        number = match.captured(2).toInt();
    }
    QString candidate;
    do
        candidate = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(++number), extension);
    while (taken(candidate));
    return candidate;
}

void attachChosenFile(QWidget* parent, const std::function<bool(const QString& target)>& record)
{
    const QString chosen = dialogs().chooseFile(parent, dialogFolder(Permissions.Documents),
                                                QStringLiteral("Files (*)"));
    if (chosen.isEmpty())
        return;
    // A relative folder would be taken from wherever the program happens to run.
    if (!QDir::isAbsolutePath(Permissions.Documents)) {
        dialogs().inform(QStringLiteral("Kivaro: The Documents setting \"%1\" is not a full folder "
                                        "path; nothing was attached.")
                             .arg(Permissions.Documents));
        return;
    }
    const QDir folder(Permissions.Documents);
    const QString name = nameInFolder(folder, chosen);
    if (name.isEmpty())
        return;
    const QString target = QDir::toNativeSeparators(folder.filePath(name));
    // The copy carries a hidden temporary name until its row is committed, so that a crash in
    // between never leaves a file that blocks the name; it is removed when the row is refused.
    QTemporaryFile copy(PrivateFiles::temporaryTemplateFor(target));
    if (const std::optional<QString> problem = copyDocument(chosen, copy)) {
        dialogs().error(*problem);
        return;
    }
    if (record(target))
        moveIntoPlace(copy, target);
}

bool record(qint64 memberId, const QString& target)
{
    try {
        Documents::attach(*DM, memberId, target);
    } catch (const DatabaseError& error) {
        dialogs().inform(QStringLiteral("Kivaro Error: ") + error.message());
        return false;
    }
    return true;
}

void open(const QString& path)
{
    if (QFileInfo::exists(path) && mayOpen(QFileInfo(path)) && !dialogs().openWithDesktop(path))
        dialogs().inform(QStringLiteral("Kivaro: No program on this computer opens %1.")
                             .arg(QDir::toNativeSeparators(path)));
}

} // namespace DocumentAttach
