#pragma once

#include <QColor>

class QLineEdit;

// A style sheet's "color" also paints a line edit's placeholder in Qt 5, so a hint would look like typed
// text. This keeps the placeholder in its own colour across every later style-sheet polish.
void keepPlaceholderColor(QLineEdit *edit, const QColor &color);
