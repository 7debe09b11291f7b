#pragma once

#include <QList>
#include <QWidget>

class DeskShow2Item;

// What the four subtitle layouts share: slots built by a form, each a container holding a design
// placeholder, and setItems, which moves the window's panes into the slots in the order given. The layouts
// never create, style or delete the window's panes; the whole layout lets the mouse through to the window.
class DeskShow2LayoutBase : public QWidget
{
    Q_OBJECT
public:
    // Places the panes: pane i in slot i, placeholders of filled slots hidden, the other slots hidden.
    virtual void setItems(const QList<DeskShow2Item *> &items);

    int slotCount() const { return m_widgetTars.size(); }

protected:
    explicit DeskShow2LayoutBase(QWidget *parent);

    // The construction steps after the form: window hints (the widget stays a child), the slot and
    // placeholder lists in slot order, and mouse transparency on the layout, its slots and placeholders.
    void initSlots(QWidget *widgetMain, const QList<QWidget *> &slotWidgets, const QList<QWidget *> &placeholders);

    // Empties the slot's box (the widgets it held stay children of the slot, unmanaged), adds the pane with
    // the given stretch, shows the pane and hides the slot's placeholder.
    static void placePane(QWidget *slotWidget, QWidget *placeholder, DeskShow2Item *pane, int stretch);
    // Shows the first n slots of the list and hides the rest.
    static void showFirstSlots(const QList<QWidget *> &slotWidgets, int n);
    // Repaints the main area now and refreshes the first n panes' text on the next turn of the event loop,
    // skipping any pane deleted meanwhile.
    void finishPlacement(int n);

    QList<DeskShow2Item *> m_items;
    QList<QWidget *> m_widgetTars;
    QList<QWidget *> m_textEditTars;

private:
    QWidget *m_widgetMain = nullptr;
};
