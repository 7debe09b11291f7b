/*
 * Vector drawing routines for generated images: small icons traced on a 24-unit grid, the
 * product's mark and wordmark, and header backgrounds. The icons expect the painter to be scaled
 * already, as onGrid does, so their coordinates and stroke widths are in grid units. The mark,
 * wordmark and header wash instead work in the caller's pixel coordinates, taken from a given box
 * or size. Routines that change the brush or transform wrap their work in save/restore, while most
 * icon shapes set the pen and leave it on the painter.
 */
#include "painting.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

namespace paint {

// Round caps and joins keep line ends and polyline corners smooth once the grid is scaled up.
QPen stroke(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void onGrid(QPainter &p, qreal w, qreal h, const QColor &color, const Glyph &glyph)
{
    p.save();
    // Scaling maps grid units to pixels, so a 48 x 48 box gives a factor of 2 and the default 1.8
    // stroke draws 3.6 px wide; a non-square box stretches the glyph.
    p.scale(w / 24.0, h / 24.0);
    // With the brush cleared, closed shapes such as the eye or padlock draw as outlines unless the
    // glyph sets its own brush.
    p.setBrush(Qt::NoBrush);
    glyph(p, color);
    // Restoring undoes the scale along with any pen or brush the glyph left set.
    p.restore();
}

QFont font(qreal pixelSize, int weight)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    // The pixel size is an integer, so 13.4 becomes 13; hinting is turned off so glyph outlines
    // are not snapped at these sizes.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void chevronDown(QPainter &p, const QColor &c, qreal width)
{
    p.setPen(stroke(c, width));
    p.drawPolyline(QPolygonF({{6, 9}, {12, 15}, {18, 9}}));
}

void chevronUp(QPainter &p, const QColor &c, qreal width)
{
    p.setPen(stroke(c, width));
    p.drawPolyline(QPolygonF({{6, 15}, {12, 9}, {18, 15}}));
}

void cross(QPainter &p, const QColor &c, qreal inset, qreal width)
{
    p.setPen(stroke(c, width));
    // The inset is measured from each grid edge, so the default 6 gives an X spanning 6 to 18 on
    // both axes.
    p.drawLine(QPointF(inset, inset), QPointF(24 - inset, 24 - inset));
    p.drawLine(QPointF(24 - inset, inset), QPointF(inset, 24 - inset));
}

void gear(QPainter &p, const QColor &c)
{
    QPainterPath teeth;
    const QPointF centre(12, 12);
    // Sixteen segments alternate between tooth tips (radius 9, even i) and valleys (7.2, odd i),
    // each covering ±8° around i × 22.5°; i = 0 spans −8° to 8° at radius 9, and i = 1 spans 14.5°
    // to 30.5° at 7.2.
    for (int i = 0; i < 16; ++i) {
        const qreal a0 = (i * 22.5 - 8) * M_PI / 180;
        const qreal a1 = (i * 22.5 + 8) * M_PI / 180;
        const qreal r = i % 2 == 0 ? 9.0 : 7.2;
        const QPointF q0 = centre + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF q1 = centre + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        // The first point starts the path and every later one is joined from the previous
        // segment's end; these joins between the two radii form the slanted tooth flanks.
        if (i == 0)
            teeth.moveTo(q0);
        else
            teeth.lineTo(q0);
        teeth.lineTo(q1);
    }
    // Closing the path joins the last valley back to the first tip.
    teeth.closeSubpath();
    p.setPen(stroke(c, 1.6));
    p.drawPath(teeth);
    p.drawEllipse(centre, 3, 3);
}

void padlock(QPainter &p, const QColor &c, bool open)
{
    p.setPen(stroke(c));
    // The body spans x 5 to 19 and y 11 to 21, so the shackle's legs at x 8 and 16 meet its top
    // edge.
    p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 8);
    // The arc's rectangle is centred on (12, 8) with a horizontal radius of 4, so 180° starts at
    // the left leg's top (8, 8) and the −180° sweep runs over the top to (16, 8).
    shackle.arcTo(QRectF(8, 3, 8, 10), 180, -180);
    // Only the closed lock gets a right leg reaching down into the body.
    if (!open)
        shackle.lineTo(16, 11);
    // The open shackle is shifted 4.5 right and 1.5 up, so its single leg rises from x 12.5 and
    // the free end hangs at x 20.5, beside the body.
    p.drawPath(open ? shackle.translated(4.5, -1.5) : shackle);
    p.drawLine(QPointF(12, 15), QPointF(12, 17));
}

void eye(QPainter &p, const QColor &c, bool crossed)
{
    p.setPen(stroke(c));
    QPainterPath lid;
    lid.moveTo(3, 12);
    // Two quadratic curves with control points (12, 3) and (12, 21) meet at the corners (3, 12)
    // and (21, 12) to form the lid outline.
    lid.quadTo(12, 3, 21, 12);
    lid.quadTo(12, 21, 3, 12);
    p.drawPath(lid);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    if (crossed)
        p.drawLine(QPointF(5, 19), QPointF(19, 5));
}

void person(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.drawEllipse(QPointF(12, 8), 4, 4);
    QPainterPath body;
    body.moveTo(4.5, 21);
    body.cubicTo(4.5, 14.5, 19.5, 14.5, 19.5, 21);
    p.drawPath(body);
}

void microphone(QPainter &p, const QColor &c, bool filled)
{
    p.setPen(stroke(c));
    // Only the capsule takes the fill; the brush is cleared again before the cup so the open curve
    // stays unfilled.
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawRoundedRect(QRectF(8.5, 2.5, 7, 12), 3.5, 3.5);
    p.setBrush(Qt::NoBrush);
    QPainterPath cup;
    cup.moveTo(5, 11);
    cup.cubicTo(5, 20, 19, 20, 19, 11);
    p.drawPath(cup);
    p.drawLine(QPointF(12, 18), QPointF(12, 21.5));
    p.drawLine(QPointF(8.5, 21.5), QPointF(15.5, 21.5));
}

void trash(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    p.drawPolyline(QPolygonF({{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}}));
    p.drawPolyline(QPolygonF({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
    p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
    p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
}

void arrow(QPainter &p, const QColor &c, QPointF from, QPointF to, qreal head)
{
    p.setPen(stroke(c));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // u is the unit direction and n its perpendicular; each barb runs from `to` back by head along
    // u and out by head along ±n, so a head of 4 gives barbs about 5.7 long at 45°.
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    p.drawPolyline(QPolygonF({to - u * head + n * head, to, to - u * head - n * head}));
}

void letterA(QPainter &p, const QColor &c, const QRectF &box, qreal width)
{
    p.setPen(stroke(c, width));
    const QPointF top(box.center().x(), box.top());
    p.drawPolyline(QPolygonF({box.bottomLeft(), top, box.bottomRight()}));
    // The legs run linearly from the top centre to the bottom corners, so at 62% of the height
    // each leg sits 62% of the half-width from the centre; dx uses the same factor so the crossbar
    // ends exactly on the legs.
    const qreal y = box.top() + box.height() * 0.62;
    const qreal dx = box.width() / 2 * 0.62;
    p.drawLine(QPointF(box.center().x() - dx, y), QPointF(box.center().x() + dx, y));
}

// Draws with whatever pen and brush the caller has set.
void star(QPainter &p, const QPointF &centre, qreal outer, qreal inner, int points)
{
    QPolygonF poly;
    // 2 × points vertices alternate between the outer and inner radius, starting at −90°, which is
    // straight up because y points down; for points = 5 each step is 36°.
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal a = (-90 + i * 180.0 / points) * M_PI / 180;
        poly << centre + QPointF(std::cos(a) * r, std::sin(a) * r);
    }
    p.drawPolygon(poly);
}

void mark(QPainter &p, const QRectF &box)
{
    p.save();
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor(0x9B, 0x7B, 0xFF));
    g.setColorAt(1, QColor(0x5B, 0x32, 0xF0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The corner radius is 24% of the side.
    const qreal r = box.width() * 0.24;
    p.drawRoundedRect(box, r, r);
    // A "V" made of five sound bars, tallest at the sides.
    const qreal unit = box.width() / 24.0;
    p.setBrush(Qt::white);
    const qreal heights[] = {12, 9, 6, 9, 12};
    for (int i = 0; i < 5; ++i) {
        const qreal h = heights[i] * unit;
        const qreal x = box.left() + (5 + i * 3.2) * unit;
        const qreal bottom = box.top() + 18.5 * unit - (i == 2 ? 0 : 0);
        p.drawRoundedRect(QRectF(x, bottom - h, 2 * unit, h), unit, unit);
    }
    // Restoring returns the caller's pen and brush.
    p.restore();
}

void wordmark(QPainter &p, const QRectF &box, const QString &tagline, bool onDark, bool withMaker, bool stacked)
{
    p.save();
    const QColor main = onDark ? QColor(Qt::white) : kDarkText;
    const QColor soft = onDark ? QColor(255, 255, 255, 200) : QColor(110, 116, 124);
    if (stacked) {
        // Mark above, name and tagline centred below it.
        const qreal markSide = box.height() * 0.42;
        mark(p, QRectF(box.center().x() - markSide / 2, box.top(), markSide, markSide));
        const qreal nameSize = box.height() * 0.2;
        p.setFont(font(nameSize, QFont::Bold));
        p.setPen(main);
        // The name box starts 4% of the height below the mark and is 1.3 times the font size tall;
        // the tagline box follows directly beneath it.
        QRectF nameBox(box.left(), box.top() + markSide + box.height() * 0.04, box.width(), nameSize * 1.3);
        p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Varnolt"));
        if (!tagline.isEmpty()) {
            p.setFont(font(box.height() * 0.12));
            p.setPen(soft);
            p.drawText(QRectF(box.left(), nameBox.bottom(), box.width(), box.height() * 0.18),
                       Qt::AlignHCenter | Qt::AlignVCenter, tagline);
        }
        p.restore();
        return;
    }
    const qreal h = box.height();
    // In the row layout the mark is 86% of the height and centred vertically, and the text starts
    // 22% of the height after it.
    const qreal markSide = h * 0.86;
    mark(p, QRectF(box.left(), box.top() + (h - markSide) / 2, markSide, markSide));
    const qreal left = box.left() + markSide + h * 0.22;
    // With the maker's line the name row takes the upper part and "by zembrin" sits under it.
    const qreal rowH = withMaker ? h * 0.62 : h;
    // The maker line shrinks the name row to 62% and row sizes to 80%; for h = 100 the name font
    // is 44.8, rounded to 45 px, and each separator gap is 16 px.
    const qreal rowScale = withMaker ? 0.8 : 1.0;
    qreal x = left;
    const QFont nameFont = font(h * 0.56 * rowScale, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(main);
    const QString name = QStringLiteral("Varnolt");
    p.drawText(QRectF(x, box.top(), box.right() - x, rowH), Qt::AlignLeft | Qt::AlignVCenter, name);
    // The name is measured with the same font it was drawn in, so the divider and tagline follow
    // right after it.
    x += QFontMetricsF(nameFont).horizontalAdvance(name) + h * 0.2 * rowScale;
    // The divider and tagline are skipped when the tagline is empty or when the name already
    // reaches the box's right edge.
    if (!tagline.isEmpty() && x < box.right()) {
        // The divider's width grows as h/36 but never drops below 1 px.
        p.setPen(QPen(soft, qMax<qreal>(1, h / 36)));
        p.drawLine(QPointF(x, box.top() + rowH * 0.3), QPointF(x, box.top() + rowH * 0.7));
        x += h * 0.2 * rowScale;
        p.setFont(font(h * 0.36 * rowScale));
        p.setPen(soft);
        p.drawText(QRectF(x, box.top(), box.right() - x, rowH), Qt::AlignLeft | Qt::AlignVCenter, tagline);
    }
    if (withMaker) {
        // The maker line fills the remaining 38% of the height and is aligned to the top, directly
        // under the name row.
        p.setFont(font(h * 0.27, QFont::DemiBold));
        p.setPen(onDark ? QColor(Qt::white) : kAccent);
        p.drawText(QRectF(left, box.top() + rowH, box.right() - left, h - rowH), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("by zembrin"));
    }
    p.restore();
}

void headerWash(QPainter &p, const QSizeF &size, int seed)
{
    p.save();
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xEC, 0xE6, 0xFF));
    g.setColorAt(0.6, QColor(0xF5, 0xF2, 0xFF));
    g.setColorAt(1, QColor(255, 255, 255));
    p.fillRect(QRectF(QPointF(0, 0), size), g);
    p.setPen(Qt::NoPen);
    // A few soft circles; the seed shifts them so that each header looks its own.
    const qreal w = size.width();
    const qreal h = size.height();
    const struct { qreal x, y, r; int alpha; } circles[] = {
        {0.86, -0.1, 0.55, 38}, {0.72, 0.35, 0.28, 26}, {0.08, 0.1, 0.22, 22}, {0.95, 0.7, 0.18, 20}};
    for (const auto &c : circles) {
        // The seed moves each circle's horizontal fraction by 0.07 per step and wraps it at 1;
        // with seed 3 the first circle's 0.86 becomes 1.07 and wraps to about 0.07, near the left
        // edge.
        const qreal x = std::fmod(c.x + seed * 0.07, 1.0) * w;
        p.setBrush(QColor(0x79, 0x51, 0xFF, c.alpha));
        // Radii scale with the height rather than the width, and y may be negative, so the first
        // circle's centre lies above the top edge and only its lower part shows.
        p.drawEllipse(QPointF(x, c.y * h), c.r * h * 1.4, c.r * h * 1.4);
    }
    p.restore();
}

} // namespace paint
