/*
 * Motion, focus and Escape helpers for anchored pop-ups. The anchor is a global rectangle, so the
 * slide's start and end are computed from it and the pop-up's current width. slideIn places, shows
 * and activates the pop-up before animating; slideOut animates the reverse path. The focus checks
 * tell a pop-up's focusOutEvent and eventFilter when to close, and the timer helpers hide a toast
 * after a set time.
 */
#include "popup.h"

#include <QApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace uikit {

int anchoredX(const QRect &anchor, int popupWidth)
{
    // Example: with an anchor at x 100 and 40 wide, a pop-up 200 wide gets 100 + 20 - 100 = 20; a
    // pop-up 300 wide gets -30, which is clamped to 0.
    const int x = anchor.x() + anchor.width() / 2 - popupWidth / 2;
    return x < 0 ? 0 : x;
}

QPoint slideInStart(const QRect &anchor, int popupWidth)
{
    // Ten pixels above the end point, so the slide moves the pop-up 10 pixels down.
    return QPoint(anchoredX(anchor, popupWidth), anchor.y() + anchor.height() - 20);
}

QPoint slideInEnd(const QRect &anchor, int popupWidth)
{
    return QPoint(anchoredX(anchor, popupWidth), anchor.y() + anchor.height() - 10);
}

QPropertyAnimation *startPosAnimation(QWidget *window, const QPoint &from, const QPoint &to, int ms,
                                      bool outQuad)
{
    // Parented to the window so it goes with the window; with DeleteWhenStopped it also frees
    // itself when done.
    auto *animation = new QPropertyAnimation(window, "pos", window);
    animation->setDuration(ms);
    if (outQuad)
        animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void activatePopup(QWidget *popup)
{
    // Windows activates a window when it is shown; X11 leaves that to the window manager, which may not
    // activate a utility window at all. The focus-out rule needs the pop-up to hold the focus.
    popup->activateWindow();
}

QPropertyAnimation *slideIn(QWidget *popup, const QRect &anchor)
{
    const QPoint from = slideInStart(anchor, popup->width());
    // Placed before showing, so that the first frame is not drawn where the pop-up was last time.
    popup->move(from);
    popup->show();
    popup->raise();
    activatePopup(popup);
    return startPosAnimation(popup, from, slideInEnd(anchor, popup->width()), kSlideInMs, true);
}

QPropertyAnimation *slideOut(QWidget *popup, const QRect &anchor)
{
    // Always starts from the slide-in's end point, whatever the current position.
    return startPosAnimation(popup, slideInEnd(anchor, popup->width()), slideInStart(anchor, popup->width()),
                             kSlideOutMs, false);
}

bool focusLeftPopup(const QWidget *popup)
{
    // A hidden pop-up has nothing to close.
    if (!popup->isVisible())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // Focus on the pop-up itself or on any widget inside it keeps it open.
    return focus != popup && !popup->isAncestorOf(focus);
}

bool isFocusOutOf(const QObject *watched, const QEvent *event, const QObject *field)
{
    // A null field never matches, so pop-ups without a search field can call this unconditionally.
    return field && watched == field && event->type() == QEvent::FocusOut;
}

bool hideOnEscape(QWidget *window, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    qInfo() << "keyPressEvent, ignore Key_Escape, key:" << event->key();
    event->ignore();
    window->hide();
    return true;
}

QTimer *makeAutoHideTimer(QWidget *window)
{
    // A QTimer repeats unless set single-shot, and this one is not.
    auto *timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, &QWidget::hide);
    return timer;
}

void restartAutoHide(QTimer *timer, int ms)
{
    if (timer->isActive())
        timer->stop();
    timer->start(ms);
}

} // namespace uikit
