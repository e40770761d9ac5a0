/*
 * Answers "--help" and "--version" from the raw arguments, and otherwise runs the program.
 * runProgram sets the look, opens the register, then builds the F1 guide key, the main window and
 * a hidden deletions form. Each is published through the globals DM, frmMainForm and frmDeletions.
 * DM has to be set before the opening, which is handed *DM. The scope guard is declared after the
 * forms, so it runs before they are destroyed and clears the globals first.
 */
#include "ProgramRun.h"

#include "Dialogs.h"
#include "GuideKey.h"
#include "Look.h"
#include "RegisterOpening.h"
#include "RegisterSettings.h"
#include "uDataModule.h"
#include "uDeletedMembers.h"
#include "uLib.h"
#include "uMainForm.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>

namespace {
QString helpText()
{
    return QStringLiteral(
               "Usage: kivaro [--help | --version]\n"
               "Keeps the membership register of a volunteer firemen's mutual-aid association.\n"
               "\n"
               "Kivaro opens the register its settings name, read from\n"
               "  %1\n"
               "and reads no other argument. To make a register and the settings:\n"
               "  kivaro-admin init FOLDER    an empty register under FOLDER\n"
               "  kivaro-admin demo FOLDER    a fictional demo register to try Kivaro\n"
               "kivaro-admin --help lists what else kivaro-admin does.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Show this help.\n"
               "  --version      Show the version.\n")
        .arg(QDir::toNativeSeparators(RegisterSettings::location()));
}
} // namespace

std::optional<QString> informationAsked(int argc, const char* const* argv)
{
    // Every argument after the program name is searched, so an option counts wherever it stands.
    // Help is tested first, so "kivaro --version --help" prints the help.
    const auto given = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], option) == 0)
                return true;
        return false;
    };
    if (given("--help") || given("-h"))
        return helpText();
    if (given("--version"))
        return QStringLiteral("kivaro %1\n").arg(GetAppVersion());
    return std::nullopt;
}

int runProgram(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Olvarin Software Kivaro"));
    Look::apply(app);

    TDM dataModule;
    DM = &dataModule;
    // The opening goes through runGuarded, the edge where its exceptions are caught, so start-up
    // then goes on to the main window.
    runGuarded([] { openRegisterAtStartUp(*DM, GetRegistryValue); });

    const GuideKey guideKey(app);
    TfrmMainForm mainForm;
    frmMainForm = &mainForm;
    // Created once at start-up and never shown.
    TfrmDeletions hiddenDeletions;
    frmDeletions = &hiddenDeletions;
    const auto forget = qScopeGuard([] {
        frmDeletions = nullptr;
        frmMainForm = nullptr;
        DM = nullptr;
    });

    mainForm.show();
    return app.exec();
}
