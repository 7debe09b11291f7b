/*
 * Holds what the compact and full-screen subtitle windows share: incoming sentences go through the
 * feed filter to the pane set, and the settings in force sit beside the restore values that the
 * settings dialog offers. Each step edits one of four things: the records, the panes, the owning
 * window's form widgets, or the dialog. build must run once before any call that touches m_form or
 * m_dialog, since both are only set there. The dialog reports back to the owning window through a
 * queued signal, and the window's handlers call these steps. Press records a left-button press for
 * the window's mouse code.
 */
#include "subtitlewindowcore.h"

#include "common.h"
#include "deskshow2item.h"
#include "deskshow2settingdialog.h"
#include "subtitlesettingsteps.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

// m_filter is built over m_panes, which is declared earlier and so already constructed;
// m_defaultSetting copies m_setting for the same reason of declaration order.
SubtitleWindowCore::SubtitleWindowCore(QWidget *window, bool isFull)
    : m_window(window)
    , m_isFull(isFull)
    , m_filter(m_panes, isFull)
    , m_setting(Common::getDefaultSettingInfo(isFull))
    , m_defaultSetting(m_setting)
{
}

void SubtitleWindowCore::build(const Form &form)
{
    m_form = form;
    m_panes.build(m_window, m_isFull);
    m_dialog = new DeskShow2SettingDialog(m_window);
    // Queued, so the window's slot runs once control is back in the event loop, not inside the
    // dialog's own s_success emission.
    QObject::connect(m_dialog, SIGNAL(s_success(int)), m_window, SLOT(slot_deskshow2_setting_finish(int)),
                     Qt::QueuedConnection);
    // The dialog starts hidden; showSettingDialog places and shows it.
    m_dialog->hide();
}

QScreen *SubtitleWindowCore::mainWindowScreen() const
{
    // m_mainWindow is a QPointer, so a main window already destroyed reads as null and the primary
    // screen is used.
    QScreen *screen = m_mainWindow ? m_mainWindow->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// ---- Feed, clear, pause, close ----

void SubtitleWindowCore::feed(const QVariant &sentence)
{
    // The quick-translation choice is read from the settings in force at each sentence, so a
    // change applies from the next sentence on.
    m_filter.feed(sentence, m_setting.transShowSetting.bShowQuickTrans);
}

void SubtitleWindowCore::resetFeedOffsets()
{
    qInfo() << "resetFeedOffsets, speakers:" << m_filter.speakerCount();
    m_filter.resetOffsets();
}

void SubtitleWindowCore::clearByUser()
{
    // The panes are emptied before the filter records the clear.
    cleanContent();
    m_filter.markCleared();
    qInfo() << "on_pushButtonClearText_clicked";
}

void SubtitleWindowCore::setPauseState(bool pauseInput, bool emitMsg)
{
    m_filter.setPaused(pauseInput);
    // The resume image is shown while paused and the pause image otherwise; emitMsg is only logged
    // here, and any signal is left to the window.
    m_form.pauseButton->setStyleSheet(imageSheet(pauseInput ? "t39deskshowresume" : "t39deskshowpause"));
    qInfo().noquote() << QString("updatePauseInputStatus, pause input:%1, emitMsg:%2")
                             .arg(pauseInput ? "true" : "false", emitMsg ? "true" : "false");
}

bool SubtitleWindowCore::pauseValueChanges(int pauseInput) const
{
    const bool paused = m_filter.isPaused();
    qInfo().noquote() << QString("slot_deskshow2_pauseInput, pauseInput=%1, m_bPauseInput=%2")
                             .arg(pauseInput)
                             .arg(paused ? "true" : "false");
    // Any nonzero pauseInput counts as paused: with the filter paused, pauseInput 2 is no change
    // and returns false.
    if (static_cast<bool>(pauseInput) != paused)
        return true;
    qWarning().noquote() << QString("slot_deskshow2_pauseInput, pauseInput=%1 is same as m_bPauseInput=%2")
                                .arg(pauseInput)
                                .arg(paused ? "true" : "false");
    return false;
}

void SubtitleWindowCore::closeWindow()
{
    // Unpaused with emitMsg false, so nothing is signalled for this change; the clear offsets are
    // reset before hiding and emptying.
    setPauseState(false, false);
    m_filter.resetClearOffsets();
    m_window->hide();
    cleanContent();
}

// ---- Audio input ----

QString SubtitleWindowCore::audioInputText(int languageType, const QString &deviceId, bool outputDeviceChecked)
{
    // Any languageType other than LanguageTypeEn gets the Chinese text.
    const bool en = languageType == LanguageTypeEn;
    // Four cases: a device with the output device checked is mixed input, a device alone is
    // microphone, output alone is computer audio, and neither asks the user to select.
    if (!deviceId.isEmpty()) {
        if (outputDeviceChecked)
            return en ? QStringLiteral("Mixed Input") : QString::fromUtf8("混合输入");
        return en ? QStringLiteral("Microphone Audio") : QString::fromUtf8("麦克风声音");
    }
    if (outputDeviceChecked)
        return en ? QStringLiteral("Computer Audio") : QString::fromUtf8("电脑声音");
    return en ? QStringLiteral("Select") : QString::fromUtf8("请选择");
}

void SubtitleWindowCore::setAudioInput(const QString &deviceId, bool outputDeviceChecked)
{
    qInfo().noquote() << QString("slot_deskshow2_audioInputSelectChanged, isFullScreen:%1, deviceId=%2, "
                                 "outputDeviceChecked=%3")
                             .arg(fullText(), deviceId, outputDeviceChecked ? "true" : "false");
    // g_languageType is read at each call, so the text follows the interface language in force
    // now.
    m_form.audioInputButton->setText(audioInputText(g_languageType, deviceId, outputDeviceChecked));
}

QRect SubtitleWindowCore::audioChooserAnchor(int offsetY) const
{
    QPushButton *button = m_form.audioInputButton;
    // The button's origin mapped to screen coordinates: a button at global (300, 900) sized 120 x
    // 32 with offsetY 40 gives QRect(300, 940, 120, 32).
    const QPoint global = button->mapToGlobal(QPoint(0, 0));
    qInfo().noquote() << QString("on_pushButtonChoiceAudioInput_clicked, isFullScreen:%1, globalPos:(%2, %3), size:%4")
                             .arg(fullText())
                             .arg(global.x())
                             .arg(global.y())
                             .arg(sizeText(button->size()));
    return QRect(global.x(), global.y() + offsetY, button->width(), button->height());
}

// ---- Settings ----

DeskShow2SettingInfo SubtitleWindowCore::getSetting() const
{
    qInfo() << "getSetting";
    return m_setting;
}

void SubtitleWindowCore::clearSetting()
{
    // The full-screen window logs before the reset and the compact one after it; the reset is the
    // same for both.
    if (m_isFull)
        qInfo() << "clearSetting";
    m_setting = Common::getDefaultSettingInfo(m_isFull);
    // The dialog gets the reset record too, so its fields match m_setting.
    m_dialog->setSetting(m_setting);
    if (!m_isFull)
        qInfo() << "clearSetting";
}

void SubtitleWindowCore::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    // The placement in force is kept before the overwrite, so the compact window's restore values
    // keep the placement from setDefaultPlacement whatever the incoming record holds.
    const OtherSettingInfo placement = m_defaultSetting.otherSetting;
    m_defaultSetting = setting;
    if (!m_isFull)
        m_defaultSetting.otherSetting = placement;
    m_dialog->setDefaultSetting(m_defaultSetting);
}

bool SubtitleWindowCore::reloadLang(const QVector<LanguageItemData> &data,
                                    const std::function<void(const DeskShow2SettingInfo &)> &setSetting)
{
    QVector<int> ids;
    for (const LanguageItemData &item : data)
        ids.append(item.languageId);

    bool removed = false;
    // Works on a copy: m_setting changes only through the caller's setSetting, which is called
    // only when keepOfferedLangs reports a removal; oldCount is taken first for the log.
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
    // m_dialog is null before build; the language list then only prunes the record.
    if (m_dialog) {
        qInfo().noquote() << QString("DeskShow2 reloadLang, data.size:%1, langids:%2")
                                 .arg(data.size())
                                 .arg(Common::joinIntVector(ids, ","));
        m_dialog->reloadLang(data);
    }
    return removed;
}

Desk2ShowLayoutType SubtitleWindowCore::spareLayout(const DeskShow2SettingInfo &setting) const
{
    // The compact window always lays spare panes out horizontally, and the full-screen one uses
    // the record's layout type.
    return m_isFull ? setting.layoutSetting.layoutType : Desk2ShowLayoutHorizontal;
}

Desk2ShowLayoutType SubtitleWindowCore::paneLayout(const DeskShow2SettingInfo &setting) const
{
    // Same rule as spareLayout, used for the panes that show a language.
    return m_isFull ? setting.layoutSetting.layoutType : Desk2ShowLayoutHorizontal;
}

void SubtitleWindowCore::applyLangs(const DeskShow2SettingInfo &setting)
{
    m_panes.applyLangs(setting.langSetting.langs, setting.layoutSetting.layoutType, spareLayout(setting));
}

DeskShow2SettingInfo SubtitleWindowCore::takeDialogSetting()
{
    const DeskShow2SettingInfo s = m_dialog->getSetting();
    // reorderFor runs before applyLangs so each kept language moves to its new pane with its text
    // before the styles are set; m_setting is not changed here, and the caller stores the returned
    // record.
    m_panes.reorderFor(s.langSetting.langs);
    applyLangs(s);
    return s;
}

void SubtitleWindowCore::stepFontSizes(bool increase)
{
    // m_setting is stepped in place and each shown language's pane restyled; the dialog is stepped
    // on its own record, so its other unconfirmed edits survive.
    SubtitleSettingSteps::stepFontSizes(m_setting, increase);
    const Desk2ShowLayoutType layout = paneLayout(m_setting);
    for (const OneLangSettingInfo &lang : qAsConst(m_setting.langSetting.langs))
        m_panes.applyLangStyle(lang, layout);
    m_dialog->stepFontSizes(increase);
}

void SubtitleWindowCore::applyBackground(const QColor &color, int transparency)
{
    // An invalid colour changes nothing.
    if (!color.isValid()) {
        qCritical() << "onBackgroundColorSetting Invalid color:" << color;
        return;
    }
    bool inRange = true;
    // backgroundAlpha reports through inRange whether the percentage was within 0 to 100; an
    // out-of-range value is logged, yet the alpha returned is still applied.
    const int alpha = SubtitleSettingSteps::backgroundAlpha(transparency, &inRange);
    if (!inRange)
        qCritical().noquote() << QString("onBackgroundColorSetting Invalid transparency value:%1, must be between 0 and 100.")
                                     .arg(transparency);
    // The panel holds every pane: a new sheet restyles the whole window, so the same one is not set again.
    const QString sheet = SubtitleSettingSteps::backgroundStyleSheet(color, alpha);
    if (m_form.background->styleSheet() != sheet)
        m_form.background->setStyleSheet(sheet);
    // update schedules a paint and repaint paints at once.
    m_form.background->update();
    m_form.background->repaint();
    m_window->setFocus();
    qInfo().noquote() << QString("onBackgroundColorSelected Background color changed to:%1 with alpha:%2")
                             .arg(color.name())
                             .arg(alpha);
}

SubtitleWindowCore::Logo SubtitleWindowCore::loadLogo(const LogoSettingInfo &logo) const
{
    // An empty path stands for the built-in image of this window kind and interface language, as
    // the fallback below relies on.
    QString path = SubtitleSettingSteps::logoImagePath(logo.logoPath, m_isFull, g_languageType);
    QImage image(path);
    if (image.height() <= 0 || image.width() <= 0) {
        // A file that exists but does not decode counts as missing: the built-in logo.
        qWarning().noquote() << QString("showLogo, cannot read image:%1").arg(path);
        path = SubtitleSettingSteps::logoImagePath(QString(), m_isFull, g_languageType);
        image = QImage(path);
    }
    Logo result;
    // imageHeight keeps the unscaled height for showLogoImage's log.
    result.imageHeight = image.height();
    result.size = SubtitleSettingSteps::logoSize(image.size(), logo.logoRatio);
    // KeepAspectRatio fits the pixmap inside result.size, so one side can come out shorter than
    // the size.
    result.pixmap = QPixmap::fromImage(image).scaled(result.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

void SubtitleWindowCore::showLogoImage(const Logo &logo, int logoRatio, const char *textAlign)
{
    QPushButton *button = m_form.logoButton;
    // The button is fixed to the computed size while the icon takes the pixmap's own size, which
    // may be smaller on one side.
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

void SubtitleWindowCore::showSettingDialog()
{
    // Null before build.
    if (!m_dialog)
        return;
    // Without a main window the dialog keeps its last position.
    if (m_mainWindow) {
        const QPoint centre = m_mainWindow->geometry().center();
        // Centred on the main window: with centre (960, 540) and a 600 x 400 dialog, the top-left
        // is (660, 340).
        m_dialog->move(centre.x() - m_dialog->width() / 2, centre.y() - m_dialog->height() / 2);
    }
    m_dialog->show();
    // Loaded at each opening, so the dialog starts from the settings in force.
    m_dialog->setSetting(m_setting);
}

void SubtitleWindowCore::hideSettingDialog()
{
    if (m_dialog && m_dialog->isVisible())
        m_dialog->hide();
}

// ---- Mouse ----

int SubtitleWindowCore::edgesAt(const QPoint &pos, const QSize &size, int edgeWidth)
{
    // The tests are inclusive and independent, so a corner sets two bits: with size 400 x 200 and
    // edgeWidth 5, point (398, 2) gives EdgeRight | EdgeTop = 5.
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

void SubtitleWindowCore::Press::start(const QWidget *window, const QPoint &pos, const QPoint &globalPos,
                                      int edgeWidth)
{
    // Any edge bit starts a resize; none starts a drag.
    edges = edgesAt(pos, window->size(), edgeWidth);
    if (edges != 0) {
        resizing = true;
        // The resize keeps the client geometry, while the drag offset is taken from the frame's
        // top-left, the point that move() positions.
        pressGeometry = window->geometry();
        pressPoint = globalPos;
    } else {
        dragging = true;
        dragOffset = globalPos - window->frameGeometry().topLeft();
        // Reset so the next drag's first move hides the chooser again.
        chooserHidden = false;
    }
}

bool SubtitleWindowCore::Press::firstDragMove()
{
    if (chooserHidden)
        return false;
    chooserHidden = true;
    return true;
}

bool SubtitleWindowCore::Press::end()
{
    // Both flags are cleared together; edges keeps its last value.
    const bool wasActive = dragging || resizing;
    dragging = false;
    resizing = false;
    return wasActive;
}

// ---- Tool bar and events ----

QString SubtitleWindowCore::imageSheet(const QString &image)
{
    // A Qt resource path; hover and pressed both use the _hover image, so "t39deskshowpause" gives
    // t39deskshowpause.png and t39deskshowpause_hover.png.
    const QString base = ":/resources/images/" + image;
    return QString("QPushButton{image:url(%1.png);border: none;background: transparent;outline: none;}"
                   "QPushButton:hover{image:url(%1_hover.png);}QPushButton:pressed{image:url(%1_hover.png);}")
        .arg(base);
}

void SubtitleWindowCore::setShown(const QList<QWidget *> &widgets, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
}

void SubtitleWindowCore::setNoFocusEverywhere(const QList<QWidget *> &panels)
{
    // findChildren searches recursively by default, so buttons inside nested widgets are included.
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        b->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : panels)
        w->setFocusPolicy(Qt::NoFocus);
}

void SubtitleWindowCore::refreshToolBar(const QList<QWidget *> &buttons, const QList<QWidget *> &panels)
{
    // Focus is cleared before the repaint so no button is drawn focused.
    for (QWidget *w : buttons)
        w->clearFocus();
    setNoFocusEverywhere(panels);
    for (QWidget *w : buttons) {
        w->update();
        w->repaint();
    }
}

bool SubtitleWindowCore::ignoreEscape(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // ignore() marks the event unhandled; the true result lets the caller skip its own Escape
    // handling.
    event->ignore();
    qInfo().noquote() << QString("keyPressEvent, ignore Key_Escape, key:%1").arg(event->key());
    return true;
}

QString SubtitleWindowCore::rectText(const QRect &r)
{
    // QRect(10, 20, 300, 40) gives "(10, 20, 300 x 40)".
    return QString("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString SubtitleWindowCore::sizeText(const QSize &s)
{
    return QString("%1 x %2").arg(s.width()).arg(s.height());
}
