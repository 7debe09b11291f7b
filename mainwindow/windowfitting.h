#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Window placement arithmetic of the page switch, free of widgets so that it can be checked on its own.
namespace WindowFitting {

// The top-left that centres a window of the given size on an area, by integer halves toward zero.
QPoint centredTopLeft(const QRect &area, const QSize &size);

// The minimum size of the web and class pages: 1200 x 684 when high-DPI scaling is on, the ceiling scale
// factor is at least 2 and the available height is below 750; 1200 x 750 otherwise.
QSize classPageMinimumSize(bool highDpiScalingEnabled, double ceilScaleFactor, int availableHeight);

// A window that does not fit the available area shrinks to it keeping its aspect ratio (the width no
// smaller than minimumWidth when the height is what limits) and is centred on it. Returns a null rectangle
// when the window already fits.
QRect fitIntoArea(const QSize &size, const QRect &available, int minimumWidth);

} // namespace WindowFitting
