#pragma once
// The window system's side of what the program asked of it.

namespace tv {

// Hands the window system every request made so far (a window closed, a picture drawn) and
// waits until it has taken them, without running any event of the program. Only the X11
// connection buffers requests; elsewhere this does nothing.
void SendWindowRequests();

}  // namespace tv
