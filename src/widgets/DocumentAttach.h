#pragma once

#include <functional>
#include <QString>

class QWidget;

// Attaching a file to a member and opening an attached one, as every window that shows a
// member's documents does it: the file is copied into the documents folder, and only a plain
// document is ever handed to the desktop.
namespace DocumentAttach {

// Where the file dialog starts: the folder that holds the documents folder setting.
QString dialogFolder(const QString& documentsSetting);
// The name a document is attached under: its own when no file in the folder has it, otherwise
// the next free one, "Scan (2).pdf", "Scan (3).pdf" and so on; a name that ends in " (N)"
// already goes on counting from N.
QString freeName(const QString& fileName, const std::function<bool(const QString& name)>& taken);

// Asks for a file and copies it into the documents folder, under the next free name when its own
// is taken (asked first), then has record write its row. The copy keeps a hidden temporary name
// until the row is written and is removed when record refuses it (returns false). Every failure
// is shown; nothing is attached then.
void attachChosenFile(QWidget* parent, const std::function<bool(const QString& target)>& record);

// Records the copied document for the member, with its history; a refusal is shown. Returns
// whether the row was written.
bool record(qint64 memberId, const QString& target);

// Hands an attached document to the desktop's program: a file that is gone is passed over
// silently, a program, script or launcher is refused, a file outside the documents folder is
// asked about first, and no program to open it is said.
void open(const QString& path);

} // namespace DocumentAttach
