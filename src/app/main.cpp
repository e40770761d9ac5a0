#include "Dialogs.h"
#include "ErrorHandler.h"
#include "Look.h"
#include "RegisterOpening.h"
#include "uDataModule.h"
#include "uDeletedMembers.h"
#include "uLib.h"
#include "uMainForm.h"
#include "WindowPlacement.h"

int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    // The program reads no command line; at exit it writes only where its window stood.
    QApplication::setApplicationName(QStringLiteral("Olvarin Software Kivaro"));
    Look::apply(app);

    TDM dataModule;
    DM = &dataModule;
    runGuarded([] { openRegisterAtStartUp(*DM, GetRegistryValue); });

    TfrmMainForm mainForm;
    frmMainForm = &mainForm;
    // Created once at start-up and never shown.
    TfrmDeletions hiddenDeletions;
    frmDeletions = &hiddenDeletions;

    restoreMainWindowPosition(mainForm);
    mainForm.show();

    const int code = app.exec();
    rememberMainWindowPosition(mainForm);
    return code;
}
