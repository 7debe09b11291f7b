#include "loadingwidget.h"

#include <QPainter>

LoadingWidget::LoadingWidget(QWidget *parent)
    : QWidget(parent)
    , m_pixmap(QStringLiteral(":/resources/images/t3accuratetransing_loading@2x.png"))
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &LoadingWidget::updateAnimation);
}

void LoadingWidget::updateAnimation()
{
    m_angle += 30;
    if (m_angle > 359)
        m_angle = 0;
    update();
}

void LoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2, height() / 2);
    painter.rotate(m_angle);
    painter.translate(-(width() / 2), -(height() / 2));
    painter.drawPixmap(QRect(0, 0, width(), height()), m_pixmap);
}

// A row's spinner is hidden for every status but one; most rows never show it, and a hundred idle timers
// would wake the GUI thread for nothing.
void LoadingWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void LoadingWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
