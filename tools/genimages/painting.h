#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

// Drawing helpers of the image generator. Icons are drawn on a 24 x 24 design grid that the caller
// scales to the image's size; pictures use their own pixel coordinates.
namespace paint {

inline const QColor kAccent(0x79, 0x51, 0xFF);
inline const QColor kAccentLight(0xA8, 0x8E, 0xFF);
inline const QColor kToolGrey(66, 67, 86);
inline const QColor kMidGrey(0x90, 0x93, 0x99);
inline const QColor kDarkText(51, 51, 51);
inline const QColor kDisabled(0xC8, 0xC9, 0xCC);
inline const QColor kError(0xF8, 0x23, 0x2E);
inline const QColor kOverlayIcon(255, 255, 255, 180);

using Glyph = std::function<void(QPainter &, const QColor &)>;

// A round-capped pen of the given width in grid units.
QPen stroke(const QColor &color, qreal width = 1.8);

// Runs `glyph` with the painter mapped from the 24-unit grid onto a w x h box.
void onGrid(QPainter &p, qreal w, qreal h, const QColor &color, const Glyph &glyph);

// The interface font for text inside pictures: the CJK sans family at a pixel size.
QFont font(qreal pixelSize, int weight = QFont::Normal);

// Common shapes on the grid.
void chevronDown(QPainter &p, const QColor &c, qreal width = 1.8);
void chevronUp(QPainter &p, const QColor &c, qreal width = 1.8);
void cross(QPainter &p, const QColor &c, qreal inset = 6, qreal width = 1.8);
void gear(QPainter &p, const QColor &c);
void padlock(QPainter &p, const QColor &c, bool open);
void eye(QPainter &p, const QColor &c, bool crossed);
void person(QPainter &p, const QColor &c);
void microphone(QPainter &p, const QColor &c, bool filled);
void trash(QPainter &p, const QColor &c);
void arrow(QPainter &p, const QColor &c, QPointF from, QPointF to, qreal head = 4);
void letterA(QPainter &p, const QColor &c, const QRectF &box, qreal width);
void star(QPainter &p, const QPointF &centre, qreal outer, qreal inner, int points);

// The product mark: a purple rounded square with a white "V" of sound bars.
void mark(QPainter &p, const QRectF &box);
// The wordmark "Varnolt" with an optional second line or tag; colours for light or dark backgrounds.
void wordmark(QPainter &p, const QRectF &box, const QString &tagline, bool onDark, bool withMaker,
              bool stacked);

// Soft header pictures: a purple wash fading to white with a few translucent circles.
void headerWash(QPainter &p, const QSizeF &size, int seed);

} // namespace paint
