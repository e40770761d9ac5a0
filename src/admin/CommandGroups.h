#pragma once

#include "CommandLine.h"

// One group of commands a file, in the order the overview lists them.

// Making and moving the register: init, demo, copy, import-access.
CommandGroup registerCommands();
// Keeping it safe: backup, restore, upgrade, export-csv, check.
CommandGroup safetyCommands();
// What it holds, written out: history, report.
CommandGroup printoutCommands();
// The dues ledger: dues rate, pay, import, list and statuses.
CommandGroup duesCommands();
// Death-benefit claims: open, list, show, document, review, decide, pay, void, reopen, close,
// letter and rules.
CommandGroup claimCommands();
// Assessments: call, list, owing, pay, import, remind, lapse, reinstate and close.
CommandGroup assessmentCommands();
// One member: export.
CommandGroup memberCommands();
// Lists of any group of members: emails.
CommandGroup groupCommands();
