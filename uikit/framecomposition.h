#pragma once

#include <QColor>
#include <QObject>

class QWidget;

namespace uikit {

// Without a compositing manager (plain X window managers, Xvfb) a translucent window's transparent pixels
// show black: the soft shadow becomes a thick black border and rounded corners turn black. Each time a
// frame (pop-up, dialog, toast) is shown, this asks whether its screen composes windows now; if not, the
// frame is painted opaque, with a one-pixel border along its edge and its drop shadows off. Made by
// setupPopupFrame and setupDialogFrame as a child of the window.
class FrameComposition : public QObject
{
    Q_OBJECT
public:
    // Opaque look of a white card: white inside a light grey line.
    static const QColor kDefaultFill;
    static const QColor kDefaultBorder;

    explicit FrameComposition(QWidget *window);

    // The watcher of a window; null when it has none.
    static FrameComposition *of(const QWidget *window);

    // Whether the last show found no compositing manager (the frame is painted opaque).
    bool isOpaque() const { return m_opaque; }

    // The colours of the opaque look, for frames that are not white cards (the toasts).
    void setOpaqueColors(const QColor &fill, const QColor &border);
    QColor fill() const { return m_fill; }
    QColor border() const { return m_border; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    void paintFill();

    QWidget *m_window;
    QWidget *m_edge; // the border line, over every child
    bool m_opaque = false;
    QColor m_fill = kDefaultFill;
    QColor m_border = kDefaultBorder;
};

} // namespace uikit
