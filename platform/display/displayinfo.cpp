#include "displayinfo.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

namespace platform {

namespace {

// The mode size of the CRTC that drives an output; false when the output is off.
bool outputSize(Display *dpy, XRRScreenResources *res, RROutput output, int &width, int &height)
{
    XRROutputInfo *info = XRRGetOutputInfo(dpy, res, output);
    if (!info)
        return false;
    bool ok = false;
    if (info->connection == RR_Connected && info->crtc != None) {
        if (XRRCrtcInfo *crtc = XRRGetCrtcInfo(dpy, res, info->crtc)) {
            if (crtc->width > 0 && crtc->height > 0) {
                width = static_cast<int>(crtc->width);
                height = static_cast<int>(crtc->height);
                ok = true;
            }
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeOutputInfo(info);
    return ok;
}

} // namespace

bool primaryDisplayResolution(int &width, int &height)
{
    width = 0;
    height = 0;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;

    bool ok = false;
    const Window root = DefaultRootWindow(dpy);
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(dpy, &eventBase, &errorBase)) {
        if (XRRScreenResources *res = XRRGetScreenResourcesCurrent(dpy, root)) {
            const RROutput primary = XRRGetOutputPrimary(dpy, root);
            if (primary != None)
                ok = outputSize(dpy, res, primary, width, height);
            // Servers without a chosen primary output (Xvfb, some docks): the first active one.
            for (int i = 0; !ok && i < res->noutput; ++i)
                ok = outputSize(dpy, res, res->outputs[i], width, height);
            XRRFreeScreenResources(res);
        }
    }
    if (!ok) {
        const int screen = DefaultScreen(dpy);
        width = DisplayWidth(dpy, screen);
        height = DisplayHeight(dpy, screen);
        ok = width > 0 && height > 0;
    }
    XCloseDisplay(dpy);
    if (!ok) {
        width = 0;
        height = 0;
    }
    return ok;
}

int dpiFromXServer(const QByteArray &resources, int widthPx, int heightPx, int widthMm, int heightMm)
{
    // "Xft.dpi:\t120" among the resource lines; a fractional value is rounded.
    for (const QByteArray &line : resources.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        bool ok = false;
        const double v = line.mid(colon + 1).trimmed().toDouble(&ok);
        if (ok && v > 0 && v < 10000)
            return static_cast<int>(std::lround(v));
    }
    if (widthPx > 0 && heightPx > 0 && widthMm > 0 && heightMm > 0) {
        const double x = 25.4 * widthPx / widthMm;
        const double y = 25.4 * heightPx / heightMm;
        return static_cast<int>(std::lround((x + y) / 2));
    }
    return 96;
}

int dpiForWindow(const QWindow *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return 96;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Qt's logical DPI is already divided by its own scale factor once high-DPI scaling is on, and its
        // rounding of that factor makes the product with the device pixel ratio no better: ask the server.
        if (Display *dpy = XOpenDisplay(nullptr)) {
            const int s = DefaultScreen(dpy);
            const char *res = XResourceManagerString(dpy);
            const int dpi = dpiFromXServer(QByteArray(res ? res : ""), DisplayWidth(dpy, s), DisplayHeight(dpy, s),
                                           DisplayWidthMM(dpy, s), DisplayHeightMM(dpy, s));
            XCloseDisplay(dpy);
            return dpi;
        }
    }
    // Other platforms (offscreen): the logical DPI before Qt's scaling.
    return static_cast<int>(std::lround(screen->logicalDotsPerInch() * window->devicePixelRatio()));
}

} // namespace platform
