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
    : SubtitleWindow(parent, true)
    , ui(new Ui::DeskShow2Full)
{
    Form form = setUpForm(ui);
    form.toolBarButtons = {ui->pushButtonClose,        ui->pushButtonChoiceAudioInput, ui->pushButtonIncreaseFont,
                           ui->pushButtonDecreaseFont, ui->pushButtonClearText,        ui->pushButtonPauseInput,
                           ui->pushButtonSetting};
    form.separators = {ui->label};
    form.chooserOffsetY = kChooserOffsetY;
    initWindow(form, QSize(200, 85));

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

void DeskShow2Full::pos_init()
{
    QScreen *screen = mainWindowScreen();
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
                             .arg(rectText(sg))
                             .arg(sg.y())
                             .arg(sg.height());
    activateWindow();
    raise();
}

// ---- Settings dialog ----

void DeskShow2Full::showSettingDialog()
{
    qInfo() << "showSettingDialog";
    SubtitleWindow::showSettingDialog();
}

// ---- Settings ----

void DeskShow2Full::setSetting(const DeskShow2SettingInfo &setting)
{
    applyLangs(setting);
    settingDialog()->setSetting(setting);
    slot_showModeChoise(setting.layoutSetting.layoutType, QString());
    m_setting = setting;
    showLogo(setting.logoSetting);
    qInfo().noquote() << QString("setSetting, layoutSetting.layoutType:%1").arg(setting.layoutSetting.layoutType);
}

void DeskShow2Full::slot_deskshow2_setting_finish(int ret)
{
    qInfo().noquote() << QString("slot_deskshow2_setting_finish, ret=%1").arg(ret);
    if (ret != 1)
        return;
    const DeskShow2SettingInfo s = takeDialogSetting();
    slot_showModeChoise(s.layoutSetting.layoutType, QString());
    onBackgroundColorSetting(s.bgSetting.bgColor, s.bgSetting.transparency);
    showLogo(s.logoSetting);
    m_setting = s;
    emit s_settingChanged(true);
}

void DeskShow2Full::showLogo(const LogoSettingInfo &logo)
{
    if (!logo.enable) {
        hideLogoImage();
        ui->widgetTop->setFixedHeight(kTopBarHeight);
        // The audio-input button sits in the logo's area and goes with it.
        ui->widgetLogo->hide();
    } else {
        const Logo image = loadLogo(logo);
        ui->widgetTop->setFixedHeight(qMax(image.size.height(), kToolBarRowHeight) + 2);
        showLogoImage(image, logo.logoRatio, "left");
        ui->widgetLogo->show();
    }
    relayoutLogo();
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

// ---- Mouse and events ----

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
