#pragma once

class QWindow;

namespace platform {

// Whether the desktop composes translucent windows over what lies behind them. On X11 that takes a
// compositing manager, which owns the selection "_NET_WM_CM_S<n>" of X screen n while it runs; without
// one (plain window managers, Xvfb) the alpha of a translucent window is ignored and its transparent
// pixels show black. The frames of the pop-ups, dialogs and toasts ask this each time they are shown.
// The main window does not: its composition calls go through WindowComposition, which stays off.
class CompositingManager
{
public:
    virtual ~CompositingManager() = default;

    // X11: a compositing manager owns the selection of the X screen that holds the window (the default
    // screen when the window has no native window yet); false when the display cannot be reached. Other
    // platforms (offscreen, Wayland) compose every window: true.
    virtual bool isRunning(const QWindow *window) = 0;

    // The one in use; tests replace it with a fake (null restores the platform's own).
    static CompositingManager &instance();
    static void setInstance(CompositingManager *manager);
};

} // namespace platform
