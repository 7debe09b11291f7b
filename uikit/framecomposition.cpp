/*
 * Keeps translucent frames readable when no compositing manager runs. A FrameComposition is a
 * child of its window and filters that window's events. Each Show asks the compositing manager and
 * switches the opaque mode, which turns every drop shadow in the tree on or off and shows or hides
 * the one-pixel FrameEdge. Resize keeps the edge the window's size, and Paint lays the opaque fill
 * under the window's own painting. The edge reads its colour through a pointer into the watcher's
 * m_border, so setOpaqueColors takes effect on the next paint.
 */
#include "framecomposition.h"

#include "compositingmanager.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>
#include <QtDebug>

namespace uikit {

namespace {

// A one-pixel line along its parent's edge, drawn above the parent's children; the mouse passes through.
class FrameEdge : public QWidget
{
public:
    FrameEdge(QWidget *window, const QColor *color)
        : QWidget(window)
        , m_color(color)
    {
        // Hidden until check() finds no compositing manager; it takes no mouse events or focus, so
        // it never steals clicks from the widgets under it.
        setObjectName("frameCompositionEdge");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(*m_color);
        p.setBrush(Qt::NoBrush);
        // Shrunk by one pixel because a one-pixel pen on rect() would draw the right and bottom
        // lines outside the widget; for a 100 x 50 edge the corners are (0, 0) and (99, 49).
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const QColor *m_color;
};

// The last answer, to log only its changes.
int s_lastAnswer = -1;

} // namespace

const QColor FrameComposition::kDefaultFill(0xFF, 0xFF, 0xFF);
const QColor FrameComposition::kDefaultBorder(0xC5, 0xC8, 0xD4);

FrameComposition::FrameComposition(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName("frameComposition");
    // m_border is already set by its member initializer here, and the watcher is a heap object
    // that does not move, so the edge's pointer to it stays valid.
    m_edge = new FrameEdge(window, &m_border);
    window->installEventFilter(this);
}

FrameComposition *FrameComposition::of(const QWidget *window)
{
    // Found by the object name set in the constructor, among direct children only.
    return window ? window->findChild<FrameComposition *>("frameComposition", Qt::FindDirectChildrenOnly) : nullptr;
}

void FrameComposition::setOpaqueColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    m_window->update();
}

bool FrameComposition::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // Asked on every show, not once, so a compositing manager started or stopped while the
            // program runs is noticed the next time the frame opens.
            check();
            break;
        case QEvent::Resize:
            m_edge->setGeometry(m_window->rect());
            break;
        case QEvent::Paint:
            // Under the window's own painting and its children's.
            if (m_opaque)
                paintFill();
            break;
        default:
            break;
        }
    }
    // The base filter passes the event on, so the window still handles every event it watches
    // here.
    return QObject::eventFilter(watched, event);
}

void FrameComposition::check()
{
    const bool composed = platform::CompositingManager::instance().isRunning(m_window->windowHandle());
    if (s_lastAnswer != int(composed)) {
        s_lastAnswer = int(composed);
        if (composed)
            qInfo() << "FrameComposition, compositing manager running: true";
        else
            qInfo() << "FrameComposition, compositing manager running: false (pop-ups, dialogs and toasts are"
                    << "drawn opaque, without shadows)";
    }
    m_opaque = !composed;
    // The search is recursive, so shadows on inner cards are switched too; a shadow added after
    // the show keeps its state until the next show.
    for (QGraphicsDropShadowEffect *shadow : m_window->findChildren<QGraphicsDropShadowEffect *>())
        shadow->setEnabled(composed);
    m_edge->setGeometry(m_window->rect());
    m_edge->setVisible(m_opaque);
    // Raised again on each opaque show so that it lies above any child added since.
    if (m_opaque)
        m_edge->raise();
    m_window->update();
}

void FrameComposition::paintFill()
{
    QPainter p(m_window);
    p.fillRect(m_window->rect(), m_fill);
}

} // namespace uikit
