#include "Dialogs.h"
#include "ErrorHandler.h"
#include "Look.h"
#include "uDataModule.h"
#include "uDeletedMembers.h"
#include "uLib.h"
#include "uMainForm.h"

int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    // The program reads no command line and writes nothing at exit.
    QApplication::setApplicationName(QStringLiteral("Olvarin Software Kivaro"));
    Look::apply(app);

    TDM dataModule;
    DM = &dataModule;
    runGuarded([] { DM->OnCreate(GetRegistryValue); });

    TfrmMainForm mainForm;
    frmMainForm = &mainForm;
    // Created once at start-up and never shown.
    TfrmDeletions hiddenDeletions;
    frmDeletions = &hiddenDeletions;

    mainForm.show();

    return app.exec();
}
