#pragma once

#include "NewRegister.h"

// Fills a new register with a fictional association that shows every feature of the program:
// the six company codes and one outside them, records marked "****", card marks, members
// without a join date, a shared certificate number, non-members, archive rows and two attached
// documents, and three claims of members who died (paid, approved, waiting for a document).
// The same every time.
void fillDemoRegister(QSqlDatabase& db, const RegisterLayout& layout, NewPaths& created);
