/*
 * Keeps a QListWidget of TransLangItem rows in display order, each paired with a QListWidgetItem
 * entry whose size hint is the viewport's width and the row's own height. Adding and deleting a
 * row end in refreshItems, which shows every row's record again with its current place and the
 * current count, so numbers and buttons match the places. A move shows only the two rows whose
 * records were swapped. The built-in scroll bars are switched off. A separate thin QScrollBar
 * child copies the built-in vertical bar in both directions and is placed again over the
 * viewport's right edge whenever the viewport is resized.
 */
#include "translanglist.h"

#include "translangitem.h"

#include <QDebug>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

TransLangList::TransLangList(QWidget *parent)
    : QListWidget(parent)
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContentsMargins(0, 0, 0, 0);
    setMouseTracking(true);
    // Rows scroll by pixels, so that the thin bar moves smoothly.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Every row is as high as the next: the list lays them out without asking each.
    setUniformItemSizes(true);
    setFocusPolicy(Qt::NoFocus);

    m_scrollBar->setStyleSheet(
        "QScrollBar:vertical {width: 4px; background: transparent; border: none; margin: 0px;}"
        "QScrollBar::handle:vertical {background: #D8D8D8; border-radius: 2px; min-height: 30px;}"
        "QScrollBar::handle:vertical:hover {background: #A0A0A0;}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 0px; border: none;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}");
    m_scrollBar->hide();
    QScrollBar *own = verticalScrollBar();
    // The two bars feed each other's values; QScrollBar::setValue emits valueChanged only when the
    // value changes, so the pair settles instead of looping.
    connect(own, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    // The thin bar takes the built-in bar's range and page step and is shown only when there is
    // something to scroll: a range of 0..0 hides it.
    connect(own, &QScrollBar::rangeChanged, this, [this, own](int min, int max) {
        m_scrollBar->setRange(min, max);
        m_scrollBar->setPageStep(own->pageStep());
        m_scrollBar->setVisible(min != max);
    });
    // The filter sees the viewport's resizes, which is where the thin bar is placed again.
    viewport()->installEventFilter(this);
}

TransLangItem *TransLangList::addNewItem(const OneLangSettingInfo &info)
{
    // Made inside the list's viewport, where the row lives: it takes its look once, not again when the
    // list takes it over.
    auto *row = new TransLangItem(viewport());
    auto *entry = new QListWidgetItem;
    row->setListItem(entry);
    connect(row, &TransLangItem::deleteRequested, this, &TransLangList::onItemDeleteRequested);
    connect(row, &TransLangItem::moveUpRequested, this, &TransLangList::onItemMoveUpRequested);
    connect(row, &TransLangItem::moveDownRequested, this, &TransLangList::onItemMoveDownRequested);
    // The entry must be in the list before row() can give its place; right after the append that
    // place is count() - 1.
    addItem(entry);
    setItemWidget(entry, row);
    const int r = this->row(entry);
    row->setItemInfo(info, r, count());
    // The width comes from the viewport and the height from the row, so the entry is as wide as
    // the list.
    entry->setSizeHint(QSize(viewport()->width(), row->sizeHint().height()));
    // Every row is shown again because the row that was last before the append now has a row below
    // it, and with two or more rows delete is allowed again.
    refreshItems();
    relayout();
    scrollToBottom();
    qInfo().noquote() << QString("addNewItem, langId:%1, langName:%2, row:%3, count:%4, sizeHint:%5x%6")
                             .arg(info.langId)
                             .arg(info.langName)
                             .arg(r)
                             .arg(count())
                             .arg(entry->sizeHint().width())
                             .arg(entry->sizeHint().height());
    return row;
}

void TransLangList::clearAll()
{
    qInfo() << "clearAll";
    // Runs from the back so that indexes not yet visited keep their meaning; deleting an entry
    // also takes it out of the list.
    for (int r = count() - 1; r >= 0; --r) {
        QListWidgetItem *entry = item(r);
        delete itemWidget(entry);
        delete entry;
    }
    relayout();
}

TransLangItem *TransLangList::rowWidget(int row) const
{
    QListWidgetItem *entry = item(row);
    // Null both for a place outside the list and for an entry whose widget is not a TransLangItem.
    return entry ? qobject_cast<TransLangItem *>(itemWidget(entry)) : nullptr;
}

QVector<int> TransLangList::getLangIds() const
{
    QVector<int> ids;
    // Ids come in display order; a language shown twice appears twice.
    for (int r = 0; r < count(); ++r)
        if (TransLangItem *row = rowWidget(r))
            ids << row->info().langId;
    return ids;
}

bool TransLangList::containsLangId(int langId) const
{
    return getLangIds().contains(langId);
}

void TransLangList::updateItem(TransLangItem *item, const OneLangSettingInfo &info)
{
    if (!item || !item->listItem())
        return;
    // The place is looked up each time, because deletes and appends move rows.
    const int r = row(item->listItem());
    qInfo().noquote() << QString("updateItem, langId:%1, langName:%2, row:%3, count:%4")
                             .arg(info.langId)
                             .arg(info.langName)
                             .arg(r)
                             .arg(count());
    item->setItemInfo(info, r, count());
}

void TransLangList::updateItemByLangId(int langId, const OneLangSettingInfo &info)
{
    for (int r = 0; r < count(); ++r) {
        TransLangItem *row = rowWidget(r);
        // Stops at the first row of the language; later rows with the same id are left as they
        // are.
        if (row && row->info().langId == langId) {
            qInfo().noquote() << QString("updateItemByLangId, langId:%1, langName:%2, count:%3")
                                     .arg(langId)
                                     .arg(info.langName)
                                     .arg(count());
            updateItem(row, info);
            return;
        }
    }
}

void TransLangList::refreshItems()
{
    for (int r = 0; r < count(); ++r)
        if (TransLangItem *row = rowWidget(r))
            row->setItemInfo(row->info(), r, count());
}

void TransLangList::onItemDeleteRequested(TransLangItem *item)
{
    if (!item)
        return;
    if (QListWidgetItem *entry = item->listItem()) {
        // The row's own button is still handling its click: the row goes later, but its entry leaves the
        // list now, so that the numbering below no longer counts it.
        removeItemWidget(entry);
        item->hide();
        item->deleteLater();
        // With no entry left, further move or delete requests from this row return early in the
        // handlers.
        item->setListItem(nullptr);
        delete entry;
        relayout();
    }
    // Runs even when the row had no entry, so numbers and buttons always follow the remaining
    // places.
    refreshItems();
}

// Both places must hold rows; the move handlers check the neighbour before calling. The widgets
// stay where they are and only their records trade places, so the clicked place ends up showing
// the neighbour's record.
void TransLangList::swapInfo(int row, int other)
{
    TransLangItem *a = rowWidget(row);
    TransLangItem *b = rowWidget(other);
    const OneLangSettingInfo infoA = a->info();
    const OneLangSettingInfo infoB = b->info();
    a->setItemInfo(infoB, row, count());
    b->setItemInfo(infoA, other, count());
    setCurrentRow(row);
    relayout();
}

void TransLangList::onItemMoveUpRequested(TransLangItem *item)
{
    if (!item || !item->listItem())
        return;
    const int r = row(item->listItem());
    // The first row (r == 0) has nothing above it, so the click does nothing.
    if (r > 0 && rowWidget(r - 1))
        swapInfo(r, r - 1);
}

void TransLangList::onItemMoveDownRequested(TransLangItem *item)
{
    if (!item || !item->listItem())
        return;
    const int r = row(item->listItem());
    // The last row (r == count() - 1) has nothing below it, so the click does nothing.
    if (r < count() - 1 && rowWidget(r + 1))
        swapInfo(r, r + 1);
}

void TransLangList::relayout()
{
    viewport()->update();
    updateGeometry();
}

void TransLangList::placeScrollBar()
{
    const QRect v = viewport()->geometry();
    // The bar is 4 pixels wide, inset 2 pixels from the viewport's top and bottom; v.right() is
    // the last pixel column, so the bar covers columns right-4 to right-1.
    m_scrollBar->setGeometry(v.right() - 4, v.top() + 2, 4, v.height() - 4);
}

bool TransLangList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Resize)
        placeScrollBar();
    return QListWidget::eventFilter(watched, event);
}

void TransLangList::resizeEvent(QResizeEvent *event)
{
    // Before the base class lays out the rows, each entry takes the new viewport width, keeping
    // the row's height, or its old height when it has no widget.
    for (int r = 0; r < count(); ++r) {
        QListWidgetItem *entry = item(r);
        QWidget *row = itemWidget(entry);
        entry->setSizeHint(QSize(viewport()->width(), row ? row->sizeHint().height() : entry->sizeHint().height()));
    }
    QListWidget::resizeEvent(event);
}
