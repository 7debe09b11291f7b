#include "transsentencelist.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <limits>

namespace {
const char kOverlayScrollBarStyle[] =
    "QScrollBar{border:1px solid #FFFFFF;background:#FFFFFF;}"
    "QScrollBar:vertical{border:none;background:transparent;width:4px;border-radius:2px;margin:0px;}"
    "QScrollBar::handle:vertical{background:#D8D8D8;min-height:30px;border-radius:2px;}"
    "QScrollBar::handle:vertical:hover{background:#A0A0A0;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}";

class RowPlacingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row fills its entry: the list's style gives entries no frame or padding. Placing it directly spares
    // the style's text-rectangle arithmetic for every row on every layout, and an unmoved row is left alone.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        if (!qobject_cast<TransSentenceItem *>(editor)) {
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
            return;
        }
        if (editor->geometry() != option.rect)
            editor->setGeometry(option.rect);
    }
};

_TransSentenceItemInfo fillInfo()
{
    _TransSentenceItemInfo info;
    info.sentenceStat = TransSentenceItemStatusFill;
    return info;
}
} // namespace

TransSentenceList::TransSentenceList(QWidget *parent)
    : QListWidget(parent)
{
    qRegisterMetaType<UserSentenceKey>();
    qRegisterMetaType<QList<UserSentenceKey>>();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are tall and of different heights: scroll by pixels, not by whole rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_overlayScrollBar = new QScrollBar(Qt::Vertical, this);
    m_overlayScrollBar->setStyleSheet(QString::fromLatin1(kOverlayScrollBarStyle));
    m_overlayScrollBar->hide();
    QScrollBar *builtIn = verticalScrollBar();
    connect(m_overlayScrollBar, &QScrollBar::valueChanged, builtIn, &QScrollBar::setValue);
    connect(builtIn, &QScrollBar::valueChanged, m_overlayScrollBar, &QScrollBar::setValue);
    connect(builtIn, &QScrollBar::rangeChanged, this, [this, builtIn](int min, int max) {
        m_overlayScrollBar->setRange(min, max);
        m_overlayScrollBar->setPageStep(builtIn->pageStep());
        m_overlayScrollBar->setVisible(min != max);
        m_overlayScrollBar->raise();
    });
    viewport()->installEventFilter(this);
    setItemDelegate(new RowPlacingDelegate(this));

    m_retireTimer.setSingleShot(true);
    m_retireTimer.setInterval(0);
    connect(&m_retireTimer, &QTimer::timeout, this, &TransSentenceList::settleRetiredRows);

    addFillItem();
    setMouseTracking(true);
}

TransSentenceItem *TransSentenceList::rowAt(int index) const
{
    return qobject_cast<TransSentenceItem *>(itemWidget(item(index)));
}

// A spare row of the wanted stripe if there is one (restyling its cells would polish them again), else any.
TransSentenceItem *TransSentenceList::takeSpareRow(const _TransSentenceItemInfo &info, bool tinted)
{
    m_spareRows.removeAll(nullptr);
    if (m_spareRows.isEmpty())
        return nullptr;
    int pick = m_spareRows.size() - 1;
    for (int i = pick; i >= 0; --i) {
        if (m_spareRows.at(i)->isTinted() == tinted) {
            pick = i;
            break;
        }
    }
    TransSentenceItem *row = m_spareRows.takeAt(pick).data();
    row->prepareForReuse(info);
    return row;
}

TransSentenceItem *TransSentenceList::appendRow(const _TransSentenceItemInfo &info)
{
    // Made inside the viewport, the row takes the list's style once, as it is built; and it is dressed
    // before it joins the list, because restyling a widget that is already shown polishes it again. Styling
    // is most of what a new row costs, so a spare row, already styled, is taken first.
    const int index = count();
    TransSentenceItem *row = takeSpareRow(info, index % 2 == 0);
    if (!row)
        row = new TransSentenceItem(viewport());
    auto *entry = new QListWidgetItem();
    row->setListItem(entry);
    row->setRowIndex(index);
    markUnplacedFrom(index);
    row->showLangCh2(m_showLangCh2);
    row->showSpeaker(m_showSpeaker);
    row->setItemInfo(info);
    row->changeTextSize(m_textSize);
    addItem(entry);
    setItemWidget(entry, row);
    entry->setSizeHint(row->sizeHint());
    return row;
}

// Lays the rows out before the geometry update: from a stale layout the rows would first be given their
// neighbours' heights and lay their texts out twice.
void TransSentenceList::showNewest()
{
    viewport()->update();
    {
        QScopedValueRollback<bool> closing(m_closingLayout, true);
        doItemsLayout();
    }
    followNewest();
}

void TransSentenceList::followNewest()
{
    QScopedValueRollback<bool> following(m_followingNewest, true);
    scrollToBottom();
}

void TransSentenceList::markUnplacedFrom(int row)
{
    m_unplacedFrom = qMin(m_unplacedFrom, qMax(row, 0));
}

void TransSentenceList::addFillItem()
{
    appendFillRow();
    showNewest();
}

void TransSentenceList::appendFillRow()
{
    m_fillSentenceItem = appendRow(fillInfo());
}

// Qt places every row on each insertion and removal as well as on the layout that follows; inside an add,
// a delete or a clear only that closing layout does. It also places every row each time, asking the view
// for each row's rectangle (which builds the view's style options anew): rows above the first one added,
// resized or moved since the last placing keep their places, and the list's own closing layout places
// only the rows from there on. Whatever else makes Qt place the rows places all of them.
void TransSentenceList::updateEditorGeometries()
{
    if (m_placingRowsLater)
        return;
    if (m_closingLayout && m_unplacedFrom > 0) {
        for (int i = m_unplacedFrom; i < count(); ++i) {
            QListWidgetItem *entry = item(i);
            if (QWidget *row = itemWidget(entry)) {
                const QRect place = visualItemRect(entry);
                if (row->geometry() != place)
                    row->setGeometry(place);
            }
        }
    } else {
        QListWidget::updateEditorGeometries();
    }
    m_unplacedFrom = std::numeric_limits<int>::max();
}

// After a scroll the view asks the display server where the cursor is, to update the entry under it: a
// round trip, on a busy display a millisecond or more. Only a cursor over the rows can be over an entry (and
// the list's model never has more rows to fetch). Following the newest sentence skips it: the rows cover
// their entries, so the entry under a resting cursor shows nothing of its own, and a cursor that moves over
// a row is seen by that row.
void TransSentenceList::verticalScrollbarValueChanged(int value)
{
    if (!m_followingNewest && viewport()->underMouse())
        QListWidget::verticalScrollbarValueChanged(value);
}

TransSentenceItem *TransSentenceList::addNewItem(const _TransSentenceItemInfo &info)
{
    if (m_fillSentenceItem && m_fillSentenceItem->sentenceStat() == TransSentenceItemStatusFill) {
        TransSentenceItem *row = m_fillSentenceItem;
        m_fillSentenceItem = nullptr;
        row->setItemInfo(info);
        row->changeTextSize(m_textSize);
        refreshSizeHint(row);
        viewport()->update();
        followNewest();
        m_rowsByKey.insert(UserSentenceKey{info.offset, info.duration, info.key}, row);
        qInfo() << "addNewItem use fillSentenceItem, size=" << count();
        return row;
    }

    TransSentenceItem *row = nullptr;
    {
        // The closing layout places every row once.
        QScopedValueRollback<bool> batch(m_placingRowsLater, true);
        row = appendRow(info);
        m_rowsByKey.insert(UserSentenceKey{info.offset, info.duration, info.key}, row);
        trimOldItemsIfNeeded();
    }
    showNewest();
    qDebug() << "addNewItem, size=" << count();
    return row;
}

void TransSentenceList::refreshSizeHint(TransSentenceItem *row)
{
    if (row && row->listItem()) {
        const QSize hint = row->sizeHint();
        if (hint != row->listItem()->sizeHint()) {
            // The rows below move.
            markUnplacedFrom(this->row(row->listItem()));
            row->listItem()->setSizeHint(hint);
        }
    }
}

void TransSentenceList::refreshSizeHints()
{
    for (int i = 0; i < count(); ++i)
        refreshSizeHint(rowAt(i));
}

void TransSentenceList::updateItem(TransSentenceItem *&item, const _TransSentenceItemInfo &info)
{
    if (!item)
        return;
    item->setItemInfo(info);
    refreshSizeHint(item);
    showNewest();
}

// Takes rows off the view before their entries go. Left on, the view would hide each row as its entry goes
// (seventy rows of some twenty widgets each: most of what a trim would cost) and delete it on the next turn
// of the event loop (all seventy in one turn, longer than a frame). A view deletes a widget taken off it
// later too; the list decides what becomes of its rows, so that deletion is called off.
void TransSentenceList::takeRowsOffView(const QList<TransSentenceItem *> &rows)
{
    for (TransSentenceItem *row : rows) {
        if (QListWidgetItem *entry = row->listItem())
            removeItemWidget(entry);
        QCoreApplication::removePostedEvents(row, QEvent::DeferredDelete);
        row->setListItem(nullptr);
    }
}

void TransSentenceList::removeRow(TransSentenceItem *row)
{
    QListWidgetItem *entry = row->listItem();
    const int index = this->row(entry);
    markUnplacedFrom(index);
    takeRowsOffView({row});
    delete takeItem(index);
    retireRows({row});
}

// Rows out of the list and announced are moved out of sight at once. They are kept as spares while there is
// room; the rest are deleted a batch at a time on the next turns of the event loop, since deleting seventy
// at once would take longer than a frame. Spares stay shown: showing a hidden row again (some thirty
// widgets) costs more than building its texts, and a hidden child is moved with every scroll all the same.
void TransSentenceList::retireRows(const QList<TransSentenceItem *> &rows)
{
    for (TransSentenceItem *row : rows) {
        // Far beyond any scrolling of the viewport's children: the list scrolls over the height of its rows,
        // some tens of thousands of pixels at most.
        row->move(0, kOutOfSight);
        if (m_spareRows.size() < kSpareRows)
            m_spareRows.append(row);
        else
            m_retiredRows.append(row);
    }
    if (!m_retiredRows.isEmpty())
        m_retireTimer.start();
}

void TransSentenceList::settleRetiredRows()
{
    for (int budget = kRetireBatch; budget > 0 && !m_retiredRows.isEmpty(); --budget)
        delete m_retiredRows.takeFirst().data();
    if (!m_retiredRows.isEmpty())
        m_retireTimer.start();
}

void TransSentenceList::renumberRows()
{
    m_fillSentenceItem = nullptr;
    for (int i = 0; i < count(); ++i) {
        TransSentenceItem *row = rowAt(i);
        if (!row)
            continue;
        row->setRowIndex(i);
        if (row->sentenceStat() == TransSentenceItemStatusFill)
            m_fillSentenceItem = row;
    }
}

void TransSentenceList::deleteItem(TransSentenceItem *&item)
{
    if (!item) {
        qWarning() << "deleteItem: sentenceItem is nullptr";
        return;
    }
    if (item == m_fillSentenceItem && count() == 1) {
        qInfo() << "deleteItem: fill item retained and reset.";
        item->setItemInfo(fillInfo());
        refreshSizeHint(item);
        return;
    }

    announceRemoved({item});
    {
        QScopedValueRollback<bool> batch(m_placingRowsLater, true);
        removeRow(item);
        item = nullptr;
        renumberRows();
        if (count() == 0)
            appendFillRow();
    }
    showNewest();
    qInfo() << "deleteItem completed. Remaining items:" << count();
}

void TransSentenceList::trimOldItemsIfNeeded()
{
    const int total = count();
    if (total < kTrimAt || total % 2 != 0)
        return;
    qInfo() << "Trimming old items. Current count:" << total;

    QList<TransSentenceItem *> rows;
    for (int i = 0; i < kTrimCount && i < total; ++i) {
        if (TransSentenceItem *row = rowAt(i))
            rows.append(row);
    }
    announceRemoved(rows);
    // One removal of the whole block: the view lays its rows out once, not seventy times.
    takeRowsOffView(rows);
    markUnplacedFrom(0);
    model()->removeRows(0, qMin(kTrimCount, total));
    retireRows(rows);

    renumberRows();
    if (count() == 0)
        appendFillRow();
    viewport()->update();
    if (!m_placingRowsLater)
        doItemsLayout();
    qInfo() << "Trim completed. Remaining items:" << count();
}

void TransSentenceList::clearAll()
{
    qInfo() << "clearAll";
    QList<TransSentenceItem *> rows;
    for (int i = count() - 1; i >= 0; --i) {
        if (TransSentenceItem *row = rowAt(i))
            rows.append(row);
    }
    announceRemoved(rows);
    {
        QScopedValueRollback<bool> batch(m_placingRowsLater, true);
        takeRowsOffView(rows);
        markUnplacedFrom(0);
        model()->removeRows(0, count());
        retireRows(rows);
        m_fillSentenceItem = nullptr;
        appendFillRow();
    }
    showNewest();
    viewport()->update();
}

void TransSentenceList::announceRemoved(const QList<TransSentenceItem *> &rows)
{
    QHash<const TransSentenceItem *, UserSentenceKey> keyOf;
    for (auto it = m_rowsByKey.cbegin(); it != m_rowsByKey.cend(); ++it)
        keyOf.insert(it.value(), it.key());
    // In the order of the rows given.
    QList<UserSentenceKey> keys;
    for (const TransSentenceItem *row : rows) {
        const auto found = keyOf.constFind(row);
        if (found == keyOf.constEnd())
            continue;
        keys.append(found.value());
    }
    if (keys.isEmpty())
        return;
    // Named while the list still shows them.
    emit s_sentenceItemsRemoved(keys);
    for (const UserSentenceKey &key : qAsConst(keys))
        m_rowsByKey.remove(key);
}

TransSentenceItem *TransSentenceList::rowFor(const UserSentenceKey &key) const
{
    return m_rowsByKey.value(key, nullptr);
}

void TransSentenceList::addRow(const _TransSentenceItemInfo &info)
{
    addNewItem(info);
}

void TransSentenceList::updateRow(const UserSentenceKey &key, const _TransSentenceItemInfo &info)
{
    TransSentenceItem *row = rowFor(key);
    updateItem(row, info);
}

void TransSentenceList::removeRow(const UserSentenceKey &key)
{
    TransSentenceItem *row = rowFor(key);
    if (!row) {
        qWarning() << "removeRow: no row for userId:" << key.userId << ", offset:" << key.offset
                   << ", duration:" << key.duration;
        return;
    }
    deleteItem(row);
}

bool TransSentenceList::rowInfo(const UserSentenceKey &key, _TransSentenceItemInfo &info) const
{
    const TransSentenceItem *row = rowFor(key);
    if (!row)
        return false;
    info = row->getItemInfo();
    return true;
}

QVector<UserSentenceKey> TransSentenceList::rowKeys() const
{
    QHash<const TransSentenceItem *, UserSentenceKey> keyOf;
    for (auto it = m_rowsByKey.cbegin(); it != m_rowsByKey.cend(); ++it)
        keyOf.insert(it.value(), it.key());
    QVector<UserSentenceKey> keys;
    for (int i = 0; i < count(); ++i) {
        const auto found = keyOf.constFind(rowAt(i));
        if (found != keyOf.constEnd())
            keys.append(found.value());
    }
    return keys;
}

void TransSentenceList::applyColumnSwitches()
{
    for (int i = 0; i < count(); ++i) {
        if (TransSentenceItem *row = rowAt(i)) {
            row->showLangCh2(m_showLangCh2);
            row->showSpeaker(m_showSpeaker);
        }
    }
    refreshSizeHints();
}

void TransSentenceList::showLangCh2(bool show)
{
    qInfo() << "showLangCh2, show=" << show;
    m_showLangCh2 = show;
    if (isVisible())
        applyColumnSwitches();
}

void TransSentenceList::showSpeaker(bool show)
{
    qInfo() << "showSpeaker, show=" << show;
    m_showSpeaker = show;
    if (isVisible()) {
        for (int i = 0; i < count(); ++i) {
            if (TransSentenceItem *row = rowAt(i))
                row->showSpeaker(show);
        }
        refreshSizeHints();
    }
}

void TransSentenceList::setTextSize(int px)
{
    qInfo() << "setTextSize, px=" << px;
    m_textSize = px;
    if (isVisible()) {
        for (int i = 0; i < count(); ++i) {
            if (TransSentenceItem *row = rowAt(i))
                row->changeTextSize(px);
        }
        refreshSizeHints();
    }
}

void TransSentenceList::clearLangCh2()
{
    qInfo() << "clearLangCh2";
    if (isVisible()) {
        for (int i = 0; i < count(); ++i) {
            if (TransSentenceItem *row = rowAt(i))
                row->clearLangCh2();
        }
        refreshSizeHints();
    }
}

void TransSentenceList::showEvent(QShowEvent *event)
{
    QListWidget::showEvent(event);
    // Switches changed while the list was hidden take effect now.
    applyColumnSwitches();
}

// Below the last row the transcript is part of the white card, whatever background the page around it
// passes down through its style sheets.
void TransSentenceList::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Qt::white);
    }
    QListWidget::paintEvent(event);
}

void TransSentenceList::placeOverlayScrollBar()
{
    const QRect vp = viewport()->geometry();
    m_overlayScrollBar->setGeometry(vp.right() + 1 - 4, vp.top() + 2, 4, vp.height() - 4);
    m_overlayScrollBar->raise();
}

bool TransSentenceList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Resize)
        placeOverlayScrollBar();
    return QListWidget::eventFilter(watched, event);
}

void TransSentenceList::resizeEvent(QResizeEvent *event)
{
    markUnplacedFrom(0);
    const int width = viewport()->width();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *entry = item(i);
        auto *row = qobject_cast<TransSentenceItem *>(itemWidget(entry));
        entry->setSizeHint(QSize(width, row ? row->sizeHint().height() : entry->sizeHint().height()));
    }
    QListWidget::resizeEvent(event);
}
