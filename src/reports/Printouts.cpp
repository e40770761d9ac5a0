/*
 * Starts the printouts that the windows offer, on the register held by the data module DM.
 */
#include "Printouts.h"

#include "PrintoutCatalogue.h"
#include "uDataModule.h"
#include "uPrintReports.h"

void showPrintReportsWindow(QWidget* parent)
{
    TfrmPrintReports window(parent);
    frmPrintReports = &window;
    // The destructor clears the global pointer when exec returns or throws, so it never outlives
    // the window on the stack.
    struct Forget
    {
        ~Forget() { frmPrintReports = nullptr; }
    } forget;
    window.exec();
}

void showDuplicateCertificates()
{
    openCertificateList(DM->FDActionQuery);
    showPrintout(*DM, QStringLiteral("frxDuplicates"));
}

void showNonMemberList()
{
    showPrintout(*DM, QStringLiteral("frxNonMembers"));
}

void showDeletedMemberList()
{
    showPrintout(*DM, QStringLiteral("frxDeleted"));
}
