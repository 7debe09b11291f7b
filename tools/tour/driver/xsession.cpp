/*
 * Drives one X display connection through XTest so the client gets input as if from a real mouse
 * and keyboard. open() must succeed before any other method is called, because each of them uses
 * the display pointer without checking it. Every input method sends its fake events and then calls
 * settle(), so the events reach the server and the client one step at a time. The screen grab and
 * the window manager and compositor checks only read the server's state.
 */
#include "xsession.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <QThread>

XSession::~XSession()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XSession::open(QString *why)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        *why = "cannot open the display (DISPLAY=" + qEnvironmentVariable("DISPLAY") + ")";
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // A missing XTest still leaves the display open; the destructor closes it.
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        *why = "the X server has no XTest extension";
        return false;
    }
    return true;
}

// Gives the client time to see one event before the next, as a hand does.
void XSession::settle()
{
    // XSync flushes the queued fake events and waits until the server has processed them; the
    // sleep then leaves time for the client to react.
    XSync(m_display, False);
    QThread::msleep(30);
}

void XSession::moveTo(QPoint p)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), p.x(), p.y(), CurrentTime);
    settle();
}

void XSession::click(QPoint p)
{
    moveTo(p);
    // Button 1 is the primary button; the press and the release are each settled, so the client
    // sees two separate events.
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    settle();
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    settle();
}

void XSession::pressKeysym(unsigned long keysym, bool shift)
{
    const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    // Shift goes down before the key and comes up after it, so the key press arrives while Shift
    // is held.
    if (shift)
        XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
    settle();
}

bool XSession::type(const QString &text)
{
    for (const QChar c : text) {
        // Characters before a rejected one have already been typed when this returns false.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
        const unsigned long keysym = c.unicode(); // Latin-1 keysyms are the characters themselves
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        if (!code)
            return false;
        // Upper case and shifted symbols sit at the second level of their key.
        const bool shift = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
        pressKeysym(keysym, shift);
    }
    return true;
}

QSize XSession::screenSize() const
{
    const int screen = DefaultScreen(m_display);
    return QSize(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
}

QImage XSession::grabScreen() const
{
    const QSize size = screenSize();
    const Window root = DefaultRootWindow(m_display);
    XImage *image = XGetImage(m_display, root, 0, 0, size.width(), size.height(), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            line[x] = qRgb(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                           int(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

bool XSession::hasWindowManager() const
{
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads one window-typed item from the root window, and the result is true only when exactly
    // one item comes back; the returned buffer is freed in both cases.
    const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data)
                           == Success
                       && items == 1;
    if (data)
        XFree(data);
    return found;
}

bool XSession::hasCompositor() const
{
    // The selection name carries the screen number, so screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(m_display));
    return XGetSelectionOwner(m_display, XInternAtom(m_display, name.constData(), False)) != None;
}
