#pragma once

#include <QIcon>

class QApplication;

// The look shared by every window: fonts, the glass buttons, and the two picture lists.
namespace Look {
void apply(QApplication& app);
// Pictures by their number in the 32 x 32 list and in the 16 x 16 list.
QIcon largePicture(int index);
QIcon smallPicture(int index);
// The wait cursor while the register waits for another program's lock (true), and back (false).
void showWaitCursor(bool waiting);
} // namespace Look
