#pragma once

class QWindow;

namespace platform {

// Size in pixels of the primary display's current mode, read from the X server before any Qt
// application object exists. Uses the RandR primary output, then the first active output, then the
// core protocol's screen size. False (and 0 x 0) when no display can be opened.
bool primaryDisplayResolution(int &width, int &height);

// The logical DPI of the screen a window is on (96 on a plain desktop); 96 when the window has no
// screen yet. This is what the scale factors are computed from.
int dpiForWindow(const QWindow *window);

} // namespace platform
