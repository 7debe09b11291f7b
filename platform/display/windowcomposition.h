#pragma once

class QWindow;

namespace platform {

// The desktop composition calls of the frameless main window: the system drop shadow drawn by extending
// the frame into the client area, the non-client rendering policy, and the border kept in full screen.
// X11 has no such composition: the Linux implementation reports it off and makes no calls; the border
// function is looked up among Qt's platform functions and skipped where the platform lacks it.
class WindowComposition
{
public:
    virtual ~WindowComposition() = default;

    virtual bool isCompositionEnabled() const = 0;
    virtual void extendFrameIntoClientArea(QWindow *window, int left, int top, int right, int bottom) = 0;
    virtual void setNonClientRenderingPolicy(QWindow *window, int policy) = 0;
    // Qt's "WindowsSetHasBorderInFullScreen"; false when the platform does not offer it.
    virtual bool setHasBorderInFullScreen(QWindow *window, bool border) = 0;

    // The one in use; tests replace it with a recording fake (null restores the platform's own).
    static WindowComposition &instance();
    static void setInstance(WindowComposition *composition);
};

} // namespace platform
