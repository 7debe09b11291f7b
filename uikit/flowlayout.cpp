/*
 * Lays items out left to right and wraps to a new line when the next one would pass the right
 * edge; each line is as tall as its tallest item. setGeometry hands the area inside the margins to
 * placeItems. placeItems gathers the size hints, gets the rectangles from place, which works only
 * from sizes and the area, and gives each item its rectangle.
 */
#include "flowlayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // The loop ends when takeAt returns null on an empty list; the layout deletes each item it
    // holds.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::sizeHint() const
{
    return QSize(400, 200);
}

QSize FlowLayout::minimumSize() const
{
    return QSize(0, 0);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    placeItems(m_items, rect.marginsRemoved(contentsMargins()), m_hSpacing, m_vSpacing, false);
}

QVector<QRect> FlowLayout::place(const QVector<QSize> &sizes, const QRect &area, int hSpacing, int vSpacing)
{
    QVector<QRect> rects;
    rects.reserve(sizes.size());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (const QSize &size : sizes) {
        // An item ending exactly at the right edge stays on its line.
        if (x + size.width() > area.right() + 1 && lineHeight > 0) {
            // With an area from x 0 to 99 and spacing 10, a 60-wide item sits at 0. A 30-wide item
            // then ends at 99 and stays on the line, and the next item wraps. The lineHeight check
            // keeps a line's first item on it even when it is wider than the area.
            x = area.x();
            y += lineHeight + vSpacing;
            lineHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), size));
        x += size.width() + hSpacing;
        lineHeight = qMax(lineHeight, size.height());
    }
    return rects;
}

void FlowLayout::placeItems(const QList<QLayoutItem *> &items, const QRect &area, int hSpacing, int vSpacing,
                            bool skipEmpty)
{
    QList<QLayoutItem *> placed;
    QVector<QSize> sizes;
    for (QLayoutItem *item : items) {
        // setGeometry passes false, so items that report isEmpty are placed too.
        if (skipEmpty && item->isEmpty())
            continue;
        placed.append(item);
        sizes.append(item->sizeHint());
    }
    const QVector<QRect> rects = place(sizes, area, hSpacing, vSpacing);
    for (int i = 0; i < placed.size(); ++i)
        placed.at(i)->setGeometry(rects.at(i));
}
