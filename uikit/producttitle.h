#pragma once

#include <QString>

class QWidget;

namespace uikit {

// The product's name, the main window's title, in the interface language in force.
QString productTitle();

// Gives a window the product's name as its title, now and again at every switch of the interface language,
// so that the desktop's window list never shows a form's placeholder or a class name for it. For windows
// that have no title of their own; the subtitle windows and the file and colour choosers keep theirs.
void keepProductTitle(QWidget *window);
// Sets the product's name again on a window that keeps it (after a form has set its own placeholder);
// nothing for any other window.
void refreshProductTitle(QWidget *window);

} // namespace uikit
