#pragma once

#include <QString>

class QFontMetrics;

namespace uikit {

// The text cut at the right to fit width pixels, ending in "..." (three full stops, as every window
// shortens its texts); the text itself when it fits. A surrogate pair is never split.
QString elideRight(const QString &text, const QFontMetrics &metrics, int width);

} // namespace uikit
