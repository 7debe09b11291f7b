#include "deskshow2.h"
#include "ui_deskshow2.h"

#include "common.h"
#include "deskshow2horizontallayout.h"
#include "deskshow2item.h"
#include "deskshow2settingdialog.h"
#include "subtitlesettingsteps.h"

#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

QString imageSheet(const QString &image)
{
    const QString base = ":/resources/images/" + image;
    return QString("QPushButton{image:url(%1.png);border: none;background: transparent;outline: none;}"
                   "QPushButton:hover{image:url(%1_hover.png);}QPushButton:pressed{image:url(%1_hover.png);}")
        .arg(base);
}

QString rectText(const QRect &r)
{
    return QString("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString sizeText(const QSize &s)
{
    return QString("%1 x %2").arg(s.width()).arg(s.height());
}

} // namespace

DeskShow2::DeskShow2(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2)
    , m_filter(m_panes, false)
{
    const QFont font(Common::getDefaultFontFamily());
    setFont(font);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);

    // A top-level of its own (never a tool window: it must not follow the main window when that one is
    // minimised), above the other windows, without frame; its background is drawn with alpha.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(200, 75);
    setMaximumSize(16777215, 16777215);

    for (QWidget *w : {static_cast<QWidget *>(this), ui->widget, ui->widgetTop, ui->widgetBottom, ui->widgetLogo,
                       ui->widgetMain})
        w->setAttribute(Qt::WA_MouseTracking);
    // The logo never takes clicks: a press on it drags the window.
    ui->pushButtonLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->widgetLogo->setAttribute(Qt::WA_TransparentForMouseEvents);

    setNoFocusEverywhere();
    refreshToolBar();
    setFocus(Qt::OtherFocusReason);

    m_layout = new DeskShow2HorizontalLayout(this);
    ui->horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    ui->horizontalLayout_3->addWidget(m_layout);
    m_layout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_setting = Common::getDefaultSettingInfo(false);
    m_defaultSetting = Common::getDefaultSettingInfo(false);

    m_panes.build(this, false);

    m_settingDialog = new DeskShow2SettingDialog(this);
    connect(m_settingDialog, SIGNAL(s_success(int)), this, SLOT(slot_deskshow2_setting_finish(int)),
            Qt::QueuedConnection);
    m_settingDialog->hide();

    hideToolBar();
}

DeskShow2::~DeskShow2()
{
    // The layout holds the panes it placed; those go with it, the others with the window.
    delete m_layout;
    delete m_settingDialog;
    delete ui;
}

// ---- Placement ----

void DeskShow2::setMainWindow(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    pos_init();
}

void DeskShow2::pos_init()
{
    QScreen *screen = m_mainWindow ? m_mainWindow->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    const int bottomY = sg.y() + sg.height() - kDefaultHeight;

    const OtherSettingInfo &saved = m_setting.otherSetting;
    if (saved.width > 0 && saved.height > 0) {
        setGeometry(saved.x, saved.y, saved.width, saved.height);
        qInfo().noquote() << QString("pos_init x:%1, y:%2, width:%3, height:%4, currentHeight:%5")
                                 .arg(saved.x)
                                 .arg(saved.y)
                                 .arg(saved.width)
                                 .arg(saved.height)
                                 .arg(kDefaultHeight);
    } else {
        setGeometry(sg.x(), bottomY, sg.width(), kDefaultHeight);
        qInfo().noquote() << QString("pos_init screenGeometry:%1, bottomY:%2, currentHeight:%3")
                                 .arg(rectText(sg))
                                 .arg(bottomY)
                                 .arg(kDefaultHeight);
    }

    // The restore values always offer the bottom strip, whichever placement ran.
    m_defaultSetting.otherSetting.width = sg.width();
    m_defaultSetting.otherSetting.height = kDefaultHeight;
    m_defaultSetting.otherSetting.x = sg.x();
    m_defaultSetting.otherSetting.y = bottomY;
    activateWindow();
    raise();
}

void DeskShow2::resetPos()
{
    pos_init();
    updateGeometry();
    update();
    repaint();
}

void DeskShow2::setPos(int x, int y, int width, int height)
{
    const int currentWidth = this->width();
    const int currentHeight = this->height();
    if (width <= 0)
        width = currentWidth;
    if (height <= 0)
        height = currentHeight;
    setGeometry(x, y, width, height);
    activateWindow();
    raise();
    qInfo().noquote() << QString("setPos x:%1, y:%2, currentWidth:%3, currentHeight:%4, width:%5, height:%6")
                             .arg(x)
                             .arg(y)
                             .arg(currentWidth)
                             .arg(currentHeight)
                             .arg(width)
                             .arg(height);
}

void DeskShow2::setPos(int x, int y, int width)
{
    setPos(x, y, width, 0);
}

void DeskShow2::setPos(int x, int y)
{
    setPos(x, y, 0, 0);
}

void DeskShow2::placeOnCursorScreen(ScreenPlace place)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect sg = screen->geometry();
        const int h = height();
        switch (place) {
        case ScreenPlace::Top:
            setGeometry(sg.x(), sg.y(), sg.width(), h);
            break;
        case ScreenPlace::Bottom:
            setGeometry(sg.x(), sg.y() + sg.height() - h, sg.width(), h);
            break;
        case ScreenPlace::FullWidth:
            setGeometry(sg.x(), y(), sg.width(), h);
            break;
        }
        activateWindow();
        raise();
    }
    updateOtherSetting();
    refreshToolBarLater(50);
    setFocus();
}

void DeskShow2::on_pushButtonTopup_clicked()
{
    placeOnCursorScreen(ScreenPlace::Top);
    qInfo() << "on_pushButtonTopup_clicked";
}

void DeskShow2::on_pushButtonBottomup_clicked()
{
    placeOnCursorScreen(ScreenPlace::Bottom);
    qInfo() << "on_pushButtonBottomup_clicked";
}

void DeskShow2::on_pushButtonAdaptWidth_clicked()
{
    placeOnCursorScreen(ScreenPlace::FullWidth);
    qInfo() << "on_pushButtonAdaptWidth_clicked";
}

// ---- Feed, clear, pause ----

void DeskShow2::slot_multiTarText(QVariant sentence)
{
    m_filter.feed(sentence, m_setting.transShowSetting.bShowQuickTrans);
}

int DeskShow2::cleanContent()
{
    return m_panes.clearAll();
}

void DeskShow2::resetFeedOffsets()
{
    qInfo() << "resetFeedOffsets, speakers:" << m_filter.speakerCount();
    m_filter.resetOffsets();
}

void DeskShow2::clearByUser()
{
    cleanContent();
    m_filter.markCleared();
    qInfo() << "on_pushButtonClearText_clicked";
    refreshToolBarLater(50);
}

void DeskShow2::slot_deskshow2_cleanContent(int cleanContent)
{
    qInfo().noquote() << QString("slot_deskshow2_cleanContent, cleanContent=%1").arg(cleanContent);
    clearByUser();
}

void DeskShow2::on_pushButtonClearText_clicked()
{
    clearByUser();
}

void DeskShow2::updatePauseInputStatus(bool pauseInput, bool emitMsg)
{
    m_filter.setPaused(pauseInput);
    ui->pushButtonPauseInput->setStyleSheet(imageSheet(pauseInput ? "t39deskshowresume" : "t39deskshowpause"));
    qInfo().noquote() << QString("updatePauseInputStatus, pause input:%1, emitMsg:%2")
                             .arg(pauseInput ? "true" : "false", emitMsg ? "true" : "false");
    if (emitMsg)
        emit s_pauseInputChanged(pauseInput);
}

void DeskShow2::slot_deskshow2_pauseInput(int pauseInput)
{
    const bool paused = m_filter.isPaused();
    qInfo().noquote() << QString("slot_deskshow2_pauseInput, pauseInput=%1, m_bPauseInput=%2")
                             .arg(pauseInput)
                             .arg(paused ? "true" : "false");
    if (static_cast<bool>(pauseInput) != paused) {
        updatePauseInputStatus(pauseInput != 0, true);
        refreshToolBarLater(50);
    } else {
        qWarning().noquote() << QString("slot_deskshow2_pauseInput, pauseInput=%1 is same as m_bPauseInput=%2")
                                    .arg(pauseInput)
                                    .arg(paused ? "true" : "false");
    }
}

void DeskShow2::on_pushButtonPauseInput_clicked()
{
    const bool pause = !m_filter.isPaused();
    qInfo().noquote() << QString("on_pushButtonPauseInput_clicked, pause input:%1").arg(pause ? "true" : "false");
    updatePauseInputStatus(pause, true);
    refreshToolBarLater(50);
}

void DeskShow2::on_pushButtonLock_clicked()
{
    m_bLocked = !m_bLocked;
    ui->pushButtonLock->setStyleSheet(imageSheet(m_bLocked ? "t39deskshowlock" : "t39deskshowunlock"));
    qInfo().noquote() << QString("on_pushButtonLock_clicked, lock:%1").arg(m_bLocked ? "true" : "false");
    refreshToolBarLater(50);
}

void DeskShow2::on_pushButtonClose_clicked()
{
    updatePauseInputStatus(false, false);
    m_filter.resetClearOffsets();
    hide();
    cleanContent();
    hideToolBar();
    refreshToolBarLater(50);
    emit s_close();
}

// ---- Audio input ----

QString DeskShow2::audioInputText(int languageType, const QString &deviceId, bool outputDeviceChecked)
{
    const bool en = languageType == LanguageTypeEn;
    if (!deviceId.isEmpty()) {
        if (outputDeviceChecked)
            return en ? QStringLiteral("Mixed Input") : QString::fromUtf8("混合输入");
        return en ? QStringLiteral("Microphone Audio") : QString::fromUtf8("麦克风声音");
    }
    if (outputDeviceChecked)
        return en ? QStringLiteral("Computer Audio") : QString::fromUtf8("电脑声音");
    return en ? QStringLiteral("Select") : QString::fromUtf8("请选择");
}

void DeskShow2::slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked)
{
    qInfo().noquote() << QString("slot_deskshow2_audioInputSelectChanged, isFullScreen:false, deviceId=%1, "
                                 "outputDeviceChecked=%2")
                             .arg(deviceId, outputDeviceChecked ? "true" : "false");
    ui->pushButtonChoiceAudioInput->setText(audioInputText(g_languageType, deviceId, outputDeviceChecked));
}

void DeskShow2::on_pushButtonChoiceAudioInput_clicked()
{
    QPushButton *button = ui->pushButtonChoiceAudioInput;
    const QPoint global = button->mapToGlobal(QPoint(0, 0));
    qInfo().noquote() << QString("on_pushButtonChoiceAudioInput_clicked, isFullScreen:false, globalPos:(%1, %2), size:%3")
                             .arg(global.x())
                             .arg(global.y())
                             .arg(sizeText(button->size()));
    emit s_showAudioInputChoise(false, global.x(), global.y() + kChooserOffsetY, button->width(), button->height());
}

// ---- Settings dialog ----

void DeskShow2::on_pushButtonSetting_clicked()
{
    qInfo() << "on_pushButtonSetting_clicked";
    showSettingDialog();
}

void DeskShow2::showSettingDialog()
{
    if (!m_settingDialog)
        return;
    if (m_mainWindow) {
        const QPoint centre = m_mainWindow->geometry().center();
        m_settingDialog->move(centre.x() - m_settingDialog->width() / 2, centre.y() - m_settingDialog->height() / 2);
    }
    m_settingDialog->show();
    m_settingDialog->setSetting(m_setting);
    updateOtherSetting();
}

void DeskShow2::hideSettingDialog()
{
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->hide();
}

// ---- Settings ----

DeskShow2SettingInfo DeskShow2::getSetting()
{
    qInfo() << "getSetting";
    return m_setting;
}

void DeskShow2::setSetting(const DeskShow2SettingInfo &setting)
{
    m_panes.applyLangs(setting.langSetting.langs, setting.layoutSetting.layoutType, Desk2ShowLayoutHorizontal);
    m_settingDialog->setSetting(setting);
    slot_showModeChoise(1, QString());
    m_setting = setting;
    showLogo(setting.logoSetting);
    recalcDeskShow2Height();
    updateOtherSetting();
    qInfo() << "setSetting";
}

void DeskShow2::clearSetting()
{
    m_setting = Common::getDefaultSettingInfo(false);
    m_settingDialog->setSetting(m_setting);
    qInfo() << "clearSetting";
}

void DeskShow2::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    const OtherSettingInfo placement = m_defaultSetting.otherSetting;
    m_defaultSetting = setting;
    m_defaultSetting.otherSetting = placement;
    m_settingDialog->setDefaultSetting(m_defaultSetting);
}

bool DeskShow2::reloadLang(const QVector<LanguageItemData> &data)
{
    QVector<int> ids;
    for (const LanguageItemData &item : data)
        ids.append(item.languageId);

    bool removed = false;
    DeskShow2SettingInfo s = m_setting;
    const int oldCount = s.langSetting.langs.size();
    if (SubtitleSettingSteps::keepOfferedLangs(s, ids)) {
        qInfo().noquote() << QString("DeskShow2 reloadLang, remove unavailable langs, old:%1, new:%2")
                                 .arg(oldCount)
                                 .arg(s.langSetting.langs.size());
        setSetting(s);
        removed = true;
    }
    if (m_settingDialog) {
        qInfo().noquote() << QString("DeskShow2 reloadLang, data.size:%1, langids:%2")
                                 .arg(data.size())
                                 .arg(Common::joinIntVector(ids, ","));
        m_settingDialog->reloadLang(data);
    }
    return removed;
}

void DeskShow2::slot_deskshow2_setting_finish(int ret)
{
    qInfo().noquote() << QString("slot_deskshow2_setting_finish, ret=%1").arg(ret);
    if (ret != 1)
        return;
    const DeskShow2SettingInfo s = m_settingDialog->getSetting();
    m_panes.reorderFor(s.langSetting.langs);
    m_panes.applyLangs(s.langSetting.langs, s.layoutSetting.layoutType, Desk2ShowLayoutHorizontal);
    slot_showModeChoise(1, QString());
    qInfo().noquote() << QString("slot_deskshow2_setting_finish, bShowQuickTrans=%1")
                             .arg(s.transShowSetting.bShowQuickTrans ? "true" : "false");
    onBackgroundColorSetting(s.bgSetting.bgColor, s.bgSetting.transparency);
    showLogo(s.logoSetting);
    m_setting = s;
    recalcDeskShow2Height();
    updateOtherSetting();
    emit s_settingChanged(false);
}

void DeskShow2::stepFontSize(bool increase)
{
    DeskShow2SettingInfo s = m_settingDialog->getSetting();
    SubtitleSettingSteps::stepFontSizes(s, increase);
    for (const OneLangSettingInfo &lang : qAsConst(s.langSetting.langs))
        m_panes.applyLangStyle(lang, Desk2ShowLayoutHorizontal);
    m_settingDialog->setSetting(s);
    m_setting = s;
    recalcDeskShow2Height();
    updateOtherSetting();
}

void DeskShow2::on_pushButtonIncreaseFont_clicked()
{
    qInfo() << "on_pushButtonIncreaseFont_clicked";
    stepFontSize(true);
}

void DeskShow2::on_pushButtonDecreaseFont_clicked()
{
    qInfo() << "on_pushButtonDecreaseFont_clicked";
    stepFontSize(false);
}

void DeskShow2::onBackgroundColorSetting(const QColor &color, int transparency)
{
    if (!color.isValid()) {
        qCritical() << "onBackgroundColorSetting Invalid color:" << color;
        return;
    }
    bool inRange = true;
    const int alpha = SubtitleSettingSteps::backgroundAlpha(transparency, &inRange);
    if (!inRange)
        qCritical().noquote() << QString("onBackgroundColorSetting Invalid transparency value:%1, must be between 0 and 100.")
                                     .arg(transparency);
    ui->widget->setStyleSheet(SubtitleSettingSteps::backgroundStyleSheet(color, alpha));
    ui->widget->update();
    ui->widget->repaint();
    setFocus();
    qInfo().noquote() << QString("onBackgroundColorSelected Background color changed to:%1 with alpha:%2")
                             .arg(color.name())
                             .arg(alpha);
}

void DeskShow2::showLogo(const LogoSettingInfo &logo)
{
    if (!logo.enable) {
        ui->pushButtonLogo->setIcon(QIcon());
        ui->pushButtonLogo->setIconSize(QSize());
        ui->widgetLogo->setMinimumWidth(0);
        ui->widgetLogo->setMaximumWidth(0);
        ui->widgetLogo->hide();
        ui->pushButtonLogo->hide();
    } else {
        QString path = SubtitleSettingSteps::logoImagePath(logo.logoPath, false, g_languageType);
        QImage image(path);
        if (image.height() <= 0) {
            // A file that exists but does not decode is treated as missing: the built-in logo.
            qWarning().noquote() << QString("showLogo, cannot read image:%1").arg(path);
            path = SubtitleSettingSteps::logoImagePath(QString(), false, g_languageType);
            image = QImage(path);
        }
        const QSize size = SubtitleSettingSteps::logoSize(image.size(), logo.logoRatio);
        ui->widgetLogo->setMinimumWidth(size.width() + 12);
        ui->widgetLogo->setMaximumWidth(size.width() + 12);
        ui->pushButtonLogo->setFixedSize(size);
        const QPixmap pixmap = QPixmap::fromImage(image).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ui->pushButtonLogo->setIcon(QIcon(pixmap));
        ui->pushButtonLogo->setIconSize(pixmap.size());
        ui->pushButtonLogo->setStyleSheet("QPushButton { text-align: right; };");
        ui->widgetLogo->show();
        ui->pushButtonLogo->show();
        qInfo().noquote() << QString("showLogo, image height:%1, logoRatio:%2, logoWidth:%3, logoHeight:%4, "
                                     "pushButtonLogo size:%5")
                                 .arg(image.height())
                                 .arg(logo.logoRatio)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(sizeText(ui->pushButtonLogo->size()));
    }
    ui->horizontalLayout_Top->invalidate();
    ui->horizontalLayout_Top->activate();
    ui->pushButtonLogo->update();
    ui->pushButtonLogo->repaint();
    ui->widgetLogo->update();
    ui->widgetLogo->repaint();
}

int DeskShow2::recalcDeskShow2Height()
{
    // Read before the minimum height changes: raising the minimum resizes the window at once.
    const QRect before = geometry();
    const int cur = before.height();
    const int logoNeed = ui->widgetLogo->isVisibleTo(this) ? ui->pushButtonLogo->height() + 24 : 0;
    const int count = m_panes.countWithLanguage();
    const int paneHeight = m_panes.maxItemMinHeight();
    const int required = SubtitleSettingSteps::requiredHeight(ui->widgetTop->height(), count, paneHeight, logoNeed);

    QScreen *screen = QGuiApplication::screenAt(pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect sg = screen ? screen->geometry() : QRect();
    // Never a minimum above the screen's height: the window is capped there, and a larger minimum would
    // push its lower panes off the screen with no way to shrink it back.
    setMinimumHeight(screen ? qMin(required, sg.height()) : required);
    const SubtitleSettingSteps::HeightPlan plan =
        SubtitleSettingSteps::planHeight(before, screen ? &sg : nullptr, required, m_setting.otherSetting);

    const QString counts = QString("itemCnt:%1, itemHeight:%2, curHeight:%3").arg(count).arg(paneHeight).arg(cur);
    switch (plan.action) {
    case SubtitleSettingSteps::HeightPlan::NoScreenGrow:
        resize(width(), plan.height);
        qInfo().noquote() << "recalcDeskShow2Height, no screen found. " + counts + QString(", newHeight:%1").arg(plan.height);
        break;
    case SubtitleSettingSteps::HeightPlan::NoScreenKeep:
        qInfo().noquote() << "recalcDeskShow2Height, no change and no screen. " + counts;
        break;
    case SubtitleSettingSteps::HeightPlan::GrowUp:
        setGeometry(plan.geometry);
        qInfo().noquote() << "recalcDeskShow2Height, window at bottom, moved up. " + counts
                                 + QString(", newHeight:%1, deltaHeight:%2, newY:%3")
                                       .arg(plan.height)
                                       .arg(plan.deltaHeight)
                                       .arg(plan.geometry.y());
        break;
    case SubtitleSettingSteps::HeightPlan::GrowDown:
        resize(width(), plan.height);
        qInfo().noquote() << "recalcDeskShow2Height, window not at bottom. " + counts
                                 + QString(", newHeight:%1").arg(plan.height);
        break;
    case SubtitleSettingSteps::HeightPlan::KeepSaved:
        if (!plan.geometry.isNull())
            setPos(plan.geometry.x(), plan.geometry.y(), plan.geometry.width(), plan.geometry.height());
        qInfo().noquote() << "recalcDeskShow2Height, no change, " + counts
                                 + QString(", otherSetting.height:%1, finalY:%2, finalHeight:%3")
                                       .arg(m_setting.otherSetting.height)
                                       .arg(y())
                                       .arg(height());
        break;
    }
    return plan.height;
}

void DeskShow2::updateOtherSetting()
{
    DeskShow2SettingInfo s = m_settingDialog->getSetting();
    const QRect g = geometry();
    s.otherSetting.width = g.width();
    s.otherSetting.height = g.height();
    s.otherSetting.x = g.x();
    s.otherSetting.y = g.y();
    m_setting.otherSetting = s.otherSetting;
    m_settingDialog->setOtherSetting(s);
}

void DeskShow2::slot_showModeChoise(int index, QString name)
{
    Q_UNUSED(name)
    if (index != Desk2ShowLayoutHorizontal)
        return;
    m_layout->setItems(m_panes.panesWithLanguage());
    m_layout->show();
    ui->horizontalLayout_3->invalidate();
    ui->horizontalLayout_3->activate();
    if (QLayout *own = m_layout->layout()) {
        own->invalidate();
        own->activate();
    }
    m_layout->adjustSize();
}

// ---- Tool bar ----

QList<QWidget *> DeskShow2::toolBarButtons() const
{
    return {ui->pushButtonChoiceAudioInput, ui->pushButtonIncreaseFont, ui->pushButtonDecreaseFont,
            ui->pushButtonTopup,           ui->pushButtonBottomup,     ui->pushButtonAdaptWidth,
            ui->pushButtonPauseInput,      ui->pushButtonClearText,    ui->pushButtonLock,
            ui->pushButtonSetting,         ui->pushButtonClose};
}

QList<QWidget *> DeskShow2::toolBarWidgets() const
{
    QList<QWidget *> list = toolBarButtons();
    list << ui->label << ui->label_2;
    return list;
}

bool DeskShow2::isToolBarShown() const
{
    return !ui->pushButtonClose->isHidden();
}

void DeskShow2::showToolBar()
{
    for (QWidget *w : toolBarWidgets())
        w->show();
    ui->label->repaint();
    ui->label_2->repaint();
}

void DeskShow2::hideToolBar()
{
    for (QWidget *w : toolBarWidgets())
        w->hide();
    ui->label->repaint();
    ui->label_2->repaint();
}

void DeskShow2::setNoFocusEverywhere()
{
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : {ui->widgetTop, ui->widgetBottom, ui->widgetMain, ui->widget})
        w->setFocusPolicy(Qt::NoFocus);
}

void DeskShow2::refreshToolBar()
{
    for (QWidget *w : toolBarButtons())
        w->clearFocus();
    setNoFocusEverywhere();
    for (QWidget *w : toolBarButtons()) {
        w->update();
        w->repaint();
    }
}

void DeskShow2::refreshToolBarLater(int ms)
{
    QTimer::singleShot(ms, this, [this] { refreshToolBar(); });
}

// ---- Mouse and events ----

int DeskShow2::edgesAt(const QPoint &pos) const
{
    int edges = 0;
    if (pos.x() <= m_edgeWidth)
        edges |= EdgeLeft;
    if (pos.x() >= width() - m_edgeWidth)
        edges |= EdgeRight;
    if (pos.y() <= m_edgeWidth)
        edges |= EdgeTop;
    if (pos.y() >= height() - m_edgeWidth)
        edges |= EdgeBottom;
    return edges;
}

void DeskShow2::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_edges = edgesAt(event->pos());
        if (m_edges != 0) {
            m_bResizing = true;
            m_pressGeometry = geometry();
            m_pressPoint = event->globalPos();
        } else {
            m_bDragging = true;
            m_dragOffset = event->globalPos() - frameGeometry().topLeft();
            m_audioChooserHidden = false;
        }
    }
    event->accept();
}

void DeskShow2::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bResizing) {
        if (!m_bLocked) {
            const QPoint d = event->globalPos() - m_pressPoint;
            QRect g = m_pressGeometry;
            if (m_edges & EdgeLeft)
                g.setLeft(g.left() + d.x());
            if (m_edges & EdgeRight)
                g.setRight(g.right() + d.x());
            if (m_edges & EdgeTop)
                g.setTop(g.top() + d.y());
            if (m_edges & EdgeBottom)
                g.setBottom(g.bottom() + d.y());
            const QSize min = minimumSize();
            if (g.width() < min.width() || g.height() < min.height()) {
                qInfo().noquote() << QString("newGeometry size is smaller than minimum size, skip setting geometry, "
                                             "newGeometry=%1, originalGeometry=%2, minSize=%3")
                                         .arg(sizeText(g.size()), sizeText(m_pressGeometry.size()), sizeText(min));
            } else if (g.size() != m_pressGeometry.size()) {
                setGeometry(g);
            }
        }
        event->accept();
        return;
    }
    if (m_bDragging) {
        if (!m_bLocked) {
            if (!m_audioChooserHidden) {
                m_audioChooserHidden = true;
                emit s_hideAudioInputChoise(false);
            }
            move(event->globalPos() - m_dragOffset);
        }
        event->accept();
        return;
    }

    const int edges = m_bLocked ? 0 : edgesAt(event->pos());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (EdgeTop | EdgeLeft) || edges == (EdgeBottom | EdgeRight))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (EdgeTop | EdgeRight) || edges == (EdgeBottom | EdgeLeft))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (EdgeLeft | EdgeRight))
        shape = Qt::SizeHorCursor;
    else if (edges & (EdgeTop | EdgeBottom))
        shape = Qt::SizeVerCursor;
    setCursor(shape);
    m_edges = edges;

    const int y = event->pos().y();
    if (y >= kToolBarBandTop && y <= kToolBarBandBottom)
        showToolBar();
    else
        hideToolBar();
}

void DeskShow2::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bDragging || m_bResizing) {
        m_bDragging = false;
        m_bResizing = false;
        updateOtherSetting();
    }
    event->accept();
}

void DeskShow2::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void DeskShow2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        qInfo().noquote() << QString("keyPressEvent, ignore Key_Escape, key:%1").arg(event->key());
        return;
    }
    QWidget::keyPressEvent(event);
}

void DeskShow2::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void DeskShow2::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    hideToolBar();
    refreshToolBarLater(0);
    setFocus();
    qInfo() << "leaveEvent, hide widgetTop toolbar";
}

void DeskShow2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui->widget->update();
    ui->widget->repaint();
}

void DeskShow2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    hideToolBar();
    refreshToolBar();
    for (int ms : {50, 100, 200})
        refreshToolBarLater(ms);
    setFocus(Qt::OtherFocusReason);
    setFocusPolicy(Qt::NoFocus);
    setNoFocusEverywhere();
    recalcDeskShow2Height();
    updateOtherSetting();
}
