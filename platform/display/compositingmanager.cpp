#include "compositingmanager.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <X11/Xlib.h>

namespace platform {

namespace {

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

class X11CompositingManager : public CompositingManager
{
public:
    ~X11CompositingManager() override
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }

    bool isRunning(const QWindow *window) override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return true;
        // A connection of our own, kept for the process: the selection owner is the server's to tell.
        if (!m_dpy && !m_failed) {
            m_dpy = XOpenDisplay(nullptr);
            m_failed = m_dpy == nullptr;
        }
        if (!m_dpy)
            return false;
        const int screen = screenOf(window);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        const Atom selection = XInternAtom(m_dpy, name.constData(), False);
        return selection != None && XGetSelectionOwner(m_dpy, selection) != None;
    }

private:
    // The X screen that holds the window; a window that is gone or not made yet counts as on the default
    // screen (its error must not reach Xlib's default handler, which ends the process).
    int screenOf(const QWindow *window)
    {
        const Window id = window ? static_cast<Window>(window->winId()) : 0;
        if (!id)
            return DefaultScreen(m_dpy);
        XSync(m_dpy, False);
        XErrorHandler previous = XSetErrorHandler(ignoreXError);
        XWindowAttributes attrs;
        const Status ok = XGetWindowAttributes(m_dpy, id, &attrs);
        XSync(m_dpy, False);
        XSetErrorHandler(previous);
        return ok && attrs.screen ? XScreenNumberOfScreen(attrs.screen) : DefaultScreen(m_dpy);
    }

    Display *m_dpy = nullptr;
    bool m_failed = false;
};

CompositingManager *s_override = nullptr;

} // namespace

CompositingManager &CompositingManager::instance()
{
    static X11CompositingManager x11;
    return s_override ? *s_override : x11;
}

void CompositingManager::setInstance(CompositingManager *manager)
{
    s_override = manager;
}

} // namespace platform
