/*
 * Builds the chip row of a library field. MeetingSettingItem receives the chosen ids and names,
 * drops entries with empty ids and hands the rest to MeetingSettingBtnListWidget::setChips; the
 * list keeps its chips and a separate overflow chip inside one container, laid out by
 * MeetingSettingBtnFlowLayout. Any change or resize posts a single queued fitChips, which measures
 * every chip, hides the ones at the end that do not fit and places a "+n" chip by hand after the
 * last chip shown. A chip's close button goes through slot_removeItem, which emits s_deleteItem;
 * the field forwards that as s_itemDeleted. A click on the overflow chip is forwarded as
 * s_showAllItems.
 */
#include "meetingsettingitem.h"
#include "ui_meetingsettingitem.h"

#include "common.h"
#include "frame.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMultiHash>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QLatin1String kPlaceholderStyle(
    "QFrame { border: 0px solid gray; border-radius: 0px; background-color: #FFFFFF; }");
const QLatin1String kChipStyle("QFrame { border: 0px solid gray; border-radius: 4px; background-color: #F0F2F5; }");
const QLatin1String kLabelStyle("QLabel { border: 0px solid gray; background-color: transparent; color: #A8ABB2; }");
const QLatin1String kCloseStyle(
    "QPushButton { border: none; background-color: transparent; color: #A8ABB2; "
    "image: url(:/resources/images/t43btnclose.png); } "
    "QPushButton:hover { border: none; background-color: transparent; color: red; "
    "image: url(:/resources/images/t43btnclose.png); }");
const QLatin1String kContainerStyle(
    "#container { border: 0px solid #888; border-radius: 10px; background-color: white; }"
    "#container:focus { border: 0px solid #0078d7; }");

constexpr int kCloseButtonSize = 13;

} // namespace

// ---- MeetingSettingBtnItem ----

MeetingSettingBtnItem::MeetingSettingBtnItem(const QString &itemId, const QString &text, bool deletable,
                                             QWidget *parent)
    : QFrame(parent)
    , m_itemId(itemId)
    , m_text(text)
    , m_clickable(!deletable && itemId == QLatin1String(kOverflowId))
{
    // The placeholder gets the plain white frame, a 14 px font and thinner vertical margins; every
    // other chip gets the grey rounded look and a 13 px font.
    const bool placeholder = itemId == QLatin1String(kPlaceholderId);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(placeholder ? kPlaceholderStyle : kChipStyle);

    auto *layout = new QHBoxLayout(this);
    if (placeholder)
        layout->setContentsMargins(6, 1, 6, 1);
    else
        layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    const QFont font = uikit::defaultFont(placeholder ? 14 : 13);
    setFont(font);
    m_label = new QLabel(this);
    m_label->setStyleSheet(kLabelStyle);
    m_label->setFont(font);
    // Only the label is cut by chipText; m_text keeps the full name, and setChips matches chips on
    // that full text.
    m_label->setText(placeholder ? text : chipText(text, font));
    layout->addWidget(m_label);
    layout->addStretch();
    // Only deletable chips get a close button, and setChips uses a non-null closeButton() to tell
    // library chips it may reuse from the placeholder.
    if (deletable) {
        m_closeButton = new QPushButton(this);
        m_closeButton->setObjectName("pushButtonClose");
        m_closeButton->setFixedSize(kCloseButtonSize, kCloseButtonSize);
        m_closeButton->setStyleSheet(kCloseStyle);
        m_closeButton->setCursor(Qt::PointingHandCursor);
        m_closeButton->setFont(font);
        layout->addWidget(m_closeButton);
        // The chip passes itself so that the list removes exactly this widget.
        connect(m_closeButton, &QPushButton::clicked, this, [this] { emit s_btnDeleteItem(this); });
    }
    // Only the overflow chip (id kOverflowId, not deletable) gets the hand cursor and emits
    // clicked.
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
}

QString MeetingSettingBtnItem::shownText() const
{
    return m_label->text();
}

QString MeetingSettingBtnItem::chipText(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    // The limit is the advance of five U+6C49 characters in this font; a text within it is
    // returned unchanged.
    const int most = metrics.horizontalAdvance(QString(5, QChar(0x6C49)));
    if (metrics.horizontalAdvance(text) <= most)
        return text;
    int length = text.size();
    // Drops characters from the end until the start fits the limit. For example, with a limit of
    // 65 px and a name 90 px wide, the name is shortened to a start of at most 65 px. The dots are
    // added after that and are not counted, so the result can be wider than the limit.
    while (length > 0 && metrics.horizontalAdvance(text.left(length)) > most)
        --length;
    // A surrogate pair is never cut in two.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QStringLiteral("...");
}

void MeetingSettingBtnItem::setOverflowText(const QString &text)
{
    // m_text is changed as well, so text() reports the current "+n".
    m_text = text;
    m_label->setText(text);
    // A hidden chip's layout does not hear of its label's new size by itself.
    layout()->invalidate();
}

void MeetingSettingBtnItem::mousePressEvent(QMouseEvent *event)
{
    // Not taken: the press goes on up to the field, which the dialog watches.
    QFrame::mousePressEvent(event);
    if (m_clickable)
        emit clicked();
}

// ---- MeetingSettingBtnFlowLayout ----

MeetingSettingBtnFlowLayout::MeetingSettingBtnFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : FlowLayout(parent, margin, hSpacing, vSpacing)
{
}

void MeetingSettingBtnFlowLayout::setGeometry(const QRect &rect)
{
    // Only the rect is stored through QLayout; the placement is done by the shared placeItems,
    // with the margins taken off and this layout's spacings.
    QLayout::setGeometry(rect);
    QList<QLayoutItem *> items;
    for (int i = 0; i < count(); ++i)
        items.append(itemAt(i));
    placeItems(items, rect.marginsRemoved(contentsMargins()), horizontalSpacing(), verticalSpacing(), true);
}

// ---- MeetingSettingBtnListWidget ----

MeetingSettingBtnListWidget::MeetingSettingBtnListWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    // The outer layout holds only the container. Every chip and the flow layout belong to the
    // container, so the overflow chip can be positioned over it by hand.
    outer->setContentsMargins(2, 2, 0, 0);
    outer->setSpacing(6);
    m_container = new QWidget(this);
    m_container->setObjectName("container");
    // Together with the event filter installed below, a press on the container gives it focus.
    m_container->setFocusPolicy(Qt::ClickFocus);
    m_container->setStyleSheet(kContainerStyle);
    m_container->installEventFilter(this);
    outer->addWidget(m_container);
    m_flowLayout = new MeetingSettingBtnFlowLayout(m_container, kMargin, kHSpacing, kVSpacing);

    // The overflow chip is a child of the container but is never added to the flow layout, so
    // chips() does not return it and fitChips sets its geometry directly.
    m_overflowChip = new MeetingSettingBtnItem(QLatin1String(MeetingSettingBtnItem::kOverflowId), QString(), false,
                                               m_container);
    m_overflowChip->hide();
    connect(m_overflowChip, &MeetingSettingBtnItem::clicked, this, &MeetingSettingBtnListWidget::s_showAllItems);
}

QList<MeetingSettingBtnItem *> MeetingSettingBtnListWidget::chips() const
{
    QList<MeetingSettingBtnItem *> list;
    // Layout items that are not chips are skipped.
    for (int i = 0; i < m_flowLayout->count(); ++i)
        if (auto *chip = qobject_cast<MeetingSettingBtnItem *>(m_flowLayout->itemAt(i)->widget()))
            list.append(chip);
    return list;
}

MeetingSettingBtnItem *MeetingSettingBtnListWidget::makeChip(const QString &itemId, const QString &text, bool deletable)
{
    auto *chip = new MeetingSettingBtnItem(itemId, text, deletable, m_container);
    connect(chip, &MeetingSettingBtnItem::s_btnDeleteItem, this, &MeetingSettingBtnListWidget::slot_removeItem);
    return chip;
}

void MeetingSettingBtnListWidget::addChip(const QString &itemId, const QString &text, bool deletable)
{
    m_flowLayout->addWidget(makeChip(itemId, text, deletable));
    // Each add posts a fit, but several adds in the same turn lead to only one fitChips.
    postFit();
}

void MeetingSettingBtnListWidget::setChips(const QStringList &itemIds, const QStringList &texts)
{
    // A picker reports its whole set after every tick; making a chip (its style sheets) costs far more than
    // moving one, so the chips of libraries still chosen are kept.
    QMultiHash<QString, MeetingSettingBtnItem *> kept;
    // The key joins the id and the full text with a newline, so a chip is reused only when both
    // match. The multi-hash keeps duplicates, so two equal chips can both be reused.
    auto key = [](const QString &id, const QString &text) { return id + QLatin1Char('\n') + text; };
    while (QLayoutItem *item = m_flowLayout->takeAt(0)) {
        auto *chip = qobject_cast<MeetingSettingBtnItem *>(item->widget());
        // Library chips (those with a close button) are set aside for reuse; the placeholder and
        // anything else is hidden and deleted later.
        if (chip && chip->closeButton()) {
            kept.insert(key(chip->itemId(), chip->text()), chip);
        } else if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over only the layout item; deleting it leaves the widget alive.
        delete item;
    }
    // Pairs are read up to the shorter list. For example, with old chips A, B, C and new lists C,
    // A, D: C and A are moved into that order, D is made, and B is deleted below.
    for (int i = 0; i < itemIds.size() && i < texts.size(); ++i) {
        const auto it = kept.find(key(itemIds.at(i), texts.at(i)));
        if (it != kept.end()) {
            m_flowLayout->addWidget(it.value());
            kept.erase(it);
        } else {
            m_flowLayout->addWidget(makeChip(itemIds.at(i), texts.at(i), true));
        }
    }
    // Library chips whose id and name are no longer listed are deleted.
    for (MeetingSettingBtnItem *chip : qAsConst(kept)) {
        chip->hide();
        chip->deleteLater();
    }
    postFit();
}

void MeetingSettingBtnListWidget::clearChips()
{
    while (QLayoutItem *item = m_flowLayout->takeAt(0)) {
        // Unlike setChips, this removes every chip, library chips included.
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    postFit();
}

void MeetingSettingBtnListWidget::slot_removeItem(MeetingSettingBtnItem *item)
{
    qInfo("slot_removeItem: %s", item ? item->itemId().toUtf8().constData() : "");
    // m_removing makes a removal that is still in progress ignore a second request, such as one
    // made from a slot connected to s_deleteItem.
    if (!item || m_removing)
        return;
    m_removing = true;
    // With its signals blocked, a second click on the chip's close button cannot reach this slot
    // again before the chip is deleted.
    item->blockSignals(true);
    m_flowLayout->removeWidget(item);
    item->hide();
    item->deleteLater();
    // The chip is still alive here because deleteLater deletes it only once control returns to the
    // event loop, so its id can still be read.
    emit s_deleteItem(item->itemId());
    postFit();
    m_removing = false;
}

void MeetingSettingBtnListWidget::postFit()
{
    // Requests made in the same turn collapse into one queued fitChips, which clears the flag
    // before it measures.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, &MeetingSettingBtnListWidget::fitChips, Qt::QueuedConnection);
}

int MeetingSettingBtnListWidget::shownCount(const QVector<int> &widths, int available, int hSpacing,
                                            const std::function<int(int)> &overflowWidth)
{
    const int n = widths.size();
    int total = 0;
    for (int w : widths)
        total += w;
    // When there are no chips, or all of them fit with their gaps, every chip stays shown.
    if (n == 0 || total + hSpacing * (n - 1) <= available)
        return n;
    // The chips kept from the start, their gaps, one more gap and the overflow chip must fit.
    QVector<int> prefix(n + 1, 0);
    for (int i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + widths[i];
    // Hides one more chip from the end on each pass and asks for the overflow chip's width at that
    // count, since "+9" and "+10" differ in width. Example: widths 50, 60, 70, spacing 4,
    // available 150. All three need 188. With one chip hidden and an overflow width of 30, the
    // need is 50+60+4+4+30 = 148, so 2 chips are shown.
    for (int hidden = 1; hidden <= n; ++hidden) {
        const int shown = n - hidden;
        const int w = overflowWidth(hidden);
        // When no chip is shown, only the overflow chip's width counts, with no gap.
        const int needed = shown == 0 ? w : prefix[shown] + hSpacing * (shown - 1) + hSpacing + w;
        if (needed <= available)
            return shown;
    }
    // Reached when even the overflow chip alone is too wide; every chip is still reported hidden.
    return 0;
}

void MeetingSettingBtnListWidget::fitChips()
{
    m_fitPending = false;
    const QList<MeetingSettingBtnItem *> all = chips();
    const int n = all.size();
    int hidden = 0;
    if (n == 0) {
        m_overflowChip->hide();
    } else {
        QVector<int> widths;
        widths.reserve(n);
        for (MeetingSettingBtnItem *chip : all) {
            // Every chip is shown first so that sizeHint measures it and the layout gives it room;
            // the chips that do not fit are hidden again below.
            chip->show();
            widths.append(chip->sizeHint().width());
        }
        const QMargins margins = m_flowLayout->contentsMargins();
        const int available = m_container->width() - margins.left() - margins.right();
        const int hs = m_flowLayout->horizontalSpacing();
        // Measuring writes each tried "+n" into the overflow chip, so its text is set again below
        // to the final count.
        const int shown = shownCount(widths, available, hs, [this](int hiddenCount) {
            m_overflowChip->setOverflowText(QString("+%1").arg(hiddenCount));
            return m_overflowChip->sizeHint().width();
        });
        hidden = n - shown;
        if (hidden >= 1) {
            m_overflowChip->setOverflowText(QString("+%1").arg(hidden));
            for (int i = shown; i < n; ++i)
                all[i]->hide();
            // x lands just after the last shown chip and one gap, the same sum shownCount used,
            // counted from the left margin.
            int x = margins.left();
            for (int i = 0; i < shown; ++i)
                x += widths[i] + hs;
            const QSize size = m_overflowChip->sizeHint();
            // Centred vertically in the container; a result below 1 is moved to 2.
            int y = (m_container->height() - size.height()) / 2;
            if (y < 1)
                y = 2;
            m_overflowChip->setGeometry(QRect(QPoint(x, y), size));
            m_overflowChip->show();
            // raise keeps the overflow chip above the laid-out chips around it.
            m_overflowChip->raise();
        } else {
            m_overflowChip->hide();
        }
    }
    m_hiddenCount = hidden;
    // Emitted after every fit, even when the count did not change.
    emit s_hiddenCountChanged(hidden);
}

bool MeetingSettingBtnListWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not consumed, so it still travels on to the field and the dialog.
    if (watched == m_container && event->type() == QEvent::MouseButtonPress)
        m_container->setFocus(Qt::OtherFocusReason);
    return QWidget::eventFilter(watched, event);
}

void MeetingSettingBtnListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change how many chips fit.
    postFit();
}

// ---- MeetingSettingItem ----

MeetingSettingItem::MeetingSettingItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MeetingSettingItem)
{
    setObjectName("MeetingSettingItem");
    uikit::buildForm(this, ui);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // The chip list is a child of the field but not part of the form's layout; showEvent lays it
    // over widget_4.
    m_chipList = new MeetingSettingBtnListWidget(this);
    connect(m_chipList, &MeetingSettingBtnListWidget::s_deleteItem, this, &MeetingSettingItem::slot_deleteItem);
    // It stays hidden until the first showEvent gives it its geometry.
    m_chipList->hide();
    addPlaceholder();
}

MeetingSettingItem::~MeetingSettingItem()
{
    delete ui;
}

void MeetingSettingItem::addPlaceholder()
{
    // The placeholder has no close button, so setChips drops it as soon as there are library
    // chips.
    m_chipList->addChip(QLatin1String(MeetingSettingBtnItem::kPlaceholderId),
                        g_languageType == LanguageTypeEn ? tr("Please Select") : tr("请选择"), false);
}

void MeetingSettingItem::clearItems()
{
    qInfo() << "clearItems";
    m_chipList->clearChips();
    addPlaceholder();
}

void MeetingSettingItem::slot_itemSelected(QStringList itemIds, QStringList itemNames)
{
    qInfo().noquote() << "slot_itemSelected, itemIds: " + itemIds.join(",") + ", itemNames: " + itemNames.join(",");
    // Both lists empty means nothing is chosen, so the placeholder is shown again.
    if (itemIds.isEmpty() && itemNames.isEmpty()) {
        m_chipList->clearChips();
        addPlaceholder();
        return;
    }
    if (itemIds.size() != itemNames.size()) {
        qWarning() << "slot_itemSelected, ids and names do not pair up:" << itemIds.size() << "ids," << itemNames.size()
                   << "names";
        // With unmatched lengths, even the placeholder is left out.
        m_chipList->clearChips();
        return;
    }
    QStringList ids;
    QStringList names;
    for (int i = 0; i < itemIds.size(); ++i) {
        // An empty id is skipped together with its name, so ids and names stay paired by position.
        if (itemIds.at(i).isEmpty())
            continue;
        ids.append(itemIds.at(i));
        names.append(itemNames.at(i));
    }
    m_chipList->setChips(ids, names);
}

void MeetingSettingItem::slot_deleteItem(QString itemId)
{
    qInfo().noquote() << "slot_deleteItem, itemId: " + itemId;
    // Only the id is passed on; unticking the library is left to whatever is connected to
    // s_itemDeleted.
    emit s_itemDeleted(itemId);
}

void MeetingSettingItem::showEvent(QShowEvent *event)
{
    // The list is laid over widget_4 at widget_4's current position and size on every show; the
    // field does not move it on later resizes.
    m_chipList->setGeometry(QRect(ui->widget_4->mapTo(this, QPoint(0, 0)), ui->widget_4->size()));
    m_chipList->show();
    QWidget::showEvent(event);
}
