#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The mouse as the platform delivers it, through the window's QWindow. Points are in window coordinates
// unless named global.
class WindowMouse
{
public:
    explicit WindowMouse(QWidget &window)
        : m_window(window)
    {
    }

    QWindow *handle() const { return m_window.windowHandle(); }
    QPoint local(const QPoint &global) const { return global - handle()->position(); }

    // The platform drops a move to where the mouse already is (also when another window of the test was
    // there): such a move goes one pixel aside first.
    void move(const QPoint &pos)
    {
        const QPoint global = handle()->mapToGlobal(pos);
        if (global == lastGlobal())
            QTest::mouseMove(handle(), pos + QPoint(pos.x() > 0 ? -1 : 1, 0));
        QTest::mouseMove(handle(), pos);
        lastGlobal() = global;
    }
    void moveGlobal(const QPoint &global) { move(local(global)); }
    void press(const QPoint &pos)
    {
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, pos);
        lastGlobal() = handle()->mapToGlobal(pos);
    }
    void release(const QPoint &pos)
    {
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, pos);
        lastGlobal() = handle()->mapToGlobal(pos);
    }
    void releaseGlobal(const QPoint &global) { release(local(global)); }
    void click(const QPoint &pos)
    {
        QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, pos);
        lastGlobal() = handle()->mapToGlobal(pos);
    }

    // Presses at pos, moves by delta in the given number of steps (global coordinates, so that a window
    // that follows the mouse is followed) and releases.
    void drag(const QPoint &pos, const QPoint &delta, int steps = 3)
    {
        const QPoint start = handle()->mapToGlobal(pos);
        press(pos);
        for (int i = 1; i <= steps; ++i) {
            moveGlobal(start + delta * i / steps);
            QCoreApplication::processEvents();
        }
        releaseGlobal(start + delta);
        QCoreApplication::processEvents();
    }

private:
    static QPoint &lastGlobal()
    {
        static QPoint last(-1, -1);
        return last;
    }

    QWidget &m_window;
};
