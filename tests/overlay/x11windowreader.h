#pragma once

// The X server's view of a test's windows, read through a connection of the test's own: properties, depth,
// place, size and the X screen that holds a window. For tests that run on a real X server (Xvfb). Xlib
// defines macros that clash with Qt's names: include this after every Qt header.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Reads the server's view of one window through a connection of its own.
class XWindowReader
{
public:
    XWindowReader() { m_dpy = XOpenDisplay(nullptr); }
    ~XWindowReader()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    bool ok() const { return m_dpy != nullptr; }

    QStringList atomList(Window w, const char *property)
    {
        QStringList names;
        for (unsigned long value : cardinals(w, property, XA_ATOM)) {
            char *name = XGetAtomName(m_dpy, static_cast<Atom>(value));
            if (name) {
                names << QString::fromLatin1(name);
                XFree(name);
            }
        }
        return names;
    }

    // The property as 32-bit items (longs on the client side), whatever its type.
    QVector<unsigned long> cardinals(Window w, const char *property, Atom type = AnyPropertyType)
    {
        QVector<unsigned long> values;
        XSync(m_dpy, False);
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        const Atom atom = XInternAtom(m_dpy, property, False);
        if (XGetWindowProperty(m_dpy, w, atom, 0, 64, False, type, &actualType, &format, &count, &after, &data)
                == Success
            && data) {
            if (format == 32) {
                const auto *items = reinterpret_cast<const unsigned long *>(data);
                for (unsigned long i = 0; i < count; ++i)
                    values << items[i];
            }
            XFree(data);
        }
        return values;
    }

    int depth(Window w)
    {
        XWindowAttributes attrs;
        XSync(m_dpy, False);
        return XGetWindowAttributes(m_dpy, w, &attrs) ? attrs.depth : 0;
    }

    // The window's top-left corner on the root window.
    QPoint rootPosition(Window w)
    {
        XSync(m_dpy, False);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
        return QPoint(x, y);
    }

    QSize size(Window w)
    {
        XWindowAttributes attrs;
        XSync(m_dpy, False);
        return XGetWindowAttributes(m_dpy, w, &attrs) ? QSize(attrs.width, attrs.height) : QSize();
    }

    // The root window the window lives under, and the root of X screen n: which X screen holds it.
    Window root(Window w)
    {
        XWindowAttributes attrs;
        XSync(m_dpy, False);
        return XGetWindowAttributes(m_dpy, w, &attrs) ? attrs.root : 0;
    }
    int screenCount() const { return ScreenCount(m_dpy); }
    Window rootOfScreen(int n) const { return RootWindow(m_dpy, n); }

    // The window's top-left corner on its own root window.
    QPoint positionOnRoot(Window w)
    {
        XSync(m_dpy, False);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_dpy, w, root(w), 0, 0, &x, &y, &child);
        return QPoint(x, y);
    }

private:
    Display *m_dpy = nullptr;
};

