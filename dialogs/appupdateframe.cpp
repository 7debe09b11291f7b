/*
 * Paints the shared rounded frame onto a widget with a single QPainter: the shadow layers, then
 * the white card, then the header image clipped to the card. Callers run it before the base
 * paintEvent, so child widgets draw on top of it.
 */
#include "appupdateframe.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

void paintAppUpdateFrame(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect all = widget->rect();
    // Overlapping layers darken toward the card.
    for (int k = 6; k >= 1; --k) {
        QPainterPath layer;
        // With alpha 10 per layer, a point inset six pixels or more lies under all six layers.
        layer.addRoundedRect(QRectF(all.adjusted(k, k, -k, -k)), k + 8, k + 8);
        painter.fillPath(layer, QColor(0, 0, 0, 10));
    }
    QPainterPath card;
    card.addRoundedRect(QRectF(all.adjusted(2, 2, -2, -2)), 8, 8);
    painter.fillPath(card, Qt::white);

    const QPixmap header(QStringLiteral(":/resources/images/app_bg2.png"));
    if (!header.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(card);
        painter.drawPixmap(QRect(0, 0, all.width(), header.height()), header);
        painter.setClipping(false);
    }
}
