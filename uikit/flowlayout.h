#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QVector>

// A layout that places its items left to right and starts a new line when the next one would end past the
// right edge. It never asks for more room when lines wrap (no height-for-width, a fixed size hint): the
// widget it lays out keeps its own size, and lines placed below it are not seen.
class FlowLayout : public QLayout
{
public:
    // Margin on every side, and the gaps between items on a line and between lines, used as given.
    FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }

    // The placement of items of these sizes, in order, in the area (margins already taken off): a new line
    // at the area's left, vSpacing below the tallest item of the line before, whenever an item would end
    // past the right edge; the first item of a line stays on it however wide it is.
    static QVector<QRect> place(const QVector<QSize> &sizes, const QRect &area, int hSpacing, int vSpacing);
    // Gives each item its rectangle of place() by its size hint; with skipEmpty, empty items (hidden
    // widgets) are left out and take no room. The chip layouts of the other dialogs share it.
    static void placeItems(const QList<QLayoutItem *> &items, const QRect &area, int hSpacing, int vSpacing,
                           bool skipEmpty);

private:
    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
