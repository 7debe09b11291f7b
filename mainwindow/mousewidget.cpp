/*
 * Chooses a resize cursor from where the mouse sits within the parent. regionAt combines a row
 * (top band, middle or bottom band, each switchable) with a column into a two-digit code, and
 * cursorForRegion maps that code to a cursor. Moves are always ignored, so the window itself does
 * the dragging and resizing.
 */
#include "mousewidget.h"

#include <QMouseEvent>

namespace {
constexpr int kEdge = 8;
}

MouseWidget::MouseWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground);
    setWindowOpacity(1.0);
}

void MouseWidget::setEdgeRows(int top, int middle, int bottom)
{
    m_top = top;
    m_middle = middle;
    m_bottom = bottom;
}

int MouseWidget::regionAt(const QPoint &p, const QSize &parentSize) const
{
    const int w = parentSize.width();
    const int h = parentSize.height();
    // With a parent 800 wide: x 5 is column 1 and x 795 is column 3 (795 > 792). x 792 is still
    // column 2, because both bounds are strict.
    const int column = p.x() < kEdge ? 1 : (p.x() > w - kEdge ? 3 : 2);
    if (p.y() < kEdge)
        return m_top == 1 ? 10 + column : 22;
    if (p.y() > h - kEdge)
        return m_bottom == 1 ? 30 + column : 22;
    // A switched-off row returns 22, the same code as the middle centre, which maps to the arrow.
    return m_middle == 1 ? 20 + column : 22;
}

Qt::CursorShape MouseWidget::cursorForRegion(int region)
{
    switch (region) {
    case 11:
    case 33:
        return Qt::SizeFDiagCursor;
    case 13:
    case 31:
        return Qt::SizeBDiagCursor;
    case 12:
    case 32:
        return Qt::SizeVerCursor;
    case 21:
    case 23:
        return Qt::SizeHorCursor;
    // The arrow also covers 22 and any other code.
    default:
        return Qt::ArrowCursor;
    }
}

void MouseWidget::enterEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void MouseWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void MouseWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *parent = parentWidget();
    if (parent) {
        const QPoint p = mapToParent(event->pos());
        const int region = regionAt(p, parent->size());
        // While a button is held the window is resizing or dragging: its cursor stays as it is.
        if (event->buttons() == Qt::NoButton)
            setCursor(cursorForRegion(region));
    }
    // The window does the dragging and resizing: let the move travel on up.
    event->ignore();
}
