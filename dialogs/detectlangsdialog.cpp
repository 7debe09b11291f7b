/*
 * Keeps the service's language list and three id lists: fixed, extra and recently used. Chips are
 * always rebuilt in the same order, fixed ones first and then the removable extra ones. On every
 * show the chip area is placed over widgetDetectLangs. The first press there creates the
 * LanguageChoise3 picker; each press loads it with the current lists and anchors it under the
 * frame. Its queued result replaces m_extraLangs. Closing a chip removes its id from m_extraLangs
 * through a queued signal. OK emits the extra ids joined by ","; every button hides the dialog.
 */
#include "detectlangsdialog.h"
#include "ui_detectlangsdialog.h"

#include "common.h"
#include "detectlanglistwidget.h"
#include "dragmover.h"
#include "frame.h"
#include "langpickerkit.h"
#include "languagechoise3.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QDebug>
#include <QKeyEvent>
#include <QSet>

namespace {

// The ids of the set, in order, each once.
QVector<int> keptOnce(const QVector<int> &ids, const QSet<int> &offered)
{
    // For example, ids {3, 5, 3, 9} with offered {3, 9} give {3, 9}.
    QVector<int> kept;
    for (int id : ids)
        if (offered.contains(id) && !kept.contains(id))
            kept.append(id);
    return kept;
}

} // namespace

DetectLangsDialog::DetectLangsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DetectLangsDialog)
    , m_parent(parent)
{
    setObjectName("DetectLangsDialog");
    uikit::buildForm(this, ui);
    ui->label_2->setFont(uikit::defaultFont(16, true));
    ui->label_2->setStyleSheet("color: rgb(51, 51, 51);border:none;");
    uikit::setupDialogFrame(this);
    uikit::applyShadow(ui->widget1, uikit::ShadowKind::Standard);
    ui->widget1->setStyleSheet(uikit::kCardStyle);
    ui->widget2->setStyleSheet(uikit::kCardStyle);
    m_drag = new DragMover(this);
    uikit::moveToParentCenter(this, parent);
    ui->widgetDetectLangs->installEventFilter(this);
    // The filter on the dialog itself lets a press elsewhere on it slide the picker out.
    installEventFilter(this);

    m_chipArea = new DetectLangListWidget(this);
    // The signal is queued, so the slot runs after the chip's click handling has returned.
    connect(m_chipArea, &DetectLangListWidget::s_deleteItem, this, &DetectLangsDialog::slot_deleteItem,
            Qt::QueuedConnection);
    // The chip area stays hidden until showEvent has placed it over the frame.
    m_chipArea->hide();
    m_chipArea->installEventFilter(this);
}

DetectLangsDialog::~DetectLangsDialog()
{
    delete m_picker;
    delete ui;
}

void DetectLangsDialog::loadLang(const QVector<LanguageItemData> &langs)
{
    qInfo() << "loadLang, data.size:" << langs.size();
    m_langList = langs;
}

void DetectLangsDialog::reloadLang(const QVector<LanguageItemData> &langs)
{
    qInfo() << "DetectLangsDialog reloadLang, data.size:" << langs.size();
    m_langList = langs;
    QSet<int> offered;
    for (const LanguageItemData &lang : langs)
        offered.insert(lang.languageId);
    // Both lists are pruned before the chips are rebuilt, so no chip names an id the new list
    // lacks.
    m_fixedLangs = keptOnce(m_fixedLangs, offered);
    m_extraLangs = keptOnce(m_extraLangs, offered);
    rebuildChips();
    // Before its first opening there is no picker; when it is created it loads m_langList itself.
    if (m_picker)
        m_picker->reloadLang(langs);
}

void DetectLangsDialog::setFixedLangs(QVector<int> ids)
{
    m_fixedLangs = ids;
    // This also removes the removable chips, but m_extraLangs is kept. Its chips come back only
    // through setExtraLangs or rebuildChips, so the fixed ids are set first.
    m_chipArea->clearItems();
    addChips(m_fixedLangs, false);
}

void DetectLangsDialog::setExtraLangs(QVector<int> ids)
{
    m_extraLangs = ids;
    // The new chips are appended after those already shown.
    addChips(m_extraLangs, true);
}

void DetectLangsDialog::setRecentlyUsedLangs(QVector<int> ids)
{
    m_recentlyUsedLangs = ids;
    if (m_picker)
        m_picker->setRecentlyUsedLangs(m_recentlyUsedLangs);
}

void DetectLangsDialog::hideAll()
{
    hide();
    hidePicker();
}

void DetectLangsDialog::hidePicker()
{
    if (m_picker && m_picker->isVisible())
        m_picker->hideRun();
}

void DetectLangsDialog::addChips(const QVector<int> &ids, bool closable)
{
    // Names come from the process-wide list, in the interface language; an id it lacks shows empty.
    for (int id : ids)
        m_chipArea->addChip(id, langpicker::nameById(g_langList, id), closable);
}

void DetectLangsDialog::rebuildChips()
{
    m_chipArea->clearItems();
    addChips(m_fixedLangs, false);
    addChips(m_extraLangs, true);
}

void DetectLangsDialog::widgetDetectLangsClicked()
{
    qInfo() << "widgetDetectLangsClicked";
    if (!m_picker) {
        m_picker = new LanguageChoise3(this);
        m_picker->hide();
        connect(m_picker, &LanguageChoise3::s_langch, this, &DetectLangsDialog::slot_langch3result,
                Qt::QueuedConnection);
        m_picker->maxLangCount = 10;
        // With no service list, the picker falls back to its own defaults.
        if (m_langList.isEmpty())
            m_picker->loadDefaultLangs();
        else
            m_picker->loadLang(m_langList);
    }
    // The picker is reloaded on every opening, so chips closed since the last opening show up
    // unchecked.
    m_picker->resetCheckBoxes();
    m_picker->setSelectedLangs(m_fixedLangs);
    m_picker->setCheckedLangs(m_extraLangs);
    m_picker->setRecentlyUsedLangs(m_recentlyUsedLangs);
    const QWidget *frame = ui->widgetDetectLangs;
    // The anchor is the frame's global top-left corner moved 1 pixel right and 8 down, with the
    // frame's size.
    m_picker->setAnchorRect(QRect(frame->mapToGlobal(QPoint(0, 0)) + QPoint(1, 8), frame->size()));
    // A press while the picker is open only reloads it; it is not shown again.
    if (m_picker->isHidden()) {
        m_picker->showRun();
        m_picker->setFocus(Qt::OtherFocusReason);
    }
}

void DetectLangsDialog::slot_langch3result(QString lang)
{
    qInfo() << "slot_langch3result, lang:" << lang;
    // The whole removable list is replaced, for example "4,7" gives {4, 7}; the fixed ids are
    // untouched.
    m_extraLangs = Common::splitToIntVector(lang, ",");
    rebuildChips();
}

void DetectLangsDialog::slot_deleteItem(int langid)
{
    // removeOne drops only the first match; the chip area has already removed the chip itself.
    m_extraLangs.removeOne(langid);
}

void DetectLangsDialog::on_pushButton1_clicked()
{
    qInfo() << "on_pushButton1_clicked";
    // The dialog and the picker are hidden before the result goes out.
    hideAll();
    emit s_langch(Common::joinIntVector(m_extraLangs, ","));
}

void DetectLangsDialog::on_pushButton2_clicked()
{
    qInfo() << "on_pushButton2_clicked";
    hideAll();
}

void DetectLangsDialog::on_pushButtonClose_clicked()
{
    qInfo() << "on_pushButtonClose_clicked";
    hideAll();
}

void DetectLangsDialog::keyPressEvent(QKeyEvent *event)
{
    // A kept window: Escape hides it, it never rejects (which would close and delete it).
    if (uikit::hideOnEscape(this, event)) {
        // Escape also slides the open picker out.
        hidePicker();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool DetectLangsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ui->widgetDetectLangs || watched == m_chipArea) {
            widgetDetectLangsClicked();
            // Returning true consumes the press, so it opens the picker and goes no further.
            return true;
        }
        if (watched == this) {
            qInfo() << "eventFilter, ignore MouseButtonPress, obj:" << watched->objectName();
            hidePicker();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DetectLangsDialog::showEvent(QShowEvent *event)
{
    // The chip area lies over the chip frame, as a child of the dialog.
    m_chipArea->resize(ui->widgetDetectLangs->size());
    // mapTo gives the frame's position in the dialog's own coordinates, which is where the chip
    // area, a direct child, has to go.
    m_chipArea->move(ui->widgetDetectLangs->mapTo(this, QPoint(0, 0)));
    m_chipArea->show();
    QDialog::showEvent(event);
}
