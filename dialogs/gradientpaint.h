#pragma once

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>

// The accent gradient that the explanation dialog's texts and outlines share: three stops, all #7951FF, so
// that a different accent needs only new stops here.
namespace gradientpaint {

inline QLinearGradient accentGradient(const QPointF &from, const QPointF &to)
{
    QLinearGradient gradient(from, to);
    for (qreal stop : {0.0, 0.35, 1.0})
        gradient.setColorAt(stop, QColor(0x79, 0x51, 0xFF));
    return gradient;
}

// Fills the text with a horizontal accent gradient laid across its own box, its baseline at y.
inline void fillText(QPainter &painter, const QFont &font, const QString &text, qreal x, qreal y)
{
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    const QRectF box(x, y + metrics.ascent() - height, advance, height);
    QPainterPath path;
    path.addText(QPointF(x, y), font, text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentGradient(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y())));
    painter.drawPath(path);
}

} // namespace gradientpaint
