#pragma once
// The window system's side of what the program asked of it.
#include <functional>

class QWidget;

namespace tv {

// Before a part of a window is hidden: a focus inside the part goes to the window itself.
// Otherwise the toolkit moves it on to the next control that takes it, which may lie in another
// child window of the frame and so activate that one.
void KeepFocusInWindow(QWidget* part, QWidget* window);

// Hands the window system every request made so far (a window closed, a picture drawn) and
// waits until it has taken them, without running any event of the program. Only the X11
// connection buffers requests; elsewhere this does nothing.
void SendWindowRequests();

// A repaint an open owes the screen. The reader pays it as soon as its workers have work, so
// that drawing overlaps the read, and in any case before the read lets window events run.
// Paying runs the repaint owed, if any, once.
void OweRepaint(std::function<void()> repaint);
void PayRepaint();

}  // namespace tv
