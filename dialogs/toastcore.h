#pragma once

#include <QString>

class QDialog;
class QKeyEvent;
class QLabel;
class QTimer;
class QWidget;

// What the two toasts share: their frame, text, hide timer, placement on the parent and Escape rule.
// Each toast owns one and hands it its events.
class ToastCore
{
public:
    static constexpr int kHideAfterMs = 2400;

    // Frameless tool window, drag to move, the hide timer.
    ToastCore(QDialog *toast, QWidget *parent);

    // The form's text label, once the form is built.
    void setTextLabel(QLabel *label) { m_text = label; }

    // Sets the text and restarts the timer; does not show the toast.
    void setText(const QString &text);
    QString text() const;
    // Centre on the parent (integer halves); nothing without a parent.
    void moveToParentCenter();
    // From the toast's showEvent: centre again and (re)start the timer.
    void shown();
    // From the toast's keyPressEvent: true when the key was Escape and the toast hid.
    bool escapeHides(QKeyEvent *event);

private:
    QDialog *m_toast;
    QWidget *m_parent;
    QLabel *m_text = nullptr;
    QTimer *m_timer;
};
