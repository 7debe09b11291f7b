#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// The arithmetic of the frameless main window, free of widgets so that it can be checked on its own: which
// border a point is on, the cursor for it, the geometry of an edge resize, and what the full-screen poll
// does with the title and tool bars.
namespace FramelessGeometry {

// Border flags, or-ed.
enum Edge { EdgeTop = 1, EdgeLeft = 2, EdgeRight = 4, EdgeBottom = 8 };

// The border flags of a point in window coordinates for a window of the given size; the bounds are
// inclusive (with a border of 8, columns 0 to 8 and width - 8 to width - 1 are edges).
int edgeFlags(const QPoint &pos, const QSize &size, int border);

// The resize cursor for a set of border flags; the arrow off the border.
Qt::CursorShape cursorForEdges(int flags);

// The window's geometry after the mouse moved by delta since the press, resizing the sides the press's
// flags name. Width and height stay within minimum and maximum and the opposite side stays where it was,
// so a window at its minimum size stops instead of sliding away.
QRect resizedGeometry(const QRect &pressGeometry, int flags, const QPoint &delta, const QSize &minimum,
                      const QSize &maximum);

enum class PanelMove { None, SlideIn, SlideOut };

// The full-screen poll: cursor and window in global coordinates, topLimit the title band's bottom plus 10,
// bottomLimit the tool bar's top minus 10. The panels slide out when the cursor is more than 2 pixels
// outside the window or between the two limits, and in when it is at or above topLimit or below
// bottomLimit; nothing when they already are where they should be.
PanelMove pollPanels(const QPoint &cursor, const QRect &window, int topLimit, int bottomLimit, bool panelsShown);

} // namespace FramelessGeometry
