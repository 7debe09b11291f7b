#include "deskshow2item.h"
#include "ui_deskshow2item.h"

#include "common.h"
#include "languageitemdata.h"
#include "sendgroupmessagetype.h"

#include <QDebug>
#include <QFontMetrics>

namespace {

// Header and margins by window kind: the full-screen window's text is larger and sits further from the
// screen's bottom edge.
struct PaneMetrics
{
    QSize label;
    int headerHeight;
    QMargins margins;
};

PaneMetrics metricsFor(bool isFull)
{
    if (isFull)
        return {QSize(300, 28), 32, QMargins(32, 0, 32, 32)};
    return {QSize(300, 20), 24, QMargins(32, 0, 32, 16)};
}

} // namespace

DeskShow2Item::DeskShow2Item(QWidget *parent, bool isFull)
    : QWidget(parent)
    , ui(new Ui::DeskShow2Item)
    , isFull(isFull)
{
    setObjectName("DeskShow2Item");
    const QFont font(Common::getDefaultFontFamily());
    setFont(font);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);

    // Presses, moves and hovers belong to the window beneath: it drags, resizes and shows its tool bar.
    for (QWidget *w : {static_cast<QWidget *>(this), ui->widget, ui->widget_2, ui->widget_3}) {
        w->setAttribute(Qt::WA_MouseTracking);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ui->textEdit_3->setAttribute(Qt::WA_TranslucentBackground);
    ui->textEdit_3->setAttribute(Qt::WA_TransparentForMouseEvents);

    ui->labelLangName->setStyleSheet(QString());
    QFont labelFont(Common::getDefaultFontFamily());
    labelFont.setWeight(75);
    labelFont.setPixelSize(16);
    ui->labelLangName->setFont(labelFont);
    ui->labelLangName->setStyleSheet("color: rgba(255,255,255,0.4);border:none;");
    // The name comes from the service's language list: shown exactly as given, never read as markup
    // (which could load local files through <img>).
    ui->labelLangName->setTextFormat(Qt::PlainText);

    const PaneMetrics m = metricsFor(isFull);
    // At least as high as a line of the header font, which for the CJK faces is more than 20 pixels at this
    // size (descenders would be cut off), within the header row.
    const int labelHeight = qBound(m.label.height(), QFontMetrics(labelFont).height(), m.headerHeight);
    ui->labelLangName->setFixedSize(m.label.width(), labelHeight);
    // The header row takes the pane's width but asks for none: a language name must not make its pane
    // wider than the others (columns would differ) or wider than the screen (six full-screen columns side
    // by side); where the row is narrower than the label, the name is cut at the right.
    ui->widget_2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ui->widget_2->setMinimumSize(0, m.headerHeight);
    ui->widget_2->setMaximumSize(QWIDGETSIZE_MAX, m.headerHeight);
    ui->horizontalLayout_20->setContentsMargins(m.margins);

    ui->labelLangName->clear();
}

DeskShow2Item::~DeskShow2Item()
{
    delete ui;
}

int DeskShow2Item::allowedTextSize(int fontSize)
{
    return fontSize >= 16 && fontSize <= 96 && fontSize % 4 == 0 ? fontSize : 16;
}

void DeskShow2Item::setSetting(const OneLangSettingInfo &info, Desk2ShowLayoutType layoutType)
{
    if (info.langId == 0) {
        ui->labelLangName->clear();
        ui->widget_2->hide();
        ui->textEdit_3->setLangId(0);
        hide();
        setting = info;
        return;
    }

    const int size = allowedTextSize(info.fontSize);
    QString home;
    for (const LanguageItemData &lang : qAsConst(g_langList)) {
        if (lang.languageId == info.langId) {
            home = lang.langHome;
            break;
        }
    }
    ui->labelLangName->setText(info.langName + " - " + home);

    ui->textEdit_3->setLangId(info.langId);
    ui->textEdit_3->changeTextSize(size);
    ui->textEdit_3->setTextColor(info.fontColor);
    ui->textEdit_3->setLayoutType(layoutType);
    ui->textEdit_3->enableHighLightFont(info.isEnableHighLightFont);
    ui->widget_2->setVisible(info.isShowLangName);
    if (info.langId != setting.langId) {
        ui->textEdit_3->clear();
        ui->textEdit_3->textClear();
    }
    ui->textEdit_3->repaint();
    ui->textEdit_3->update();
    setting = info;
}

void DeskShow2Item::getItemMinHeight(int &height)
{
    const PaneMetrics m = metricsFor(isFull);
    const int header = setting.isShowLangName ? m.headerHeight : 0;
    height = m.margins.bottom() + header + ui->textEdit_3->getOneLineHeight() + 2;
}

void DeskShow2Item::clearText()
{
    ui->textEdit_3->clear();
    ui->textEdit_3->textClear();
}

int DeskShow2Item::updateText(QString userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                              QString text, int type, bool isAccurateTrans)
{
    if (text.isEmpty() || !carriesSentenceText(type) || !ui->textEdit_3)
        return 0;
    ui->textEdit_3->replaceTextSeg(userId, offset, duration, srcLangId, langId, text, type, isAccurateTrans);
    return 0;
}

void DeskShow2Item::refreshTextEdit()
{
    qDebug() << "refreshTextEdit, langId:" << setting.langId;
    ui->textEdit_3->updateGeometry();
    ui->textEdit_3->repaint();
    ui->textEdit_3->update();
}

void DeskShow2Item::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui->widget->update();
    ui->widget->repaint();
}
