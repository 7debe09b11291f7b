/*
 * On each mouse crossing of its edge, the widget resets the arrow cursor, emits s_enter or
 * s_leave, then passes the event on.
 */
#include "mywidget.h"

MyWidget::MyWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

void MyWidget::enterEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    emit s_enter();
    QWidget::enterEvent(event);
}

void MyWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    emit s_leave();
    QWidget::leaveEvent(event);
}
