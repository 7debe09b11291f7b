#pragma once

#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QVector>
#include <QWidget>

// The busy indicator of the web tab: twelve dots on a circle, the largest one stepping clockwise on each
// repaint while the timer runs.
class Loading : public QWidget
{
    Q_OBJECT
public:
    explicit Loading(QWidget *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;

    // The layout computed at the last resize, for the checks of the drawing.
    float orbit() const { return m_orbit; }
    int dotCount() const { return m_dotCount; }
    float dotRadius(int i) const { return m_dotSizes.value(i); }
    QPointF dotCenter(int i) const { return m_dotCenters.value(i); }
    int step() const { return m_step; }

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_step = 0;
    QColor m_color = QColor(121, 85, 255, 255);
    int m_dotCount = 12;
    float m_minDiameter = 1.0f;
    float m_maxDiameter = 4.0f;
    int m_interval = 100;
    QTimer m_timer;
    QVector<float> m_dotSizes;
    float m_side = 0;
    float m_orbit = 0;
    QVector<QPointF> m_dotCenters;
};
