#pragma once

#include <QWidget>

// A bare area of the frameless main window: it shows the resize cursor near the edges of its parent and
// lets mouse moves and presses through to the window, which drags and resizes itself. Each of the three
// rows (top band, middle, bottom band) can be switched off, so that a band that is not a window edge keeps
// the arrow.
class MouseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MouseWidget(QWidget *parent = nullptr);

    // 1 switches a row on, anything else off.
    void setEdgeRows(int top, int middle, int bottom);
    int topRow() const { return m_top; }
    int middleRow() const { return m_middle; }
    int bottomRow() const { return m_bottom; }

    // The region of a point in the parent's coordinates: 10 + column for the top band, 20 + column for the
    // middle, 30 + column for the bottom band (column 1 left, 2 middle, 3 right; bounds strict at 8 px);
    // 22 when the row is switched off.
    int regionAt(const QPoint &posInParent, const QSize &parentSize) const;
    static Qt::CursorShape cursorForRegion(int region);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int m_top = 1;
    int m_middle = 1;
    int m_bottom = 1;
};
