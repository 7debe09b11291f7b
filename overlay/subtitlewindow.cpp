/*
 * Implements the behaviour both subtitle windows share. The constructor loads the window kind's
 * defaults as both the settings in force and the restore values. A derived window calls setUpForm,
 * then initWindow, and only then may the methods that use m_form or the dialog run. Sentences
 * reach the panes through m_filter. Clear, pause and close change the panes and the filter, then
 * schedule tool bar refreshes on timers. Font steps, background and logo work on the settings in
 * force. A left press is only recorded in m_press, and the derived windows act on it when the
 * mouse moves.
 */
#include "subtitlewindow.h"

#include "common.h"
#include "deskshow2item.h"
#include "deskshow2settingdialog.h"
#include "subtitlesettingsteps.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// m_setting is declared before m_defaultSetting and m_panes before m_filter, so each of them is
// already built when it is copied or passed here.
SubtitleWindow::SubtitleWindow(QWidget *parent, bool isFull)
    : QWidget(parent)
    , m_setting(Common::getDefaultSettingInfo(isFull))
    , m_isFull(isFull)
    , m_filter(m_panes, isFull)
    , m_defaultSetting(m_setting)
{
}

SubtitleWindow::~SubtitleWindow()
{
    // Deleting the dialog here removes it from this window's children before QWidget's destructor
    // deletes them, so it is not deleted twice. It is null if initWindow never ran.
    delete m_settingDialog;
}

QFont SubtitleWindow::useInterfaceFont()
{
    const QFont font(Common::getDefaultFontFamily());
    // Set on the window before the form exists, so the form's widgets are created with it; the
    // font is returned so setFontOfChildren can apply it again afterwards.
    setFont(font);
    return font;
}

void SubtitleWindow::setFontOfChildren(const QFont &font)
{
    Common::setWidgetFont(this, font);
}

void SubtitleWindow::initWindow(const Form &form, const QSize &minimumSize)
{
    // The pointers in m_form are null until this line runs.
    m_form = form;
    // A top-level of its own (never a tool window: it must not follow the main window when that one is
    // minimised), above the other windows, without frame; its background is drawn with alpha.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(minimumSize);
    // 16777215 is Qt's largest widget size, so this lifts any maximum the form set.
    setMaximumSize(16777215, 16777215);

    m_panes.build(this, m_isFull);
    m_settingDialog = new DeskShow2SettingDialog(this);
    // Because the connection is queued, the slot runs from the event loop after the dialog's emit
    // has returned.
    connect(m_settingDialog, &DeskShow2SettingDialog::s_success, this, &SubtitleWindow::slot_deskshow2_setting_finish,
            Qt::QueuedConnection);
    m_settingDialog->hide();
    // Restore must never load a record of no kind: OK would then remove the other window's logo.
    m_settingDialog->setSetting(m_setting);
    m_settingDialog->setDefaultSetting(m_defaultSetting);
}

// ---- Placement ----

void SubtitleWindow::setMainWindow(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    // pos_init is implemented by each window kind and places it using the main window.
    pos_init();
}

void SubtitleWindow::resetPos()
{
    pos_init();
    updateGeometry();
    update();
    // update only schedules a paint, while repaint paints right away.
    repaint();
}

void SubtitleWindow::setDefaultPlacement(const OtherSettingInfo &placement)
{
    m_defaultSetting.otherSetting = placement;
    // Before initWindow there is no dialog yet. initWindow passes m_defaultSetting on later, so
    // the placement is not lost.
    if (m_settingDialog)
        m_settingDialog->setDefaultSetting(m_defaultSetting);
}

QScreen *SubtitleWindow::mainWindowScreen() const
{
    // The QPointer becomes null once the main window is destroyed, and the primary screen is used
    // then.
    QScreen *screen = m_mainWindow ? m_mainWindow->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// ---- Feed, clear, pause, close ----

void SubtitleWindow::slot_multiTarText(QVariant sentence)
{
    // The quick-translation flag is read from the settings in force for each sentence, so a
    // settings change affects the next one.
    m_filter.feed(sentence, m_setting.transShowSetting.bShowQuickTrans);
}

int SubtitleWindow::cleanContent()
{
    return m_panes.clearAll();
}

void SubtitleWindow::resetFeedOffsets()
{
    qInfo() << "resetFeedOffsets, speakers:" << m_filter.speakerCount();
    m_filter.resetOffsets();
}

void SubtitleWindow::slot_deskshow2_cleanContent(int cleanContent)
{
    qInfo().noquote() << QString("slot_deskshow2_cleanContent, cleanContent=%1").arg(cleanContent);
    on_pushButtonClearText_clicked();
}

void SubtitleWindow::on_pushButtonClearText_clicked()
{
    cleanContent();
    // Panes are emptied first, then the filter records the clear.
    m_filter.markCleared();
    qInfo() << "on_pushButtonClearText_clicked";
    // The delay lets the click finish before focus is cleared and the buttons are repainted.
    refreshToolBarLater(50);
}

void SubtitleWindow::updatePauseInputStatus(bool pauseInput, bool emitMsg)
{
    m_filter.setPaused(pauseInput);
    // The icon shows what the next click will do: a paused window shows the resume image.
    m_form.pauseButton->setStyleSheet(imageSheet(pauseInput ? "t39deskshowresume" : "t39deskshowpause"));
    qInfo().noquote() << QString("updatePauseInputStatus, pause input:%1, emitMsg:%2")
                             .arg(pauseInput ? "true" : "false", emitMsg ? "true" : "false");
    // Close passes false here, so the main window is not told about that unpause.
    if (emitMsg)
        emit s_pauseInputChanged(pauseInput);
}

void SubtitleWindow::slot_deskshow2_pauseInput(int pauseInput)
{
    const bool paused = m_filter.isPaused();
    qInfo().noquote() << QString("slot_deskshow2_pauseInput, pauseInput=%1, m_bPauseInput=%2")
                             .arg(pauseInput)
                             .arg(paused ? "true" : "false");
    // Any nonzero value means paused. When the state is already the same, nothing is emitted or
    // refreshed and only a warning is logged.
    if (static_cast<bool>(pauseInput) != paused) {
        updatePauseInputStatus(pauseInput != 0, true);
        refreshToolBarLater(50);
    } else {
        qWarning().noquote() << QString("slot_deskshow2_pauseInput, pauseInput=%1 is same as m_bPauseInput=%2")
                                    .arg(pauseInput)
                                    .arg(paused ? "true" : "false");
    }
}

void SubtitleWindow::on_pushButtonPauseInput_clicked()
{
    // A click toggles the pause state kept by the filter.
    const bool pause = !m_filter.isPaused();
    qInfo().noquote() << QString("on_pushButtonPauseInput_clicked, pause input:%1").arg(pause ? "true" : "false");
    updatePauseInputStatus(pause, true);
    refreshToolBarLater(50);
}

void SubtitleWindow::on_pushButtonClose_clicked()
{
    // Unpaused without a signal, and the clear no longer holds: the window starts afresh when shown again.
    updatePauseInputStatus(false, false);
    // The window is hidden before its panes are emptied, so the emptied panes are not painted on
    // screen.
    m_filter.resetClearOffsets();
    hide();
    cleanContent();
    setToolBarShown(false);
    refreshToolBarLater(50);
    emit s_close();
}

// ---- Audio input ----

QString SubtitleWindow::audioInputText(int languageType, const QString &deviceId, bool outputDeviceChecked)
{
    // Any language type other than LanguageTypeEn gets the Chinese text. A device with computer
    // sound gives mixed input, a device alone gives microphone, computer sound alone gives
    // computer audio, and neither gives the prompt to select.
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

void SubtitleWindow::slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked)
{
    qInfo().noquote() << QString("slot_deskshow2_audioInputSelectChanged, isFullScreen:%1, deviceId=%2, "
                                 "outputDeviceChecked=%3")
                             .arg(fullText(), deviceId, outputDeviceChecked ? "true" : "false");
    m_form.audioInputButton->setText(audioInputText(g_languageType, deviceId, outputDeviceChecked));
}

void SubtitleWindow::on_pushButtonChoiceAudioInput_clicked()
{
    QPushButton *button = m_form.audioInputButton;
    // The button's top-left corner in screen coordinates. For example, (100, 40) with
    // chooserOffsetY 30 asks for the chooser at (100, 70).
    const QPoint global = button->mapToGlobal(QPoint(0, 0));
    qInfo().noquote() << QString("on_pushButtonChoiceAudioInput_clicked, isFullScreen:%1, globalPos:(%2, %3), size:%4")
                             .arg(fullText())
                             .arg(global.x())
                             .arg(global.y())
                             .arg(sizeText(button->size()));
    emit s_showAudioInputChoise(m_isFull, global.x(), global.y() + m_form.chooserOffsetY, button->width(),
                                button->height());
}

// ---- Settings dialog ----

void SubtitleWindow::on_pushButtonSetting_clicked()
{
    qInfo() << "on_pushButtonSetting_clicked";
    showSettingDialog();
}

void SubtitleWindow::showSettingDialog()
{
    if (!m_settingDialog)
        return;
    if (m_mainWindow) {
        // Uses the dialog's current size. Without a main window, the dialog stays where it last
        // was.
        const QPoint centre = m_mainWindow->geometry().center();
        m_settingDialog->move(centre.x() - m_settingDialog->width() / 2, centre.y() - m_settingDialog->height() / 2);
    }
    m_settingDialog->show();
    // The settings in force are loaded each time the dialog is shown.
    m_settingDialog->setSetting(m_setting);
}

void SubtitleWindow::hideSettingDialog()
{
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->hide();
}

// ---- Settings ----

DeskShow2SettingInfo SubtitleWindow::getSetting()
{
    qInfo() << "getSetting";
    return m_setting;
}

void SubtitleWindow::clearSetting()
{
    // Both branches only log, before or after the reset depending on the kind; the difference has
    // no other effect.
    if (m_isFull)
        qInfo() << "clearSetting";
    m_setting = Common::getDefaultSettingInfo(m_isFull);
    m_settingDialog->setSetting(m_setting);
    if (!m_isFull)
        qInfo() << "clearSetting";
}

void SubtitleWindow::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    // The compact window's placement survives a new record. The full-screen window takes the
    // record's placement as well.
    const OtherSettingInfo placement = m_defaultSetting.otherSetting;
    m_defaultSetting = setting;
    if (!m_isFull)
        m_defaultSetting.otherSetting = placement;
    m_settingDialog->setDefaultSetting(m_defaultSetting);
}

bool SubtitleWindow::reloadLang(const QVector<LanguageItemData> &data)
{
    QVector<int> ids;
    for (const LanguageItemData &item : data)
        ids.append(item.languageId);

    bool removed = false;
    // The check runs on a copy, and setSetting runs only when keepOfferedLangs reports a change.
    // The dialog gets the list either way.
    DeskShow2SettingInfo s = m_setting;
    const int oldCount = s.langSetting.langs.size();
    if (SubtitleSettingSteps::keepOfferedLangs(s, ids)) {
        qInfo().noquote() << QString("%1 reloadLang, remove unavailable langs, old:%2, new:%3")
                                 .arg(m_isFull ? "DeskShow2Full" : "DeskShow2")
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

Desk2ShowLayoutType SubtitleWindow::paneLayout(const DeskShow2SettingInfo &setting) const
{
    // Used as the spare layout and when fonts are stepped. The compact window always uses
    // Desk2ShowLayoutHorizontal.
    return m_isFull ? setting.layoutSetting.layoutType : Desk2ShowLayoutHorizontal;
}

void SubtitleWindow::applyLangs(const DeskShow2SettingInfo &setting)
{
    // Panes with a language always take the record's layout type; only the spare panes take the
    // window's spare layout.
    m_panes.applyLangs(setting.langSetting.langs, setting.layoutSetting.layoutType, paneLayout(setting));
}

DeskShow2SettingInfo SubtitleWindow::takeDialogSetting()
{
    const DeskShow2SettingInfo s = m_settingDialog->getSetting();
    // The panes are reordered before styling, so that after the move pane i gets langs[i]. In the
    // reverse order, panes would be styled by their old positions and then moved.
    m_panes.reorderFor(s.langSetting.langs);
    applyLangs(s);
    return s;
}

void SubtitleWindow::on_pushButtonIncreaseFont_clicked()
{
    // Only the log differs by kind; both kinds then step the fonts the same way.
    if (m_isFull)
        qInfo().noquote() << QString("on_pushButtonIncreaseFont_clicked, layout:%1").arg(m_setting.layoutSetting.layoutType);
    else
        qInfo() << "on_pushButtonIncreaseFont_clicked";
    stepFontSize(true);
}

void SubtitleWindow::on_pushButtonDecreaseFont_clicked()
{
    qInfo() << "on_pushButtonDecreaseFont_clicked";
    stepFontSize(false);
}

void SubtitleWindow::stepFontSize(bool increase)
{
    // The base version only steps the sizes; a derived window can override it to do more
    // afterwards.
    stepFontSizes(increase);
}

void SubtitleWindow::stepFontSizes(bool increase)
{
    // Each language's pane is restyled by its id after the sizes in force change. The dialog then
    // steps its own record.
    SubtitleSettingSteps::stepFontSizes(m_setting, increase);
    const Desk2ShowLayoutType layout = paneLayout(m_setting);
    for (const OneLangSettingInfo &lang : qAsConst(m_setting.langSetting.langs))
        m_panes.applyLangStyle(lang, layout);
    m_settingDialog->stepFontSizes(increase);
}

void SubtitleWindow::onBackgroundColorSetting(const QColor &color, int transparency)
{
    // An invalid colour returns before anything changes.
    if (!color.isValid()) {
        qCritical() << "onBackgroundColorSetting Invalid color:" << color;
        return;
    }
    bool inRange = true;
    // A transparency out of range is only logged; the alpha returned is used all the same.
    const int alpha = SubtitleSettingSteps::backgroundAlpha(transparency, &inRange);
    if (!inRange)
        qCritical().noquote() << QString("onBackgroundColorSetting Invalid transparency value:%1, must be between 0 and 100.")
                                     .arg(transparency);
    // The panel holds every pane: a new sheet restyles the whole window, so the same one is not set again.
    const QString sheet = SubtitleSettingSteps::backgroundStyleSheet(color, alpha);
    if (m_form.background->styleSheet() != sheet)
        m_form.background->setStyleSheet(sheet);
    m_form.background->update();
    m_form.background->repaint();
    // Focus returns to the window after restyling.
    setFocus();
    qInfo().noquote() << QString("onBackgroundColorSelected Background color changed to:%1 with alpha:%2")
                             .arg(color.name())
                             .arg(alpha);
}

SubtitleWindow::Logo SubtitleWindow::loadLogo(const LogoSettingInfo &logo) const
{
    // The configured path is tried first; an empty path gives the built-in image for the window
    // kind and language.
    QString path = SubtitleSettingSteps::logoImagePath(logo.logoPath, m_isFull, g_languageType);
    QImage image(path);
    if (image.height() <= 0 || image.width() <= 0) {
        // A file that exists but does not decode counts as missing: the built-in logo.
        qWarning().noquote() << QString("showLogo, cannot read image:%1").arg(path);
        path = SubtitleSettingSteps::logoImagePath(QString(), m_isFull, g_languageType);
        image = QImage(path);
    }
    Logo result;
    // The height is taken before scaling and is used only for the log.
    result.imageHeight = image.height();
    result.size = SubtitleSettingSteps::logoSize(image.size(), logo.logoRatio);
    // Aspect-ratio scaling can leave the pixmap smaller than size in one dimension. For that
    // reason the button is fixed to size and the icon to the pixmap's own size.
    result.pixmap = QPixmap::fromImage(image).scaled(result.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

void SubtitleWindow::showLogoImage(const Logo &logo, int logoRatio, const char *textAlign)
{
    QPushButton *button = m_form.logoButton;
    button->setFixedSize(logo.size);
    button->setIcon(QIcon(logo.pixmap));
    button->setIconSize(logo.pixmap.size());
    // No frame and no fill: the sheet replaces the form's, and a bare push button sheet would draw the
    // button's bevel around the logo.
    button->setStyleSheet(QString("QPushButton { text-align: %1; border: none; background: transparent; outline: none; }")
                              .arg(QLatin1String(textAlign)));
    button->show();
    qInfo().noquote() << QString("showLogo, image height:%1, logoRatio:%2, logoWidth:%3, logoHeight:%4, "
                                 "pushButtonLogo size:%5")
                             .arg(logo.imageHeight)
                             .arg(logoRatio)
                             .arg(logo.size.width())
                             .arg(logo.size.height())
                             .arg(sizeText(button->size()));
}

void SubtitleWindow::hideLogoImage()
{
    // The icon is cleared as well as hidden, so showing the button again without a new logo shows
    // no old image.
    m_form.logoButton->setIcon(QIcon());
    m_form.logoButton->setIconSize(QSize());
    m_form.logoButton->hide();
}

void SubtitleWindow::relayoutLogo()
{
    // invalidate followed by activate recomputes the top row now, instead of on a later event-loop
    // pass.
    m_form.topRow->invalidate();
    m_form.topRow->activate();
    m_form.logoButton->update();
    m_form.logoButton->repaint();
    m_form.logoArea->update();
    m_form.logoArea->repaint();
}

// ---- Mouse ----

int SubtitleWindow::edgesAt(const QPoint &pos, const QSize &size, int edgeWidth)
{
    // The tests are inclusive and independent. With size 400 x 100 and edgeWidth 6, (3, 50) gives
    // EdgeLeft (2), and (398, 97) gives EdgeRight | EdgeBottom (12). A window no wider than 12
    // reports both left and right.
    int edges = 0;
    if (pos.x() <= edgeWidth)
        edges |= EdgeLeft;
    if (pos.x() >= size.width() - edgeWidth)
        edges |= EdgeRight;
    if (pos.y() <= edgeWidth)
        edges |= EdgeTop;
    if (pos.y() >= size.height() - edgeWidth)
        edges |= EdgeBottom;
    return edges;
}

void SubtitleWindow::Press::start(const QWidget *window, const QPoint &pos, const QPoint &globalPos, int edgeWidth)
{
    // Any edge bit means a resize; only a press away from every edge starts a drag.
    edges = edgesAt(pos, window->size(), edgeWidth);
    if (edges != 0) {
        resizing = true;
        pressGeometry = window->geometry();
        pressPoint = globalPos;
    } else {
        dragging = true;
        // The offset is taken from the frame's corner, so a move handler can place the frame at
        // the global point minus this offset.
        dragOffset = globalPos - window->frameGeometry().topLeft();
        // Reset only when a drag starts, so each drag hides the chooser once.
        chooserHidden = false;
    }
}

bool SubtitleWindow::Press::firstDragMove()
{
    if (chooserHidden)
        return false;
    chooserHidden = true;
    return true;
}

bool SubtitleWindow::Press::end()
{
    // Both flags are cleared whichever one was set.
    const bool wasActive = dragging || resizing;
    dragging = false;
    resizing = false;
    return wasActive;
}

// ---- Tool bar and events ----

QString SubtitleWindow::imageSheet(const QString &image)
{
    // For example, "t39deskshowpause" gives ":/resources/images/t39deskshowpause.png", with
    // "t39deskshowpause_hover.png" for both hover and pressed.
    const QString base = ":/resources/images/" + image;
    return QString("QPushButton{image:url(%1.png);border: none;background: transparent;outline: none;}"
                   "QPushButton:hover{image:url(%1_hover.png);}QPushButton:pressed{image:url(%1_hover.png);}")
        .arg(base);
}

bool SubtitleWindow::isToolBarShown() const
{
    // The close button stands for the whole tool bar. isHidden reports only an explicit hide, so
    // the answer does not depend on whether the window itself is shown.
    return !m_form.closeButton->isHidden();
}

void SubtitleWindow::setToolBarShown(bool shown)
{
    // The row itself stays, so the panes never move.
    for (QWidget *w : m_form.toolBarButtons + m_form.separators)
        w->setVisible(shown);
    // Separators are repainted right away so they disappear or appear together with the buttons.
    for (QWidget *w : qAsConst(m_form.separators))
        w->repaint();
}

void SubtitleWindow::setNoFocusEverywhere()
{
    // findChildren searches recursively, so every push button under the window is included.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : {m_form.top, m_form.bottom, m_form.main, m_form.background})
        w->setFocusPolicy(Qt::NoFocus);
}

void SubtitleWindow::refreshToolBar()
{
    // Focus is cleared before the policies are reset, so no tool bar button keeps a focus frame.
    for (QWidget *w : qAsConst(m_form.toolBarButtons))
        w->clearFocus();
    setNoFocusEverywhere();
    for (QWidget *w : qAsConst(m_form.toolBarButtons)) {
        w->update();
        w->repaint();
    }
}

void SubtitleWindow::refreshToolBarLater(int ms)
{
    // With this window as context, Qt drops the timer if the window is destroyed before it fires.
    QTimer::singleShot(ms, this, [this] { refreshToolBar(); });
}

void SubtitleWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses with other buttons are accepted as well but not recorded.
    if (event->button() == Qt::LeftButton)
        m_press.start(this, event->pos(), event->globalPos(), m_edgeWidth);
    event->accept();
}

void SubtitleWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepting the event keeps the double click from reaching any other handler.
    event->accept();
}

void SubtitleWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is ignored and does not reach QWidget's handler.
        event->ignore();
        qInfo().noquote() << QString("keyPressEvent, ignore Key_Escape, key:%1").arg(event->key());
        return;
    }
    QWidget::keyPressEvent(event);
}

void SubtitleWindow::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void SubtitleWindow::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    setToolBarShown(false);
    refreshToolBarLater(0);
    setFocus();
    qInfo() << "leaveEvent, hide widgetTop toolbar";
}

void SubtitleWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The background panel is repainted at the new size right away.
    m_form.background->update();
    m_form.background->repaint();
}

void SubtitleWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window always appears with its tool bar hidden.
    setToolBarShown(false);
    refreshToolBar();
    // Refreshes repeat at 50, 100 and 200 ms in case focus or hover state changes after the window
    // appears.
    for (int ms : {50, 100, 200})
        refreshToolBarLater(ms);
    setFocus(Qt::OtherFocusReason);
    // The window takes focus once, then its policy is set so clicks do not move focus to it again.
    setFocusPolicy(Qt::NoFocus);
    setNoFocusEverywhere();
}

QString SubtitleWindow::rectText(const QRect &r)
{
    // For example, QRect(10, 20, 300, 40) gives "(10, 20, 300 x 40)".
    return QString("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString SubtitleWindow::sizeText(const QSize &s)
{
    return QString("%1 x %2").arg(s.width()).arg(s.height());
}
