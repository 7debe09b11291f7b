/*
 * Edits a subtitle window's background colour and its opacity, 0 to 100. The slider and the text
 * field mirror each other through the settingspage helpers, each change of one passing its number
 * to the other. The colour button opens the overlay colour chooser, whose callback stores the
 * colour and repaints the button's swatch. setSetting loads both values into the widgets, and
 * getSetting reads the opacity back from the slider, not from the field.
 */
#include "deskshow2bgsetting.h"
#include "ui_deskshow2bgsetting.h"

#include "overlaycolordialog.h"
#include "settingspage.h"

#include <QIntValidator>

DeskShow2BgSetting::DeskShow2BgSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2BgSetting)
{
    settingspage::build(this, ui, "DeskShow2BgSetting");
    settingspage::styleTitles({ui->label});
    setStyleSheet(settingspage::toolTipStyle());
    ui->widget_4->setToolTip(QObject::tr("背景颜色"));
    ui->widget_4->setAttribute(Qt::WA_Hover);
    ui->horizontalSlider->setRange(0, 100);
    // The validator's range matches the slider's, so typed digits and slider positions cover the
    // same 0 to 100.
    ui->lineEdit->setValidator(new QIntValidator(0, 100, ui->lineEdit));
    // The field gets the slider's starting number before the two connects below, so neither slot
    // runs during construction.
    ui->lineEdit->setText(QString::number(ui->horizontalSlider->value()));
    connect(ui->horizontalSlider, &QSlider::valueChanged, this, &DeskShow2BgSetting::onSliderChanged);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &DeskShow2BgSetting::onLineEditChanged);
}

DeskShow2BgSetting::~DeskShow2BgSetting()
{
    delete ui;
}

void DeskShow2BgSetting::setSetting(const BgSettingInfo &setting)
{
    ui->horizontalSlider->setValue(setting.transparency);
    // QSlider::setValue signals only when the value changes, so the field is set here as well;
    // this keeps it right when the slider already held this number.
    ui->lineEdit->setText(QString::number(setting.transparency));
    settingspage::setStyleSheetOnce(ui->pushButtonColorPicker, settingspage::swatchStyle(setting.bgColor));
    m_color = setting.bgColor;
    m_transparency = setting.transparency;
}

BgSettingInfo DeskShow2BgSetting::getSetting()
{
    // The slider is read because the field may still hold text that its slot has not taken over.
    m_transparency = ui->horizontalSlider->value();
    BgSettingInfo setting;
    setting.bgColor = m_color;
    setting.transparency = m_transparency;
    return setting;
}

void DeskShow2BgSetting::on_pushButtonColorPicker_clicked()
{
    // m_color changes only inside this callback, so the stored colour stays as it was until
    // overlaycolor::open calls it.
    overlaycolor::open(this, m_color, overlaycolor::kBackgroundColorTitles, [this](const QColor &color) {
        m_color = color;
        ui->pushButtonColorPicker->setStyleSheet(settingspage::swatchStyle(color));
    });
}

void DeskShow2BgSetting::onSliderChanged(int value)
{
    settingspage::sliderToField(ui->lineEdit, value);
}

void DeskShow2BgSetting::onLineEditChanged(const QString &text)
{
    // Text the validator lets through while typing (such as 150) gives way to the slider's number.
    settingspage::fieldToSlider(ui->horizontalSlider, ui->lineEdit, text, 100);
}
