#pragma once

#include <QRect>
#include <QWidget>

namespace Ui {
class QuitGroupChoise;
}

class QPushButton;

// The leave-or-end chooser: a small pop-up list under (over) the leave button offering End (0),
// Leave (1) and Cancel (2). Created once by the main window with itself as parent, then shown and hidden
// many times; it reports the choice and hides, nothing more. Its items keep the interface language of
// its construction.
class QuitGroupChoise : public QWidget
{
    Q_OBJECT
public:
    explicit QuitGroupChoise(QWidget *parent = nullptr);
    ~QuitGroupChoise() override;

    // The global rectangle of the button the chooser belongs to; its left edge, width and top are used.
    void setAnchorRect(const QRect &rect);
    QRect anchorRect() const { return m_anchorRect; }

    // Appends one item; the constructor adds the three.
    void addShowModeItem(int index, const QString &text);

    // Scrolls the list to the top and shows the chooser at its place point (no slide). The text is not
    // used.
    void showRun(const QString &text = QString());

    // The top-left corner the chooser takes: centred on the anchor, never left of 0, 10 pixels above the
    // anchor's top.
    QPoint placePoint() const;

signals:
    void s_showQuitGroupChoise(int index, const QString &text);
    // The chooser hid itself after losing the focus.
    void s_hide();

public slots:
    void slot_hide();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Ui::QuitGroupChoise *ui;
    QRect m_anchorRect;
};
