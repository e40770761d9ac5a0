#pragma once

#include "uDataModule.h"

// Opens the register as the program does at start-up; a server that wants a password no libpq file
// gives is answered from a password box, now and at every reconnection. A register made by an older
// Kivaro is upgraded only when the user says so, after a checked backup; otherwise it stays closed
// and unchanged. Throws whatever the opening or the upgrade throws; then the register is closed.
void openRegisterAtStartUp(TDM& dm, const TDM::SettingReader& readSetting);
