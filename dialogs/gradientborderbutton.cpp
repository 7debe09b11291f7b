/*
 * Paints the whole button itself and ignores the style and the button state. It draws a 1-pixel
 * gradient outline inset by 1, a white rounded fill inset by 3, and the text centred in that fill
 * and painted through gradientpaint.
 */
#include "gradientborderbutton.h"

#include "gradientpaint.h"

#include <QPen>

GradientBorderButton::GradientBorderButton(QWidget *parent)
    : QPushButton(parent)
{
}

void GradientBorderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();

    QPen border(QBrush(gradientpaint::accentGradient(r.topLeft(), r.bottomRight())), 1);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 16, 16);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRect inner = r.adjusted(3, 3, -3, -3);
    painter.drawRoundedRect(inner, 14, 14);

    const QFontMetrics metrics(font());
    const int advance = metrics.horizontalAdvance(text());
    const int height = metrics.height();
    // Centred across: an inner width of 100 with an advance of 40 gives inner.x() + 30.
    const int x = inner.x() + (inner.width() - advance) / 2;
    // The baseline sits so the font height is centred: inner y 3, height 34, font height 20 and
    // descent 4 give 3 + 27 - 4 = 26.
    const int y = inner.y() + (height + inner.height()) / 2 - metrics.descent();
    gradientpaint::fillText(painter, font(), text(), x, y);
}
