/*
 * The library settings dialog. Each kind has a place widget in the form, a MeetingSettingItem
 * field laid over that place, the kind's library list, and a MeetingSettingItemChoise picker made
 * on the first press. Presses on a place or field reach eventFilter and then openPicker. A
 * picker's selection goes through its slot into itemSelected, which re-emits a per-kind signal
 * connected to the field; a removal in the field goes back through itemDeleted to the picker and
 * the stored list. OK collects each kind's chosen ids, from the picker once it exists and
 * otherwise from the stored list, and emits them as comma-joined strings.
 */
#include "meetingsetting_dialog.h"
#include "ui_meetingsetting_dialog.h"

#include "dragmover.h"
#include "frame.h"
#include "linkrules.h"
#include "logmask.h"
#include "meetinglibrary.h"
#include "meetingsettingitem.h"
#include "meetingsettingitemchoise.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

using SelectedSignal = void (MeetingSettingDialog::*)(QStringList, QStringList);
using DeletedSignal = void (MeetingSettingDialog::*)(QString);
using SelectedSlot = void (MeetingSettingDialog::*)(QStringList, QStringList);

// Per kind, in the order of MeetingSettingDialog::Kind (items 4, 6, 8, 10).
const SelectedSignal kSelectedSignals[] = {&MeetingSettingDialog::s_item4Selected, &MeetingSettingDialog::s_item6Selected,
                                           &MeetingSettingDialog::s_item8Selected,
                                           &MeetingSettingDialog::s_item10Selected};
const DeletedSignal kDeletedSignals[] = {&MeetingSettingDialog::s_item4Deleted, &MeetingSettingDialog::s_item6Deleted,
                                         &MeetingSettingDialog::s_item8Deleted, &MeetingSettingDialog::s_item10Deleted};
const SelectedSlot kSelectedSlots[] = {
    &MeetingSettingDialog::slot_item4_itemSelected, &MeetingSettingDialog::slot_item6_itemSelected,
    &MeetingSettingDialog::slot_item8_itemSelected, &MeetingSettingDialog::slot_item10_itemSelected};
// The slots share the signals' signature, so the signal pointer type serves for them too.
const DeletedSignal kDeletedSlots[] = {&MeetingSettingDialog::slot_item4_itemDeleted,
                                       &MeetingSettingDialog::slot_item6_itemDeleted,
                                       &MeetingSettingDialog::slot_item8_itemDeleted,
                                       &MeetingSettingDialog::slot_item10_itemDeleted};

// The kind's number from kItemNumbers, used in object names and log lines.
QString itemName(int kind)
{
    return QString::number(MeetingSettingDialog::kItemNumbers[kind]);
}

} // namespace

MeetingSettingDialog::MeetingSettingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MeetingSettingDialog)
    , m_parent(parent)
{
    uikit::buildForm(this, ui);
    ui->widget1->setStyleSheet(uikit::kCardStyle);
    ui->widget2->setStyleSheet(uikit::kCardStyle);
    m_drag = uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);

    QWidget *places[KindCount] = {ui->widgetItem_4, ui->widgetItem_6, ui->widgetItem_8, ui->widgetItem_10};
    // The dialog filters its own events, so a press on its background can slide the pickers out.
    installEventFilter(this);
    for (int kind = 0; kind < KindCount; ++kind) {
        Item &item = m_items[kind];
        item.place = places[kind];
        item.place->installEventFilter(this);
        // The field is a child of the dialog, not of its place, so it floats over the place;
        // showEvent gives it its geometry.
        item.field = new MeetingSettingItem(this);
        item.field->setObjectName("MeetingSettingItem_" + itemName(kind));
        connect(item.field, &MeetingSettingItem::s_itemDeleted, this, kDeletedSlots[kind]);
        // The field stays hidden until showEvent has positioned it.
        item.field->hide();
        // Filtered so that a press on the field also opens the kind's picker.
        item.field->installEventFilter(this);
    }
}

MeetingSettingDialog::~MeetingSettingDialog()
{
    delete ui;
}

MeetingSettingItemChoise *MeetingSettingDialog::picker(Kind kind) const
{
    return m_items[kind].picker;
}

void MeetingSettingDialog::showEvent(QShowEvent *event)
{
    for (const Item &item : m_items) {
        // Each show maps the place's top-left into dialog coordinates: a place at (20, 100) inside
        // the dialog puts the field at (20, 100) with the place's size.
        item.field->setGeometry(QRect(item.place->mapTo(this, QPoint(0, 0)), item.place->size()));
        item.field->show();
    }
    QDialog::showEvent(event);
}

void MeetingSettingDialog::setLibraryItems(const QVector<LibraryInfo> &hotWords, const QVector<LibraryInfo> &sensitive,
                                           const QVector<LibraryInfo> &terms, const QVector<LibraryInfo> &optimize)
{
    m_items[HotWords].libraries = hotWords;
    m_items[Sensitive].libraries = sensitive;
    m_items[Term].libraries = terms;
    m_items[Optimize].libraries = optimize;
    // Every field is cleared before any is refilled, so a kind with nothing chosen ends up empty.
    for (Item &item : m_items)
        item.field->clearItems();
    for (Item &item : m_items) {
        QStringList ids;
        QStringList names;
        MeetingLibrary::chosen(item.libraries, ids, names);
        // Only a kind with chosen libraries is handed to its field.
        if (!ids.isEmpty())
            item.field->slot_itemSelected(ids, names);
    }
    // Pickers that already exist get the new lists here; a kind without a picker gets its list
    // when openPicker makes one.
    for (Item &item : m_items)
        if (item.picker)
            item.picker->setLibraryItem(item.libraries);
}

void MeetingSettingDialog::hideAll()
{
    hide();
    slideOutPickers();
}

void MeetingSettingDialog::slideOutPickers(int except)
{
    for (int kind = 0; kind < KindCount; ++kind) {
        MeetingSettingItemChoise *picker = m_items[kind].picker;
        // Only visible pickers slide out, and the kind named by except is left open.
        if (kind != except && picker && picker->isVisible())
            picker->hideRun();
    }
}

void MeetingSettingDialog::chosen(Kind kind, QStringList &ids, QStringList &names) const
{
    // Once a picker exists, its ticks decide; before that, the stored list, which itemDeleted
    // keeps current, decides.
    if (const MeetingSettingItemChoise *picker = m_items[kind].picker) {
        ids = picker->checkedItemIds();
        names = picker->checkedItemNames();
    } else {
        MeetingLibrary::chosen(m_items[kind].libraries, ids, names);
    }
}

void MeetingSettingDialog::on_pushButton1_clicked()
{
    QStringList ids[KindCount];
    QStringList names[KindCount];
    for (int kind = 0; kind < KindCount; ++kind)
        chosen(Kind(kind), ids[kind], names[kind]);
    // Ids ["a", "b"] become "a,b", and a kind with nothing chosen sends an empty string.
    emit s_libraryConfigChanged(ids[HotWords].join(","), ids[Sensitive].join(","), ids[Term].join(","),
                                ids[Optimize].join(","));
    QString line = "on_pushButton1_clicked";
    for (int kind = 0; kind < KindCount; ++kind)
        line += ", item" + itemName(kind) + "_Ids[" + names[kind].join(",") + "]: " + ids[kind].join(",");
    qInfo().noquote() << line;
    hideAll();
}

void MeetingSettingDialog::on_pushButton2_clicked()
{
    hideAll();
}

void MeetingSettingDialog::on_pushButtonClose_clicked()
{
    hideAll();
}

void MeetingSettingDialog::on_pushButtonSetting_clicked()
{
    qInfo() << "on_pushButtonSetting_clicked";
    // The address is built and logged masked before the empty check, so a missing backend still
    // leaves a log line.
    const QString url = m_userInfo.backendUrl + QLatin1String(kTerminologyPath);
    qInfo().noquote() << QString::fromUtf8("on_pushButtonSetting_clicked，open terminology detail website, url:")
                             + LogMask::mask(url);
    // With no backend address, nothing is opened.
    if (m_userInfo.backendUrl.isEmpty())
        return;
    // The address comes from the service: only a web address may reach the desktop's handlers.
    LinkRules::openInBrowser(url, "on_pushButtonSetting_clicked");
}

void MeetingSettingDialog::openPicker(Kind kind)
{
    qInfo().noquote() << "widgetItem" + itemName(kind) + "Clicked";
    slideOutPickers(kind);
    Item &item = m_items[kind];
    if (!item.picker) {
        // The second argument is true only for the HotWords kind.
        auto *picker = new MeetingSettingItemChoise(this, kind == HotWords);
        // Hidden explicitly, so the isHidden check below holds and the first open goes through
        // showRun's slide.
        picker->hide();
        picker->setLibraryItem(item.libraries);
        item.picker = picker;
        connect(picker, &MeetingSettingItemChoise::s_itemSelected, this, kSelectedSlots[kind]);
        // The dialog's per-kind signals reach the field and the picker only through these
        // connections, made once when the picker is created.
        connect(this, kSelectedSignals[kind], item.field, &MeetingSettingItem::slot_itemSelected);
        connect(this, kDeletedSignals[kind], picker, &MeetingSettingItemChoise::slot_deleteItem);
    }
    const QPoint global = item.place->mapToGlobal(QPoint(0, 0));
    const QSize size = item.place->size();
    // The anchor lies 46 pixels right and 8 down from the place's global top-left, half its width
    // and its full height: a 400 by 40 place at (300, 200) gives (346, 208, 200, 40).
    item.picker->setAnchorRect(QRect(global.x() + 46, global.y() + 8, size.width() / 2, size.height()));
    // A picker that is already open is only re-anchored, without a new slide.
    if (item.picker->isHidden()) {
        item.picker->showRun();
        item.picker->setFocus(Qt::OtherFocusReason);
    }
}

void MeetingSettingDialog::widgetItem4Clicked()
{
    openPicker(Term);
}

void MeetingSettingDialog::widgetItem6Clicked()
{
    openPicker(HotWords);
}

void MeetingSettingDialog::widgetItem8Clicked()
{
    openPicker(Optimize);
}

void MeetingSettingDialog::widgetItem10Clicked()
{
    openPicker(Sensitive);
}

void MeetingSettingDialog::itemSelected(Kind kind, const QStringList &ids, const QStringList &names)
{
    qInfo().noquote() << "slot_item" + itemName(kind) + "_itemSelected, itemIds: " + ids.join(",")
                             + ", itemNames: " + names.join(",");
    // The member-function pointer picks the kind's own signal, which reaches that kind's field.
    emit(this->*kSelectedSignals[kind])(ids, names);
}

void MeetingSettingDialog::itemDeleted(Kind kind, const QString &itemId)
{
    qInfo().noquote() << "slot_item" + itemName(kind) + "_itemDeleted, itemId: " + itemId;
    // Until the kind's picker exists, the list as handed over is what OK reports: the removal must show
    // there too.
    for (LibraryInfo &library : m_items[kind].libraries)
        if (library.libraryId == itemId)
            library.bSelected = false;
    // The signal goes out after the stored list is updated, so the picker and the list agree.
    emit(this->*kDeletedSignals[kind])(itemId);
}

void MeetingSettingDialog::slot_item4_itemSelected(QStringList ids, QStringList names)
{
    itemSelected(Term, ids, names);
}

void MeetingSettingDialog::slot_item6_itemSelected(QStringList ids, QStringList names)
{
    itemSelected(HotWords, ids, names);
}

void MeetingSettingDialog::slot_item8_itemSelected(QStringList ids, QStringList names)
{
    itemSelected(Optimize, ids, names);
}

void MeetingSettingDialog::slot_item10_itemSelected(QStringList ids, QStringList names)
{
    itemSelected(Sensitive, ids, names);
}

void MeetingSettingDialog::slot_item4_itemDeleted(QString itemId)
{
    itemDeleted(Term, itemId);
}

void MeetingSettingDialog::slot_item6_itemDeleted(QString itemId)
{
    itemDeleted(HotWords, itemId);
}

void MeetingSettingDialog::slot_item8_itemDeleted(QString itemId)
{
    itemDeleted(Optimize, itemId);
}

void MeetingSettingDialog::slot_item10_itemDeleted(QString itemId)
{
    itemDeleted(Sensitive, itemId);
}

bool MeetingSettingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int kind = 0; kind < KindCount; ++kind) {
            const Item &item = m_items[kind];
            // A press on a place or a field opens that kind's picker and is consumed.
            if (watched == item.place || watched == item.field) {
                openPicker(Kind(kind));
                return true;
            }
        }
        // Only presses on the dialog itself reach this branch; they slide every picker out and
        // still go on to the base filter.
        if (watched == this) {
            qInfo() << "eventFilter, ignore MouseButtonPress, obj:" << watched->objectName();
            slideOutPickers();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MeetingSettingDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape hides only the dialog, through hideOnEscape; any other key goes to the base class.
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}
