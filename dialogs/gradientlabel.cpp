#include "gradientlabel.h"

#include "gradientpaint.h"

#include <QEvent>

GradientLabel::GradientLabel(QWidget *parent)
    : QLabel(parent)
{
}

bool GradientLabel::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    // A style sheet marks the label for a painted background, which Qt draws before paintEvent: only the
    // text is this label's.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_StyledBackground, false);
    return handled;
}

void GradientLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const QRect r = rect();
    const int advance = metrics.horizontalAdvance(text());
    const int height = metrics.height();
    const int x = (m_alignment & Qt::AlignRight) ? r.x() + r.width() - advance : r.x() + (r.width() - advance) / 2;
    const int y = r.y() + (height + r.height()) / 2 - metrics.descent();
    gradientpaint::fillText(painter, font(), text(), x, y);
}
