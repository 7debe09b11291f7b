#include "deskshow2layoutbase.h"

#include "deskshow2item.h"

#include <QLayout>
#include <QPointer>
#include <QTimer>

DeskShow2LayoutBase::DeskShow2LayoutBase(QWidget *parent)
    : QWidget(parent)
{
}

void DeskShow2LayoutBase::initSlots(QWidget *widgetMain, const QList<QWidget *> &slotWidgets,
                                    const QList<QWidget *> &placeholders)
{
    m_widgetMain = widgetMain;
    // Hints only: without Qt::Window in the flags the widget stays a child of the subtitle window.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_items.clear();
    m_widgetTars = slotWidgets;
    m_textEditTars = placeholders;

    // The window beneath drags, resizes and shows its tool bar on hover: let every press and move through.
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *w : slotWidgets + placeholders) {
        w->setAttribute(Qt::WA_MouseTracking);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void DeskShow2LayoutBase::placePane(QWidget *slotWidget, QWidget *placeholder, DeskShow2Item *pane, int stretch)
{
    QLayout *box = slotWidget->layout();
    while (QLayoutItem *item = box->takeAt(0))
        delete item;
    if (auto *boxLayout = qobject_cast<QBoxLayout *>(box))
        boxLayout->addWidget(pane, stretch);
    else
        box->addWidget(pane);
    pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pane->show();
    placeholder->hide();
}

void DeskShow2LayoutBase::showFirstSlots(const QList<QWidget *> &slotWidgets, int n)
{
    for (int i = 0; i < slotWidgets.size(); ++i)
        slotWidgets[i]->setVisible(i < n);
}

void DeskShow2LayoutBase::setItems(const QList<DeskShow2Item *> &items)
{
    if (&items != &m_items)
        m_items = items;
    const int n = qMin(m_widgetTars.size(), m_items.size());
    for (int i = 0; i < n; ++i)
        placePane(m_widgetTars[i], m_textEditTars[i], m_items[i], 0);
    showFirstSlots(m_widgetTars, n);
    finishPlacement(n);
}

void DeskShow2LayoutBase::finishPlacement(int n)
{
    m_widgetMain->update();
    m_widgetMain->repaint();

    // The window owns the panes and may delete one before the refresh runs: hold guarded pointers.
    QList<QPointer<DeskShow2Item>> panes;
    for (int i = 0; i < n && i < m_items.size(); ++i)
        panes.append(m_items[i]);
    QTimer::singleShot(0, this, [panes]() {
        for (const QPointer<DeskShow2Item> &pane : panes) {
            if (pane)
                pane->refreshTextEdit();
        }
    });
}
