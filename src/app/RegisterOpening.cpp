/*
 * Opens the register at start-up. A password prompt is installed first, so a server's request for
 * a password is answered from a dialog. The one error handled here, a register made by an older
 * Kivaro, becomes a yes-or-no question. On yes the register is upgraded and opened again; on no
 * the function returns with the register unopened.
 */
#include "RegisterOpening.h"

#include "RegisterLocation.h"

#include "Backups.h"
#include "DatabaseError.h"
#include "Dialogs.h"

#include <QDir>

namespace {
QString upgradeQuestion(const QString& dataPath, int version)
{
    const RegisterLocation location(dataPath);
    if (location.isServer())
        return QStringLiteral("The register %1 was made by an older Kivaro (version %2). Upgrade "
                              "it now? The server does it in one transaction: should anything "
                              "fail, nothing changes.")
            .arg(location.displayName())
            .arg(version);
    return QStringLiteral("The register %1 was made by an older Kivaro (version %2). Upgrade it "
                          "now? A checked backup is made first.")
        .arg(QDir::toNativeSeparators(dataPath))
        .arg(version);
}
} // namespace

void openRegisterAtStartUp(TDM& dm, const TDM::SettingReader& readSetting)
{
    Connection::setPasswordPrompt([](const QString& registerName) {
        return dialogs().askPassword(
            QStringLiteral("The server of the register \"%1\" asks for a password:")
                .arg(registerName));
    });
    try {
        dm.OnCreate(readSetting);
    } catch (const OlderRegisterError& older) {
        // Permissions.DataPath is the register the failed opening was trying. Its location decides
        // which of the two wordings the question uses, one for a server and one for a file.
        if (!dialogs().confirm(upgradeQuestion(Permissions.DataPath, older.version())))
            return;
        upgradeRegister(Permissions);
        // If this second opening fails, even with another OlderRegisterError, nothing here catches
        // it and it goes to the caller.
        dm.OnCreate(readSetting);
    }
}
