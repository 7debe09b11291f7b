#pragma once

#include <QObject>
#include <QPoint>

class QMouseEvent;
class QWidget;

// Drag to move for a dialog. Made as a child of the window, it watches the mouse events that reach the
// window itself: presses that a child accepts (buttons, fields) never get there, so only the background
// and the children that leave the mouse alone (labels) start a drag. The events go on to the window.
class DragMover : public QObject
{
    Q_OBJECT
public:
    explicit DragMover(QWidget *window);

    // Left button only: remembers where in the window the press was.
    void press(const QMouseEvent *event);
    // While pressed (the buttons held are not looked at): a maximised window returns to its normal size
    // first, then the window follows the mouse.
    void move(const QMouseEvent *event);
    // Any button ends the drag.
    void release(const QMouseEvent *event);

    bool isPressed() const { return m_pressed; }
    QPoint pressPosition() const { return m_pressPos; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_pressed = false;
    QPoint m_pressPos;
};
