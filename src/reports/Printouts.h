#pragma once

class QWidget;

// What the windows print, on the register of the data module DM.

// "Print Report": the modal report selection window, created afresh at every call.
void showPrintReportsWindow(QWidget* parent);

// "Duplicate Certificate Numbers": the certificate list. An error selecting the members is thrown
// to the caller; problems preparing the list are shown by the report engine.
void showDuplicateCertificates();

// The print buttons of the non-members and deleted-members windows.
void showNonMemberList();
void showDeletedMemberList();
