/*
 * Holds the chips in a FlowLayout on one child container. addChip creates a chip, connects it,
 * adds it and shows it. slot_removeItem and clearItems take chips out again. Every change ends in
 * relayout, so the lines are worked out again at once rather than from a posted event. A press on
 * the container gives it focus, which its stylesheet's :focus rule draws. chips() reads the chips
 * back in layout order.
 */
#include "detectlanglistwidget.h"

#include "detectlangitem.h"
#include "flowlayout.h"

#include <QEvent>
#include <QVBoxLayout>

DetectLangListWidget::DetectLangListWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("DetectLangListWidget");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_container = new QWidget(this);
    m_container->setObjectName("container");
    m_container->setFocusPolicy(Qt::ClickFocus);
    m_container->setAttribute(Qt::WA_StyledBackground);
    m_container->setStyleSheet("#container { border: 0px solid #888; border-radius: 10px; background-color: white; }"
                               "#container:focus { border: 0px solid #0078d7; }");
    m_container->installEventFilter(this);
    layout->addWidget(m_container);
    m_flow = new FlowLayout(m_container, 6, 5, 5);
}

DetectLangItem *DetectLangListWidget::addChip(int languageId, const QString &name, bool closable)
{
    auto *chip = new DetectLangItem(languageId, name, closable, m_container);
    // A chip's close button comes back here first, and the list then reports only the language id.
    connect(chip, &DetectLangItem::s_deleteItem, this, &DetectLangListWidget::slot_removeItem);
    m_flow->addWidget(chip);
    // Shown now, not from the event loop as a layout would, so that no frame shows the lines without it.
    chip->show();
    relayout();
    return chip;
}

QList<DetectLangItem *> DetectLangListWidget::chips() const
{
    QList<DetectLangItem *> list;
    // Layout items that hold no chip give null from qobject_cast and are skipped.
    for (int i = 0; i < m_flow->count(); ++i)
        if (auto *chip = qobject_cast<DetectLangItem *>(m_flow->itemAt(i)->widget()))
            list.append(chip);
    return list;
}

void DetectLangListWidget::slot_removeItem(DetectLangItem *item)
{
    if (!item)
        return;
    // The id is read and reported while the chip is still in the lines.
    emit s_deleteItem(item->languageId());
    const int index = m_flow->indexOf(item);
    // Deleting the layout item leaves the widget alone. The chip is hidden now and deleted later,
    // because its close button's clicked signal, which led here, is still being handled inside it.
    if (QLayoutItem *layoutItem = m_flow->takeAt(index))
        delete layoutItem;
    item->hide();
    item->deleteLater();
    relayout();
}

void DetectLangListWidget::clearItems()
{
    // takeAt(0) is called until it gives null, emptying the layout from the front. Each chip is
    // deleted at once, and no s_deleteItem is sent.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    relayout();
}

void DetectLangListWidget::relayout()
{
    // invalidate drops the cached geometry and activate lays the lines out again now.
    // updateGeometry then tells the parent layout about the new size hint.
    m_flow->invalidate();
    m_flow->activate();
    m_container->updateGeometry();
    m_container->update();
}

bool DetectLangListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_container && event->type() == QEvent::MouseButtonPress)
        m_container->setFocus(Qt::OtherFocusReason);
    // The press is not consumed; it still goes on to the container.
    return QWidget::eventFilter(watched, event);
}
