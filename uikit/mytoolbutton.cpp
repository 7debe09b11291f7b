/*
 * A tool button that filters its own hover events and swaps between two stored style and icon
 * pairs; the normal pair applies when set and again on leave.
 */
#include "mytoolbutton.h"

#include <QEvent>
#include <QIcon>

MyToolButton::MyToolButton(QWidget *parent)
    : QToolButton(parent)
{
    // Without WA_Hover the widget gets no HoverEnter or HoverLeave events for the filter to act
    // on.
    setAttribute(Qt::WA_Hover, true);
    installEventFilter(this);
}

void MyToolButton::setHoverStyleAndIcon(const QString &style, const QString &iconPath)
{
    m_hoverStyle = style;
    m_hoverIconPath = iconPath;
}

void MyToolButton::setNormalStyleAndIcon(const QString &style, const QString &iconPath)
{
    m_normalStyle = style;
    m_normalIconPath = iconPath;
    apply(m_normalStyle, m_normalIconPath);
}

void MyToolButton::apply(const QString &style, const QString &iconPath)
{
    // An incomplete pair changes nothing, so the button keeps whatever it showed before.
    if (style.isEmpty() || iconPath.isEmpty())
        return;
    setIcon(QIcon(iconPath));
    setStyleSheet(style);
}

bool MyToolButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::HoverEnter) {
            apply(m_hoverStyle, m_hoverIconPath);
            // Returning true consumes the event, so QToolButton's own handler never sees hover
            // enter or leave.
            return true;
        }
        if (event->type() == QEvent::HoverLeave) {
            apply(m_normalStyle, m_normalIconPath);
            return true;
        }
    }
    return QToolButton::eventFilter(watched, event);
}
