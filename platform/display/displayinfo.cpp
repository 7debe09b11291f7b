#include "displayinfo.h"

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

int dpiForWindow(const QWindow *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return 96;
    return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}

} // namespace platform
