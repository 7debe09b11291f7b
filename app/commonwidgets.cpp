#include "common.h"

#include <QWidget>

// The one widget helper of Common, kept apart so that the widget-free layers can use the rest.
void Common::setWidgetFont(QWidget *widget, const QFont &font)
{
    if (!widget)
        return;
    if (widget->font() != font)
        widget->setFont(font);
    for (QObject *child : widget->children()) {
        if (auto *w = qobject_cast<QWidget *>(child))
            setWidgetFont(w, font);
    }
}
