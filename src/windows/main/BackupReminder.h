#pragma once

#include "uDataModule.h"

class QWidget;

// At most once a day, when the register's newest backup is more than a week old or there is none,
// closing offers to make one, as kivaro-admin backup makes it, showing how far the documents are.
// Neither No nor a failed backup keeps the program from closing; a failure is said.
void offerBackupAtClose(QWidget* parent, const TPermissions& settings);
