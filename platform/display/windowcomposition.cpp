/*
 * instance() hands out a test override when one is set, otherwise a static Linux implementation
 * whose composition calls do nothing.
 */
#include "windowcomposition.h"

#include <QGuiApplication>
#include <QWindow>

namespace platform {

namespace {

class LinuxComposition : public WindowComposition
{
public:
    bool isCompositionEnabled() const override { return false; }
    void extendFrameIntoClientArea(QWindow *, int, int, int, int) override {}
    void setNonClientRenderingPolicy(QWindow *, int) override {}
    bool setHasBorderInFullScreen(QWindow *window, bool border) override
    {
        using Function = void (*)(QWindow *, bool);
        const QFunctionPointer f = QGuiApplication::platformFunction("WindowsSetHasBorderInFullScreen");
        if (!f || !window)
            return false;
        // True only says the platform function was found and called; nothing comes back to tell
        // whether the border changed.
        reinterpret_cast<Function>(f)(window, border);
        return true;
    }
};

// Not owned: setInstance stores the pointer as given, so the caller keeps the object alive until
// it restores null.
WindowComposition *s_override = nullptr;

} // namespace

WindowComposition &WindowComposition::instance()
{
    static LinuxComposition linuxComposition;
    return s_override ? *s_override : linuxComposition;
}

void WindowComposition::setInstance(WindowComposition *composition)
{
    s_override = composition;
}

} // namespace platform
