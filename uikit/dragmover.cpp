/*
 * Moves a window with the mouse: the filter installed in the constructor passes the window's own
 * press, move and release events to press, move and release, which share m_pressed and m_pressPos.
 */
#include "dragmover.h"

#include <QMouseEvent>
#include <QWidget>

DragMover::DragMover(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName("DragMover");
    window->installEventFilter(this);
}

void DragMover::press(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPos = event->pos();
}

void DragMover::move(const QMouseEvent *event)
{
    if (!m_pressed)
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    // m_pressPos is in window coordinates, so the window shifts by how far the cursor moved from
    // it. Pressed at (10,5) and moved to (14,8), the window moves by (4,3), which keeps the
    // pressed point under the cursor.
    m_window->move(m_window->pos() + event->pos() - m_pressPos);
}

void DragMover::release(const QMouseEvent *)
{
    m_pressed = false;
}

bool DragMover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            press(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseMove:
            move(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            release(static_cast<QMouseEvent *>(event));
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
