#include "translangitem.h"
#include "ui_translangitem.h"

#include "common.h"
#include "overlaycolordialog.h"
#include "settingspage.h"

#include <QEvent>
#include <QPushButton>

namespace {

QString buttonStyle(const char *image, bool enabled)
{
    return QString("QPushButton {    image: url(:/resources/images/%1%2.png);    border: none;    "
                   "background-color: transparent;}QPushButton:focus { outline: none; }")
        .arg(QLatin1String(image), enabled ? QString() : QStringLiteral("_dis"));
}

// A style sheet is set only when it changes: each one re-polishes the button, and rows are shown again
// whenever the list renumbers them.
void setButton(QPushButton *button, const char *image, bool enabled)
{
    button->setEnabled(enabled);
    settingspage::setStyleSheetOnce(button, buttonStyle(image, enabled));
}

} // namespace

TransLangItem::TransLangItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TransLangItem)
{
    setObjectName("TransLangItem");
    // The interface family on the row before its form: every child inherits it. Setting it on each child
    // again (as the pages do) would make each combo box redo its list for nothing, twelve rows at a time.
    uikit::applyWindowFont(this);
    ui->setupUi(this);
    setStyleSheet(settingspage::toolTipStyle());
    settingspage::styleCombo(ui->comboBox_2, 32);
    // The longest font name ("Noto Serif Japanese") needs the room up to the arrow's own 20 pixels.
    settingspage::styleCombo(ui->comboBox, 20, 8);
    // The name wraps inside the row's fixed height; the layouts need not measure the wrapped text for it.
    QSizePolicy labelPolicy = ui->labelLang->sizePolicy();
    labelPolicy.setHeightForWidth(false);
    ui->labelLang->setSizePolicy(labelPolicy);
    ui->comboBox->setToolTip(QObject::tr("字体"));
    ui->comboBox_2->setToolTip(QObject::tr("字号"));
    ui->widget_4->setToolTip(QObject::tr("颜色"));
    for (QWidget *w : {static_cast<QWidget *>(ui->comboBox), static_cast<QWidget *>(ui->comboBox_2), ui->widget_4}) {
        w->setAttribute(Qt::WA_Hover);
        w->installEventFilter(this);
    }
    setButton(ui->pushButtonMoveUp, "t38moveuplang", true);
    setButton(ui->pushButtonMoveDown, "t38movedownlang", true);
    setButton(ui->pushButtonDelete, "t38dellang", true);
    for (int size : fontSizes())
        ui->comboBox_2->addItem(QString::number(size), size);
}

TransLangItem::~TransLangItem()
{
    delete ui;
}

QVector<int> TransLangItem::fontSizes()
{
    QVector<int> sizes;
    for (int s = 16; s <= 96; s += 4)
        sizes << s;
    return sizes;
}

void TransLangItem::setItemInfo(const OneLangSettingInfo &info, int index, int count)
{
    m_info = info;
    if (info.langId > 0) {
        const QString colon = g_languageType == LanguageTypeEn ? QStringLiteral(":") : QString::fromUtf8("：");
        ui->labelLang->setText(QString("%1 %2%3").arg(index + 1).arg(info.langName, colon));
    }
    // The font box shows the language's one font; made again only for another language. The sizes are
    // always the same 21.
    if (ui->comboBox->count() != 1 || ui->comboBox->itemData(0).toInt() != info.langId) {
        ui->comboBox->clear();
        ui->comboBox->addItem(Common::getLangFontName(info.langId, g_languageType), info.langId);
    }
    ui->comboBox->setCurrentIndex(0);
    // A size not offered shows (and reads back) as the smallest.
    ui->comboBox_2->setCurrentIndex(qMax(0, ui->comboBox_2->findData(info.fontSize)));
    settingspage::setStyleSheetOnce(ui->pushButtonColorPicker, settingspage::swatchStyle(info.fontColor));
    setpushButtonMoveUpEnabled(index != 0);
    setpushButtonMoveDownEnabled(index + 1 != count);
    setpushButtonDeleteEnabled(count > 1);
}

void TransLangItem::getInfo(OneLangSettingInfo &info)
{
    // The font box only shows the language's font; only the size is the user's to change.
    if (ui->comboBox_2->count() > 0)
        m_info.fontSize = ui->comboBox_2->currentData().toInt();
    info = m_info;
}

OneLangSettingInfo TransLangItem::info()
{
    OneLangSettingInfo i;
    getInfo(i);
    return i;
}

QSize TransLangItem::sizeHint() const
{
    return size();
}

void TransLangItem::on_pushButtonDelete_clicked()
{
    emit deleteRequested(this);
}

void TransLangItem::on_pushButtonMoveUp_clicked()
{
    emit moveUpRequested(this);
}

void TransLangItem::on_pushButtonMoveDown_clicked()
{
    emit moveDownRequested(this);
}

void TransLangItem::on_pushButtonColorPicker_clicked()
{
    overlaycolor::open(this, m_info.fontColor, overlaycolor::kFontColorTitles, [this](const QColor &color) {
        m_info.fontColor = color;
        ui->pushButtonColorPicker->setStyleSheet(settingspage::swatchStyle(color));
    });
}

void TransLangItem::setpushButtonMoveUpEnabled(bool enabled)
{
    setButton(ui->pushButtonMoveUp, "t38moveuplang", enabled);
}

void TransLangItem::setpushButtonMoveDownEnabled(bool enabled)
{
    setButton(ui->pushButtonMoveDown, "t38movedownlang", enabled);
}

void TransLangItem::setpushButtonDeleteEnabled(bool enabled)
{
    setButton(ui->pushButtonDelete, "t38dellang", enabled);
}

bool TransLangItem::eventFilter(QObject *watched, QEvent *event)
{
    // A turn of the wheel over a box would change the size as the list scrolls past: taken, it does neither.
    if (event->type() == QEvent::Wheel && (watched == ui->comboBox || watched == ui->comboBox_2))
        return true;
    return QWidget::eventFilter(watched, event);
}
