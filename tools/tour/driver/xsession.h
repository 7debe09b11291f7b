#pragma once

// Real input on an X server, as a person gives it: pointer moves, clicks and key strokes through the XTest
// extension (they pass the server's focus and stacking rules like a mouse and a keyboard), and the screen
// as the server shows it.

#include <QImage>
#include <QPoint>
#include <QString>

typedef struct _XDisplay Display;

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Opens the display named by DISPLAY; false (with why) when there is none or it lacks XTest.
    bool open(QString *why);

    void moveTo(QPoint p);
    void click(QPoint p);
    // Printable ASCII only: what the tour types is the demo account.
    bool type(const QString &text);
    QImage grabScreen() const;
    // Whether a window manager has announced itself on the root window, and whether a compositing manager
    // owns the screen's selection.
    bool hasWindowManager() const;
    bool hasCompositor() const;
    QSize screenSize() const;

private:
    void pressKeysym(unsigned long keysym, bool shift);
    void settle();

    Display *m_display = nullptr;
};
