#pragma once

#include <QPoint>
#include <QRect>

class QEvent;
class QKeyEvent;
class QObject;
class QPropertyAnimation;
class QTimer;
class QWidget;

// The anchored pop-ups' motion and their focus and Escape rules. A pop-up stores the global rectangle of
// the button that opened it (its anchor) and calls these from its showRun, hideRun, focusOutEvent,
// eventFilter and keyPressEvent.
namespace uikit {

inline constexpr int kSlideInMs = 100;
inline constexpr int kSlideOutMs = 50;

// x of a pop-up of the given width centred under the anchor: anchor centre - width / 2 (integer halves),
// never left of 0. The right edge is not clamped.
int anchoredX(const QRect &anchor, int popupWidth);

// Slide-in: from (x, anchor bottom - 20) to (x, anchor bottom - 10).
QPoint slideInStart(const QRect &anchor, int popupWidth);
QPoint slideInEnd(const QRect &anchor, int popupWidth);

// Makes a shown pop-up the active window, so that it holds the keyboard focus and loses it, and hides,
// when the user goes elsewhere.
void activatePopup(QWidget *popup);

// Shows the pop-up, raises it, activates it and slides it in: 100 ms, OutQuad. The running animation is a child of
// the pop-up and deletes itself when it stops.
QPropertyAnimation *slideIn(QWidget *popup, const QRect &anchor);

// Slides the pop-up out, 50 ms, linear, from the slide-in's end back to its start; the caller connects
// the animation's finished() to its slot_hide. Each call makes a new animation.
QPropertyAnimation *slideOut(QWidget *popup, const QRect &anchor);

// A "pos" animation of the window between two points, a child of the window, started with
// delete-when-stopped. `outQuad` picks the easing; otherwise linear.
QPropertyAnimation *startPosAnimation(QWidget *window, const QPoint &from, const QPoint &to, int ms,
                                      bool outQuad);

// Whether a focus-out should slide the pop-up out: it is visible and the application's focus went to a
// widget outside it. No focus widget at all (another application was activated) keeps it open.
bool focusLeftPopup(const QWidget *popup);

// Whether the event is a focus-out of `field` (the search field a pop-up watches with its eventFilter).
bool isFocusOutOf(const QObject *watched, const QEvent *event, const QObject *field);

// The Escape rule of the windows kept for reuse: on Escape, logs "keyPressEvent, ignore Key_Escape, key:"
// with the key code, marks the event ignored and hides the window at once (no animation, no signal) and
// returns true; any other key returns false for the base handler.
bool hideOnEscape(QWidget *window, QKeyEvent *event);

// The toasts' hide timer: a repeating timer, a child of the window, whose time-outs hide it. Nobody stops
// it, so its later time-outs hide an already hidden window, which does nothing.
QTimer *makeAutoHideTimer(QWidget *window);

// Stops the timer if it runs and starts it again with the full interval.
void restartAutoHide(QTimer *timer, int ms);

} // namespace uikit
