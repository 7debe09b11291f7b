#include "deskshow2full.h"
#include "ui_deskshow2full.h"

#include "common.h"
#include "deskshow2horizontallayout.h"
#include "deskshow2item.h"
#include "deskshow2leftrightlayout.h"
#include "deskshow2leftrightsharelayout.h"
#include "deskshow2settingdialog.h"
#include "deskshow2verticallayout.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

DeskShow2Full::DeskShow2Full(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2Full)
    , m_core(this, true)
    , m_setting(m_core.setting())
{
    const QFont font(Common::getDefaultFontFamily());
    setFont(font);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);

    // As the compact window: a top-level of its own above the other windows, without frame, its
    // background drawn with alpha.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(200, 85);
    setMaximumSize(16777215, 16777215);

    // The window neither moves nor resizes, so nothing needs to let the mouse through: the logo takes its
    // own clicks, and every part of the top bar tracks the mouse for the tool bar.
    for (QWidget *w : {static_cast<QWidget *>(this), ui->widget, ui->widgetTop, ui->widgetBottom, ui->widgetMain,
                       ui->widgetLogo, static_cast<QWidget *>(ui->pushButtonLogo), ui->widgetToolBar,
                       ui->widgetToolBarBtn, ui->widgetToolBarFooter})
        w->setAttribute(Qt::WA_MouseTracking);

    refreshToolBar();
    setFocus(Qt::OtherFocusReason);

    m_horizontalLayout = new DeskShow2HorizontalLayout(this);
    m_verticalLayout = new DeskShow2VerticalLayout(this);
    m_leftRightLayout = new DeskShow2LeftRightLayout(this);
    m_leftRightShareLayout = new DeskShow2LeftRightShareLayout(this);
    ui->horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    for (int type = Desk2ShowLayoutHorizontal; type <= Desk2ShowLayoutLeftRightShare; ++type) {
        DeskShow2LayoutBase *layout = layoutWidget(type);
        ui->horizontalLayout_3->addWidget(layout);
        layout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // The settings in force and the restore values start as the full-screen defaults (the core's).
    m_core.build({ui->widget, ui->pushButtonPauseInput, ui->pushButtonChoiceAudioInput, ui->pushButtonLogo});

    // One layout on screen from the start, empty: until the first settings arrive no layout's design
    // placeholders may show.
    slot_showModeChoise(m_setting.layoutSetting.layoutType, QString());
    setToolBarShown(false);
}

DeskShow2Full::~DeskShow2Full()
{
    // Each layout holds the panes it placed; those go with it, the others with the window.
    delete m_horizontalLayout;
    delete m_verticalLayout;
    delete m_leftRightLayout;
    delete m_leftRightShareLayout;
    delete m_core.dialog();
    delete ui;
}

DeskShow2LayoutBase *DeskShow2Full::layoutWidget(int layoutType) const
{
    switch (layoutType) {
    case Desk2ShowLayoutHorizontal:
        return m_horizontalLayout;
    case Desk2ShowLayoutVertical:
        return m_verticalLayout;
    case Desk2ShowLayoutLeftRight:
        return m_leftRightLayout;
    case Desk2ShowLayoutLeftRightShare:
        return m_leftRightShareLayout;
    default:
        return nullptr;
    }
}

// ---- Placement ----

void DeskShow2Full::setMainWindow(QWidget *mainWindow)
{
    m_core.setMainWindow(mainWindow);
    pos_init();
}

void DeskShow2Full::pos_init()
{
    QScreen *screen = m_core.mainWindowScreen();
    if (!screen)
        return;
    // On X11 every monitor may be an X screen of its own, and a window's geometry only reaches within its
    // own screen: the window moves to the main window's screen before it takes that screen's geometry.
    if (!windowHandle())
        create();
    if (QWindow *handle = windowHandle(); handle && handle->screen() != screen)
        handle->setScreen(screen);
    const QRect sg = screen->geometry();
    setGeometry(sg);
    qInfo().noquote() << QString("pos_init screenGeometry:%1, bottomY:%2, currentHeight:%3")
                             .arg(SubtitleWindowCore::rectText(sg))
                             .arg(sg.y())
                             .arg(sg.height());
    activateWindow();
    raise();
}

void DeskShow2Full::resetPos()
{
    pos_init();
    updateGeometry();
    update();
    repaint();
}

// ---- Feed, clear, pause ----

void DeskShow2Full::slot_multiTarText(QVariant sentence)
{
    m_core.feed(sentence);
}

int DeskShow2Full::cleanContent()
{
    return m_core.cleanContent();
}

void DeskShow2Full::resetFeedOffsets()
{
    m_core.resetFeedOffsets();
}

void DeskShow2Full::slot_deskshow2_cleanContent(int cleanContent)
{
    qInfo().noquote() << QString("slot_deskshow2_cleanContent, cleanContent=%1").arg(cleanContent);
    on_pushButtonClearText_clicked();
}

void DeskShow2Full::on_pushButtonClearText_clicked()
{
    m_core.clearByUser();
    refreshToolBarLater(50);
}

void DeskShow2Full::updatePauseInputStatus(bool pauseInput, bool emitMsg)
{
    m_core.setPauseState(pauseInput, emitMsg);
    if (emitMsg)
        emit s_pauseInputChanged(pauseInput);
}

void DeskShow2Full::slot_deskshow2_pauseInput(int pauseInput)
{
    if (m_core.pauseValueChanges(pauseInput)) {
        updatePauseInputStatus(pauseInput != 0, true);
        refreshToolBarLater(50);
    }
}

void DeskShow2Full::on_pushButtonPauseInput_clicked()
{
    const bool pause = !isPauseInput();
    qInfo().noquote() << QString("on_pushButtonPauseInput_clicked, pause input:%1").arg(pause ? "true" : "false");
    updatePauseInputStatus(pause, true);
    refreshToolBarLater(50);
}

void DeskShow2Full::on_pushButtonClose_clicked()
{
    m_core.closeWindow();
    setToolBarShown(false);
    refreshToolBarLater(50);
    emit s_close();
}

// ---- Audio input ----

void DeskShow2Full::slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked)
{
    m_core.setAudioInput(deviceId, outputDeviceChecked);
}

void DeskShow2Full::on_pushButtonChoiceAudioInput_clicked()
{
    const QRect anchor = m_core.audioChooserAnchor(kChooserOffsetY);
    emit s_showAudioInputChoise(true, anchor.x(), anchor.y(), anchor.width(), anchor.height());
}

// ---- Settings dialog ----

void DeskShow2Full::on_pushButtonSetting_clicked()
{
    qInfo() << "on_pushButtonSetting_clicked";
    showSettingDialog();
}

void DeskShow2Full::showSettingDialog()
{
    qInfo() << "showSettingDialog";
    m_core.showSettingDialog();
}

void DeskShow2Full::hideSettingDialog()
{
    m_core.hideSettingDialog();
}

// ---- Settings ----

DeskShow2SettingInfo DeskShow2Full::getSetting()
{
    return m_core.getSetting();
}

void DeskShow2Full::setSetting(const DeskShow2SettingInfo &setting)
{
    m_core.applyLangs(setting);
    settingDialog()->setSetting(setting);
    slot_showModeChoise(setting.layoutSetting.layoutType, QString());
    m_setting = setting;
    showLogo(setting.logoSetting);
    qInfo().noquote() << QString("setSetting, layoutSetting.layoutType:%1").arg(setting.layoutSetting.layoutType);
}

void DeskShow2Full::clearSetting()
{
    m_core.clearSetting();
}

void DeskShow2Full::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    m_core.setDefaultSetting(setting);
}

bool DeskShow2Full::reloadLang(const QVector<LanguageItemData> &data)
{
    return m_core.reloadLang(data, [this](const DeskShow2SettingInfo &s) { setSetting(s); });
}

void DeskShow2Full::slot_deskshow2_setting_finish(int ret)
{
    qInfo().noquote() << QString("slot_deskshow2_setting_finish, ret=%1").arg(ret);
    if (ret != 1)
        return;
    const DeskShow2SettingInfo s = m_core.takeDialogSetting();
    slot_showModeChoise(s.layoutSetting.layoutType, QString());
    onBackgroundColorSetting(s.bgSetting.bgColor, s.bgSetting.transparency);
    showLogo(s.logoSetting);
    m_setting = s;
    emit s_settingChanged(true);
}

void DeskShow2Full::on_pushButtonIncreaseFont_clicked()
{
    qInfo().noquote() << QString("on_pushButtonIncreaseFont_clicked, layout:%1").arg(m_setting.layoutSetting.layoutType);
    m_core.stepFontSizes(true);
}

void DeskShow2Full::on_pushButtonDecreaseFont_clicked()
{
    qInfo() << "on_pushButtonDecreaseFont_clicked";
    m_core.stepFontSizes(false);
}

void DeskShow2Full::onBackgroundColorSetting(const QColor &color, int transparency)
{
    m_core.applyBackground(color, transparency);
}

void DeskShow2Full::showLogo(const LogoSettingInfo &logo)
{
    if (!logo.enable) {
        ui->pushButtonLogo->setIcon(QIcon());
        ui->pushButtonLogo->setIconSize(QSize());
        ui->widgetTop->setFixedHeight(kTopBarHeight);
        // The audio-input button sits in the logo's area and goes with it.
        ui->pushButtonLogo->hide();
        ui->widgetLogo->hide();
    } else {
        const SubtitleWindowCore::Logo image = m_core.loadLogo(logo);
        ui->widgetTop->setFixedHeight(qMax(image.size.height(), kToolBarRowHeight) + 2);
        m_core.showLogoImage(image, logo.logoRatio, "left");
        ui->widgetLogo->show();
    }
    ui->horizontalLayout_Top->invalidate();
    ui->horizontalLayout_Top->activate();
    ui->pushButtonLogo->update();
    ui->pushButtonLogo->repaint();
    ui->widgetLogo->update();
    ui->widgetLogo->repaint();
}

void DeskShow2Full::slot_showModeChoise(int index, QString name)
{
    Q_UNUSED(name)
    DeskShow2LayoutBase *chosen = layoutWidget(index);
    if (!chosen) {
        qCritical().noquote() << QString("slot_showModeChoise index:%1 not support").arg(index);
        return;
    }
    // Every assignment gives the configured languages the first panes: these are the configured panes.
    const QList<DeskShow2Item *> panes = paneSet().leadingPanesWithLanguage();
    chosen->setItems(panes);
    chosen->show();
    for (int type = Desk2ShowLayoutHorizontal; type <= Desk2ShowLayoutLeftRightShare; ++type) {
        if (type != index)
            layoutWidget(type)->hide();
    }
    if (index == Desk2ShowLayoutLeftRightShare)
        qInfo().noquote() << QString("slot_showModeChoise index:%1 setItems count:%2").arg(index).arg(panes.size());
    m_shownLayoutType = index;
}

// ---- Tool bar ----

QList<QWidget *> DeskShow2Full::toolBarButtons() const
{
    return {ui->pushButtonClose,      ui->pushButtonChoiceAudioInput, ui->pushButtonIncreaseFont,
            ui->pushButtonDecreaseFont, ui->pushButtonClearText,      ui->pushButtonPauseInput,
            ui->pushButtonSetting};
}

QList<QWidget *> DeskShow2Full::toolBarWidgets() const
{
    return toolBarButtons() << ui->label;
}

QList<QWidget *> DeskShow2Full::panels() const
{
    return {ui->widgetTop, ui->widgetBottom, ui->widgetMain, ui->widget};
}

bool DeskShow2Full::isToolBarShown() const
{
    return !ui->pushButtonClose->isHidden();
}

void DeskShow2Full::setToolBarShown(bool shown)
{
    SubtitleWindowCore::setShown(toolBarWidgets(), shown);
    ui->label->repaint();
}

void DeskShow2Full::refreshToolBar()
{
    m_core.refreshToolBar(toolBarButtons(), panels());
}

void DeskShow2Full::refreshToolBarLater(int ms)
{
    QTimer::singleShot(ms, this, [this] { refreshToolBar(); });
}

// ---- Mouse and events ----

void DeskShow2Full::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_press.start(this, event->pos(), event->globalPos(), m_edgeWidth);
    event->accept();
}

void DeskShow2Full::mouseMoveEvent(QMouseEvent *event)
{
    // The press is recorded, but the window covers its screen: nothing moves or resizes it.
    if (m_press.resizing) {
        event->accept();
        return;
    }
    if (m_press.dragging) {
        if (m_press.firstDragMove())
            emit s_hideAudioInputChoise(true);
        event->accept();
        return;
    }
    setCursor(Qt::ArrowCursor);
    const int y = event->pos().y();
    setToolBarShown(y >= kToolBarBandTop && y <= kToolBarBandBottom);
}

void DeskShow2Full::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_press.end();
    event->accept();
}

void DeskShow2Full::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void DeskShow2Full::keyPressEvent(QKeyEvent *event)
{
    if (!SubtitleWindowCore::ignoreEscape(event))
        QWidget::keyPressEvent(event);
}

void DeskShow2Full::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void DeskShow2Full::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    setToolBarShown(false);
    refreshToolBarLater(0);
    setFocus();
    qInfo() << "leaveEvent, hide widgetTop toolbar";
}

void DeskShow2Full::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui->widget->update();
    ui->widget->repaint();
}

void DeskShow2Full::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setToolBarShown(false);
    refreshToolBar();
    for (int ms : {50, 100, 200})
        refreshToolBarLater(ms);
    setFocus(Qt::OtherFocusReason);
    setFocusPolicy(Qt::NoFocus);
    m_core.setNoFocusEverywhere(panels());
}
