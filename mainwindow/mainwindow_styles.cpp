// Restylings from state: the class view by speech state, the start/pause and microphone buttons, the
// logos, the refined/quick switch and the log-in field icons.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "langids.h"
#include "mainwindowstyles.h"
#include "mediabase.h"

#include <QAction>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QPixmap>

namespace {

// Setting a style sheet re-polishes the widget and everything inside it, even when the text is the same:
// the restyling below runs at every class and speech change, so unchanged sheets are left alone.
void restyle(QWidget *widget, const QString &styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}

} // namespace

void MainWindow::adjustLayoutBySpeechRunStat()
{
    if (speechState().m_speechRunStat == 0) {
        // Before speech: one white card with the big start button; its corners sit on the outer cells.
        restyle(ui->widget_5, "background: #FFFFFF;border-radius: 8px;");
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(ui->widget_5->graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(ui->widget_5);
            ui->widget_5->setGraphicsEffect(shadow);
        }
        shadow->setOffset(0, 0.5);
        shadow->setColor(QColor(0, 0, 0, 30));
        shadow->setBlurRadius(25);
        restyle(ui->newLargeWidget, "QWidget#newLargeWidget {    background: #EEEEEE;    border-radius: 8px;}"
                                    "QWidget#newLargeWidget * {    border-radius: 0px;}");
        restyle(ui->widget_3, "background: transparent;");
        restyle(ui->widget_10, "background: white; border-top-left-radius: 8px;");
        // widget_12 and widget_21 take their look with the third column below.
        restyle(ui->widget_13, "background: white; border-top-right-radius: 8px;");
        restyle(ui->widget_2, "background: transparent;");
        restyle(ui->widget_9, "background: white; border-bottom-left-radius: 8px;");
        restyle(ui->widget_20, "background: white;");
        restyle(ui->widget_23, "background: white;");
        restyle(ui->widget_22, "background: white; border-bottom-right-radius: 8px;");
        ui->widgetT3Y1Start->show();
        ui->widget_4->hide();
        ui->textEdit_1->hide();
        if (m_bShowLangCh2) {
            restyle(ui->widget_12, "background: white;");
            restyle(ui->widget_21, "background: white;");
        } else {
            // Column 2 is the card's right edge.
            restyle(ui->widget_12, "background: white; border-top-right-radius: 8px;");
            restyle(ui->widget_21, "background: white; border-bottom-right-radius: 8px;");
        }
        // The lower panel takes the card's whole height.
        ui->widget_2->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        ui->widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        ui->horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
        ui->horizontalLayout_6->setSpacing(1);
    } else if (speechState().m_speechRunStat == 1 || speechState().m_speechRunStat == 2) {
        // Speech exists: the transcript above a strip of live text on a pale blue ground.
        restyle(ui->widget_9, "background: #F6F8FF; border-bottom-left-radius: 8px;");
        restyle(ui->widget_20, "background: #F6F8FF;");
        restyle(ui->widget_23, "background: #F6F8FF;");
        restyle(ui->widget_22, "background: #F6F8FF; border-bottom-right-radius: 8px;");
        ui->widgetT3Y1Start->hide();
        ui->widget_4->show();
        ui->textEdit_1->show();
        if (m_bShowLangCh2) {
            restyle(ui->widget_12, "background: white;");
            restyle(ui->widget_21, "background: #F6F8FF;");
        } else {
            restyle(ui->widget_12, "background: white; border-top-right-radius: 8px;");
            restyle(ui->widget_21, "background: #F6F8FF; border-bottom-right-radius: 8px;");
        }
        // A strip 160 high (the form's minimum), a 1-pixel line above it.
        ui->widget_2->setMaximumSize(QWIDGETSIZE_MAX, 160);
        ui->widget_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        ui->horizontalLayout_6->setContentsMargins(0, 1, 0, 0);
        ui->horizontalLayout_6->setSpacing(1);
    }
    // During a class the live text lets clicks and the wheel through to what lies beneath.
    setTextEditsMouseTransparent(m_class.bClassStarted);
}

void MainWindow::setTextEditsMouseTransparent(bool transparent)
{
    for (DynamicTextEdit2 *edit : {ui->textEdit_1, ui->textEdit_2, ui->textEdit_3}) {
        edit->setAttribute(Qt::WA_TranslucentBackground, true);
        edit->setAttribute(Qt::WA_MouseTracking, transparent);
        edit->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
        edit->document()->setDocumentMargin(0);
    }
}

void MainWindow::setToolButtonsStyle(int type, bool active)
{
    if (type != 1)
        return;
    ui->toolButtonT3B1->setIcon(QIcon(active ? ":/resources/images/t3titlestop@2x.png"
                                             : ":/resources/images/t3titlestart@2x.png"));
    ui->toolButtonT3B1->setStyleSheet(active ? MainWindowStyles::kCaptionActive : MainWindowStyles::kCaptionNormal);
}

void MainWindow::setTopLogo(int lang, bool iszembrinLogoEnabled)
{
    const bool english = lang == LanguageTypeEn;
    QString top = english ? "logo_top_en" : "logo_top";
    QString login = english ? "logo_top1_en" : "logo_top1";
    if (!iszembrinLogoEnabled) {
        top += "_nozembrin";
        login += "_nozembrin";
    }
    ui->labelTopLogo->setStyleSheet(QString("image: url(:/resources/images/%1.png);").arg(top));
    ui->labelTopLogo1->setStyleSheet(QString("image: url(:/resources/images/%1.png);").arg(login));
}

void MainWindow::setMute(bool muted)
{
    speechState().m_bMuted = muted;
    if (speechState().m_media)
        speechState().m_media->setMute(muted);
    const QString image = muted ? "t3microphone_mute" : "t3microphone_normal";
    ui->toolButtonT3B2->setText(muted ? QObject::tr("解除静音") : QObject::tr("静音"));
    ui->toolButtonT3B2->setHoverStyleAndIcon(MainWindowStyles::kCaptionActive,
                                             QString(":/resources/images/%1_hover@2x.png").arg(image));
    ui->toolButtonT3B2->setNormalStyleAndIcon(MainWindowStyles::kCaptionNormal,
                                              QString(":/resources/images/%1@2x.png").arg(image));
    qInfo() << "setMute, mute=" << muted;
}

void MainWindow::adjustTransBtnStyleSheet(bool bAccurateTransMode)
{
    m_bAccurateTransMode = bAccurateTransMode;
    ui->pushButton_3->setStyleSheet(bAccurateTransMode ? MainWindowStyles::kSwitchSelected
                                                       : MainWindowStyles::kSwitchNotSelected);
    ui->pushButton_4->setStyleSheet(bAccurateTransMode ? MainWindowStyles::kSwitchNotSelected
                                                       : MainWindowStyles::kSwitchSelected);
}

namespace {

// Replaces the field's actions with one icon at the given position; returns the new action.
QAction *addFieldIcon(QLineEdit *edit, const QString &icon2x, const QString &icon1x, QLineEdit::ActionPosition pos,
                      int *iconSize)
{
    const bool doubled = Common::getCurCeilScaleFactor() >= 2;
    const int size = doubled ? 36 : 18;
    const QPixmap pixmap =
        QPixmap(doubled ? icon2x : icon1x).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *iconSize = size;
    return edit->addAction(QIcon(pixmap), pos);
}

void removeFieldIcons(QLineEdit *edit)
{
    // The actions are the field's own children: delete them, or every rescale would leave two behind.
    for (QAction *action : edit->actions()) {
        edit->removeAction(action);
        if (action->parent() == edit)
            action->deleteLater();
    }
    edit->setTextMargins(2, 0, 10, 0);
}

} // namespace

void MainWindow::setupLineEditIcon(QLineEdit *edit, const QString &icon2x, const QString &icon1x)
{
    if (!edit)
        return;
    removeFieldIcons(edit);
    int size = 18;
    addFieldIcon(edit, icon2x, icon1x, QLineEdit::LeadingPosition, &size);
    edit->setStyleSheet(QString(MainWindowStyles::kLoginField).arg(size).arg(size));
}

void MainWindow::setupPasswdLineEditIcons(QLineEdit *edit, const QString &leading2x, const QString &leading1x,
                                          const QString &trailing2x, const QString &trailing1x)
{
    if (!edit)
        return;
    removeFieldIcons(edit);
    int size = 18;
    addFieldIcon(edit, leading2x, leading1x, QLineEdit::LeadingPosition, &size);
    QAction *eye = addFieldIcon(edit, trailing2x, trailing1x, QLineEdit::TrailingPosition, &size);
    edit->setStyleSheet(
        (QString(MainWindowStyles::kLoginField) + MainWindowStyles::kPasswdFieldTrailing).arg(size).arg(size));
    ui->lineEditT1Passwd->setEchoMode(QLineEdit::Password);
    connect(eye, &QAction::triggered, this, &MainWindow::lineEditT1PasswdIconClicked);
}

void MainWindow::addLoginLineEditIcons()
{
    onTabChanged(ui->tabWidget->currentIndex());
    setupLineEditIcon(ui->lineEditT1User, ":/resources/images/t1user_x2.png", ":/resources/images/t1user_x1.png");
    setupPasswdLineEditIcons(ui->lineEditT1Passwd, ":/resources/images/t1passwd_x2.png",
                             ":/resources/images/t1passwd_x1.png", ":/resources/images/t1passwd_notshow_x2.png",
                             ":/resources/images/t1passwd_notshow_x1.png");
}

QVector<int> MainWindow::getAllLangIds(int exceptId) const
{
    ClassLangIds langs;
    langs.srcLangId = m_class.srcLangId;
    langs.tarLangId = m_class.tarLangId;
    langs.secondTarLangId = m_class.secondTarLangId;
    langs.deskshowLangIDs = m_class.deskshowLangIDs;
    return ::getAllLangIds(langs, exceptId, m_langCode);
}
