/*
 * Animates a ring of dots. resizeEvent lays out the dots' radii and centres for the current size.
 * The timer started by start calls refresh every 100 ms to repaint, and each paint shifts by one
 * step which radius each dot gets.
 */
#include "loading.h"

#include <QPainter>

#include <cmath>

Loading::Loading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("Loading");
    connect(&m_timer, &QTimer::timeout, this, &Loading::refresh);
}

void Loading::start()
{
    m_timer.setInterval(m_interval);
    m_timer.start();
}

void Loading::stop()
{
    if (m_timer.isActive())
        m_timer.stop();
}

bool Loading::isRunning() const
{
    return m_timer.isActive();
}

void Loading::refresh()
{
    repaint();
}

void Loading::resizeEvent(QResizeEvent *)
{
    // Single precision on purpose, but for the trigonometry: the dots land where they always have.
    m_side = float(qMin(width(), height()));
    // The orbit keeps the largest dot, of radius 2, 1 px inside the square's edge.
    m_orbit = m_side * 0.5f - m_maxDiameter * 0.5f - 1.0f;
    m_dotSizes.clear();
    m_dotCenters.clear();
    for (int i = 0; i < m_dotCount; ++i) {
        // Radii shrink linearly from 2 for dot 0 to 0.5 for dot 11, by (4 − 1) / 11 × 0.5 per dot.
        const float size =
            m_maxDiameter * 0.5f - (m_maxDiameter - m_minDiameter) / float(m_dotCount - 1) * 0.5f * float(i);
        m_dotSizes.append(size);
        const float angle = 360.0f / float(m_dotCount) * float(i) * -0.017453292f;
        const float x = float(std::cos(double(angle))) * m_orbit + m_side * 0.5f;
        const float y = m_side * 0.5f - float(std::sin(double(angle))) * m_orbit;
        m_dotCenters.append(QPointF(x, y));
    }
}

void Loading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(m_color);
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    for (int i = 0; i < m_dotCount && i < m_dotCenters.size(); ++i) {
        // Dot i takes radius (step − i) mod 12, so the largest radius moves on by one dot with
        // each paint.
        const float r = m_dotSizes.value((m_step + m_dotCount - i) % m_dotCount);
        painter.drawEllipse(m_dotCenters.at(i), qreal(r), qreal(r));
    }
    ++m_step;
}
