/*
 * Pure integer and floating-point geometry on Qt value types: centring, a choice of minimum page
 * size, and shrinking a window into an area while keeping its aspect ratio.
 */
#include "windowfitting.h"

#include <cmath>

namespace WindowFitting {

QPoint centredTopLeft(const QRect &area, const QSize &size)
{
    // A 1920-wide area at left 0 and a 1201-wide window give (1920 - 1201) / 2 = 359.
    return QPoint((area.width() - size.width()) / 2 + area.left(), (area.height() - size.height()) / 2 + area.top());
}

QSize classPageMinimumSize(bool highDpiScalingEnabled, double ceilScaleFactor, int availableHeight)
{
    if (highDpiScalingEnabled && int(ceilScaleFactor) >= 2 && availableHeight < 750)
        return QSize(1200, 684);
    return QSize(1200, 750);
}

QRect fitIntoArea(const QSize &size, const QRect &available, int minimumWidth)
{
    // The null result tells the caller to leave the window alone.
    if (size.width() <= available.width() && size.height() <= available.height())
        return QRect();
    if (size.height() <= 0)
        return QRect();
    const double ratio = double(size.width()) / double(size.height());
    int w = available.width();
    // A 1600 x 900 window on a 1280 x 700 area: ratio 1.777…, h = 720, which exceeds 700, so h =
    // 700 and w = lround(1244.4) = 1244.
    int h = int(std::lround(available.width() / ratio));
    if (available.height() < h) {
        h = available.height();
        w = int(std::lround(ratio * h));
        if (w < minimumWidth)
            w = minimumWidth;
    }
    const QSize fitted(w, h);
    return QRect(centredTopLeft(available, fitted), fitted);
}

} // namespace WindowFitting
