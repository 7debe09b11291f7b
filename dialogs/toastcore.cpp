/*
 * Shares the toasts' frame, dragging, hide timer, centring and Escape rule. The owning dialog must
 * hand in its label through setTextLabel before calling setText or text, because m_text starts
 * null.
 */
#include "toastcore.h"

#include "dragmover.h"
#include "frame.h"
#include "popup.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>

ToastCore::ToastCore(QDialog *toast, QWidget *parent)
    : m_toast(toast)
    , m_parent(parent)
{
    uikit::setupDialogFrame(toast);
    new DragMover(toast);
    m_timer = uikit::makeAutoHideTimer(toast);
}

void ToastCore::setText(const QString &text)
{
    m_text->setText(text);
    uikit::restartAutoHide(m_timer, kHideAfterMs);
}

QString ToastCore::text() const
{
    return m_text->text();
}

void ToastCore::moveToParentCenter()
{
    uikit::moveToParentCenter(m_toast, m_parent);
}

void ToastCore::shown()
{
    moveToParentCenter();
    // start restarts a timer that is already running, so each showing gets the full 2400 ms.
    m_timer->start(kHideAfterMs);
}

bool ToastCore::escapeHides(QKeyEvent *event)
{
    return uikit::hideOnEscape(m_toast, event);
}
