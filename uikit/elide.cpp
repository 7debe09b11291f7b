#include "elide.h"

#include <QFontMetrics>

namespace uikit {

QString elideRight(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    static const QString dots = QStringLiteral("...");
    // The longest head that fits with the dots: advances grow with the length, so a binary search finds it.
    int fits = 0;
    int low = 1;
    int high = text.size() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + dots) <= width) {
            fits = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    if (fits > 0 && text.at(fits - 1).isHighSurrogate())
        --fits;
    return text.left(fits) + dots;
}

} // namespace uikit
