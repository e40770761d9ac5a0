#pragma once

class QWidget;

// Keeps a window within the free area of its screen. Where that area holds the window as it was
// laid out, nothing changes. Where it does not, the window's content goes into a scroll area, the
// window shrinks to the area (and may be made larger again up to its own size), and the control
// that takes the focus, by Tab or otherwise, is scrolled into view. Looked at again whenever the
// window is shown, is framed or moved, goes to another screen, or its screen's free area changes.
// Called once, at the end of the window's constructor.
void fitToScreen(QWidget& window);
