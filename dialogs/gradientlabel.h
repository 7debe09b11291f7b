#pragma once

#include <QLabel>

// A label whose text is filled with the accent gradient, right-aligned unless told otherwise. It paints
// only the text: no frame, no style-sheet background.
class GradientLabel : public QLabel
{
    Q_OBJECT
public:
    explicit GradientLabel(QWidget *parent = nullptr);

    // Only the horizontal part is used: right, else centred.
    void setTextAlignment(Qt::Alignment alignment) { m_alignment = alignment; update(); }
    Qt::Alignment textAlignment() const { return m_alignment; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_alignment = Qt::AlignRight;
};
