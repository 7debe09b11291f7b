/*
 * Lets the user set the compact subtitle window's width, height, x and y in four validated text
 * fields. The panel showing them can be folded. setSetting writes a record into the fields and
 * keeps the whole record. getSetting reads the fields back into the stored record and clamps each
 * value, so fields that are not shown on the page survive. Folding or unfolding the panel resizes
 * the page and signals s_showOtherConfig so the dialog can resize its own rows.
 */
#include "deskshow2othersetting.h"
#include "ui_deskshow2othersetting.h"

#include "settingspage.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIntValidator>
#include <QScreen>

namespace {

// A field's number: text that does not read as one (empty, a lone "-") counts as 0.
int fieldValue(const QString &text, int low, int high)
{
    // toInt gives 0 for text it cannot read, and qBound then clamps the result. For the x field
    // with bounds ±7680, "-9000" becomes -7680 and "abc" becomes 0.
    return qBound(low, text.toInt(), high);
}

} // namespace

DeskShow2OtherSetting::DeskShow2OtherSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2OtherSetting)
{
    settingspage::build(this, ui, "DeskShow2OtherSetting");
    settingspage::styleTitles({ui->label, ui->label_2});
    // The validators own no data and are owned by their fields. Width and height must be zero or
    // more, while x and y may be negative so the window can sit left of or above the origin.
    ui->lineEditWidth->setValidator(new QIntValidator(0, kMaxWidth, ui->lineEditWidth));
    ui->lineEditHeight->setValidator(new QIntValidator(0, kMaxHeight, ui->lineEditHeight));
    ui->lineEditX->setValidator(new QIntValidator(-kMaxWidth, kMaxWidth, ui->lineEditX));
    ui->lineEditY->setValidator(new QIntValidator(-kMaxHeight, kMaxHeight, ui->lineEditY));
    // If there is no primary screen, the label keeps the text from the form.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        ui->label_10->setText(QString("%1px*%2px").arg(screen->size().width()).arg(screen->size().height()));
    ui->widget_4->hide();
}

DeskShow2OtherSetting::~DeskShow2OtherSetting()
{
    delete ui;
}

void DeskShow2OtherSetting::setSetting(const OtherSettingInfo &setting)
{
    ui->lineEditWidth->setText(QString::number(setting.width));
    ui->lineEditHeight->setText(QString::number(setting.height));
    ui->lineEditX->setText(QString::number(setting.x));
    ui->lineEditY->setText(QString::number(setting.y));
    // The stored record keeps every field, including those this page does not show, so getSetting
    // can return it whole.
    m_setting = setting;
}

OtherSettingInfo DeskShow2OtherSetting::getSetting()
{
    // The clamped values go back into m_setting as well as into the returned record.
    m_setting.width = fieldValue(ui->lineEditWidth->text(), 0, kMaxWidth);
    m_setting.height = fieldValue(ui->lineEditHeight->text(), 0, kMaxHeight);
    m_setting.x = fieldValue(ui->lineEditX->text(), -kMaxWidth, kMaxWidth);
    m_setting.y = fieldValue(ui->lineEditY->text(), -kMaxHeight, kMaxHeight);
    return m_setting;
}

void DeskShow2OtherSetting::showConfigInfo(bool bShow)
{
    ui->widget->setVisible(bShow);
    ui->pushButton_DisplayMode->setText(bShow ? tr("收起更多设置") : tr("展开更多设置"));
    ui->pushButton_DisplayMode->setIcon(
        QIcon(bShow ? ":/resources/images/t21dropuparrow.png" : ":/resources/images/t21dropdownarrow.png"));
    // The page is 164 pixels high when expanded and 32 when folded. The minimum size is set before
    // resize, so shrinking from 164 to 32 is not blocked by the old minimum.
    const QSize size(611, bShow ? 164 : 32);
    setMinimumSize(size);
    resize(size);
    // The signal is emitted after the page has resized, so the dialog's row sizes follow the
    // page's new state.
    emit s_showOtherConfig(bShow);
}

void DeskShow2OtherSetting::on_pushButton_DisplayMode_clicked()
{
    // m_bExpanded starts as true, so the first click folds the panel.
    m_bExpanded = !m_bExpanded;
    showConfigInfo(m_bExpanded);
}
