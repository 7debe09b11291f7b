/*
 * Widget-free geometry for a frameless window, with no shared state. edgeFlags classifies a point
 * against the borders. The caller feeds those flags to cursorForEdges for the cursor and to
 * resizedGeometry, which applies the mouse delta to the geometry saved at the press. pollPanels
 * separately decides how the full-screen bars move.
 */
#include "framelessgeometry.h"

#include <QtGlobal>

namespace FramelessGeometry {

int edgeFlags(const QPoint &pos, const QSize &size, int border)
{
    int flags = 0;
    if (pos.x() <= border)
        flags = EdgeLeft;
    if (pos.x() >= size.width() - border)
        flags |= EdgeRight;
    if (pos.y() <= border)
        flags |= EdgeTop;
    if (pos.y() >= size.height() - border)
        flags |= EdgeBottom;
    return flags;
}

Qt::CursorShape cursorForEdges(int flags)
{
    // Only the exact two-flag corners get a diagonal. With an 800x600 window and border 8, the
    // point (3, 595) is EdgeLeft|EdgeBottom and gets SizeBDiagCursor. Other mixes, such as
    // Left|Right on a tiny window, fall to the horizontal cursor first.
    if (flags == (EdgeTop | EdgeLeft) || flags == (EdgeRight | EdgeBottom))
        return Qt::SizeFDiagCursor;
    if (flags == (EdgeTop | EdgeRight) || flags == (EdgeLeft | EdgeBottom))
        return Qt::SizeBDiagCursor;
    if (flags & (EdgeLeft | EdgeRight))
        return Qt::SizeHorCursor;
    if (flags & (EdgeTop | EdgeBottom))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

namespace {

// A length within its bounds, never below one pixel.
int bounded(int length, int minimum, int maximum)
{
    // A maximum below the minimum collapses to the minimum, and both are floored at 1.
    return qBound(qMax(1, minimum), length, qMax(qMax(1, minimum), maximum));
}

} // namespace

QRect resizedGeometry(const QRect &pressGeometry, int flags, const QPoint &delta, const QSize &minimum,
                      const QSize &maximum)
{
    QRect g = pressGeometry;
    if (flags & EdgeLeft) {
        // The left edge is anchored on the press's right side. With x 100, width 400 (right 499)
        // and minimum 300, a delta of +150 asks for 250, is held at 300, and the left becomes 499
        // - 300 + 1 = 200.
        const int width = bounded(g.width() - delta.x(), minimum.width(), maximum.width());
        g.setLeft(pressGeometry.right() - width + 1);
    }
    if (flags & EdgeRight) {
        const int width = bounded(g.width() + delta.x(), minimum.width(), maximum.width());
        g.setRight(g.left() + width - 1);
    }
    if (flags & EdgeTop) {
        const int height = bounded(g.height() - delta.y(), minimum.height(), maximum.height());
        g.setTop(pressGeometry.bottom() - height + 1);
    }
    if (flags & EdgeBottom) {
        const int height = bounded(g.height() + delta.y(), minimum.height(), maximum.height());
        g.setBottom(g.top() + height - 1);
    }
    return g;
}

PanelMove pollPanels(const QPoint &cursor, const QRect &window, int topLimit, int bottomLimit, bool panelsShown)
{
    const int wx = window.x();
    const int wy = window.y();
    // The window is padded by 2 pixels on every side before the cursor counts as outside.
    const bool outside = cursor.x() < wx - 2 || cursor.x() > wx + window.width() + 2 || cursor.y() < wy - 2
                         || cursor.y() > wy + window.height() + 2;
    if (outside)
        return panelsShown ? PanelMove::SlideOut : PanelMove::None;
    if (cursor.y() <= topLimit || cursor.y() > bottomLimit)
        return panelsShown ? PanelMove::None : PanelMove::SlideIn;
    // A cursor exactly on bottomLimit matches neither band, so the panels stay as they are.
    if (cursor.y() < bottomLimit)
        return panelsShown ? PanelMove::SlideOut : PanelMove::None;
    return PanelMove::None;
}

} // namespace FramelessGeometry
