#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

// The small spinner of a transcript row waiting for its refined translation: one picture turned by 30
// degrees every 200 ms. The timer runs only while the spinner is shown.
class LoadingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingWidget(QWidget *parent = nullptr);

    int angle() const { return m_angle; }
    // Back to the first picture, as a new spinner starts.
    void resetAngle() { m_angle = 0; }
    bool isTurning() const { return m_timer.isActive(); }

public slots:
    void updateAnimation();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    QPixmap m_pixmap;
    int m_angle = 0;
};
