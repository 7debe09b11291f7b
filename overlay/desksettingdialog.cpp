/*
 * Runs the two-tile subtitle-mode chooser. The event filter is the only path to a selection:
 * presses on a tile select it, and presses on a tile's picture button are forwarded to the tile as
 * synthetic presses. m_selected holds the picked tile, and select restyles both the old and the
 * new one. OK reports the pick from m_selected. The two style buttons switch which subtitle
 * window's settings dialog is open, through window pointers the owner sets.
 */
#include "desksettingdialog.h"
#include "ui_desksettingdialog.h"

#include "deskshow2.h"
#include "deskshow2full.h"
#include "frame.h"
#include "popup.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

QString tileStyle(const QWidget *tile, bool selected)
{
    // The "#name" selector matches only the tile itself, so the border and background do not
    // cascade to the labels and buttons inside it.
    return selected ? QString("#%1 {background: white; border-radius: 16px; border: 2px solid #7951FF;}")
                          .arg(tile->objectName())
                    : QString("#%1 {background: #F6F7FC; border-radius: 16px;}").arg(tile->objectName());
}

} // namespace

DeskSettingDialog::DeskSettingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DeskSettingDialog)
{
    uikit::buildForm(this, ui);
    m_drag = uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);
    for (QLabel *title : {ui->label_3, ui->label_13}) {
        title->setFont(uikit::defaultFont(16, true));
        // Transparent: the card's white would otherwise show through on the grey of an unselected tile.
        title->setStyleSheet("color: rgb(51,51,51);border:none;background:transparent;");
    }
    // select restyles only the tile it leaves. The first select has no previous tile, so widget_15
    // gets its grey style here or it would have none.
    ui->widget_15->setStyleSheet(tileStyle(ui->widget_15, false));
    // Both tiles and both picture buttons are filtered, because the picture buttons would
    // otherwise consume presses meant for their tiles.
    for (QWidget *w : {ui->widget_5, ui->widget_15, static_cast<QWidget *>(ui->pushButton_3),
                       static_cast<QWidget *>(ui->pushButton_4)})
        w->installEventFilter(this);
    // widget_5 is the tile that is not the full-screen one, so the compact overlay is the pick
    // when the dialog is first built.
    select(ui->widget_5);
}

DeskSettingDialog::~DeskSettingDialog()
{
    delete ui;
}

void DeskSettingDialog::setDeskShow2(DeskShow2 *window)
{
    m_deskShow2 = window;
}

void DeskSettingDialog::setDeskShow2Full(DeskShow2Full *window)
{
    m_deskShow2Full = window;
}

bool DeskSettingDialog::isFullSelected() const
{
    return m_selected == ui->widget_15;
}

void DeskSettingDialog::select(QWidget *tile)
{
    // Selecting the tile that is already selected only reapplies its selected style.
    if (m_selected && m_selected != tile)
        m_selected->setStyleSheet(tileStyle(m_selected, false));
    m_selected = tile;
    tile->setStyleSheet(tileStyle(tile, true));
}

bool DeskSettingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on a tile's picture is a press on the tile: the picture button would otherwise take it.
        QWidget *tileOfPicture = watched == ui->pushButton_3 ? ui->widget_5
                                 : watched == ui->pushButton_4 ? ui->widget_15
                                                               : nullptr;
        if (tileOfPicture) {
            const auto *press = static_cast<QMouseEvent *>(event);
            // The global position is mapped into the tile's own coordinates, so the tile receives
            // the press at the same screen point.
            QMouseEvent again(QEvent::MouseButtonPress, tileOfPicture->mapFromGlobal(press->globalPos()),
                              press->globalPos(), press->button(), press->buttons(), press->modifiers());
            // sendEvent delivers synchronously and the tile is itself filtered, so this nested
            // dispatch re-enters the filter with the tile as watched and selects it. Returning
            // true keeps the original press from the button.
            QCoreApplication::sendEvent(tileOfPicture, &again);
            return true;
        }
        if (watched == ui->widget_5 || watched == ui->widget_15)
            select(static_cast<QWidget *>(watched));
    }
    // The tile press is not consumed here and still reaches the tile.
    return QDialog::eventFilter(watched, event);
}

void DeskSettingDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter press no default button here: only Escape is handled, by hiding.
    if (!uikit::hideOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void DeskSettingDialog::on_pushButton1_clicked()
{
    // The selection is not reset here, so the next showing opens on the same tile.
    const bool isFullDeskshow = isFullSelected();
    qInfo() << "on_pushButton1_clicked, isFullDeskshow:" << isFullDeskshow;
    emit s_success(isFullDeskshow);
    hide();
}

void DeskSettingDialog::on_pushButton2_clicked()
{
    hide();
}

void DeskSettingDialog::on_pushButtonClose_clicked()
{
    hide();
}

void DeskSettingDialog::on_pushButtonSetting1_clicked()
{
    // At most one of the two settings dialogs is open through these buttons.
    if (m_deskShow2Full)
        m_deskShow2Full->hideSettingDialog();
    // Both pointers are QPointer, so a window that has been destroyed reads as null and is
    // skipped.
    if (m_deskShow2)
        m_deskShow2->showSettingDialog();
}

void DeskSettingDialog::on_pushButtonSetting2_clicked()
{
    if (m_deskShow2)
        m_deskShow2->hideSettingDialog();
    if (m_deskShow2Full)
        m_deskShow2Full->showSettingDialog();
}
