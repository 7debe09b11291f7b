#pragma once

class QByteArray;
class QWindow;

namespace platform {

// Size in pixels of the primary display's current mode, read from the X server before any Qt
// application object exists. Uses the RandR primary output, then the first active output, then the
// core protocol's screen size. False (and 0 x 0) when no display can be opened.
bool primaryDisplayResolution(int &width, int &height);

// The DPI of the screen a window is on as the desktop sets it, before Qt's own high-DPI scaling divides
// it (96 on a plain desktop); 96 when the window has no screen yet. This is what the scale factors are
// computed from. On X11 it is the server's Xft.dpi resource when set (what desktop settings write), else
// the screen's size in pixels over its size in millimetres, as Qt itself reads it.
int dpiForWindow(const QWindow *window);

// The rule of dpiForWindow on X11, on what the server reports: its resource text (RESOURCE_MANAGER) and
// the screen's size in pixels and millimetres. Rounded to a whole DPI; 96 when nothing tells.
int dpiFromXServer(const QByteArray &resources, int widthPx, int heightPx, int widthMm, int heightMm);

} // namespace platform
